#include "platform/TextEditorDiscovery.h"
#include "testutil.h"

#include <QDir>
#include <QFile>

#include <memory>

using namespace korvex;

namespace {

const char* const Variables[] = {"PATH",          "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                 "XDG_DATA_HOME", "XDG_DATA_DIRS",   "XDG_CURRENT_DESKTOP"};

} // namespace

class TestTextEditorDiscovery : public QObject {
    Q_OBJECT

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    void program(const QString& relative, const QByteArray& body = "#!/bin/sh\n") const
    {
        test::WriteFile(path(relative), body);
        QFile::setPermissions(path(relative),
                              QFile::permissions(path(relative)) | QFileDevice::ExeOwner);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QByteArray> m_saved;

private Q_SLOTS:
    void init()
    {
        m_saved.clear();
        for (const char* name : Variables)
            m_saved.append(qgetenv(name));
        m_dir = std::make_unique<QTemporaryDir>();
        // Only the test's own folders: no xdg-mime or default application of the machine.
        for (const char* sub : {"bin", "config", "configdirs", "data/applications", "datadirs"})
            QDir().mkpath(path(QString::fromLatin1(sub)));
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("configdirs"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path(QStringLiteral("datadirs"))));
        qputenv("XDG_CURRENT_DESKTOP", "Test");
    }

    void cleanup()
    {
        for (int i = 0; i < m_saved.size(); ++i)
            qputenv(Variables[i], m_saved[i]);
    }

    void findsTheDefaultEditor_data()
    {
        QTest::addColumn<QByteArray>("xdgMime");
        QTest::addColumn<QString>("mimeAppsFile");
        QTest::addColumn<QByteArray>("defaults");
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<QString>("expected");
        const QByteArray edDefault = "[Default Applications]\ntext/plain=ed.desktop\n";
        const QString config = QStringLiteral("config/mimeapps.list");
        QTest::newRow("mimeapps.list, first listed application that exists")
            << QByteArray() << config
            << QByteArray("[Added Associations]\ntext/plain=other.desktop\n"
                          "[Default Applications]\ntext/html=other.desktop\n"
                          "text/plain=gone.desktop;ed.desktop;\n")
            << QByteArray("ed %F") << QStringLiteral("bin/ed");
        QTest::newRow("desktop-specific list first")
            << QByteArray() << QStringLiteral("config/test-mimeapps.list") << edDefault
            << QByteArray("ed") << QStringLiteral("bin/ed");
        QTest::newRow("list among the applications")
            << QByteArray() << QStringLiteral("data/applications/mimeapps.list") << edDefault
            << QByteArray("ed") << QStringLiteral("bin/ed");
        QTest::newRow("xdg-mime answers first")
            << QByteArray("#!/bin/sh\necho other.desktop\n") << config << edDefault
            << QByteArray("ed") << QStringLiteral("bin/other");
        QTest::newRow("xdg-mime fails") << QByteArray("#!/bin/sh\nexit 1\n") << config << edDefault
                                        << QByteArray("ed") << QStringLiteral("bin/ed");
        QTest::newRow("quoted full path with blanks")
            << QByteArray() << config << edDefault << QByteArray("\"%dir%/my editor\" --new %U")
            << QStringLiteral("my editor");
        QTest::newRow("program not found")
            << QByteArray() << config << edDefault << QByteArray("missing %F") << QString();
        QTest::newRow("nothing registered")
            << QByteArray() << config << QByteArray("[Default Applications]\n") << QByteArray("ed")
            << QString();
    }

    void findsTheDefaultEditor()
    {
        QFETCH(QByteArray, xdgMime);
        QFETCH(QString, mimeAppsFile);
        QFETCH(QByteArray, defaults);
        QFETCH(QByteArray, exec);
        QFETCH(QString, expected);
        program(QStringLiteral("bin/ed"));
        program(QStringLiteral("bin/other"));
        program(QStringLiteral("my editor"));
        if (!xdgMime.isEmpty())
            program(QStringLiteral("bin/xdg-mime"), xdgMime);
        test::WriteFile(path(mimeAppsFile), defaults);
        exec.replace("%dir%", QFile::encodeName(m_dir->path()));
        test::WriteFile(path(QStringLiteral("data/applications/ed.desktop")),
                        "[Desktop Action New]\nExec=other\n[Desktop Entry]\nType=Application\n"
                        "Name=Ed\nExec=" +
                            exec + "\n");
        test::WriteFile(path(QStringLiteral("datadirs/applications/other.desktop")),
                        "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");

        QCOMPARE(FindTextEditor(), expected.isEmpty() ? QString() : path(expected));
    }
};

KORVEX_TEST_MAIN(TestTextEditorDiscovery)
#include "tst_texteditordiscovery.moc"
