#include "platform/TextEditorDiscovery.h"

#include "text/StringUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace korvex {

namespace {

const QString TextMimeType = QStringLiteral("text/plain");

// Value of key in group of a desktop-entry style file (mimeapps.list, .desktop); empty if absent.
QString ReadEntry(const QString& fileName, const QString& group, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString header = u'[' + group + u']';
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == header;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString LocateDesktopFile(const QString& id)
{
    return id.isEmpty() ? QString()
                        : QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
}

QString DesktopFileFromXdgMime()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return {};
    QProcess xdgMime;
    xdgMime.start(program, {QStringLiteral("query"), QStringLiteral("default"), TextMimeType});
    if (!xdgMime.waitForFinished(5000) || xdgMime.exitStatus() != QProcess::NormalExit ||
        xdgMime.exitCode() != 0) {
        xdgMime.kill();
        return {};
    }
    return LocateDesktopFile(QString::fromUtf8(xdgMime.readAllStandardOutput()).trimmed());
}

// The lookup order of the freedesktop MIME applications associations.
QStringList MimeAppsFiles()
{
    QStringList names;
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':'))
        if (!desktop.isEmpty())
            names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    names.append(QStringLiteral("mimeapps.list"));

    QStringList files;
    const QStringList dirs =
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation) +
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& dir : dirs)
        for (const QString& name : names)
            files.append(dir + u'/' + name);
    return files;
}

QString DesktopFileFromMimeApps()
{
    for (const QString& list : MimeAppsFiles()) {
        const QString ids = ReadEntry(list, QStringLiteral("Default Applications"), TextMimeType);
        for (const QString& id : ids.split(u';', Qt::SkipEmptyParts)) {
            const QString desktopFile = LocateDesktopFile(id.trimmed());
            if (!desktopFile.isEmpty())
                return desktopFile;
        }
    }
    return {};
}

QChar Unescaped(QChar c)
{
    switch (c.unicode()) {
    case u's':
        return u' ';
    case u'n':
        return u'\n';
    case u't':
        return u'\t';
    case u'r':
        return u'\r';
    default:
        return c;
    }
}

// Undoes the escapes of desktop-entry string values (\s, \n, \t, \r, \\).
QString UnescapeValue(const QString& value)
{
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size())
            result += Unescaped(value[++i]);
        else
            result += value[i];
    }
    return result;
}

QString ExecProgram(const QString& desktopFile)
{
    QString exec = UnescapeValue(
        ReadEntry(desktopFile, QStringLiteral("Desktop Entry"), QStringLiteral("Exec")));
    const QString program = CutQuotedToken(exec, u' ', u'"');
    if (program.isEmpty())
        return {};
    if (QFileInfo(program).isAbsolute())
        return QFileInfo(program).isFile() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

} // namespace

QString FindTextEditor()
{
    QString desktopFile = DesktopFileFromXdgMime();
    if (desktopFile.isEmpty())
        desktopFile = DesktopFileFromMimeApps();
    return desktopFile.isEmpty() ? QString() : ExecProgram(desktopFile);
}

} // namespace korvex
