// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "platform/ProgramPaths.h"

#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

using namespace korvex;

namespace {

// Sets or unsets an environment variable for the life of the object.
class EnvGuard {
public:
    // Reads the old state before changing anything, so the destructor can put back exactly what
    // was there, including the difference between unset and set to an empty value. With set false
    // the value is ignored and the variable is removed. The name is kept only as a pointer, so it
    // must outlive the guard; every use here passes a string literal.
    EnvGuard(const char* name, const QString& value, bool set = true)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (set)
            qputenv(name, QFile::encodeName(value));
        else
            qunsetenv(name);
    }
    // Restores the state seen at construction, so guards in nested scopes undo their changes in
    // reverse order, as systemFolders relies on.
    ~EnvGuard()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // Copying is removed so that only one object ever restores the variable.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// The configuration folder below the home folder the test helpers report, not below a HOME that a
// guard may set.
QString ConfigHome() { return test::HomePath() + QStringLiteral("/.config"); }

} // namespace

class TestProgramPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void programFolderAndName();
    void appDataPath_data();
    void appDataPath();
    void appDataPathNotCreated();
    void appDataPathWithSubfolder();
    void settingsFile();
    void dataFolder_data();
    void dataFolder();
    void documentsFolder_data();
    void documentsFolder();
    void initProgramPaths();
    void systemFolders();
    void versionText_data();
    void versionText();
    void programInfo();

private:
    QString tempFolder();
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestProgramPaths::cleanup()
{
    m_tmp.reset();
    QFile::remove(ConfigHome() + QStringLiteral("/user-dirs.dirs"));
    SetAppDataSubfolder({});
}

// Each call replaces the member, which deletes the previous temporary folder, so a test uses one
// at a time. If none can be made, qFatal ends the whole run.
QString TestProgramPaths::tempFolder()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    if (!m_tmp->isValid())
        qFatal("cannot create a temporary folder");
    return m_tmp->path();
}

void TestProgramPaths::programFolderAndName()
{
    // canonicalPath resolves links, so the comparison also holds when the test binary is reached
    // through one; the folder is expected with a trailing slash.
    const QString dir = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    QCOMPARE(ProgramFolder(), dir + u'/');
    QCOMPARE(ProgramBaseName(), QStringLiteral("tst_programpaths"));
}

void TestProgramPaths::appDataPath_data()
{
    QTest::addColumn<QString>("configHome"); // relative to a temporary folder
    QTest::addColumn<bool>("unset");
    QTest::addColumn<QString>("expected"); // "" for the program folder
    // Values with a leading slash name a folder below the temporary one; "cfg" exists beforehand,
    // while "new/deeper/cfg" must be made with all its parents.
    QTest::newRow("existing") << QStringLiteral("/cfg") << false << QStringLiteral("/cfg/");
    QTest::newRow("trailing delimiter")
        << QStringLiteral("/cfg/") << false << QStringLiteral("/cfg/");
    QTest::newRow("created with parents")
        << QStringLiteral("/new/deeper/cfg") << false << QStringLiteral("/new/deeper/cfg/");
    // The test writes "file" as a plain file, so "file/cfg" cannot be made and the result falls
    // back to the program folder.
    QTest::newRow("cannot be created") << QStringLiteral("/file/cfg") << false << QString();
    // HOME points at tmp/home, so an unset or relative XDG_CONFIG_HOME gives $HOME/.config, which
    // is made on request.
    QTest::newRow("unset") << QString() << true << QStringLiteral("/home/.config/");
    QTest::newRow("relative ignored")
        << QStringLiteral("relative/cfg") << false << QStringLiteral("/home/.config/");
}

void TestProgramPaths::appDataPath()
{
    QFETCH(QString, configHome);
    QFETCH(bool, unset);
    QFETCH(QString, expected);
    const QString tmp = tempFolder();
    QVERIFY(QDir().mkpath(tmp + QStringLiteral("/cfg")));
    test::WriteFile(tmp + QStringLiteral("/file"), "x");
    const EnvGuard home("HOME", tmp + QStringLiteral("/home"));
    // Absolute values are placed below the temporary folder and relative ones are passed
    // unchanged; the unset row's empty value is never written, because that guard only removes the
    // variable.
    const QString value = configHome.startsWith(u'/') ? tmp + configHome : configHome;
    const EnvGuard config("XDG_CONFIG_HOME", value, !unset);

    // true asks for the folder to be created, which is why the test then checks that it is a
    // directory.
    const QString got = GetAppDataPath(true);
    if (expected.isEmpty()) {
        QCOMPARE(got, ProgramFolder());
    } else {
        QCOMPARE(got, tmp + expected);
        QVERIFY(QFileInfo(got).isDir());
    }
}

void TestProgramPaths::appDataPathNotCreated()
{
    // With false the path is only computed: the folder must still be missing afterwards.
    const QString missing = tempFolder() + QStringLiteral("/missing");
    const EnvGuard config("XDG_CONFIG_HOME", missing);
    QCOMPARE(GetAppDataPath(false), missing + u'/');
    QVERIFY(!QFileInfo::exists(missing));
}

void TestProgramPaths::appDataPathWithSubfolder()
{
    const QString tmp = tempFolder();
    const EnvGuard config("XDG_CONFIG_HOME", tmp);
    // The subfolder is appended below the configuration folder and created with it; cleanup clears
    // it again.
    SetAppDataSubfolder(QStringLiteral("korvex"));
    QCOMPARE(GetAppDataPath(true), tmp + QStringLiteral("/korvex/"));
    QVERIFY(QFileInfo(tmp + QStringLiteral("/korvex")).isDir());
}

void TestProgramPaths::settingsFile()
{
    // The settings file is the program's base name plus .ini, inside the folder GetAppDataPath
    // gives in this test's environment.
    QCOMPARE(SettingsFilePath(GetAppDataPath(true)),
             ConfigHome() + QStringLiteral("/tst_programpaths.ini"));
}

void TestProgramPaths::dataFolder_data()
{
    QTest::addColumn<QStringList>("folders"); // created in a temporary folder
    QTest::addColumn<QString>("program");     // the program's folder there
    QTest::addColumn<QString>("expected");
    // Installed layout: a program in usr/bin finds its data in the sibling usr/share/korvex.
    QTest::newRow("installed") << QStringList{"usr/bin", "usr/share/korvex"}
                               << QStringLiteral("usr/bin/") << QStringLiteral("usr/share/korvex/");
    // Without a share folder, the program folder is its own data folder, as in a build tree.
    QTest::newRow("build tree") << QStringList{"build"} << QStringLiteral("build/")
                                << QStringLiteral("build/");
    // A share folder with another name does not count.
    QTest::newRow("another program's share")
        << QStringList{"usr/bin", "usr/share/other"} << QStringLiteral("usr/bin/")
        << QStringLiteral("usr/bin/");
}

void TestProgramPaths::dataFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, program);
    QFETCH(QString, expected);
    // The trailing slash lets the rows' relative paths be appended directly.
    const QString tmp = tempFolder() + u'/';
    for (const QString& f : folders)
        QVERIFY(QDir(tmp).mkpath(f));
    QCOMPARE(DataFolder(tmp + program), tmp + expected);
}

void TestProgramPaths::documentsFolder_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // empty: no user-dirs.dirs
    QTest::addColumn<QStringList>("folders"); // created below $HOME
    QTest::addColumn<QString>("expected");    // below $HOME
    // The file names Dokumente and it exists, so it wins over the standard Documents folder.
    QTest::newRow("named and existing")
        << QByteArray("# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n")
        << QStringList{QStringLiteral("Dokumente"), QStringLiteral("Documents")}
        << QStringLiteral("/Dokumente/");
    // A named folder that does not exist falls back to the home folder itself, not to Documents.
    QTest::newRow("named, missing")
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n")
        << QStringList{QStringLiteral("Documents")} << QStringLiteral("/");
    QTest::newRow("named as home")
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/\"\n") << QStringList{QStringLiteral("Documents")}
        << QStringLiteral("/");
    // Without the file, Documents below home is taken when it exists; with nothing at all, home
    // itself is used.
    QTest::newRow("not named, standard folder")
        << QByteArray() << QStringList{QStringLiteral("Documents")}
        << QStringLiteral("/Documents/");
    QTest::newRow("nothing") << QByteArray() << QStringList{} << QStringLiteral("/");
}

void TestProgramPaths::documentsFolder()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    const QString home = tempFolder();
    const EnvGuard homeVar("HOME", home);
    for (const QString& f : folders)
        QVERIFY(QDir(home).mkpath(f));
    // An empty row means no file is written; cleanup deletes any file written here.
    if (!userDirs.isEmpty())
        test::WriteFile(ConfigHome() + QStringLiteral("/user-dirs.dirs"), userDirs);
    QString appPath, userPath, progPath;
    // Only userPath is checked; the other two outputs are not used in this test.
    InitProgramPaths(appPath, userPath, progPath, true);
    QCOMPARE(userPath, home + expected);
}

void TestProgramPaths::initProgramPaths()
{
    QString appPath, userPath, progPath;
    // The expected values are those of the test environment; progPath is compared with a fixed
    // /usr/bin/.
    InitProgramPaths(appPath, userPath, progPath, true);
    QCOMPARE(appPath, ConfigHome() + u'/');
    QCOMPARE(userPath, test::HomePath() + u'/');
    QCOMPARE(progPath, QStringLiteral("/usr/bin/"));
    QCOMPARE(ProgramBaseName(), QStringLiteral("tst_programpaths"));
}

void TestProgramPaths::systemFolders()
{
    QCOMPARE(GetWindowsFolder(), QStringLiteral("/"));
    QCOMPARE(UserProfileFolder(), test::HomePath());
    QVERIFY(!CurrentUserName().isEmpty());
    QVERIFY(!ComputerName().isEmpty());
    {
        // The first entry of the list is used, without its trailing slash; each inner scope
        // restores the variable before the next case.
        const EnvGuard dirs("XDG_CONFIG_DIRS", QStringLiteral("/opt/xdg/:/etc/xdg"));
        QCOMPARE(AllUsersProfileFolder(), QStringLiteral("/opt/xdg"));
    }
    {
        const EnvGuard dirs("XDG_CONFIG_DIRS", {}, false);
        QCOMPARE(AllUsersProfileFolder(), QStringLiteral("/etc/xdg"));
    }
    // With HOME unset, the profile folder falls back to the root; the guard restores HOME when the
    // function returns.
    const EnvGuard home("HOME", {}, false);
    QCOMPARE(UserProfileFolder(), QStringLiteral("/"));
}

void TestProgramPaths::versionText_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1") << 1 << QStringLiteral("Version 3");
    QTest::newRow("3") << 3 << QStringLiteral("Version 3.14.15");
    QTest::newRow("4") << 4 << QStringLiteral("Version 3.14.15.9");
}

void TestProgramPaths::versionText()
{
    QFETCH(int, parts);
    QFETCH(QString, expected);
    const QString saved = VersionInfo().Version;
    // The shared version is set to a known value and put back before QCOMPARE, because a failing
    // QCOMPARE returns at once and would leave the changed value to later tests.
    VersionInfo().Version = QStringLiteral("3.14.15.9");
    const QString text = FormatVersionText(parts);
    VersionInfo().Version = saved;
    QCOMPARE(text, expected);
}

// The caption carries the version the build declares (CMake's project version), and the
// date of the program file.
void TestProgramPaths::programInfo()
{
    // Company is preset to "c" so the test can see that a failed read leaves the fields untouched.
    FileVersionInfo other{QStringLiteral("c"), {}, {}, {}, {}, {}};
    QVERIFY(!ReadFileVersionInfo(QStringLiteral("/usr/bin/gawk"), other));
    QCOMPARE(other.Company, QStringLiteral("c"));

    QString nameVersion, dateText;
    InitProgramInfo(QStringLiteral("Korvex"), {}, {}, 3, nameVersion, dateText);
    const QString declared = QStringLiteral(KORVEX_PROJECT_VERSION).section(u'.', 0, 2);
    QCOMPARE(nameVersion, QStringLiteral("Korvex (Version ") + declared + u')');
    QCOMPARE(VersionInfo().Version, QStringLiteral(KORVEX_PROJECT_VERSION));
    // The date text is the program file's modification date in the current locale's short format.
    const QDate built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    QCOMPARE(dateText, QLocale().toString(built, QLocale::ShortFormat));
}

// The moc output is included after this because the Q_OBJECT class is declared in this .cpp file.
KORVEX_TEST_MAIN(TestProgramPaths)
#include "tst_programpaths.moc"
