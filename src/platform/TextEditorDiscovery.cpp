#include "platform/TextEditorDiscovery.h"

#include "platform/DesktopEntry.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

namespace korvex {

namespace {

const QString TextMimeType = QStringLiteral("text/plain");

QString LocateDesktopFile(const QString& id)
{
    return id.isEmpty() ? QString()
                        : QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
}

constexpr int XdgMimeTimeoutMs = 5000;

// The desktop file xdg-mime named, once it has ended; empty when it failed.
QString DesktopFileFromXdgMime(QProcess& xdgMime)
{
    if (xdgMime.state() != QProcess::NotRunning || xdgMime.exitStatus() != QProcess::NormalExit ||
        xdgMime.exitCode() != 0)
        return {};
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
        const QString ids =
            ReadDesktopEntry(list, QStringLiteral("Default Applications"), TextMimeType);
        for (const QString& id : ids.split(u';', Qt::SkipEmptyParts)) {
            const QString desktopFile = LocateDesktopFile(id.trimmed());
            if (!desktopFile.isEmpty())
                return desktopFile;
        }
    }
    return {};
}

QString ExecLine(const QString& desktopFile)
{
    return UnescapeDesktopValue(
        ReadDesktopEntry(desktopFile, QStringLiteral("Desktop Entry"), QStringLiteral("Exec")));
}

// The arguments of an Exec line: blanks separate, double quotes group, and inside them a
// backslash takes the next character literally.
QStringList SplitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < exec.size())
                current += exec[++i];
            else
                current += c;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments.append(std::exchange(current, QString()));
            inArgument = false;
        } else {
            inArgument = true;
            if (c == u'"')
                quoted = true;
            else
                current += c;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

bool IsFileCode(QChar code) { return code == u'f' || code == u'F' || code == u'u' || code == u'U'; }

bool HasFileCode(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        for (qsizetype i = argument.indexOf(u'%'); i >= 0 && i + 1 < argument.size();
             i = argument.indexOf(u'%', i + 2))
            if (IsFileCode(argument[i + 1]))
                return true;
    return false;
}

// The argument with its field codes expanded; nullopt when it held only codes that stand
// for nothing here (%i, %c, %k and the deprecated ones).
std::optional<QString> ExpandArgument(const QString& argument, const QString& path,
                                      const QString& url)
{
    QString result;
    bool dropped = false;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%' || i + 1 == argument.size()) {
            result += argument[i];
            continue;
        }
        const QChar code = argument[++i];
        if (code == u'%')
            result += u'%';
        else if (code == u'f' || code == u'F')
            result += path;
        else if (code == u'u' || code == u'U')
            result += url;
        else
            dropped = true;
    }
    if (dropped && result.isEmpty())
        return std::nullopt;
    return result;
}

QString ResolvedProgram(const QString& program)
{
    if (program.isEmpty())
        return {};
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

} // namespace

QStringList ExpandDesktopExec(const QString& exec, const QString& file)
{
    const QStringList arguments = SplitExec(exec);
    const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QStringList result;
    for (const QString& argument : arguments)
        if (const std::optional<QString> expanded = ExpandArgument(argument, file, url))
            result.append(*expanded);
    if (!result.isEmpty() && !HasFileCode(arguments))
        result.append(file);
    return result;
}

QStringList EditorCommand(const QString& editor, const QString& file)
{
    if (editor.isEmpty())
        return {};
    if (editor.contains(u'/') && QFileInfo(editor).isFile())
        return {editor, file};
    return ExpandDesktopExec(editor, file);
}

QString EditorProgram(const QString& editor)
{
    const QStringList command = EditorCommand(editor, QString());
    return command.isEmpty() ? QString() : ResolvedProgram(command.first());
}

QString FindTextEditor() { return TextEditorSearch().result(); }

TextEditorSearch::TextEditorSearch(QObject* parent) : QObject(parent)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty()) {
        QMetaObject::invokeMethod(this, &TextEditorSearch::finish, Qt::QueuedConnection);
        return;
    }
    m_xdgMime = new QProcess(this);
    m_xdgMime->setStandardErrorFile(QProcess::nullDevice());
    connect(m_xdgMime, &QProcess::finished, this, &TextEditorSearch::finish);
    connect(m_xdgMime, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish();
    });
    QTimer::singleShot(XdgMimeTimeoutMs, m_xdgMime, [this] {
        m_xdgMime->kill();
        finish();
    });
    m_xdgMime->start(program, {QStringLiteral("query"), QStringLiteral("default"), TextMimeType});
}

QString TextEditorSearch::result()
{
    if (!m_result) {
        if (m_xdgMime && !m_xdgMime->waitForFinished(XdgMimeTimeoutMs))
            m_xdgMime->kill();
        finish();
    }
    return *m_result;
}

void TextEditorSearch::finish()
{
    if (m_result)
        return;
    QString desktopFile = m_xdgMime ? DesktopFileFromXdgMime(*m_xdgMime) : QString();
    if (desktopFile.isEmpty())
        desktopFile = DesktopFileFromMimeApps();
    QString editor;
    if (!desktopFile.isEmpty()) {
        const QString exec = ExecLine(desktopFile);
        if (!EditorProgram(exec).isEmpty())
            editor = exec;
    }
    m_result = editor;
    Q_EMIT done(editor);
}

} // namespace korvex
