// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/TextEditorDiscovery.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <memory>

using namespace korvex;

namespace {

// Each test changes these environment variables; init saves their values in this order and cleanup
// puts them back by index, so m_saved and this array must stay in the same order.
const char* const Variables[] = {"PATH",          "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                 "XDG_DATA_HOME", "XDG_DATA_DIRS",   "XDG_CURRENT_DESKTOP",
                                 "TERMINAL"};

} // namespace

// Runs the text editor lookup against folders made fresh for each test, with PATH and the XDG
// variables pointed only at them, so that only the files a test writes can decide the answer.
class TestTextEditorDiscovery : public QObject {
    Q_OBJECT

private:
    // Turns a path relative to the temporary folder into a full one; m_dir is only set once init
    // has run.
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // Writes a script and adds the owner's execute bit, so that a lookup by path or on PATH finds
    // it; the default body is only a shebang line, which runs and exits with 0.
    void program(const QString& relative, const QByteArray& body = "#!/bin/sh\n") const
    {
        test::WriteFile(path(relative), body);
        QFile::setPermissions(path(relative),
                              QFile::permissions(path(relative)) | QFileDevice::ExeOwner);
    }

    // Made anew in each init; replacing it destroys the previous QTemporaryDir, which removes that
    // folder and what the last test wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The values of Variables from before the current test, index for index.
    QList<QByteArray> m_saved;

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so every row starts
    // with empty folders and the same environment.
    void init()
    {
        // Cleared so that the saved values of earlier tests do not pile up and push the indexes
        // out of line with Variables.
        m_saved.clear();
        for (const char* name : Variables)
            m_saved.append(qgetenv(name));
        m_dir = std::make_unique<QTemporaryDir>();
        // Only the test's own folders: no xdg-mime or default application of the machine.
        for (const char* sub : {"bin", "config", "configdirs", "data/applications", "datadirs"})
            QDir().mkpath(path(QString::fromLatin1(sub)));
        // PATH holds only the test's bin folder, so xdg-mime, editors and terminals count as
        // present only when a test writes them there.
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("configdirs"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path(QStringLiteral("datadirs"))));
        // The desktop name decides the desktop-specific list: the row "desktop-specific list
        // first" writes test-mimeapps.list, the name in lower case.
        qputenv("XDG_CURRENT_DESKTOP", "Test");
        // Unset so the terminal is chosen only from the programs in bin; terminalEditor sets it
        // for the rows that need it.
        qunsetenv("TERMINAL");
    }

    // Puts back every variable init changed, using the values saved there.
    void cleanup()
    {
        for (int i = 0; i < m_saved.size(); ++i)
            qputenv(Variables[i], m_saved[i]);
    }

    // Columns: the xdg-mime script (empty means none is installed), which mimeapps.list to write
    // and its text, the Exec line of ed.desktop, and the expected command, where %dir% stands for
    // the temporary folder.
    void findsTheDefaultEditor_data()
    {
        QTest::addColumn<QByteArray>("xdgMime");
        QTest::addColumn<QString>("mimeAppsFile");
        QTest::addColumn<QByteArray>("defaults");
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<QString>("expected");
        // The association most rows use: text/plain goes to ed.desktop.
        const QByteArray edDefault = "[Default Applications]\ntext/plain=ed.desktop\n";
        const QString config = QStringLiteral("config/mimeapps.list");
        // Added Associations and the text/html default are passed over; gone.desktop has no
        // desktop file, so ed.desktop, the next entry, gives its Exec line unchanged.
        QTest::newRow("mimeapps.list, first listed application that exists")
            << QByteArray() << config
            << QByteArray("[Added Associations]\ntext/plain=other.desktop\n"
                          "[Default Applications]\ntext/html=other.desktop\n"
                          "text/plain=gone.desktop;ed.desktop;\n")
            << QByteArray("ed %F") << QStringLiteral("ed %F");
        // The list named after XDG_CURRENT_DESKTOP is the only list in this row, so finding ed
        // shows it is read.
        QTest::newRow("desktop-specific list first")
            << QByteArray() << QStringLiteral("config/test-mimeapps.list") << edDefault
            << QByteArray("ed") << QStringLiteral("ed");
        // A mimeapps.list inside XDG_DATA_HOME's applications folder is read as well.
        QTest::newRow("list among the applications")
            << QByteArray() << QStringLiteral("data/applications/mimeapps.list") << edDefault
            << QByteArray("ed") << QStringLiteral("ed");
        // xdg-mime names other.desktop, so its Exec line wins over the ed.desktop in
        // mimeapps.list.
        QTest::newRow("xdg-mime answers first")
            << QByteArray("#!/bin/sh\necho other.desktop\n") << config << edDefault
            << QByteArray("ed") << QStringLiteral("other --new");
        // When xdg-mime exits with 1 the lookup falls back to mimeapps.list.
        QTest::newRow("xdg-mime fails") << QByteArray("#!/bin/sh\nexit 1\n") << config << edDefault
                                        << QByteArray("ed") << QStringLiteral("ed");
        // The program "my editor" lies at the top of the temporary folder; the quoted full path is
        // found and the line comes back with its quotes.
        QTest::newRow("quoted full path with blanks")
            << QByteArray() << config << edDefault << QByteArray("\"%dir%/my editor\" --new %U")
            << QStringLiteral("\"%dir%/my editor\" --new %U");
        QTest::newRow("string escapes undone")
            << QByteArray() << config << edDefault << QByteArray("ed\\s--title=a\\\\b %f")
            << QStringLiteral("ed --title=a\\b %f");
        // env exists in bin but missing does not, and the line is still kept: only the first word
        // has to be found.
        QTest::newRow("wrapper program is the one that must exist")
            << QByteArray() << config << edDefault << QByteArray("env A=1 missing %F")
            << QStringLiteral("env A=1 missing %F");
        // The program of the Exec line is not in bin, so the result is empty.
        QTest::newRow("program not found")
            << QByteArray() << config << edDefault << QByteArray("missing %F") << QString();
        // An empty Default Applications group gives an empty result.
        QTest::newRow("nothing registered")
            << QByteArray() << config << QByteArray("[Default Applications]\n") << QByteArray("ed")
            << QString();
    }

    // ed.desktop is written under XDG_DATA_HOME and other.desktop under XDG_DATA_DIRS, so rows
    // that end on either show both places are searched.
    void findsTheDefaultEditor()
    {
        QFETCH(QByteArray, xdgMime);
        QFETCH(QString, mimeAppsFile);
        QFETCH(QByteArray, defaults);
        QFETCH(QByteArray, exec);
        QFETCH(QString, expected);
        program(QStringLiteral("bin/ed"));
        program(QStringLiteral("bin/other"));
        program(QStringLiteral("bin/env"));
        program(QStringLiteral("my editor"));
        if (!xdgMime.isEmpty())
            program(QStringLiteral("bin/xdg-mime"), xdgMime);
        test::WriteFile(path(mimeAppsFile), defaults);
        // The placeholder is replaced before the desktop file is written; the expected value gets
        // the same path at the comparison.
        exec.replace("%dir%", QFile::encodeName(m_dir->path()));
        // The action group comes first and has its own Exec=other; rows that expect ed show only
        // the Exec of [Desktop Entry] is used.
        test::WriteFile(path(QStringLiteral("data/applications/ed.desktop")),
                        "[Desktop Action New]\nExec=other\n[Desktop Entry]\nType=Application\n"
                        "Name=Ed\nExec=" +
                            exec + "\n");
        test::WriteFile(path(QStringLiteral("datadirs/applications/other.desktop")),
                        "[Desktop Entry]\nType=Application\nName=Other\nExec=other --new\n");

        QCOMPARE(FindTextEditor(), expected.replace(QStringLiteral("%dir%"), m_dir->path()));
    }

    // Columns: an Exec line, the file to open and the argument list expected; an empty list means
    // the line is refused.
    void execLineGivesArguments_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("arguments");
        // The file name holds a blank, a non-ASCII letter and a percent sign; url is the same path
        // as a file URL, with the blank as %20, ä as its UTF-8 bytes %C3%A4 and % as %25.
        const QString file = QStringLiteral("/home/u/my notes/ä 100%.txt");
        const QString url = QStringLiteral("file:///home/u/my%20notes/%C3%A4%20100%25.txt");
        const auto row = [](const char* name, const char* exec, const QString& f,
                            const QStringList& arguments) {
            QTest::newRow(name) << QString::fromUtf8(exec) << f << arguments;
        };
        // With one file, %F expands to that single path.
        row("plain", "gedit %F", file, {QStringLiteral("gedit"), file});
        row("quoted path with a blank", "\"/opt/My Editor/edit\" --new-window %f", file,
            {QStringLiteral("/opt/My Editor/edit"), QStringLiteral("--new-window"), file});
        row("escapes inside quotes", "ed \"a \\\"b\\\" \\$HOME \\\\ \\`x\\`\" %f", file,
            {QStringLiteral("ed"), QStringLiteral("a \"b\" $HOME \\ `x`"), file});
        // %U gives the file as a URL rather than a path.
        row("env wrapper", "env FOO=1 BAR=two gedit %U", file,
            {QStringLiteral("env"), QStringLiteral("FOO=1"), QStringLiteral("BAR=two"),
             QStringLiteral("gedit"), url});
        row("flatpak run", "/usr/bin/flatpak run --branch=stable org.x.Editor %F", file,
            {QStringLiteral("/usr/bin/flatpak"), QStringLiteral("run"),
             QStringLiteral("--branch=stable"), QStringLiteral("org.x.Editor"), file});
        row("URL", "kate -b %u", file, {QStringLiteral("kate"), QStringLiteral("-b"), url});
        // A line with no file code gets the file added as the last argument.
        row("no field code: the file goes last", "mousepad --disable-server", file,
            {QStringLiteral("mousepad"), QStringLiteral("--disable-server"), file});
        row("percent sign", "ed --scale=50%% %f", file,
            {QStringLiteral("ed"), QStringLiteral("--scale=50%"), file});
        // %% turns into a plain %, so the f after it is text, and the file is added at the end as
        // if there were no code.
        row("a literal %%f is no field code", "ed --tag=%%f", file,
            {QStringLiteral("ed"), QStringLiteral("--tag=%f"), file});
        // %i, %c and %k give no argument at all here.
        row("icon, name and location dropped", "ed %i %c %k --x %f", file,
            {QStringLiteral("ed"), QStringLiteral("--x"), file});
        // A code inside a word expands in place: --open= followed by the path.
        row("code inside an argument", "ed --open=%f", file,
            {QStringLiteral("ed"), QStringLiteral("--open=") + file});
        // Runs of blanks and tabs separate arguments; blanks at either end give none.
        row("blanks and tabs between arguments", "  ed \t  %F  ", file,
            {QStringLiteral("ed"), file});
        // A pair of empty quotes still gives one empty argument.
        row("empty quotes are an argument", "ed \"\" %f", file,
            {QStringLiteral("ed"), QString(), file});
        // Shell characters in the file name are never interpreted: the name stays one argument.
        row("file with shell characters stays one argument", "ed %f",
            QStringLiteral("/t/$(rm -rf x); \"q\" `y`"),
            {QStringLiteral("ed"), QStringLiteral("/t/$(rm -rf x); \"q\" `y`")});
        // An empty line gives no arguments, not even the file.
        row("empty line", "", file, {});
        // A field code inside quotes would make the file name part of the quoted text.
        row("file code inside quotes", "sh -c \"echo %f >> /tmp/opened\"", file, {});
        // A URL code inside quotes is refused the same way.
        row("URL code inside quotes", "ed \"--open=%U\"", file, {});
        // The line reads ed "\%F"; the backslash does not make %F plain text, so the line is still
        // refused.
        row("escaped percent inside quotes is a code", "ed \"\\%F\"", file, {});
        // Any code inside quotes is refused, not only file codes.
        row("other code inside quotes", "ed \"%i\" %f", file, {});
        // A code joined to a quoted part in one argument is refused too.
        row("code beside a quoted part", "ed \"a b\"%f", file, {});
        // %% is allowed inside quotes and becomes a single percent sign.
        row("%% inside quotes is a percent sign", "ed \"50%% sure\" %f", file,
            {QStringLiteral("ed"), QStringLiteral("50% sure"), file});
        // A lone % at the end of quoted text is kept as a percent sign.
        row("percent at the end of quotes", "ed \"50%\" %f", file,
            {QStringLiteral("ed"), QStringLiteral("50%"), file});
    }

    // Compares ExpandDesktopExec with each row's expected list.
    void execLineGivesArguments()
    {
        QFETCH(QString, exec);
        QFETCH(QString, file);
        QFETCH(QStringList, arguments);
        QCOMPARE(ExpandDesktopExec(exec, file), arguments);
    }

    // Columns: the editor as set by the user, the command expected for /data/a b.txt, and the
    // program EditorProgram should find, empty when there is none.
    void editorSettingGivesArguments_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("program");
        const QString file = QStringLiteral("/data/a b.txt");
        // This path with a blank, given without quotes, stays one program and is not split at the
        // blank.
        QTest::newRow("plain path with a blank")
            << QStringLiteral("%dir%/my editor")
            << QStringList{QStringLiteral("%dir%/my editor"), file}
            << QStringLiteral("%dir%/my editor");
        QTest::newRow("plain path")
            << QStringLiteral("%dir%/bin/ed") << QStringList{QStringLiteral("%dir%/bin/ed"), file}
            << QStringLiteral("%dir%/bin/ed");
        // A bare name stays as written in the command, while EditorProgram resolves it through
        // PATH.
        QTest::newRow("program on PATH")
            << QStringLiteral("ed") << QStringList{QStringLiteral("ed"), file}
            << QStringLiteral("%dir%/bin/ed");
        // A setting with words is read as an Exec line; %F becomes the file and the program is
        // env, its first word.
        QTest::newRow("Exec line")
            << QStringLiteral("env A=1 ed --new %F")
            << QStringList{QStringLiteral("env"), QStringLiteral("A=1"), QStringLiteral("ed"),
                           QStringLiteral("--new"), file}
            << QStringLiteral("%dir%/bin/env");
        QTest::newRow("quoted program with a blank")
            << QStringLiteral("\"%dir%/my editor\" -n")
            << QStringList{QStringLiteral("%dir%/my editor"), QStringLiteral("-n"), file}
            << QStringLiteral("%dir%/my editor");
        // The command is built even though the program is missing; only EditorProgram reports it
        // empty.
        QTest::newRow("missing program")
            << QStringLiteral("%dir%/bin/gone %f")
            << QStringList{QStringLiteral("%dir%/bin/gone"), file} << QString();
        // plain.txt exists but is written without the execute bit, so no program is found.
        QTest::newRow("not executable")
            << QStringLiteral("%dir%/plain.txt")
            << QStringList{QStringLiteral("%dir%/plain.txt"), file} << QString();
        // A field code inside quotes gives neither a command nor a program.
        QTest::newRow("field code inside quotes")
            << QStringLiteral("%dir%/bin/ed -c \"echo %f\"") << QStringList{} << QString();
        QTest::newRow("empty") << QString() << QStringList{} << QString();
    }

    // Makes ed, env and "my editor" executable and plain.txt not, then puts the real folder in
    // place of %dir% in every column.
    void editorSettingGivesArguments()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, arguments);
        QFETCH(QString, program);
        this->program(QStringLiteral("bin/ed"));
        this->program(QStringLiteral("bin/env"));
        this->program(QStringLiteral("my editor"));
        test::WriteFile(path(QStringLiteral("plain.txt")), "text\n");
        const QString dir = m_dir->path();
        editor.replace(QStringLiteral("%dir%"), dir);
        arguments.replaceInStrings(QStringLiteral("%dir%"), dir);
        program.replace(QStringLiteral("%dir%"), dir);
        QCOMPARE(EditorCommand(editor, QStringLiteral("/data/a b.txt")), arguments);
        QCOMPARE(EditorProgram(editor), program);
    }

    // Columns: mimeapps.list text, an optional mimeinfo.cache, the programs to put in bin, the
    // value of TERMINAL, the expected result, and the terminal editor's line reported when no
    // terminal can run it.
    void terminalEditor_data()
    {
        QTest::addColumn<QByteArray>("associations");
        QTest::addColumn<QByteArray>("cache");
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("needsTerminal");
        const QByteArray vim = "[Default Applications]\ntext/plain=vim.desktop\n";
        const QStringList vimXterm = {QStringLiteral("vim"), QStringLiteral("xterm")};
        // vim.desktop is marked Terminal=true, so with xterm present its line is wrapped as xterm
        // -e vim %F.
        QTest::newRow("terminal editor in xterm") << vim << QByteArray() << vimXterm << QString()
                                                  << QStringLiteral("xterm -e vim %F") << QString();
        // gedit is chosen although vim comes first in the defaults, because gedit needs no
        // terminal.
        QTest::newRow("graphical one after the default terminal one")
            << QByteArray("[Default Applications]\ntext/plain=vim.desktop;gedit.desktop\n")
            << QByteArray() << QStringList{QStringLiteral("vim"), QStringLiteral("gedit")}
            << QString() << QStringLiteral("gedit %U") << QString();
        // A graphical editor from Added Associations is also preferred to the terminal default.
        QTest::newRow("graphical one among the added associations")
            << QByteArray(vim + "[Added Associations]\ntext/plain=gedit.desktop;\n") << QByteArray()
            << QStringList{QStringLiteral("vim"), QStringLiteral("gedit")} << QString()
            << QStringLiteral("gedit %U") << QString();
        // The mimeinfo.cache in XDG_DATA_DIRS also offers graphical editors.
        QTest::newRow("graphical one the applications declare")
            << vim << QByteArray("[MIME Cache]\ntext/plain=gedit.desktop;vim.desktop;\n")
            << QStringList{QStringLiteral("vim"), QStringLiteral("gedit")} << QString()
            << QStringLiteral("gedit %U") << QString();
        // gedit is skipped because its program is not in bin, leaving vim in xterm.
        QTest::newRow("graphical one without its program")
            << QByteArray("[Default Applications]\ntext/plain=gedit.desktop;vim.desktop\n")
            << QByteArray() << vimXterm << QString() << QStringLiteral("xterm -e vim %F")
            << QString();
        // nano.desktop runs nano, which is not in bin, so vim, the next entry, is taken.
        QTest::newRow("first terminal editor whose program exists")
            << QByteArray("[Default Applications]\ntext/plain=nano.desktop;vim.desktop\n")
            << QByteArray() << vimXterm << QString() << QStringLiteral("xterm -e vim %F")
            << QString();
        // TERMINAL is used before x-terminal-emulator, and kitty takes the command with no -e.
        QTest::newRow("$TERMINAL first")
            << vim << QByteArray()
            << QStringList{QStringLiteral("vim"), QStringLiteral("x-terminal-emulator"),
                           QStringLiteral("kitty")}
            << QStringLiteral("kitty") << QStringLiteral("kitty vim %F") << QString();
        // TERMINAL names no program in bin; x-terminal-emulator is then chosen ahead of xterm,
        // though both are present.
        QTest::newRow("$TERMINAL not found")
            << vim << QByteArray()
            << QStringList{QStringLiteral("vim"), QStringLiteral("xterm"),
                           QStringLiteral("x-terminal-emulator")}
            << QStringLiteral("gone") << QStringLiteral("x-terminal-emulator -e vim %F")
            << QString();
        // A terminal the lookup does not know is quoted for its blank and given -e.
        QTest::newRow("$TERMINAL unknown, with a blank")
            << vim << QByteArray() << QStringList{QStringLiteral("vim"), QStringLiteral("my term")}
            << QStringLiteral("%dir%/bin/my term")
            << QStringLiteral("\"%dir%/bin/my term\" -e vim %F") << QString();
        // gnome-terminal is taken ahead of xterm and separates the command with --.
        QTest::newRow("gnome-terminal")
            << vim << QByteArray()
            << QStringList{QStringLiteral("vim"), QStringLiteral("xterm"),
                           QStringLiteral("gnome-terminal")}
            << QString() << QStringLiteral("gnome-terminal -- vim %F") << QString();
        // xfce4-terminal gets -x before the command.
        QTest::newRow("xfce4-terminal")
            << vim << QByteArray()
            << QStringList{QStringLiteral("vim"), QStringLiteral("xfce4-terminal")} << QString()
            << QStringLiteral("xfce4-terminal -x vim %F") << QString();
        // foot takes the command with no option before it.
        QTest::newRow("foot") << vim << QByteArray()
                              << QStringList{QStringLiteral("vim"), QStringLiteral("foot")}
                              << QString() << QStringLiteral("foot vim %F") << QString();
        // With no terminal found the result is empty and needsTerminal keeps vim's own line.
        QTest::newRow("no terminal") << vim << QByteArray() << QStringList{QStringLiteral("vim")}
                                     << QString() << QString() << QStringLiteral("vim %F");
    }

    // Puts each program of the row in bin, writes the associations, and puts all three desktop
    // files under XDG_DATA_DIRS.
    void terminalEditor()
    {
        QFETCH(QByteArray, associations);
        QFETCH(QByteArray, cache);
        QFETCH(QStringList, programs);
        QFETCH(QString, terminal);
        QFETCH(QString, expected);
        QFETCH(QString, needsTerminal);
        for (const QString& name : programs)
            program(QStringLiteral("bin/") + name);
        test::WriteFile(path(QStringLiteral("config/mimeapps.list")), associations);
        if (!cache.isEmpty())
            test::WriteFile(path(QStringLiteral("datadirs/applications/mimeinfo.cache")), cache);
        // Writes a desktop file with the given Exec line and Terminal flag.
        const auto entry = [this](const char* id, const QByteArray& exec, bool inTerminal) {
            test::WriteFile(path(QStringLiteral("datadirs/applications/") + QLatin1String(id)),
                            "[Desktop Entry]\nType=Application\nName=E\nExec=" + exec +
                                "\nTerminal=" + (inTerminal ? "true" : "false") + "\n");
        };
        entry("vim.desktop", "vim %F", true);
        entry("nano.desktop", "nano", true);
        entry("gedit.desktop", "gedit %U", false);
        // TERMINAL is set only after the placeholder is replaced by the real folder.
        if (!terminal.isEmpty())
            qputenv("TERMINAL",
                    QFile::encodeName(terminal.replace(QStringLiteral("%dir%"), m_dir->path())));

        // No xdg-mime is in bin here, and result() is read straight after construction, with no
        // event loop run.
        TextEditorSearch search;
        QCOMPARE(search.result(), expected.replace(QStringLiteral("%dir%"), m_dir->path()));
        QCOMPARE(search.needsTerminal(), needsTerminal);
    }

    // The line found runs the editor in the terminal, with the file as its argument.
    void terminalGetsTheEditorAndFile()
    {
        // The fake xterm writes each argument it gets on its own line to terminal.args, so the
        // test can see exactly what the terminal was asked to run.
        program(QStringLiteral("bin/vim"));
        const QString record = path(QStringLiteral("terminal.args"));
        program(QStringLiteral("bin/xterm"),
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                    QFile::encodeName(record) + "'\n");
        test::WriteFile(path(QStringLiteral("config/mimeapps.list")),
                        "[Default Applications]\ntext/plain=vim.desktop\n");
        test::WriteFile(path(QStringLiteral("data/applications/vim.desktop")),
                        "[Desktop Entry]\nType=Application\nName=Vim\nExec=vim %F\n"
                        "Terminal=true\n");
        const QString file = QStringLiteral("/data/my notes.txt");
        // The lookup gives xterm -e vim %F; expanded, the file with a blank becomes one argument
        // after vim.
        const QStringList command = EditorCommand(FindTextEditor(), file);
        // execute waits for the script and returns its exit code, 0 when the record was written.
        QCOMPARE(QProcess::execute(command.first(), command.mid(1)), 0);
        QCOMPARE(test::ReadFile(record), "-e\nvim\n" + QFile::encodeName(file) + '\n');
    }

    // The window keeps working while xdg-mime runs: the answer comes through the event loop.
    void searchRunsBesideTheEventLoop()
    {
        // xdg-mime loops until the file go exists, then names other.desktop; sleep is called by
        // full path because PATH holds only the test bin.
        program(QStringLiteral("bin/other"));
        test::WriteFile(path(QStringLiteral("data/applications/other.desktop")),
                        "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
        const QByteArray go = QFile::encodeName(path(QStringLiteral("go")));
        program(QStringLiteral("bin/xdg-mime"), "#!/bin/sh\nwhile [ ! -e '" + go +
                                                    "' ]; do /bin/sleep 0.02; done\n"
                                                    "echo other.desktop\n");
        TextEditorSearch search;
        QSignalSpy done(&search, &TextEditorSearch::done);
        // Events are processed while xdg-mime is still waiting, so done must not have fired yet.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(done.count(), 0);
        // Creating go lets xdg-mime answer; QTRY_COMPARE keeps the event loop running until done
        // arrives or it times out.
        test::WriteFile(path(QStringLiteral("go")), "");
        QTRY_COMPARE(done.count(), 1);
        // The signal carries the result: the Exec line of other.desktop.
        QCOMPARE(done.first().first().toString(), QStringLiteral("other"));
        QCOMPARE(search.result(), QStringLiteral("other"));
        // Reading result() afterwards does not emit done a second time.
        QCOMPARE(done.count(), 1);
    }
};

KORVEX_TEST_MAIN(TestTextEditorDiscovery)
#include "tst_texteditordiscovery.moc"
