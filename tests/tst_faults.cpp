// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "exec/RunRecord.h"
#include "exec/ScriptRunner.h"
#include "mainwin/EditorPage.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"
#include "mainwin/OutputSaving.h"
#include "mainwin/ScriptPicker.h"
#include "output/OutputStore.h"
#include "output/OutputView.h"
#include "platform/IniFile.h"
#include "platform/ProcessTree.h"
#include "testutil.h"
#include "widgets/ScriptEditor.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

using namespace korvex;

namespace {

// Settings that start on the execute page, with gawk as the one application and script as the
// one script.
void SaveSettingsWithScript(const QString& script, int waitSeconds = 10)
{
    // The form built later reads these settings at start, so they are stored before any MainForm
    // exists; the single application and script make index 0 the only choice.
    Settings settings;
    ScriptApp awk = DefaultApp();
    awk.Path = test::Gawk();
    // The script folder and the document root are both the script's own folder, so relative names
    // resolve beside the test script.
    awk.ScriptDir = QFileInfo(script).path();
    settings.ScriptApps = {awk};
    settings.DocRoot = awk.ScriptDir;
    // The editor is the `true` program found on PATH; findExecutable gives an empty string when it
    // is absent.
    settings.Editor = QStandardPaths::findExecutable(QStringLiteral("true"));
    settings.Scripts = {script};
    settings.ScriptIndex = 0;
    // Defaults to 10; the 100 MB view test passes 600 so a long run is not cut short.
    settings.WaitSeconds = waitSeconds;
    test::StoreSettings(test::IniPath(), settings);
}

// Collects a ScriptRunner's text split by stream and keeps the last RunResult; tests wait until
// finished reaches 1.
struct Capture {
    QString out;
    QString err;
    int finished = 0;
    RunResult result;

    // The lambdas capture this, so the Capture must outlive every emission; passing context as
    // receiver drops the connections when context is destroyed.
    void attach(ScriptRunner& runner, QObject* context)
    {
        QObject::connect(&runner, &ScriptRunner::output, context,
                         [this](const QString& text, OutputStream stream) {
                             (stream == OutputStream::Error ? err : out) += text;
                         });
        // A counter rather than a flag, so QTRY_COMPARE waits for exactly one finished signal.
        QObject::connect(&runner, &ScriptRunner::finished, context, [this](const RunResult& r) {
            result = r;
            ++finished;
        });
    }
};

// Which of the four save paths Save drives.
enum class Writer { Settings, Script, Runs, Output };
// Troubles that make a save fail: a file-size limit reached within a write buffer's worth of
// bytes or beyond it, a disk without room, a folder that takes no new file.
enum class Trouble { LimitInBuffer, LimitPastBuffer, FullDisk, ReadOnlyFolder };

// Text of about size bytes.
QByteArray Text(qsizetype size)
{
    // Repeats a 32-byte line size/33+1 times and cuts at size; for 12 * 1024 that is 373 lines,
    // 11936 bytes, so the text can fall a little short of size.
    return QByteArray("print \"some line of the script\"\n").repeated(size / 33 + 1).left(size);
}

// The editor's way: the user pastes text into the script and leaves the editor with Esc,
// answering Yes to saving it; then the message box that follows is read. A failed save keeps
// the text in the editor, still marked as changed.
void SaveScript(const QString& file, const QByteArray& text, const std::function<void()>& begin,
                QString& message)
{
    // The script to be saved is the one the form opens with.
    SaveSettingsWithScript(file);
    MainForm form;
    form.show();
    // Key clicks go to the focus widget, so the window must be active first.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* pages = form.findChild<QStackedWidget*>(QStringLiteral("pcMain"));
    QVERIFY(pages);
    // Ctrl+E switches the stacked pages to the editor; the next check proves the switch.
    QTest::keyClick(form.focusWidget(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(pages->currentWidget(), form.editorPage());
    auto* editor = form.findChild<ScriptEditor*>(QStringLiteral("syScript"));
    QVERIFY(editor);
    editor->setFocus();
    // Going through the clipboard makes the text arrive as a user paste would.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // Taken before the trouble starts, so the later compare shows a failed save left the editor's
    // text untouched.
    const QByteArray typed = editor->scriptText();
    // The trouble starts only now, after settings were loaded and the script opened, so only the
    // save itself meets it.
    begin();
    // Declared outside the block so the error-box answer outlives the save question's answer; it
    // is created inside that answer, ready for the box that follows the Yes click.
    std::unique_ptr<test::ModalAnswer> error;
    {
        test::ModalAnswer save([&](QWidget* box) {
            error = std::make_unique<test::ModalAnswer>(QMessageBox::Ok);
            test::ClickStandardButton(box, QMessageBox::Yes);
        });
        // Esc leaves the editor, which raises the save question handled above.
        QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
        QVERIFY(save.acted());
    }
    // The failed save must have shown a second box, and it must have been answered.
    QVERIFY(error && error->acted());
    message = error->text();
    // A failed save keeps the user on the editor page.
    QCOMPARE(pages->currentWidget(), form.editorPage());
    QCOMPARE(editor->scriptText(), typed);
    QVERIFY(editor->isModified());
    // Clearing the flag before close leaves no unsaved text for the close to ask about.
    editor->setModified(false);
    form.close();
}

// Saves about size bytes to file as the writer does when the user saves, calling begin just
// before; message is what the user is told.
void Save(Writer writer, const QString& file, qsizetype size, const std::function<void()>& begin,
          QString& message)
{
    switch (writer) {
    case Writer::Settings: {
        Settings settings;
        // One file entry per 60 bytes of size: 12 * 1024 gives 205 entries, 48 * 1024 gives 820.
        for (int i = 0; i * 60 < size; ++i)
            settings.Files.append(
                QStringLiteral("/some/folder/with/a/long/name/file%1.txt").arg(i));
        // Called after the settings are built, just before the save that must fail.
        begin();
        // test::FailureText turns the returned Expected into the text the user would read.
        message = test::FailureText(SaveSettings(file, settings));
        return;
    }
    case Writer::Script:
        SaveScript(file, Text(size), begin, message);
        return;
    case Writer::Runs: {
        RunRecord record(file);
        RunSummary run;
        run.started = QDateTime::currentDateTime();
        // Each summary carries a script path of 200 's' plus its affixes, so a few runs fill many
        // bytes.
        run.script = QStringLiteral("/scripts/") + QString(200, u's') + QStringLiteral(".awk");
        // One run per 600 bytes: 12 * 1024 gives 21 runs, 48 * 1024 gives 82.
        for (qsizetype written = 0; written < size; written += 600)
            record.append(run);
        begin();
        // Message is set only on failure; a save that succeeds leaves it empty, and the checks
        // after Save then fail.
        if (const Expected<void> saved = record.save(); !saved)
            message = saved.error().message();
        return;
    }
    case Writer::Output: {
        OutputStore store;
        store.append(Text(size), OutputKind::Standard);
        begin();
        // The answer is armed before the call because SaveOutput's box is modal and would block it
        // otherwise.
        const test::ModalAnswer box(QMessageBox::Ok);
        SaveOutput(nullptr, store, file, OutputSaver::Content::Everything);
        // The box may show after SaveOutput returns, so this waits for it for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(box.acted(), 10000);
        message = box.text();
        return;
    }
    }
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // m_dir is shared by every row, so each row numbers its own folder: honest0, honest1 and so
    // on.
    int m_rows = 0;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A missing gawk fails the whole test case here, before any test function runs.
        QVERIFY2(!test::Gawk().isEmpty(), "gawk is needed");
    }

    // Four writers by four troubles give 16 rows; each row carries the errno whose text the
    // message must contain.
    void savesAreHonest_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<int>("reason");
        const std::pair<Writer, const char*> writers[] = {{Writer::Settings, "settings"},
                                                          {Writer::Script, "script"},
                                                          {Writer::Runs, "record of runs"},
                                                          {Writer::Output, "saved output"}};
        const std::tuple<Trouble, const char*, int> troubles[] = {
            {Trouble::LimitInBuffer, "size limit below 16 kB", EFBIG},
            {Trouble::LimitPastBuffer, "size limit above 16 kB", EFBIG},
            {Trouble::FullDisk, "full disk", ENOSPC},
            {Trouble::ReadOnlyFolder, "read-only folder", EACCES}};
        for (const auto& [writer, writerName] : writers) {
            for (const auto& [trouble, troubleName, reason] : troubles)
                QTest::addRow("%s, %s", writerName, troubleName) << writer << trouble << reason;
        }
    }

    // Every writer fails honestly: the error names the file and the reason, the old file stays
    // whole and no temporary file is left beside it, whether the write fails at once, after a
    // buffer's worth or only when the file is closed.
    void savesAreHonest()
    {
        QFETCH(Writer, writer);
        QFETCH(Trouble, trouble);
        QFETCH(int, reason);
        // A fresh folder per row keeps one row's leftovers out of the next row's folder listing.
        const QString folder = path(QStringLiteral("honest%1").arg(m_rows++));
        std::optional<test::SmallDisk> disk;
        if (trouble == Trouble::FullDisk) {
            // A 64 KiB disk mounted at the folder; the row is skipped where it cannot be mounted.
            disk.emplace(folder, 64 * 1024);
            if (!disk->mounted())
                QSKIP(
                    qPrintable(QStringLiteral("no tmpfs can be mounted here: ") + disk->reason()));
        }
        QVERIFY(QDir().mkpath(folder));
        // With 12 KiB against a 4 KiB limit, all data fits in one 16 KiB buffer, so the failure
        // surfaces when the buffer is written out; with 48 KiB against 24 KiB, it comes after a
        // full buffer has gone out.
        const qsizetype size = trouble == Trouble::LimitPastBuffer ? 48 * 1024 : 12 * 1024;
        const QString name = writer == Writer::Settings ? QStringLiteral("korvex.ini")
                             : writer == Writer::Script ? QStringLiteral("s.awk")
                             : writer == Writer::Runs   ? QStringLiteral("runs.json")
                                                        : QStringLiteral("output.txt");
        const QString file = folder + u'/' + name;
        // 1200 bytes, written before begin runs, so no trouble touches the old file.
        const QByteArray old = QByteArray("old content\n").repeated(100);
        test::WriteFile(file, old);

        std::optional<test::FileSizeLimit> limit;
        std::optional<test::PermissionsEnforced> enforced;
        // The read-only folder row is skipped where this process can write despite missing
        // permissions.
        if (trouble == Trouble::ReadOnlyFolder && !enforced.emplace().enforced())
            QSKIP("file permissions are not enforced here");
        // Captured by reference and run by Save at the last moment, so setup code is never
        // limited.
        const auto begin = [&] {
            if (trouble == Trouble::LimitInBuffer)
                limit.emplace(4 * 1024);
            else if (trouble == Trouble::LimitPastBuffer)
                limit.emplace(24 * 1024);
            else if (trouble == Trouble::FullDisk)
                disk->fill();
            else
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        };
        QString message;
        Save(writer, file, size, begin, message);
        // The limit is lifted and write permission restored before any check, so reading the file,
        // listing the folder and later rows are unaffected.
        limit.reset();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        enforced.reset();
        // A QVERIFY inside Save or SaveScript returns only from that helper, so its failure is
        // caught here before message is relied on.
        if (QTest::currentTestFailed())
            return;

        QVERIFY2(message.contains(file), qPrintable(message));
        // One sentence for a failed write, whoever writes.
        QVERIFY2(message.startsWith(QStringLiteral("Unable to write to ") + file + u'\n'),
                 qPrintable(message));
        // strerror of the expected errno, decoded with the local 8-bit codec like system messages.
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(reason))),
                 qPrintable(message));
        // The old file must still hold its 1200 bytes, byte for byte.
        QCOMPARE(test::ReadFile(file), old);
        // Only the file itself may remain, plus the filler entry the full-disk case expects.
        QStringList left{name};
        if (disk)
            left.prepend(QStringLiteral("filler"));
        // Hidden is included so a dot-named leftover would also fail the compare.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 left);
    }

    // A script that closes its output and runs on is ended by the time limit, with what it
    // wrote before and the report.
    void closedOutputEndsAtTheTimeLimit()
    {
        ScriptRunner runner;
        Capture capture;
        capture.attach(runner, this);
        RunRequest request;
        // After echo the shell closes stdout and stderr, so both pipes end while the process still
        // sleeps; only the time limit can end the run.
        request.command = {
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo before; exec >&- 2>&-; sleep 300")}};
        request.timeLimitSeconds = 1;
        QVERIFY(runner.start(request));
        // Ten seconds against a 1 s limit gives room for the stop to take effect.
        QTRY_COMPARE_WITH_TIMEOUT(capture.finished, 1, 10000);
        QCOMPARE(capture.out, QStringLiteral("before\n"));
        QCOMPARE(capture.result.outcome, RunResult::Outcome::TimedOut);
        QCOMPARE(ReportLine(capture.result),
                 QStringLiteral("Error processing script - stopped after the time limit of 1 s!"));
    }

    // Bytes that are no text arrive as characters: invalid UTF-8 through the console code
    // page, zero bytes as a visible sign; nothing is lost after them.
    void invalidTextIsShown()
    {
        ScriptRunner runner;
        Capture capture;
        capture.attach(runner, this);
        RunRequest request;
        // The bytes are a, 0xFF, 0x00, b, 0xC3, newline, two 0x00 bytes, then end and a newline.
        request.command = {QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("printf 'a\\377\\000b\\303\\n"
                                                                 "\\000\\000end\\n'")}};
        QVERIFY(runner.start(request));
        QTRY_COMPARE_WITH_TIMEOUT(capture.finished, 1, 10000);
        QCOMPARE(capture.result.outcome, RunResult::Outcome::Exited);
        // Bytes 0xFF and 0xC3 alone are console characters without a Windows-1252 code.
        QCOMPARE(capture.out, QStringLiteral("a \u2400b \n\u2400\u2400end\n"));
    }

    // 100 MB without a line break arrive whole, in batches, and the run ends normally.
    void hundredMegabyteLineArrives()
    {
        ScriptRunner runner;
        qsizetype received = 0;
        qsizetype largestBatch = 0;
        int finished = 0;
        RunResult result;
        // Every byte is 'x', so the count of characters equals the count of bytes.
        connect(&runner, &ScriptRunner::output, this, [&](const QString& text, OutputStream) {
            received += text.size();
            largestBatch = std::max(largestBatch, text.size());
        });
        connect(&runner, &ScriptRunner::finished, this, [&](const RunResult& r) {
            result = r;
            ++finished;
        });
        RunRequest request;
        request.command = {
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("head -c 100000000 /dev/zero | tr '\\0' x")}};
        // A 1 MiB pipe; batches must stay below twice this, so the runner hands on text in pieces
        // rather than holding the whole line.
        request.pipeSize = 1024 * 1024;
        // The limit is far above the 300 s wait, so only a normal exit can pass.
        request.timeLimitSeconds = 600;
        QVERIFY(runner.start(request));
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 300000);
        QCOMPARE(result.outcome, RunResult::Outcome::Exited);
        QCOMPARE(received, qsizetype(100000000));
        QVERIFY(largestBatch < 2 * 1024 * 1024);
    }

    // 100 MB without a line break through the execute page: the window answers all along, and
    // the line's start and end can be brought into view.
    void hundredMegabyteLineInTheView_timing()
    {
        const QString script = path(QStringLiteral("longline.awk"));
        // One string of 1,000,000 'x' printed 100 times between START and END gives 100,000,008
        // bytes with no newline.
        test::WriteFile(script, "BEGIN { s = sprintf(\"%1000000s\", \"\"); gsub(/ /, \"x\", s);\n"
                                "  printf \"START\"; for (i = 0; i < 100; i++) printf \"%s\", s;\n"
                                "  printf \"END\" }\n");
        SaveSettingsWithScript(script, 600);
        MainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* apply = form.findChild<QPushButton*>(QStringLiteral("bbApply"));
        auto* view = form.findChild<OutputView*>(QStringLiteral("DosWindow"));
        QVERIFY(apply && view);

        // The window's own event loop runs the whole time; a timer measures its longest pause.
        QEventLoop loop;
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer tick;
        // A 5 ms precise tick; the time between two ticks shows how long the event loop was
        // blocked.
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        connect(&tick, &QTimer::timeout, &loop, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
            // The button shows Apply again once the run is over, which ends the loop.
            if (apply->text() == QStringLiteral("Apply"))
                loop.quit();
        });
        // A guard that quits the loop after 300 s if the run never ends.
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        QElapsedTimer run;
        run.start();
        QTest::mouseClick(apply, Qt::LeftButton);
        // While the script runs, the button offers Stop.
        QVERIFY(apply->text().startsWith(QStringLiteral("Stop")));
        // Started just before the tick, so the first gap counts from the click.
        sinceTick.start();
        tick.start();
        loop.exec();
        const qint64 elapsed = run.elapsed();
        qInfo("100 MB line: %lld ms, longest pause of the event loop %lld ms", elapsed, longestGap);
        QCOMPARE(apply->text(), QStringLiteral("Apply"));
        QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));

        const OutputStore& store = view->document()->store();
        // The line, the report, and the empty line after the report's line break.
        QCOMPARE(store.lineCount(), 3);
        QCOMPARE(store.bytes(store.lineStart(1), store.lineEnd(1)),
                 QByteArray("Script was successfully processed!"));
        const qint64 lineEnd = store.lineEnd(0);
        // 100 copies of 1,000,000 characters plus the 8 of START and END.
        QCOMPARE(lineEnd, qint64(100000008));
        QCOMPARE(store.bytes(0, 5), QByteArray("START"));
        QCOMPARE(store.bytes(lineEnd - 3, lineEnd), QByteArray("END"));

        // A click near the top left gives the view focus for the key clicks that follow.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view->caretPosition(), 0);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QVERIFY(view->viewport()->rect().contains(view->pointOf(0)));
        // Waits until blue appears among the colours of the character's cell at position 0, so the
        // start is drawn, not only scrolled to.
        QTRY_VERIFY(test::HasColour(test::CellColours(*view, 0), Qt::blue));

        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(view->caretPosition(), lineEnd);
        QVERIFY(view->horizontalScrollBar()->value() > 0);
        QVERIFY(view->viewport()->rect().contains(view->pointOf(lineEnd - 1)));
        // Mapping a point back to a position stays exact near offset 100 million.
        QCOMPARE(view->positionAt(view->pointOf(lineEnd - 3)), lineEnd - 3);
        QTRY_VERIFY(test::HasColour(test::CellColours(*view, lineEnd - 1), Qt::blue));
        form.close();
    }

    // A file deleted between its choice and Apply is named in an error box; nothing runs.
    void deletedFileIsNamedAtApply_data()
    {
        QTest::addColumn<bool>("deleteScript");
        QTest::newRow("input file") << false;
        QTest::newRow("script") << true;
    }

    void deletedFileIsNamedAtApply()
    {
        QFETCH(bool, deleteScript);
        const QString folder = path(QStringLiteral("deleted"));
        const QString script = folder + QStringLiteral("/ran.awk");
        const QString input = folder + QStringLiteral("/input file.txt");
        const QString marker = folder + QStringLiteral("/ran");
        // The script only creates an empty marker file, so the marker's existence proves the
        // script ran.
        test::WriteFile(script,
                        QStringLiteral("BEGIN { printf \"\" > \"%1\" }\n").arg(marker).toUtf8());
        test::WriteFile(input, "data\n");
        Settings settings;
        ScriptApp awk = DefaultApp();
        awk.Path = test::Gawk();
        settings.ScriptApps = {awk};
        settings.Scripts = {script};
        settings.ScriptIndex = 0;
        settings.Files = {input};
        test::StoreSettings(test::IniPath(), settings);

        MainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* files = form.findChild<FileListView*>(QStringLiteral("lvFiles"));
        auto* apply = form.findChild<QPushButton*>(QStringLiteral("bbApply"));
        QVERIFY(files && apply);
        QCOMPARE(files->count(), 2);
        // Clicks the centre of row 1; selectedPosition confirms that row is selected.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualRect(files->model()->index(1, 0)).center());
        QCOMPARE(files->selectedPosition(), 1);

        const QString gone = deleteScript ? script : input;
        // Removed after the choice and before Apply, as a user's file could vanish.
        QVERIFY(QFile::remove(gone));
        {
            // Answers the error box with Ok; the block ends the answer before the later checks.
            test::ModalAnswer error(QMessageBox::Ok);
            QTest::mouseClick(apply, Qt::LeftButton);
            QTRY_VERIFY(error.acted());
            QCOMPARE(error.text(), QStringLiteral("File not found: ") + gone);
        }
        // No marker file, so gawk was never started.
        QVERIFY(!QFile::exists(marker));
        // The button never switched to Stop, so no run began.
        QCOMPARE(apply->text(), QStringLiteral("Apply"));
        form.close();
    }
};

KORVEX_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
