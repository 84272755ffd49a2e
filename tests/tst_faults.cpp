#include "core/Settings.h"
#include "exec/ScriptRunner.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/FileListView.h"
#include "mainwin/MainForm.h"
#include "mainwin/ScriptPicker.h"
#include "platform/IniFile.h"
#include "platform/ProcessTree.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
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

    // Saving on a full disk fails with the file's name; the old file stays whole, and no
    // temporary file is left beside it.
    void settingsOnAFullDiskKeepTheOldFile()
    {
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
        for (int i = 0; i < 2000; ++i)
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
        SaveSettings(SettingsFilePath(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'), settings);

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
