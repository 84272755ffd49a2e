// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/MainForm.h"
#include "output/OutputView.h"
#include "testutil.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

#include <memory>
#include <optional>

using namespace korvex;

namespace {

const QString Success = QStringLiteral("Script was successfully processed!");

// Chooses the path in Qt's own file dialog to save to; with everything,
// first chooses "Everything shown" with the keyboard.
void ChooseSaveFile(QWidget* dialog, const QString& path, bool everything = false)
{
    // The save dialog carries a combo box named cbChoice that picks what to save; it must open on
    // standard output only, so a save that leaves it alone writes just that stream.
    auto* content = dialog->findChild<QComboBox*>(QStringLiteral("cbChoice"));
    QVERIFY(content);
    QCOMPARE(content->currentText(), QStringLiteral("Standard output only"));
    if (everything) {
        content->setFocus();
        // One Down step from the first entry reaches Everything shown, which the next check
        // confirms before the path is chosen.
        QTest::keyClick(content, Qt::Key_Down);
        QCOMPARE(content->currentText(), QStringLiteral("Everything shown"));
    }
    test::ChooseInFileDialog(dialog, path);
}

// All of the pane's stored text, as UTF-8.
QByteArray PaneBytes(const OutputView& pane)
{
    const OutputStore& store = pane.document()->store();
    // Reads the store from offset 0 through its size, so the result holds every byte the pane's
    // document holds, not just what is on screen.
    return store.bytes(0, store.size());
}

// Files in folder.
QStringList Entries(const QString& folder)
{
    // Hidden entries count and . and .. do not, so a leftover temporary or partial file beside the
    // target would make the list differ.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Each test works in a fresh temporary folder made by init: scripts holds the awk script, files is
// the document root, and saved receives the saved output.
class TestSaveOutput : public QObject {
    Q_OBJECT

private:
    // Writes the bytes to the path under the temporary folder and returns that full path; the
    // default content makes a one-line file.
    QString file(const QString& relative, const QByteArray& bytes = "x\n") const
    {
        test::WriteFile(m_dir->filePath(relative), bytes);
        return m_dir->filePath(relative);
    }

    // The settings use the default awk application with its script folder in the temporary tree,
    // the stub editor from init, files as the document root, and the one script selected by index
    // 0.
    std::unique_ptr<MainForm> startWith(const QByteArray& script) const
    {
        Settings s;
        ScriptApp awk = DefaultApp();
        awk.ScriptDir = m_dir->filePath(QStringLiteral("scripts"));
        s.ScriptApps = {awk};
        s.Editor = m_editor;
        s.DocRoot = m_dir->filePath(QStringLiteral("files"));
        s.Scripts = {file(QStringLiteral("scripts/out.awk"), script)};
        s.ScriptIndex = 0;
        return test::StartMainForm(s);
    }

    static OutputView* pane(MainForm& form)
    {
        return form.findChild<OutputView*>(QStringLiteral("DosWindow"));
    }

    static void run(MainForm& form)
    {
        // F9 goes to the focused widget when there is one, otherwise to the form itself.
        QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
        QTest::keyClick(target, Qt::Key_F9);
        // Waits up to 60 s for the pane to show either the report of a finished run or an error,
        // so long outputs have time to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(pane(form)->text().contains(QStringLiteral("Script was ")) ||
                                     pane(form)->text().contains(QStringLiteral("Error ")),
                                 60000);
    }

    // Asks for "Save output as" by the menu of the pane or by the page's key.
    static void askToSave(MainForm& form, bool byMenu)
    {
        OutputView* view = pane(form);
        // The keyboard path needs the pane focused for Ctrl+O to reach it.
        if (!byMenu) {
            view->setFocus();
            QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier);
            return;
        }
        // A mouse-reason context-menu event at (5,5) in the viewport, with the global position
        // mapped from the same point, opens the pane's menu named pmOutput.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &event);
        auto* menu = view->findChild<QMenu*>(QStringLiteral("pmOutput"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        auto* entry = form.findChild<QAction*>(QStringLiteral("itOutputSave"));
        QVERIFY(entry);
        // The save entry must be in that menu, with its label and the same Ctrl+O shortcut the
        // keyboard path uses, before it is clicked at the centre of its geometry.
        QVERIFY(menu->actions().contains(entry));
        QCOMPARE(entry->text(), QStringLiteral("Save output &as..."));
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }

    // Recreated in init for each test, so every test starts with empty folders.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_editor;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir().mkpath(m_dir->filePath(QStringLiteral("scripts")));
        QDir().mkpath(m_dir->filePath(QStringLiteral("files")));
        QDir().mkpath(m_dir->filePath(QStringLiteral("saved")));
        m_editor = file(QStringLiteral("bin/editor"), "#!/bin/sh\n");
        // Adds only the owner's execute bit to the file's existing permissions, so the shell stub
        // can run.
        QFile::setPermissions(m_editor, QFile::permissions(m_editor) | QFileDevice::ExeOwner);
    }

    // Waits until every top-level window has gone, so a form or dialog left open fails its own
    // test rather than the next one.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void savesTheWholeText_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("memoryMB");
        QTest::addColumn<bool>("everything");
        // Standard output only, as written: its bytes, whatever the pane shows for them.
        QTest::addColumn<QByteArray>("standard");
        // mixed writes non-ASCII text to standard output and to standard error, flushing between
        // them. It pauses, prints a last line and exits with code 1, so the pane shows both
        // streams and a report.
        const QByteArray mixed(
            "BEGIN { print \"out ü €\"; fflush(); print \"err 😀\" > \"/dev/stderr\";"
            " fflush(\"/dev/stderr\"); system(\"sleep 0.2\"); print \"last\"; exit 1 }\n");
        // odd writes CRLF, a lone byte 0xE9 that is not valid UTF-8, a NUL byte and a lone CR. A
        // byte-exact save has to keep all of them.
        const QByteArray odd("BEGIN { printf \"plain\\n\"; fflush(); system(\"sleep 0.2\");"
                             " printf \"crlf\\r\\nlatin \\xE9 zero \\x00 cr\\r end\" }\n");
        // many prints 60000 lines of 80 bytes each (79 digits plus a newline), 4800000 bytes in
        // all, well past the 1 MB memory limit its rows set.
        const QByteArray many("BEGIN { for (i = 0; i < 60000; i++) printf \"%079d\\n\", i }\n");
        // An empty standard value means the expected file is derived from the pane's bytes instead
        // of given here.
        QTest::newRow("menu: both streams and the report")
            << true << mixed << 256 << true << QByteArray();
        QTest::newRow("Ctrl+O: both streams and the report")
            << false << mixed << 256 << true << QByteArray();
        QTest::newRow("Ctrl+O: spilled to the cache folder")
            << false << many << 1 << true << QByteArray();
        QTest::newRow("standard output of both streams")
            << false << mixed << 256 << false << QByteArray("out ü €\nlast\n");
        // The explicit length of 34 keeps the NUL byte and the text after it, where the
        // char-pointer constructor would stop: 6 + 6 + 6 + 1 + 6 + 1 + 3 + 1 + 4 = 34.
        QTest::newRow("menu: standard output as written")
            << true << odd << 256 << false
            << QByteArray("plain\ncrlf\r\nlatin \xE9 zero \x00 cr\r end", 34);
        QTest::newRow("standard output spilled to the cache folder")
            << false << many << 1 << false << QByteArray();
    }

    void savesTheWholeText()
    {
        QFETCH(bool, byMenu);
        QFETCH(QByteArray, script);
        QFETCH(int, memoryMB);
        QFETCH(bool, everything);
        QFETCH(QByteArray, standard);
        auto form = startWith(script);
        // The memory limit is set before the run, so the output is stored under it and the 1 MB
        // rows spill.
        form->settings().OutputMemory = memoryMB;
        run(*form);
        // Every row's run must end with the report line, whose last characters are an exclamation
        // mark and a newline.
        QVERIFY(pane(*form)->text().endsWith(u'!' + QString(u'\n')));
        if (memoryMB == 1)
            QVERIFY(pane(*form)->document()->store().isSpilled());
        const QString target = m_dir->filePath(QStringLiteral("saved/result.txt"));

        QString folder;
        {
            // The answer records the folder the dialog opened in before it chooses the target;
            // that folder is checked against the document root below.
            test::ModalAnswer dialog([&](QWidget* d) {
                folder = static_cast<QFileDialog*>(d)->directory().absolutePath();
                ChooseSaveFile(d, target, everything);
            });
            askToSave(*form, byMenu);
            QTRY_VERIFY(dialog.acted());
            QCOMPARE(dialog.title(), QStringLiteral("Save output as"));
        }
        QCOMPARE(folder, m_dir->filePath(QStringLiteral("files")));
        QTRY_VERIFY(QFileInfo::exists(target));
        if (everything) {
            // An everything save must match the stored bytes and also, once decoded, the pane's
            // text.
            QCOMPARE(test::ReadFile(target), PaneBytes(*pane(*form)));
            QCOMPARE(QString::fromUtf8(test::ReadFile(target)), pane(*form)->text());
        } else if (!standard.isEmpty()) {
            QCOMPARE(test::ReadFile(target), standard);
        } else {
            // Without the report line that ends the pane.
            const QByteArray shown = PaneBytes(*pane(*form));
            // The report starts at the last occurrence of Script was, so taking the bytes up to
            // that index drops the report and keeps all output before it.
            QCOMPARE(test::ReadFile(target), shown.left(shown.lastIndexOf("Script was")));
        }
        // The folder must hold only the saved file, with no temporary or partial copy left beside
        // it.
        QCOMPARE(Entries(m_dir->filePath(QStringLiteral("saved"))),
                 QStringList{QStringLiteral("result.txt")});

        // The next save starts where this one went.
        test::ModalAnswer again([&](QWidget* d) {
            folder = static_cast<QFileDialog*>(d)->directory().absolutePath();
            // Rejecting the dialog saves nothing; only the folder it opened in matters here.
            static_cast<QDialog*>(d)->reject();
        });
        askToSave(*form, byMenu);
        QTRY_VERIFY(again.acted());
        QCOMPARE(folder, m_dir->filePath(QStringLiteral("saved")));
    }

    // A cancelled save leaves nothing behind: neither the file nor a part of it.
    void cancelLeavesNoFile()
    {
        auto form = startWith("BEGIN { print 1 }\n");
        // The page's own output, as a run writes it.
        auto* output = form->findChild<OutputDocument*>();
        QVERIFY(output && pane(*form)->document() == output);
        // Caps the pool's memory at 16 MB (16 << 20 bytes).
        output->pool()->setMemoryLimit(qint64(16) << 20);
        const QByteArray lines = QByteArray(79, 'x') + '\n';
        // Each chunk is as many 80-byte lines as fit in 1 MiB: 1048576 / 80 = 13107 lines, or
        // 1048560 bytes. The 512 chunks come to about 512 MB, far past the limit, so the store
        // spills.
        const QByteArray chunk = lines.repeated((1 << 20) / lines.size());
        for (int i = 0; i < 512; ++i)
            output->append(chunk, OutputStream::Standard);
        QVERIFY(output->store().isSpilled());
        const QString target = m_dir->filePath(QStringLiteral("saved/big.txt"));

        // Emplaced inside the file dialog's answer, so it is armed only after the file is chosen,
        // ready for the progress dialog the save opens next.
        std::optional<test::ModalAnswer> progress;
        QString label;
        test::ModalAnswer dialog([&](QWidget* d) {
            progress.emplace([&label](QWidget* p) {
                auto* bar = qobject_cast<QProgressDialog*>(p);
                QVERIFY(bar);
                label = bar->labelText();
                auto* cancel = bar->findChild<QPushButton*>();
                QVERIFY(cancel);
                // Clicks the first push button found in the progress dialog as soon as it shows.
                QTest::mouseClick(cancel, Qt::LeftButton);
            });
            ChooseSaveFile(d, target);
        });
        askToSave(*form, false);
        QTRY_VERIFY(dialog.acted());
        QTRY_VERIFY(progress && progress->acted());
        QCOMPARE(label, QStringLiteral("Saving output to ") + target + QStringLiteral("..."));
        // The progress dialog may outlive the cancel as a hidden child, so its absence or its
        // being hidden both count as gone.
        QTRY_VERIFY(!form->findChild<QProgressDialog*>() ||
                    !form->findChild<QProgressDialog*>()->isVisible());
        QCOMPARE(Entries(m_dir->filePath(QStringLiteral("saved"))), QStringList{});
        // Cancelling the save leaves the document's store whole: all 512 chunks are still there.
        QCOMPARE(output->store().size(), qint64(512) * chunk.size());
    }

    void failureNamesTheFileAndTheReason_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder without write permission")
            << QStringLiteral("permission") << QStringLiteral("Permission denied");
        QTest::newRow("no room for the file")
            << QStringLiteral("size") << QStringLiteral("File too large");
        QTest::newRow("folder missing")
            << QStringLiteral("missing") << QStringLiteral("No such file or directory");
    }

    void failureNamesTheFileAndTheReason()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        // 40000 lines of 80 bytes make 3200000 bytes, more than the 1 MiB file size limit of the
        // size row.
        auto form = startWith("BEGIN { for (i = 0; i < 40000; i++) printf \"%079d\\n\", i }\n");
        run(*form);
        const QString folder = m_dir->filePath(QStringLiteral("saved"));
        const QString target = folder + QStringLiteral("/result.txt");
        std::optional<test::PermissionsEnforced> enforced;
        std::optional<test::FileSizeLimit> limit;
        if (cause == u"permission") {
            enforced.emplace();
            // Where the permission check is not enforced, the folder would stay writable and no
            // failure could occur, so the row is skipped.
            if (!enforced->enforced())
                QSKIP("file permissions are not enforced here");
            // The owner keeps read and search rights but loses write, so no file can be created in
            // the folder.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else if (cause == u"size") {
            // A file size limit of 1 MiB, which the 3.2 MB output passes.
            limit.emplace(quint64(1) << 20);
        } else {
            QDir(folder).removeRecursively();
        }

        std::optional<test::ModalAnswer> message;
        test::ModalAnswer dialog([&](QWidget* d) {
            // The message box answer is armed once the file dialog shows, and it answers OK.
            message.emplace(QMessageBox::Ok);
            // The dialog itself refuses a missing folder; the program is asked all the same
            // when the folder goes after the choice.
            if (cause == u"missing")
                QDir().mkpath(folder);
            ChooseSaveFile(d, target);
            if (cause == u"missing")
                QDir(folder).removeRecursively();
        });
        askToSave(*form, false);
        QTRY_VERIFY(dialog.acted());
        QTRY_VERIFY(message && message->acted());
        // The size limit and the folder's write permission are restored before the checks that
        // read the folder.
        limit.reset();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        // The first line of the message names the target, and the lines after it carry the
        // system's reason.
        QCOMPARE(message->text().section(u'\n', 0, 0),
                 QStringLiteral("Unable to write to ") + target);
        QVERIFY2(message->text().section(u'\n', 1).contains(reason), qPrintable(message->text()));
        // Whatever the cause, neither the target nor any other entry may be left in the folder.
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(Entries(folder), QStringList{});
    }
};

KORVEX_TEST_MAIN(TestSaveOutput)
#include "tst_saveoutput.moc"
