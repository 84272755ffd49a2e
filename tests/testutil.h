#pragma once

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace korvex::test {

/// Points HOME and the XDG folders into a fresh temporary folder for the whole test run,
/// so that no test reads or writes the real user's files.
class IsolatedHome {
public:
    IsolatedHome();
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

/// The isolated home of this test run.
const QString& HomePath();

/// Writes bytes to path, creating its folders; fails the test on error.
void WriteFile(const QString& path, const QByteArray& bytes);

/// The built program: $KORVEX_BINARY (set by CTest), else korvex beside the test.
QString KorvexBinary();

/// Reads the whole file.
QByteArray ReadFile(const QString& path);

} // namespace korvex::test

/// Like QTEST_MAIN, with the isolated home set up before the application object exists.
#define KORVEX_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char* argv[])                                                           \
    {                                                                                          \
        korvex::test::IsolatedHome home;                                                       \
        QApplication app(argc, argv);                                                          \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
