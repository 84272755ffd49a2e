#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvex::test {

namespace {
QString homePath;
}

IsolatedHome::IsolatedHome() : m_path(m_dir.path())
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary home folder");
    const struct {
        const char* name;
        const char* sub;
    } folders[] = {{"HOME", ""},
                   {"XDG_CONFIG_HOME", "/.config"},
                   {"XDG_DATA_HOME", "/.local/share"},
                   {"XDG_CACHE_HOME", "/.cache"},
                   {"XDG_RUNTIME_DIR", "/runtime"}};
    for (const auto& f : folders) {
        const QString p = m_path + QString::fromLatin1(f.sub);
        QDir().mkpath(p);
        qputenv(f.name, QFile::encodeName(p));
    }
    QFile::setPermissions(m_path + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    homePath = m_path;
}

const QString& HomePath() { return homePath; }

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        QFAIL(qPrintable(QStringLiteral("cannot write ") + path));
}

QString KorvexBinary()
{
    const QString fromCTest = qEnvironmentVariable("KORVEX_BINARY");
    return fromCTest.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/korvex")
                               : fromCTest;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace korvex::test
