#include "platform/TextEditorDiscovery.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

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
            << QByteArray("ed %F") << QStringLiteral("ed %F");
        QTest::newRow("desktop-specific list first")
            << QByteArray() << QStringLiteral("config/test-mimeapps.list") << edDefault
            << QByteArray("ed") << QStringLiteral("ed");
        QTest::newRow("list among the applications")
            << QByteArray() << QStringLiteral("data/applications/mimeapps.list") << edDefault
            << QByteArray("ed") << QStringLiteral("ed");
        QTest::newRow("xdg-mime answers first")
            << QByteArray("#!/bin/sh\necho other.desktop\n") << config << edDefault
            << QByteArray("ed") << QStringLiteral("other --new");
        QTest::newRow("xdg-mime fails") << QByteArray("#!/bin/sh\nexit 1\n") << config << edDefault
                                        << QByteArray("ed") << QStringLiteral("ed");
        QTest::newRow("quoted full path with blanks")
            << QByteArray() << config << edDefault << QByteArray("\"%dir%/my editor\" --new %U")
            << QStringLiteral("\"%dir%/my editor\" --new %U");
        QTest::newRow("string escapes undone")
            << QByteArray() << config << edDefault << QByteArray("ed\\s--title=a\\\\b %f")
            << QStringLiteral("ed --title=a\\b %f");
        QTest::newRow("wrapper program is the one that must exist")
            << QByteArray() << config << edDefault << QByteArray("env A=1 missing %F")
            << QStringLiteral("env A=1 missing %F");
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
        program(QStringLiteral("bin/env"));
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
                        "[Desktop Entry]\nType=Application\nName=Other\nExec=other --new\n");

        QCOMPARE(FindTextEditor(), expected.replace(QStringLiteral("%dir%"), m_dir->path()));
    }

    void execLineGivesArguments_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("arguments");
        const QString file = QStringLiteral("/home/u/my notes/ä 100%.txt");
        const QString url = QStringLiteral("file:///home/u/my%20notes/%C3%A4%20100%25.txt");
        const auto row = [](const char* name, const char* exec, const QString& f,
                            const QStringList& arguments) {
            QTest::newRow(name) << QString::fromUtf8(exec) << f << arguments;
        };
        row("plain", "gedit %F", file, {QStringLiteral("gedit"), file});
        row("quoted path with a blank", "\"/opt/My Editor/edit\" --new-window %f", file,
            {QStringLiteral("/opt/My Editor/edit"), QStringLiteral("--new-window"), file});
        row("escapes inside quotes", "ed \"a \\\"b\\\" \\$HOME \\\\ \\`x\\`\" %f", file,
            {QStringLiteral("ed"), QStringLiteral("a \"b\" $HOME \\ `x`"), file});
        row("env wrapper", "env FOO=1 BAR=two gedit %U", file,
            {QStringLiteral("env"), QStringLiteral("FOO=1"), QStringLiteral("BAR=two"),
             QStringLiteral("gedit"), url});
        row("flatpak run", "/usr/bin/flatpak run --branch=stable org.x.Editor %F", file,
            {QStringLiteral("/usr/bin/flatpak"), QStringLiteral("run"),
             QStringLiteral("--branch=stable"), QStringLiteral("org.x.Editor"), file});
        row("URL", "kate -b %u", file, {QStringLiteral("kate"), QStringLiteral("-b"), url});
        row("no field code: the file goes last", "mousepad --disable-server", file,
            {QStringLiteral("mousepad"), QStringLiteral("--disable-server"), file});
        row("percent sign", "ed --scale=50%% %f", file,
            {QStringLiteral("ed"), QStringLiteral("--scale=50%"), file});
        row("a literal %%f is no field code", "ed --tag=%%f", file,
            {QStringLiteral("ed"), QStringLiteral("--tag=%f"), file});
        row("icon, name and location dropped", "ed %i %c %k --x %f", file,
            {QStringLiteral("ed"), QStringLiteral("--x"), file});
        row("code inside an argument", "ed --open=%f", file,
            {QStringLiteral("ed"), QStringLiteral("--open=") + file});
        row("blanks and tabs between arguments", "  ed \t  %F  ", file,
            {QStringLiteral("ed"), file});
        row("empty quotes are an argument", "ed \"\" %f", file,
            {QStringLiteral("ed"), QString(), file});
        row("file with shell characters stays one argument", "ed %f",
            QStringLiteral("/t/$(rm -rf x); \"q\" `y`"),
            {QStringLiteral("ed"), QStringLiteral("/t/$(rm -rf x); \"q\" `y`")});
        row("empty line", "", file, {});
    }

    void execLineGivesArguments()
    {
        QFETCH(QString, exec);
        QFETCH(QString, file);
        QFETCH(QStringList, arguments);
        QCOMPARE(ExpandDesktopExec(exec, file), arguments);
    }

    void editorSettingGivesArguments_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("program");
        const QString file = QStringLiteral("/data/a b.txt");
        QTest::newRow("plain path with a blank")
            << QStringLiteral("%dir%/my editor")
            << QStringList{QStringLiteral("%dir%/my editor"), file}
            << QStringLiteral("%dir%/my editor");
        QTest::newRow("plain path")
            << QStringLiteral("%dir%/bin/ed") << QStringList{QStringLiteral("%dir%/bin/ed"), file}
            << QStringLiteral("%dir%/bin/ed");
        QTest::newRow("program on PATH")
            << QStringLiteral("ed") << QStringList{QStringLiteral("ed"), file}
            << QStringLiteral("%dir%/bin/ed");
        QTest::newRow("Exec line")
            << QStringLiteral("env A=1 ed --new %F")
            << QStringList{QStringLiteral("env"), QStringLiteral("A=1"), QStringLiteral("ed"),
                           QStringLiteral("--new"), file}
            << QStringLiteral("%dir%/bin/env");
        QTest::newRow("quoted program with a blank")
            << QStringLiteral("\"%dir%/my editor\" -n")
            << QStringList{QStringLiteral("%dir%/my editor"), QStringLiteral("-n"), file}
            << QStringLiteral("%dir%/my editor");
        QTest::newRow("missing program")
            << QStringLiteral("%dir%/bin/gone %f")
            << QStringList{QStringLiteral("%dir%/bin/gone"), file} << QString();
        QTest::newRow("not executable")
            << QStringLiteral("%dir%/plain.txt")
            << QStringList{QStringLiteral("%dir%/plain.txt"), file} << QString();
        QTest::newRow("empty") << QString() << QStringList{} << QString();
    }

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

    // The window keeps working while xdg-mime runs: the answer comes through the event loop.
    void searchRunsBesideTheEventLoop()
    {
        program(QStringLiteral("bin/other"));
        test::WriteFile(path(QStringLiteral("data/applications/other.desktop")),
                        "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
        const QByteArray go = QFile::encodeName(path(QStringLiteral("go")));
        program(QStringLiteral("bin/xdg-mime"), "#!/bin/sh\nwhile [ ! -e '" + go +
                                                    "' ]; do /bin/sleep 0.02; done\n"
                                                    "echo other.desktop\n");
        TextEditorSearch search;
        QSignalSpy done(&search, &TextEditorSearch::done);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(done.count(), 0);
        test::WriteFile(path(QStringLiteral("go")), "");
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toString(), QStringLiteral("other"));
        QCOMPARE(search.result(), QStringLiteral("other"));
        QCOMPARE(done.count(), 1);
    }
};

KORVEX_TEST_MAIN(TestTextEditorDiscovery)
#include "tst_texteditordiscovery.moc"
