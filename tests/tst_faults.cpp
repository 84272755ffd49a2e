#include "core/Settings.h"
#include "exec/ScriptRunner.h"
#include "mainwin/EditorPage.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"
#include "mainwin/ScriptPicker.h"
#include "output/OutputView.h"
#include "platform/IniFile.h"
#include "platform/ProcessTree.h"
#include "testutil.h"
#include "widgets/ScriptEditor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/mount.h>

using namespace korvex;

namespace {

QString Gawk() { return QStandardPaths::findExecutable(QStringLiteral("gawk")); }

// A folder on a tmpfs of 64 KiB, mounted for the life of the object when this process may.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, "size=64k") == 0;
        if (!m_mounted)
            m_reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& reason() const { return m_reason; }

    // Writes a file until the disk refuses more.
    void fill() const
    {
        QFile filler(m_folder + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_reason;
};

// Settings that start on the execute page, with gawk as the one application and script as the
// one script.
void SaveSettingsWithScript(const QString& script, int waitSeconds = 10)
{
    Settings settings;
    ScriptApp awk = DefaultApp();
    awk.Path = Gawk();
    awk.ScriptDir = QFileInfo(script).path();
    settings.ScriptApps = {awk};
    settings.DocRoot = awk.ScriptDir;
    settings.Editor = QStandardPaths::findExecutable(QStringLiteral("true"));
    settings.Scripts = {script};
    settings.ScriptIndex = 0;
    settings.WaitSeconds = waitSeconds;
    SaveSettings(test::IniPath(), settings);
}

struct Capture {
    QString out;
    QString err;
    int finished = 0;
    RunResult result;

    void attach(ScriptRunner& runner, QObject* context)
    {
        QObject::connect(&runner, &ScriptRunner::output, context,
                         [this](const QString& text, OutputStream stream) {
                             (stream == OutputStream::Error ? err : out) += text;
                         });
        QObject::connect(&runner, &ScriptRunner::finished, context, [this](const RunResult& r) {
            result = r;
            ++finished;
        });
    }
};

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!Gawk().isEmpty(), "gawk is needed");
    }

    void settingsOnAFullDiskKeepTheOldFile_data()
    {
        QTest::addColumn<int>("addedFiles");
        QTest::newRow("small change") << 1;
        QTest::newRow("more than a write buffer") << 2000;
    }

    // Saving on a full disk fails with the file's name; the old file stays whole, and no
    // temporary file is left beside it.
    void settingsOnAFullDiskKeepTheOldFile()
    {
        QFETCH(int, addedFiles);
        const SmallDisk disk(path(QStringLiteral("small")));
        if (!disk.mounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: ") + disk.reason()));
        const QString ininame = path(QStringLiteral("small/korvex.ini"));
        Settings old;
        old.Editor = QStringLiteral("old editor");
        SaveSettings(ininame, old);
        const QByteArray oldBytes = test::ReadFile(ininame);
        disk.fill();

        Settings grown = old;
        for (int i = 0; i < addedFiles; ++i)
            grown.Files.append(QStringLiteral("/some/folder/with/a/long/name/file%1.txt").arg(i));
        QString message;
        try {
            SaveSettings(ininame, grown);
        } catch (const IniWriteError& e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("Unable to write to ") + ininame),
                 qPrintable(message));
        QCOMPARE(test::ReadFile(ininame), oldBytes);
        QCOMPARE(QDir(path(QStringLiteral("small")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("korvex.ini")}));
        QCOMPARE(LoadSettings(ininame, m_dir.path(), {}).Editor, old.Editor);
    }

    // Saving a script on a full disk names the file and the reason; the old file stays whole,
    // and the editor keeps the text, still marked as changed.
    void scriptOnAFullDiskKeepsTheText()
    {
        const SmallDisk disk(path(QStringLiteral("smallscripts")));
        if (!disk.mounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here: ") + disk.reason()));
        const QString script = path(QStringLiteral("smallscripts/s.awk"));
        test::WriteFile(script, "old\n");
        disk.fill();
        SaveSettingsWithScript(script);

        MainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* pages = form.findChild<QStackedWidget*>(QStringLiteral("pcMain"));
        auto* editor = form.findChild<ScriptEditor*>(QStringLiteral("syScript"));
        QVERIFY(pages && editor);
        QCOMPARE(pages->currentWidget(), form.executePage());
        QTest::keyClick(form.focusWidget(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(pages->currentWidget(), form.editorPage());
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("new "));

        std::unique_ptr<test::ModalAnswer> error;
        {
            test::ModalAnswer save([&](QWidget* box) {
                error = std::make_unique<test::ModalAnswer>(QMessageBox::Ok);
                test::ClickStandardButton(box, QMessageBox::Yes);
            });
            QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
            QVERIFY(save.acted());
        }
        QVERIFY(error && error->acted());
        QCOMPARE(error->text(), QStringLiteral("Cannot write file ") + script +
                                    QStringLiteral("\n") +
                                    QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(pages->currentWidget(), form.editorPage());
        QCOMPARE(QString::fromUtf8(editor->scriptText()), QStringLiteral("new old\n"));
        QVERIFY(editor->isModified());
        QCOMPARE(test::ReadFile(script), QByteArray("old\n"));
        QCOMPARE(QDir(path(QStringLiteral("smallscripts")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("s.awk")}));
        form.editorPage()->editor()->setModified(false);
        form.close();
    }

    // A script that closes its output and runs on is ended by the time limit, with what it
    // wrote before and the report.
    void closedOutputEndsAtTheTimeLimit()
    {
        ScriptRunner runner;
        Capture capture;
        capture.attach(runner, this);
        RunRequest request;
        request.command = {
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("echo before; exec >&- 2>&-; sleep 300")}};
        request.timeLimitSeconds = 1;
        QVERIFY(runner.start(request));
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
        request.pipeSize = 1024 * 1024;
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
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        connect(&tick, &QTimer::timeout, &loop, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
            if (apply->text() == QStringLiteral("Apply"))
                loop.quit();
        });
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        QElapsedTimer run;
        run.start();
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(apply->text().startsWith(QStringLiteral("Stop")));
        sinceTick.start();
        tick.start();
        loop.exec();
        const qint64 elapsed = run.elapsed();
        qInfo("100 MB line: %lld ms, longest pause of the event loop %lld ms", elapsed, longestGap);
        QCOMPARE(apply->text(), QStringLiteral("Apply"));
        QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));

        const OutputStore& store = view->store();
        // The line, the report, and the empty line after the report's line break.
        QCOMPARE(store.lineCount(), 3);
        QCOMPARE(store.bytes(store.lineStart(1), store.lineEnd(1)),
                 QByteArray("Script was successfully processed!"));
        const qint64 lineEnd = store.lineEnd(0);
        QCOMPARE(lineEnd, qint64(100000008));
        QCOMPARE(store.bytes(0, 5), QByteArray("START"));
        QCOMPARE(store.bytes(lineEnd - 3, lineEnd), QByteArray("END"));

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view->caretPosition(), 0);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QVERIFY(view->viewport()->rect().contains(view->pointOf(0)));
        QTRY_VERIFY(test::HasColour(test::CellColours(*view, 0), Qt::blue));

        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(view->caretPosition(), lineEnd);
        QVERIFY(view->horizontalScrollBar()->value() > 0);
        QVERIFY(view->viewport()->rect().contains(view->pointOf(lineEnd - 1)));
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
        test::WriteFile(script,
                        QStringLiteral("BEGIN { printf \"\" > \"%1\" }\n").arg(marker).toUtf8());
        test::WriteFile(input, "data\n");
        Settings settings;
        ScriptApp awk = DefaultApp();
        awk.Path = Gawk();
        settings.ScriptApps = {awk};
        settings.Scripts = {script};
        settings.ScriptIndex = 0;
        settings.Files = {input};
        SaveSettings(test::IniPath(), settings);

        MainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* files = form.findChild<FileListView*>(QStringLiteral("lvFiles"));
        auto* apply = form.findChild<QPushButton*>(QStringLiteral("bbApply"));
        QVERIFY(files && apply);
        QCOMPARE(files->count(), 2);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualRect(files->model()->index(1, 0)).center());
        QCOMPARE(files->selectedPosition(), 1);

        const QString gone = deleteScript ? script : input;
        QVERIFY(QFile::remove(gone));
        {
            test::ModalAnswer error(QMessageBox::Ok);
            QTest::mouseClick(apply, Qt::LeftButton);
            QTRY_VERIFY(error.acted());
            QCOMPARE(error.text(), QStringLiteral("File not found: ") + gone);
        }
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(apply->text(), QStringLiteral("Apply"));
        form.close();
    }
};

KORVEX_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
