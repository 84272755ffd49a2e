// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ScriptRecovery.h"
#include "core/Settings.h"
#include "mainwin/EditorPage.h"
#include "mainwin/MainForm.h"
#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "testutil.h"
#include "text/ByteText.h"
#include "widgets/ScriptEditor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvex;
using namespace std::chrono_literals;

// Registers UnsavedScript with Qt's meta-type system so that fileRoundTrip_data can use it as a
// column type and fileRoundTrip can take it back with QFETCH.
Q_DECLARE_METATYPE(korvex::UnsavedScript)

namespace {

// A process number above the largest the kernel gives: a run that has ended.
constexpr qint64 EndedPid = 4194305;

// Parses the bytes on disk with the same reader the program uses. The result is empty when the
// bytes are not a valid recovery file, so comparing it with Script(...) also fails for a damaged
// file.
std::optional<UnsavedScript> Kept(const QString& file)
{
    return ReadRecoveryFileBytes(test::ReadFile(file));
}

// Wraps the expected script in an optional so that QCOMPARE can set it directly against what Kept
// returns.
std::optional<UnsavedScript> Script(const QString& path, ScriptEncoding encoding,
                                    const QByteArray& text)
{
    return UnsavedScript{path, encoding, text};
}

// Indexes of the pages in the "pcMain" stacked widget. The tests read its currentIndex to tell the
// execute page from the editor page.
constexpr int ExecutePageIndex = 0;
constexpr int EditorPageIndex = 1;

// The permission bits of path as the system keeps them.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    // Masking with 07777 drops the file-type bits that st_mode also holds, so a regular file
    // written 0600 compares equal to mode_t(0600). A failed stat gives 0, which matches none of
    // the expected modes.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A recovery file of the process pid, last changed minutesAgo.
QString WriteLeft(qint64 pid, const QByteArray& bytes, int minutesAgo)
{
    // The tests show that RecoveryFolder ends in '/', so the file name can be appended directly.
    const QString name = RecoveryFolder() + QStringLiteral("script-%1.recovery").arg(pid);
    test::WriteFile(name, bytes);
    QFile file(name);
    // setFileTime works on an open file, so the file is opened first. With minutesAgo 5 the time
    // set is 300 seconds before now. A failure only warns, and then any check that depends on the
    // order of the files goes wrong.
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                          QFileDevice::FileModificationTime))
        qWarning("the time of %s cannot be set", qPrintable(name));
    return name;
}

QStringList RecoveryFilesIn(const QString& folder)
{
    // Lists only regular files whose names end in .recovery, sorted by name, so other files in the
    // folder are ignored. An empty folder gives a list that equals QStringList().
    return QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files, QDir::Name);
}

// A key of a US keyboard as the kernel numbers it, with Shift or not.
struct KeyStroke {
    // A kernel key code from linux/input.h, sent as the code of an EV_KEY event.
    quint16 code;
    // True when the character needs Shift held while the key is pressed.
    bool shift;
};

// Finds the row that holds c and adds its offset to the first code of that row. This relies on the
// kernel numbering the keys of each row one after another. For example, 'e' is at offset 2 of
// "qwertyuiop[]", giving KEY_Q + 2, and '{' is at offset 10 of the shifted row, giving KEY_Q + 10
// with Shift.
KeyStroke StrokeOf(char c)
{
    static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
    static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"",
                                          "ZXCVBNM<>?"};
    static const quint16 firstCode[] = {KEY_1, KEY_Q, KEY_A, KEY_Z};
    // Space and newline are not in any row, so they get their own keys.
    if (c == ' ')
        return {KEY_SPACE, false};
    if (c == '\n')
        return {KEY_ENTER, false};
    // strchr would also match the terminating '\0', which would give an offset past the end of the
    // row. The c != '\0' check sends '\0' on to qFatal instead.
    for (int row = 0; c != '\0' && row < 4; ++row) {
        // Within each row the plain characters are tried before the shifted ones.
        for (const char* const* keys : {rows, shifted}) {
            if (const char* at = std::strchr(keys[row], c))
                return {quint16(firstCode[row] + (at - keys[row])), keys == shifted};
        }
    }
    // Any character that no row holds ends the whole test run here, for example a tab or a byte
    // outside ASCII.
    qFatal("no key for %c", c);
}

// The built program, run offscreen in a home of its own, typed into through Qt's evdev
// keyboard input reading a FIFO: real key events, through the same path as a keyboard's.
// What it paints is logged, which tells when a window or a question is up.
class Korvex {
public:
    explicit Korvex(const QString& home) : m_home(home) {}
    // The process is killed and waited for before QProcess is destroyed. This keeps a failed check
    // from leaving the program running, and the FIFO descriptor is closed as well.
    ~Korvex()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        if (m_keys >= 0)
            ::close(m_keys);
    }

    bool start(const QString& keyFifo)
    {
        // On Linux, opening a FIFO read-write does not block waiting for a reader. Holding it open
        // also means the program's reader never sees end of file between keys. O_CLOEXEC keeps the
        // descriptor out of the started program.
        m_keys = ::open(QFile::encodeName(keyFifo).constData(), O_RDWR | O_CLOEXEC);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home);
        // The XDG folders point into the test home, so the program reads the korvex.ini that
        // programHome wrote below config and keeps its recovery files below state, where
        // ProgramHome::recovery looks.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_home + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                   QStringLiteral("evdevkeyboard:") + keyFifo);
        // This logging rule prints the "Flushing" lines on stderr that painted() looks for.
        // LANGUAGE is set to en so the texts the tests compare are in English.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(test::KorvexBinary(), {});
        // Succeeds only when the FIFO is open, the process has started and its first top-level
        // window has been flushed to the screen.
        return m_keys >= 0 && m_process.waitForStarted() && painted("Flushing top level");
    }

    // Waits until a window of the class (named after "of ") is painted on the screen after
    // what was seen so far, and takes what is logged up to there as seen.
    bool painted(const char* what)
    {
        // The log accumulates across calls. m_seen marks the end of the last line already matched,
        // so each call needs a later paint.
        const QByteArray wanted(what);
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            m_log += m_process.readAllStandardError();
            for (qsizetype at = m_log.indexOf(wanted, m_seen); at >= 0;
                 at = m_log.indexOf(wanted, at + 1)) {
                const qsizetype lineEnd = m_log.indexOf('\n', at);
                if (lineEnd >= 0 &&
                    m_log.lastIndexOf("Flushing", at) > m_log.lastIndexOf('\n', at)) {
                    // Everything up to the end of this line is taken as seen, so a second call for
                    // the same text waits for a new paint.
                    m_seen = lineEnd;
                    return true;
                }
            }
            // Waits at most one second for more output. It gives up early only when nothing came
            // and the program has already ended. Otherwise the 60-second deadline ends the loop.
            if (!m_process.waitForReadyRead(1000) && m_process.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // A message box being flushed is how the tests see that a question is on screen.
    bool questionPainted() { return painted("of QMessageBox("); }

    // Modifiers go down before the key and come up after it, so the program sees the key with them
    // held. Value 1 is a press and 0 a release.
    void press(quint16 code, std::initializer_list<quint16> modifiers = {})
    {
        for (const quint16 m : modifiers)
            send(m, 1);
        send(code, 1);
        send(code, 0);
        for (const quint16 m : modifiers)
            send(m, 0);
    }

    // Each byte becomes one key press. A byte that StrokeOf cannot map stops the run.
    void type(const QByteArray& text)
    {
        for (const char c : text) {
            const KeyStroke k = StrokeOf(c);
            if (k.shift)
                press(k.code, {KEY_LEFTSHIFT});
            else
                press(k.code);
        }
    }

    qint64 pid() const { return m_process.processId(); }

    bool signal(int sig) { return ::kill(static_cast<pid_t>(pid()), sig) == 0; }

    // The exit code of a normal end, -1 for a crash or no end in time.
    int finished()
    {
        // Waits up to 60 seconds. A kill by signal such as SIGKILL is a crash exit in QProcess, so
        // it gives -1.
        if (!m_process.waitForFinished(60000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    // Writes one raw input_event per call. A short write only warns, so a lost key shows up later
    // as a failed check.
    void send(quint16 code, qint32 value)
    {
        input_event event{};
        event.type = EV_KEY;
        event.code = code;
        event.value = value;
        if (::write(m_keys, &event, sizeof event) != sizeof event)
            qWarning("a key could not be sent");
    }

    // The home that start() puts in the program's environment.
    QString m_home;
    QProcess m_process;
    // Descriptor of the key FIFO, -1 until start() opens it.
    int m_keys = -1;
    // All stderr read so far. painted() searches it.
    QByteArray m_log;
    // Offset in m_log before which matches are ignored.
    qsizetype m_seen = 0;
};

} // namespace

// Covers the recovery file format and folder, writing and removing by ScriptRecovery, finding
// files left by ended runs, the program in-process through MainForm, and the built program run in
// its own home.
class TestScriptRecovery : public QObject {
    Q_OBJECT

private:
    // Resolves a path inside the temporary folder that init() makes fresh for each test.
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // Writes bytes to a file in the test folder and returns its full path.
    QString file(const QString& relative, const QByteArray& bytes) const
    {
        const QString p = path(relative);
        test::WriteFile(p, bytes);
        return p;
    }

    // Settings with which the program starts on the execute page, for the file at iniPath.
    void writeSettings(const QString& iniPath, const QStringList& scripts = {}) const
    {
        Settings s;
        // The single script app keeps its scripts in the test folder. The editor is a shell script
        // with the owner execute bit added. ScriptIndex is -1 with no scripts, otherwise 0 to
        // select the first.
        ScriptApp awk = DefaultApp();
        awk.ScriptDir = path(QStringLiteral("scripts"));
        QDir().mkpath(awk.ScriptDir);
        s.ScriptApps = {awk};
        s.Editor = file(QStringLiteral("bin/editor"), "#!/bin/sh\n");
        QFile::setPermissions(s.Editor, QFile::permissions(s.Editor) | QFile::ExeOwner);
        s.DocRoot = m_dir->path();
        s.Scripts = scripts;
        s.ScriptIndex = scripts.isEmpty() ? -1 : 0;
        test::StoreSettings(iniPath, s);
    }

    // The form is owned by the returned pointer and destroyed when it goes out of scope. cleanup()
    // then waits until no top-level widget remains.
    std::unique_ptr<MainForm> start() const
    {
        auto form = std::make_unique<MainForm>();
        test::ShowActive(*form);
        return form;
    }

    // A home for the built program, with its settings, and the FIFO its keys come through.
    struct ProgramHome {
        QString home;
        QString keys;
        // Matches XDG_STATE_HOME as start() sets it, plus the program's folder and "recovery/".
        QString recovery() const { return home + QStringLiteral("/state/korvex/recovery/"); }
    };

    // Writes the settings to config/korvex.ini in the program home and makes the key FIFO. keys
    // stays empty when the folder or the FIFO cannot be made, and callers then skip the test.
    ProgramHome programHome()
    {
        ProgramHome h;
        h.home = path(QStringLiteral("program"));
        QDir().mkpath(h.home + QStringLiteral("/config"));
        writeSettings(h.home + QStringLiteral("/config/korvex.ini"));
        // Qt's keyboard input reads only below /dev; /dev/shm is the usual memory folder.
        m_keyDir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/korvex-keys-XXXXXX"));
        // m_keyDir is a member so the FIFO lasts as long as the program runs; the folder is
        // removed when the next call replaces it.
        if (m_keyDir->isValid()) {
            h.keys = m_keyDir->filePath(QStringLiteral("keys"));
            // The FIFO is made 0600 so only the owner can write keys into it.
            if (::mkfifo(QFile::encodeName(h.keys).constData(), 0600) != 0)
                h.keys.clear();
        }
        return h;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_keyDir;

private Q_SLOTS:
    // Runs once before all tests.
    void initTestCase() { test::HideSystemDefaults(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>(test::HomePath() + QStringLiteral("/t-XXXXXX"));
        QVERIFY(m_dir->isValid());
        // Removing the settings file and the whole recovery folder before each test means no file
        // left by an earlier test is offered at start.
        QFile::remove(test::IniPath());
        QDir(RecoveryFolder()).removeRecursively();
    }

    // QTRY waits, because forms closed or destroyed by a test may take event-loop turns to leave
    // the list of top-level widgets.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void fileRoundTrip_data()
    {
        QTest::addColumn<UnsavedScript>("script");
        // The recovery data seen in the damaged rows is a header of lines, one of them key=value,
        // ended by a blank line, so text with blank lines, CRLF and a non-ASCII character tests
        // that the text is kept apart from the header.
        QTest::newRow("new script") << UnsavedScript{
            {}, ScriptEncoding::Utf8, QByteArray("BEGIN {\n\n  print \"ä\"\r\n}\n\nx")};
        // The path holds a newline, a percent sign, a space and an equals sign, and it is built
        // with DecodeBytes from raw bytes. Any of these could be misread in a line-based header.
        QTest::newRow("odd file name, Windows-1252")
            << UnsavedScript{DecodeBytes("/tmp/a\nb%41 \xE9/c=d.awk"), ScriptEncoding::Latin1,
                             QByteArray("caf\xC3\xA9\n")};
        // Covers an empty text and an encoding that has a byte order mark.
        QTest::newRow("UTF-8 with mark, empty text")
            << UnsavedScript{QStringLiteral("/s/x.py"), ScriptEncoding::Utf8Bom, QByteArray()};
    }

    // Text, path and encoding come back exactly as they went in.
    void fileRoundTrip()
    {
        QFETCH(UnsavedScript, script);
        // The bytes are written and read back entirely in memory, with no file involved.
        const std::optional<UnsavedScript> read = ReadRecoveryFileBytes(RecoveryFileBytes(script));
        QVERIFY(read);
        // Comparing the paths through EncodeBytes checks them byte for byte, including bytes that
        // DecodeBytes kept from the raw path.
        QCOMPARE(EncodeBytes(read->path), EncodeBytes(script.path));
        QCOMPARE(read->encoding, script.encoding);
        QCOMPARE(read->text, script.text);
        // Besides the field checks, this confirms operator== covers the same fields.
        QVERIFY(*read == script);
    }

    void damagedFileIsNoScript_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row breaks one part of the header: its first line, a known encoding, a path line,
        // or the blank line that ends it. The empty row has no header at all.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no end of the header")
            << QByteArray("Korvex unsaved script\nencoding=utf-8\npath=\ntext");
        QTest::newRow("another file") << QByteArray("Other program\nencoding=utf-8\npath=\n\ntext");
        QTest::newRow("unknown encoding")
            << QByteArray("Korvex unsaved script\nencoding=utf-16\npath=\n\ntext");
        QTest::newRow("no path") << QByteArray("Korvex unsaved script\nencoding=utf-8\n\ntext");
    }

    void damagedFileIsNoScript()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ReadRecoveryFileBytes(bytes));
    }

    void folderIsInTheStateFolder_data()
    {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QString>("expected");
        // The expected folder is the state home, then the program's base name, then "recovery/".
        const QString program = ProgramBaseName() + QStringLiteral("/recovery/");
        QTest::newRow("XDG_STATE_HOME")
            << QByteArray("/somewhere/state") << "/somewhere/state/" + program;
        // An empty value is set here, and the expected folder treats it like an unset one. The XDG
        // rule that relative paths are invalid gives the same fallback for "state".
        QTest::newRow("unset") << QByteArray() << test::HomePath() + "/.local/state/" + program;
        QTest::newRow("relative, so invalid")
            << QByteArray("state") << test::HomePath() + "/.local/state/" + program;
    }

    void folderIsInTheStateFolder()
    {
        QFETCH(QByteArray, stateHome);
        QFETCH(QString, expected);
        const QByteArray before = qgetenv("XDG_STATE_HOME");
        // The old value is put back before the comparison, so a failed QCOMPARE cannot leave the
        // environment changed for later tests.
        qputenv("XDG_STATE_HOME", stateHome);
        const QString folder = RecoveryFolder();
        qputenv("XDG_STATE_HOME", before);
        QCOMPARE(folder, expected);
    }

    // Written only for the owner, through the whole-write path; gone once nothing is unsaved.
    void writtenPrivatelyAndRemovedWhenSaved()
    {
        std::optional<UnsavedScript> unsaved =
            UnsavedScript{QStringLiteral("/s/a.awk"), ScriptEncoding::Latin1, "x\n"};
        // The callback is asked at each write, so changing unsaved between calls changes what
        // writeNow writes or removes.
        ScriptRecovery recovery([&unsaved] { return unsaved; });
        // The file lies directly in RecoveryFolder.
        QCOMPARE(QFileInfo(recovery.file()).absolutePath() + u'/', RecoveryFolder());
        const Expected<void> written = recovery.writeNow();
        QVERIFY2(written, qPrintable(test::FailureText(written)));
        QCOMPARE(test::ReadFile(recovery.file()), RecoveryFileBytes(*unsaved));
        QCOMPARE(ModeOf(recovery.file()), mode_t(0600));
        QCOMPARE(ModeOf(RecoveryFolder()), mode_t(0700));
        // Listing hidden files too checks that only the recovery file itself remains in the
        // folder, with no other file beside it.
        QCOMPARE(QDir(RecoveryFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(recovery.file()).fileName()});

        // A rewrite of an existing file must keep its 0600 mode.
        unsaved->text = "y\n";
        QVERIFY(recovery.writeNow());
        QCOMPARE(test::ReadFile(recovery.file()), RecoveryFileBytes(*unsaved));
        QCOMPARE(ModeOf(recovery.file()), mode_t(0600));

        // With no unsaved script the callback returns nothing, and writeNow removes the file.
        unsaved.reset();
        QVERIFY(recovery.writeNow());
        QVERIFY(!QFile::exists(recovery.file()));
    }

    void unwritableFolderIsReported()
    {
        ScriptRecovery recovery([] { return UnsavedScript{{}, ScriptEncoding::Utf8, "x"}; });
        // A file where the folder should be.
        QDir(RecoveryFolder()).removeRecursively();
        // A plain file at the folder's path, without the trailing separator, stops the folder from
        // being created.
        test::WriteFile(WithoutPathDelimiter(RecoveryFolder()), "");
        const Expected<void> written = recovery.writeNow();
        QVERIFY(!written);
        const QString error = written.error().message();
        // The first line of the message names the recovery file.
        QVERIFY2(error.startsWith(QStringLiteral("Unable to write to ") + recovery.file() + u'\n'),
                 qPrintable(error));
        // The reason follows.
        QVERIFY(!error.section(u'\n', 1).trimmed().isEmpty());
        // The plain file is removed so later tests can create the folder again.
        QFile::remove(WithoutPathDelimiter(RecoveryFolder()));
    }

    // Steady typing does not put the write off: each change is written within the delay.
    void changesAreWrittenWithinTheDelay_timing()
    {
        QByteArray text;
        // The callback reads text at the moment of writing, so the file holds whatever had been
        // typed by then.
        ScriptRecovery recovery(
            [&text] {
                return UnsavedScript{{}, ScriptEncoding::Utf8, text};
            },
            500ms);
        // A change every 20 ms is much shorter than the 500 ms delay. A delay that restarted on
        // every change would never expire while typing goes on.
        QTimer typing;
        typing.setInterval(20);
        QElapsedTimer clock;
        // recovery is the context object, so the connection ends when recovery is destroyed.
        connect(&typing, &QTimer::timeout, &recovery, [&] {
            text += 'x';
            recovery.changed();
        });
        clock.start();
        typing.start();
        // The 10-second timeout is far beyond the delay. The 5-second bound below is what checks
        // the timing.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recovery.file()), 10000);
        typing.stop();
        // Written on the first timeout after the first change, however much typing followed.
        QVERIFY2(clock.elapsed() < 5000, QByteArray::number(clock.elapsed()));
        // At least one character was written, and never more than was typed in the end, because
        // typing goes on after the write until the timer stops.
        const qsizetype written =
            ReadRecoveryFileBytes(test::ReadFile(recovery.file()))->text.size();
        QVERIFY(written > 0);
        QVERIFY(written <= text.size());
        // clear() removes the file at once without waiting for a write.
        recovery.clear();
        QVERIFY(!QFile::exists(recovery.file()));
    }

    // Files of ended runs are offered, oldest first; those of a running program are its own,
    // and a damaged file is left where it is.
    void leftFilesAreThoseOfEndedRuns()
    {
        // A live process other than this test, whose file must not be offered.
        QProcess running;
        running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        const UnsavedScript mine{QStringLiteral("/a.awk"), ScriptEncoding::Utf8, "mine"};
        const UnsavedScript old{{}, ScriptEncoding::Latin1, "old"};
        // Ages set: this test's own pid 1 minute ago, the ended pid 5 minutes ago, sleep's pid 10
        // minutes ago, and the damaged file 20 minutes ago. Only the first two are expected, with
        // old first because it is older.
        const QString mineFile = WriteLeft(::getpid(), RecoveryFileBytes(mine), 1);
        const QString oldFile = WriteLeft(EndedPid, RecoveryFileBytes(old), 5);
        WriteLeft(running.processId(), RecoveryFileBytes(mine), 10);
        const QString damaged = WriteLeft(EndedPid + 1, "damaged", 20);
        // A name not matching the recovery pattern is ignored, even with valid content.
        test::WriteFile(RecoveryFolder() + QStringLiteral("notes.txt"), RecoveryFileBytes(old));

        const QList<LeftScript> left = LeftRecoveryFiles();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left[0].file, oldFile);
        QCOMPARE(left[0].script, old);
        QCOMPARE(left[1].file, mineFile);
        QCOMPARE(left[1].script, mine);
        // written carries the file times set by WriteLeft, so mine is later than old.
        QVERIFY(left[1].written > left[0].written);
        // The damaged file is neither offered nor removed.
        QVERIFY(QFile::exists(damaged));
        running.kill();
        running.waitForFinished();
    }

    // Typed text reaches the recovery file within the delay; saving, or answering No when
    // leaving, removes it.
    void typedTextIsKeptUntilSavedOrDropped()
    {
        const QString script = file(QStringLiteral("scripts/a.awk"), "old\n");
        writeSettings(test::IniPath(), {script});
        auto form = start();
        // A 200 ms delay lets QTRY_VERIFY, with its default 5-second timeout, see the write.
        form->editorPage()->recovery()->setDelay(200ms);
        const QString kept = form->editorPage()->recovery()->file();
        // The editor page opens on the first script, which ScriptIndex 0 selects.
        QTest::keyClick(form->focusWidget(), Qt::Key_E, Qt::ControlModifier);
        auto* editor = form->findChild<ScriptEditor*>(QStringLiteral("syScript"));
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("new "));
        QTRY_VERIFY(QFile::exists(kept));
        // The cursor starts at the beginning, so "new " comes before the old text. The file on
        // disk is not yet changed.
        QCOMPARE(Kept(kept), Script(script, ScriptEncoding::Utf8, "new old\n"));

        // F2 saves through Save as, over the file.
        {
            // The overwrite answer is armed inside the Save As handler, before choosing the
            // existing file raises that question.
            test::ModalAnswer saveAs([&script](QWidget* d) {
                test::ModalAnswer overwrite(QMessageBox::Yes);
                test::ChooseInFileDialog(d, script);
                QVERIFY(overwrite.acted());
            });
            QTest::keyClick(editor, Qt::Key_F2);
            QVERIFY(saveAs.acted());
        }
        QCOMPARE(test::ReadFile(script), QByteArray("new old\n"));
        // A successful save removes the recovery file at once.
        QVERIFY(!QFile::exists(kept));

        QTest::keyClicks(editor, QStringLiteral("more "));
        QTRY_VERIFY(QFile::exists(kept));
        {
            test::ModalAnswer question(QMessageBox::No);
            // Escape on a modified script asks whether to save it. Answering No leaves the editor
            // without saving.
            QTest::keyClick(editor, Qt::Key_Escape);
            QCOMPARE(question.text(), QStringLiteral("Save modified script?"));
        }
        QCOMPARE(form->findChild<QStackedWidget*>(QStringLiteral("pcMain"))->currentIndex(),
                 ExecutePageIndex);
        // The dropped text's recovery file is gone, the script keeps its saved content, and
        // closing the form writes no new file.
        QVERIFY(!QFile::exists(kept));
        QCOMPARE(test::ReadFile(script), QByteArray("new old\n"));
        QVERIFY(form->close());
        QVERIFY(!QFile::exists(kept));
    }

    void endFromOutsideKeepsTheText_data()
    {
        QTest::addColumn<QString>("end");
        // The three rows are a signal ending the program while a question is open, and a session
        // ending with or without permission to ask the user.
        QTest::newRow("termination signal") << QStringLiteral("signal");
        QTest::newRow("session ends, may ask") << QStringLiteral("session, may ask");
        QTest::newRow("session ends, asks nothing") << QStringLiteral("session");
    }

    // An end from outside keeps the unsaved text with its path and encoding at once; the next
    // start offers it, and Recover opens the editor on it, marked modified, to be saved over
    // its file in its encoding, byte for byte.
    void endFromOutsideKeepsTheText()
    {
        QFETCH(QString, end);
        // The script on disk is Latin-1, and the run that ends must keep that encoding with its
        // text.
        const QString script = file(QStringLiteral("scripts/caf\xC3\xA9.awk"), "# caf\xE9\n");
        writeSettings(test::IniPath(), {script});
        QDateTime written;
        {
            auto form = start();
            QTest::keyClick(form->focusWidget(), Qt::Key_E, Qt::ControlModifier);
            auto* editor = form->findChild<ScriptEditor*>(QStringLiteral("syScript"));
            editor->setFocus();
            QTest::keyClicks(editor, QStringLiteral("x = 1"));
            QTest::keyClick(editor, Qt::Key_Return);
            // No write has happened yet when the end comes, so the file must be written by the end
            // itself.
            QVERIFY(!QFile::exists(form->editorPage()->recovery()->file()));
            if (end == QStringLiteral("signal")) {
                // Arrives while the question to save is open.
                test::ModalAnswer endArrives([&form](QWidget*) { form->closeWithoutQuestions(); });
                // Escape raises the save question, and the handler ends the form from inside that
                // modal loop.
                QTest::keyClick(editor, Qt::Key_Escape);
                QVERIFY(endArrives.acted());
                QVERIFY(!form->isVisible());
            } else {
                // commitData is the session-manager path. The window stays up because the session
                // end is not carried out here.
                form->commitData(end.endsWith(QStringLiteral("may ask")));
                QVERIFY(form->isVisible());
            }
            const QString kept = form->editorPage()->recovery()->file();
            QCOMPARE(ModeOf(kept), mode_t(0600));
            // The kept text is the editor's text with "x = 1\n" before the old line, as the editor
            // holds it. The encoding stays Latin-1, and the script on disk is unchanged.
            QCOMPARE(Kept(kept), Script(script, ScriptEncoding::Latin1, "x = 1\n# caf\xC3\xA9\n"));
            QCOMPARE(test::ReadFile(script), QByteArray("# caf\xE9\n"));
            // This time appears in the next start's question, formatted with the locale's short
            // format.
            written = QFileInfo(kept).lastModified();
        }

        // Asked as soon as the window shows.
        test::ModalAnswer offer([](QWidget* d) {
            // The handler runs when the question shows, before start() returns the form.
            auto* box = qobject_cast<QMessageBox*>(d);
            QVERIFY(box);
            QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("Recover"));
            QCOMPARE(box->button(QMessageBox::Discard)->text(), QStringLiteral("Discard"));
            // Escape neither recovers nor throws the text away.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            // The box is still up after Escape, so Escape neither recovers nor discards the text.
            QVERIFY(box->isVisible());
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        auto form = start();
        QTRY_VERIFY(offer.acted());
        QCOMPARE(offer.text(), QStringLiteral("Recover the unsaved script ") + script +
                                   QStringLiteral(" from ") +
                                   QLocale().toString(written, QLocale::ShortFormat) + u'?');
        auto* pages = form->findChild<QStackedWidget*>(QStringLiteral("pcMain"));
        auto* editor = form->findChild<ScriptEditor*>(QStringLiteral("syScript"));
        // Recover switches to the editor page with the kept text loaded.
        QCOMPARE(pages->currentIndex(), EditorPageIndex);
        QCOMPARE(editor->scriptText(), QByteArray("x = 1\n# caf\xC3\xA9\n"));
        QVERIFY(editor->isModified());
        // No undo takes the mark away.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(editor->isModified());
        QCOMPARE(editor->scriptText(), QByteArray("x = 1\n# caf\xC3\xA9\n"));
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("laScriptName"))->text(),
                 QStringLiteral("Script: ") + script + QStringLiteral(" *"));
        QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("cbEncoding"))->currentText(),
                 QStringLiteral("Latin-1"));
        // The editor remembers the script's own path, so saving goes back to the original file.
        QCOMPARE(form->editorPage()->editedFile(), script);
        {
            // Yes on the save question writes the text back in Latin-1, as the bytes read below
            // show.
            test::ModalAnswer save(QMessageBox::Yes);
            test::Press(*form, Qt::Key_Escape);
            QCOMPARE(save.text(), QStringLiteral("Save modified script?"));
        }
        QCOMPARE(pages->currentIndex(), ExecutePageIndex);
        QCOMPARE(test::ReadFile(script), QByteArray("x = 1\n# caf\xE9\n"));
        // After the save, neither the file from the earlier run nor this run's own recovery file
        // is left.
        QCOMPARE(RecoveryFilesIn(RecoveryFolder()), QStringList());
        QVERIFY(form->close());
    }

    // Discard removes the file; the next start asks nothing.
    void discardedTextIsGone()
    {
        writeSettings(test::IniPath());
        // A file left by an ended run whose script has no path, which the question calls "New
        // script".
        test::WriteFile(RecoveryFolder() + QStringLiteral("script-%1.recovery").arg(EndedPid),
                        RecoveryFileBytes({{}, ScriptEncoding::Utf8, "lost"}));
        {
            // Discard throws the kept text away, so the program stays on the execute page and
            // removes the file.
            test::ModalAnswer offer(QMessageBox::Discard);
            auto form = start();
            QTRY_VERIFY(offer.acted());
            QVERIFY(offer.text().startsWith(
                QStringLiteral("Recover the unsaved script New script from ")));
            QCOMPARE(form->findChild<QStackedWidget*>(QStringLiteral("pcMain"))->currentIndex(),
                     ExecutePageIndex);
            QCOMPARE(RecoveryFilesIn(RecoveryFolder()), QStringList());
            QVERIFY(form->close());
        }
        // Armed with Discard, this answer would catch any question, so acted() staying false shows
        // that none was shown.
        test::ModalAnswer none(QMessageBox::Discard);
        auto form = start();
        // One turn of the event loop gives the window time to show a question if there were one.
        QCoreApplication::processEvents();
        QVERIFY(!none.acted());
        QVERIFY(form->close());
    }

    void terminationKeepsTheTypedText_data()
    {
        QTest::addColumn<int>("sig");
        // Each signal must end the program normally and leave its text behind.
        QTest::newRow("TERM") << SIGTERM;
        QTest::newRow("HUP") << SIGHUP;
        QTest::newRow("INT") << SIGINT;
    }

    // The built program: text typed into a new script survives, byte for byte, a termination
    // signal that arrives while the question to save it is open, and the next start recovers
    // it into the editor.
    void terminationKeepsTheTypedText()
    {
        QFETCH(int, sig);
        const ProgramHome h = programHome();
        // Without a FIFO below /dev/shm no keys can reach the program, so the test is skipped.
        if (h.keys.isEmpty())
            QSKIP("no FIFO can be made below /dev/shm for the keyboard input");
        const QByteArray typed("BEGIN { print \"kept\" }\n");
        {
            Korvex korvex(h.home);
            QVERIFY(korvex.start(h.keys));
            // Ctrl+N starts a new script with no path, typed into through the FIFO.
            korvex.press(KEY_N, {KEY_LEFTCTRL});
            korvex.type(typed);
            korvex.press(KEY_ESC);
            // Waits until the save question is painted, so the signal is sure to arrive while it
            // is open.
            QVERIFY(korvex.questionPainted());
            QVERIFY(korvex.signal(sig));
            // Exit code 0 means the signal led to a normal end, not a crash.
            QCOMPARE(korvex.finished(), 0);
        }
        const QStringList files = RecoveryFilesIn(h.recovery());
        // Exactly one file is expected, the ended run's. Its name holds that run's pid.
        QCOMPARE(files.size(), 1);
        const QString kept = h.recovery() + files[0];
        QCOMPARE(ModeOf(kept), mode_t(0600));
        // An empty path and UTF-8 are what a new script is kept with.
        QCOMPARE(Kept(kept), Script({}, ScriptEncoding::Utf8, typed));

        recoverAfterRestart(h, typed);
    }

    // The built program with the real delay: typed text, 31 s, kill -9 loses nothing. Escape
    // on the question to save keeps the text in the editor.
    void crashAfterTheDelayLosesNothing_timing()
    {
        const ProgramHome h = programHome();
        if (h.keys.isEmpty())
            QSKIP("no FIFO can be made below /dev/shm for the keyboard input");
        // The text includes '{', '}' and '+', which need Shift, and a newline sent as Enter.
        const QByteArray typed("{ n++ }\nEND { print n }\n");
        {
            Korvex korvex(h.home);
            QVERIFY(korvex.start(h.keys));
            korvex.press(KEY_N, {KEY_LEFTCTRL});
            korvex.type(typed);
            korvex.press(KEY_ESC);
            // The first Escape raises the save question, and the second one, after the paint,
            // closes it with the text still in the editor.
            QVERIFY(korvex.questionPainted());
            QElapsedTimer sinceTyped;
            sinceTyped.start();
            korvex.press(KEY_ESC);
            // The wait counts from the last key, so the kill comes 31 seconds after the typing
            // ends.
            QTest::qWait(31000 - int(sinceTyped.elapsed()));
            QVERIFY(korvex.signal(SIGKILL));
            // SIGKILL runs no handler in the program, so the file found next can only come from a
            // delayed write made before the kill.
            QCOMPARE(korvex.finished(), -1);
        }
        const QStringList files = RecoveryFilesIn(h.recovery());
        QCOMPARE(files.size(), 1);
        QCOMPARE(Kept(h.recovery() + files[0]), Script({}, ScriptEncoding::Utf8, typed));

        recoverAfterRestart(h, typed);
    }

private:
    // Starts the program again and answers Recover with Enter: the text is then the unsaved
    // text of the new run's editor, which keeps it in its own recovery file, also when it is
    // ended in turn. Saving the recovered text is shown in endFromOutsideKeepsTheText.
    void recoverAfterRestart(const ProgramHome& h, const QByteArray& typed)
    {
        // The name of the file left by the run that ended.
        const QString left = h.recovery() + RecoveryFilesIn(h.recovery()).value(0);
        Korvex korvex(h.home);
        QVERIFY(korvex.start(h.keys));
        QVERIFY(korvex.questionPainted());
        // Enter takes the question's default button. The check that follows shows it recovered the
        // text.
        korvex.press(KEY_ENTER);
        const QString own = h.recovery() + QStringLiteral("script-%1.recovery").arg(korvex.pid());
        // Recovering moves the text into the new run's own file, named by its pid, and removes the
        // left one. Twenty seconds are allowed for both.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(own) && !QFile::exists(left), 20000);
        QCOMPARE(Kept(own), Script({}, ScriptEncoding::Utf8, typed));
        // The recovered text is still unsaved, so ending this run keeps it in its own file.
        QVERIFY(korvex.signal(SIGTERM));
        QCOMPARE(korvex.finished(), 0);
        // After the end, only the new run's file remains, still holding the typed bytes.
        QCOMPARE(RecoveryFilesIn(h.recovery()), QStringList{QFileInfo(own).fileName()});
        QCOMPARE(Kept(own), Script({}, ScriptEncoding::Utf8, typed));
    }
};

// Expands to the test program's main function for this class.
KORVEX_TEST_MAIN(TestScriptRecovery)
#include "tst_scriptrecovery.moc"
