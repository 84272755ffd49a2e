// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/ShellDirDlg.h"

#include "testutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

using namespace korvex;

namespace {

// Looks the tree up by object name on every call; findChild returns null when no such child
// exists, so the helpers below only work on a dialog that built it.
QTreeView* Tree(QWidget* d) { return d->findChild<QTreeView*>("ShellTreeView"); }

QString SelectedPath(QWidget* d)
{
    // An invalid current index gives an empty variant, so this returns an empty string until the
    // tree has a selection.
    return Tree(d)->currentIndex().data(QFileSystemModel::FilePathRole).toString();
}

// The folder of the tree's one top node.
QString RootPath(QWidget* d)
{
    QTreeView* tree = Tree(d);
    // Row 0, column 0 under the root index; before the model has produced that row the index is
    // invalid and the result is empty, so callers compare only after the tree has loaded.
    return tree->model()
        ->index(0, 0, tree->rootIndex())
        .data(QFileSystemModel::FilePathRole)
        .toString();
}

// The path box the user sees: the plain edit while there is no history, else the drop-down.
QWidget* PathBox(QWidget* d) { return d->findChild<QStackedWidget*>("pathBox")->currentWidget(); }

QString PathText(QWidget* d)
{
    // The page type decides how the text is read: a drop-down page answers through qobject_cast,
    // and any other page is taken to be the plain edit.
    if (auto* combo = qobject_cast<QComboBox*>(PathBox(d)))
        return combo->currentText();
    return static_cast<QLineEdit*>(PathBox(d))->text();
}

// Replaces the whole path text by sending real key events, so the dialog sees the change as typed
// input rather than a programmatic set.
void TypePath(QWidget* d, const QString& text)
{
    QWidget* box = PathBox(d);
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    // A drop-down page is not itself a line edit, so its editable line edit is used instead.
    if (!edit)
        edit = static_cast<QComboBox*>(box)->lineEdit();
    // Focus comes first so that the following key events reach this edit.
    edit->setFocus();
    edit->selectAll();
    // Select-all then Delete empties the box, so typed text never merges with the previous path.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Opens the tree's popup menu on the selected folder with a right click and picks an entry.
void ChooseFromMenu(QWidget* d, int entry)
{
    QTreeView* tree = Tree(d);
    // Set once the entry is picked; it stops a second pick and is what the final wait checks.
    bool chosen = false;
    QTimer poll;
    // A timer polls for the active popup, so the entry can be picked even while showing the menu
    // holds control in its own event loop.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;
        chosen = true;
        const auto actions = menu->actions();
        // QMenu::actions also lists separators, so the index counts them as entries.
        menu->setActiveAction(actions[entry]);
        // Return triggers the active action and closes the menu.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Polls every 10 ms until the menu appears.
    poll.start(10);
    // A right click selects the folder under the mouse; the platform then asks for the menu.
    const QPoint at = tree->visualRect(tree->currentIndex()).center();
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
    // The synthetic mouse click alone does not raise the menu here, so the request the platform
    // would send is delivered by hand.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &request);
    // Keeps processing events until the entry is picked, failing after the default timeout.
    QTRY_VERIFY(chosen);
}

} // namespace

// Qt Test runs init before and cleanup after each slot, so every test gets a fresh folder and a
// fresh dialog.
class TestShellDirDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startFolder_data();
    void startFolder();
    void returnedPath_data();
    void returnedPath();
    void historyWithoutCaseDuplicates();
    void homeButton();
    void upAndRoots();
    void newFolderTwoLevels();
    void deleteToTrash();
    void deleteDefinitely();
    void deleteCancelled();
    void deleteRefused_data();
    void deleteRefused();
    void deleteWhatWasCounted();
    void showFilesWidensWindow();
    void linkedFolderShowsTarget();
    void hiddenFoldersShown();

private:
    // Replaced by init for each test; the previous folder is removed when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept for the whole test, so history and the file-view choice carry from one Execute call to
    // the next.
    std::unique_ptr<ShellDirDialog> m_dialog;
    // Builds a path below the temporary folder; "existing/inner" becomes "<temp>/existing/inner".
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestShellDirDlg::init()
{
    // Made below the test home so that home-related rules apply to it; the XXXXXX part is replaced
    // by a unique suffix.
    m_dir = std::make_unique<QTemporaryDir>(test::HomePath() + "/work-XXXXXX");
    // mkpath creates both levels, so each test starts with existing/inner present.
    QDir().mkpath(path("existing/inner"));
    m_dialog = std::make_unique<ShellDirDialog>();
}

void TestShellDirDlg::cleanup()
{
    // Destroying the dialog first lets its windows close before the check below.
    m_dialog.reset();
    // Waits until no top-level window is left, so a window left open by one test fails here and
    // does not leak into the next.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestShellDirDlg::startFolder_data()
{
    // dir is passed to Execute, home is the default folder, selected and root are the expected
    // tree state.
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("root");
    // Paths below the temporary folder are written relative and completed by the test.
    QTest::newRow("empty: the default folder") << ""
                                               << "existing/inner"
                                               << "existing/inner"
                                               << "/";
    // The trailing delimiter is dropped in the selection: "existing/" selects "<temp>/existing".
    QTest::newRow("existing") << "existing/"
                              << "existing/inner"
                              << "existing"
                              << "/";
    // A start folder that does not exist falls back to the test home, and the tree is rooted
    // there.
    QTest::newRow("missing: the documents folder") << "missing"
                                                   << "existing/inner"
                                                   << "~"
                                                   << "~";
    // With neither a start folder nor a default, the test home is used too.
    QTest::newRow("empty without default") << ""
                                           << ""
                                           << "~"
                                           << "~";
}

void TestShellDirDlg::startFolder()
{
    QFETCH(QString, dir);
    QFETCH(QString, home);
    QFETCH(QString, selected);
    QFETCH(QString, root);
    // Leaves "" and "/" as they are, maps "~" to the test home and puts every other value below
    // the temporary folder.
    const auto full = [this](const QString& p) {
        if (p.isEmpty() || p == u'/')
            return p;
        return p == u'~' ? test::HomePath() : path(p);
    };
    // In-out argument of Execute; the check at the end shows Escape leaves it untouched.
    QString chosen = full(dir);
    // The lambda acts on the dialog while Execute runs; acted() later tells whether it ran at all.
    test::ModalAnswer answer([&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Pick one"));
        // cleanPath strips the trailing delimiter of rows like "existing/", since the tree reports
        // paths without one.
        QCOMPARE(SelectedPath(d), QDir::cleanPath(full(selected)));
        QCOMPARE(RootPath(d), full(root));
        QCOMPARE(PathText(d), QDir::cleanPath(full(selected)));
        // The tree, not the path box, must own focus on opening.
        QCOMPARE(QApplication::focusWidget(), Tree(d));
        // The selected folder comes into view once the folders around it are read.
        QTreeView* tree = Tree(d);
        QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())));
        // Escape closes the dialog without a choice, so Execute returns false.
        QTest::keyClick(Tree(d), Qt::Key_Escape);
    });
    // The arguments are the title, two flags, the default folder and the in-out folder.
    QVERIFY(!m_dialog->Execute("Pick one", true, true, full(home), chosen));
    QVERIFY(answer.acted());
    QCOMPARE(chosen, full(dir));
}

void TestShellDirDlg::returnedPath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("returned");
    // Every accepted path comes back with exactly one trailing delimiter; several delimiters
    // collapse to one, and the root stays "/".
    QTest::newRow("plain") << "/data/Work"
                           << "/data/Work/";
    QTest::newRow("one delimiter") << "/data/Work/"
                                   << "/data/Work/";
    QTest::newRow("several delimiters") << "/data/Work//"
                                        << "/data/Work/";
    QTest::newRow("root") << "/"
                          << "/";
    // A leading "~" is expanded to the test home before the delimiter is added.
    QTest::newRow("home") << "~/notes" << test::HomePath() + "/notes/";
    // An empty path is still accepted and comes back empty.
    QTest::newRow("empty") << ""
                           << "";
}

void TestShellDirDlg::returnedPath()
{
    QFETCH(QString, typed);
    QFETCH(QString, returned);
    // The start folder does not matter here; only the typed text decides the result.
    QString dir = path("existing");
    test::ModalAnswer answer([&](QWidget* d) {
        TypePath(d, typed);
        // Return goes to the focused path edit and accepts the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // Execute returns true for every row, including the empty one.
    QVERIFY(m_dialog->Execute("Pick", true, true, QString(), dir));
    QCOMPARE(dir, returned);
}

void TestShellDirDlg::historyWithoutCaseDuplicates()
{
    QString dir = path("existing");
    // Before typing, it checks which page is shown: the plain edit while the history is empty, the
    // drop-down once it holds entries.
    const auto accept = [&](const QString& typed, bool dropDown) {
        test::ModalAnswer answer([&](QWidget* d) {
            QCOMPARE(qobject_cast<QComboBox*>(PathBox(d)) != nullptr, dropDown);
            TypePath(d, typed);
            test::ClickButton(d, "btbOK");
        });
        QVERIFY(m_dialog->Execute("Pick", true, true, QString(), dir));
    };
    // The first call has no history yet, so the plain edit is shown.
    accept("/data/Work", false);
    // This spelling differs from "/data/Work" only in case, so it adds no entry and the first
    // spelling stays.
    accept("/DATA/work", true);
    accept("/data/other", true);
    // History entries are kept without the trailing delimiter that the returned folder carries, in
    // the order they were accepted here.
    QCOMPARE(m_dialog->history(), (QStringList{"/data/Work", "/data/other"}));

    // Cancel adds nothing; the drop-down lists the history.
    test::ModalAnswer answer([&](QWidget* d) {
        auto* combo = qobject_cast<QComboBox*>(PathBox(d));
        QVERIFY(combo);
        // The drop-down lists both history entries.
        QCOMPARE(combo->count(), 2);
        TypePath(d, "/data/third");
        test::ClickButton(d, "btbCancel");
    });
    QVERIFY(!m_dialog->Execute("Pick", true, true, QString(), dir));
    // A cancelled call leaves the history at two entries.
    QCOMPARE(m_dialog->history().size(), 2);
}

void TestShellDirDlg::homeButton()
{
    QString dir = path("existing");
    test::ModalAnswer answer([&](QWidget* d) {
        auto* home = d->findChild<QToolButton*>("spbHome");
        QVERIFY(home->isVisible());
        // The Home button's tooltip names the default folder.
        QCOMPARE(home->toolTip(), "Default: " + path("existing/inner"));
        test::ClickButton(d, "spbDesktop");
        // The Desktop button roots the tree at the Desktop folder below the test home, which
        // exists because it is made before Execute.
        QCOMPARE(RootPath(d), test::HomePath() + "/Desktop");
        test::ClickButton(d, "spbHome");
        QCOMPARE(SelectedPath(d), path("existing/inner"));
        // Home roots the tree at the whole computer while selecting the default folder.
        QCOMPARE(RootPath(d), QStringLiteral("/"));
        QCOMPARE(PathText(d), path("existing/inner"));
        QCOMPARE(QApplication::focusWidget(), Tree(d));
        QTest::keyClick(Tree(d), Qt::Key_Escape);
    });
    QDir().mkpath(test::HomePath() + "/Desktop");
    // The return value is not needed; the lambda ends the dialog with Escape.
    m_dialog->Execute("Pick", true, true, path("existing/inner"), dir);
    QVERIFY(answer.acted());

    // Without a default folder there is no Home button; a vanished one is reported.
    test::ModalAnswer none([&](QWidget* d) {
        // An empty default folder hides the Home button.
        QVERIFY(!d->findChild<QToolButton*>("spbHome")->isVisible());
        QTest::keyClick(Tree(d), Qt::Key_Escape);
    });
    m_dialog->Execute("Pick", true, true, QString(), dir);
    QVERIFY(none.acted());
    QString error;
    test::ModalAnswer gone([&](QWidget* d) {
        const QString before = SelectedPath(d);
        // Answers the message box Home raises for a default folder that does not exist;
        // path("vanished") is never created.
        test::ModalAnswer box(QMessageBox::Ok);
        test::ClickButton(d, "spbHome");
        QVERIFY(box.acted());
        error = box.text();
        // A failed Home leaves the selection where it was.
        QCOMPARE(SelectedPath(d), before);
        QTest::keyClick(Tree(d), Qt::Key_Escape);
    });
    m_dialog->Execute("Pick", true, true, path("vanished"), dir);
    QVERIFY(gone.acted());
    // The message shows the missing path between a fixed prefix and "!".
    QCOMPARE(error, "Directory not found:\n" + path("vanished") + "!");
}

void TestShellDirDlg::upAndRoots()
{
    QString dir = path("existing/inner");
    test::ModalAnswer answer([&](QWidget* d) {
        // Up from existing/inner selects its parent.
        test::ClickButton(d, "spbUp");
        QCOMPARE(SelectedPath(d), path("existing"));
        QCOMPARE(PathText(d), path("existing"));
        // The Computer button roots the tree at "/" and selects the root itself.
        test::ClickButton(d, "spbComputer");
        QCOMPARE(RootPath(d), QStringLiteral("/"));
        QCOMPARE(SelectedPath(d), QStringLiteral("/"));
        // Up from the top node of a folder re-roots at the whole computer.
        test::ClickButton(d, "spbMyFiles");
        // The MyFiles button roots the tree at the test home.
        QCOMPARE(RootPath(d), test::HomePath());
        test::ClickButton(d, "spbUp");
        QCOMPARE(RootPath(d), QStringLiteral("/"));
        // After re-rooting, the folder just left is selected: the parent of the home folder.
        QCOMPARE(SelectedPath(d), QFileInfo(test::HomePath()).path());
        test::ClickButton(d, "btbOK");
    });
    QVERIFY(m_dialog->Execute("Pick", true, true, QString(), dir));
    // The accepted folder is the parent of home, returned with a trailing delimiter.
    QCOMPARE(dir, QFileInfo(test::HomePath()).path() + "/");
}

void TestShellDirDlg::newFolderTwoLevels()
{
    QString dir = path("existing");
    QString caption;
    test::ModalAnswer answer([&](QWidget* d) {
        {
            // Answers the name prompt; the enclosing block ends its life before the rest of the
            // dialog is handled.
            test::ModalAnswer name([&](QWidget* input) {
                caption = input->windowTitle();
                // The slash in the name makes the dialog create two nested levels in one step.
                QTest::keyClicks(QApplication::focusWidget(), "new one/second");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            test::ClickButton(d, "spbNew");
            QVERIFY(name.acted());
        }
        // The deepest new folder becomes the selection.
        QCOMPARE(SelectedPath(d), path("existing/new one/second"));
        test::ClickButton(d, "btbOK");
    });
    QVERIFY(m_dialog->Execute("Pick", true, true, QString(), dir));
    // The name prompt's title is the folder the new one goes into.
    QCOMPARE(caption, path("existing"));
    QVERIFY(QFileInfo(path("existing/new one/second")).isDir());
    QCOMPARE(dir, path("existing/new one/second/"));
}

void TestShellDirDlg::deleteToTrash()
{
    // One file below the folder that will be deleted.
    test::WriteFile(path("existing/inner/file.txt"), "x");
    QString dir = path("existing/inner");
    QString question;
    QString info;
    test::ModalAnswer answer([&](QWidget* d) {
        // Created inside the choice handler, so the answer to the result box exists only once a
        // choice is made, and it outlives that handler.
        std::unique_ptr<test::ModalAnswer> done;
        test::ModalAnswer choice([&](QWidget* c) {
            question = c->findChild<QLabel*>("lbCaption")->text();
            // The choice dialog opens with focus on its close button.
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnClose"));
            done = std::make_unique<test::ModalAnswer>(QMessageBox::Ok);
            // The second choice moves the folder to the trash.
            test::ClickButton(c, "btnChoice1");
        });
        // The second menu entry starts the delete question for the selected folder.
        ChooseFromMenu(d, 1);
        QTRY_VERIFY(done && done->acted());
        info = done->text();
        // After the folder goes, its parent is selected.
        QCOMPARE(SelectedPath(d), path("existing"));
        test::ClickButton(d, "btbCancel");
    });
    m_dialog->Execute("Pick", true, true, QString(), dir);
    // The count includes the folder itself: inner plus no subfolders gives 1 folder, and file.txt
    // gives 1 file.
    QCOMPARE(question, "Delete \"" + path("existing/inner") + "\": 1 folders, 1 files?");
    QCOMPARE(info, path("existing/inner") + " moved to Recycle Bin!");
    QVERIFY(!QFileInfo::exists(path("existing/inner")));
    // The trash used lies below the test home, with the moved items under files/ and one
    // .trashinfo per item under info/.
    const QString trash = test::HomePath() + "/.local/share/Trash";
    QVERIFY(QFileInfo::exists(trash + "/files/inner/file.txt"));
    // The .trashinfo file is INI-like, and its Path value is percent-encoded, hence the decoding.
    QSettings trashInfo(trash + "/info/inner.trashinfo", QSettings::IniFormat);
    QCOMPARE(QUrl::fromPercentEncoding(trashInfo.value("Trash Info/Path").toByteArray()),
             path("existing/inner"));
}

void TestShellDirDlg::deleteDefinitely()
{
    // Two subfolders and five files, one of them read-only and one a link to a file elsewhere.
    const QString victim = path("existing/inner");
    test::WriteFile(victim + "/a.txt", "a");
    test::WriteFile(victim + "/b.txt", "b");
    test::WriteFile(victim + "/one/c.txt", "c");
    test::WriteFile(victim + "/two/read-only.txt", "d");
    // Only the owner may read this file, yet it is still deleted along with the rest.
    QFile::setPermissions(victim + "/two/read-only.txt", QFileDevice::ReadOwner);
    test::WriteFile(path("outside/kept.txt"), "kept");
    // The link counts as one of the five files; its target outside the folder must survive.
    QVERIFY(QFile::link(path("outside/kept.txt"), victim + "/two/link.txt"));
    QString dir = victim;
    QString question;
    QString info;
    test::ModalAnswer answer([&](QWidget* d) {
        std::unique_ptr<test::ModalAnswer> done;
        test::ModalAnswer choice([&](QWidget* c) {
            question = c->findChild<QLabel*>("lbCaption")->text();
            done = std::make_unique<test::ModalAnswer>(QMessageBox::Ok);
            // The first choice deletes for good instead of moving to the trash.
            test::ClickButton(c, "btnChoice0");
        });
        ChooseFromMenu(d, 1);
        QTRY_VERIFY(done && done->acted());
        info = done->text();
        test::ClickButton(d, "btbCancel");
    });
    m_dialog->Execute("Pick", true, true, QString(), dir);
    // Folders are inner, one and two, which makes 3; files are a, b, c, read-only and link, which
    // makes 5.
    QCOMPARE(question, "Delete \"" + victim + "\": 3 folders, 5 files?");
    QCOMPARE(info, QStringLiteral("3 directories with 5 files deleted!"));
    QVERIFY(!QFileInfo::exists(victim));
    QCOMPARE(test::ReadFile(path("outside/kept.txt")), QByteArray("kept"));
    // A definite delete puts nothing in the trash.
    QVERIFY(!QFileInfo::exists(test::HomePath() + "/.local/share/Trash/files/inner/one"));
}

void TestShellDirDlg::deleteCancelled()
{
    QString dir = path("existing/inner");
    test::ModalAnswer answer([&](QWidget* d) {
        // Escape closes the choice dialog without a choice.
        test::ModalAnswer choice([](QWidget* c) { QTest::keyClick(c, Qt::Key_Escape); });
        ChooseFromMenu(d, 1);
        QTRY_VERIFY(choice.acted());
        // A cancelled delete leaves the selection and the folder unchanged.
        QCOMPARE(SelectedPath(d), path("existing/inner"));
        test::ClickButton(d, "btbCancel");
    });
    m_dialog->Execute("Pick", true, true, QString(), dir);
    QVERIFY(QFileInfo(path("existing/inner")).isDir());
}

void TestShellDirDlg::deleteRefused_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("selected");
    // One row selects the home folder itself; the other selects a folder that holds home.
    QTest::newRow("home") << "existing"
                          << "existing";
    QTest::newRow("holds home") << "existing/inner"
                                << "existing";
}

// Refused before any question, whichever way it would have gone; the home of this test is a
// temporary folder.
void TestShellDirDlg::deleteRefused()
{
    QFETCH(QString, home);
    QFETCH(QString, selected);
    test::WriteFile(path("existing/inner/keep.txt"), "keep");
    // HOME is pointed below the temporary folder for this row; the scope guard puts it back on
    // every exit, including a failed check.
    const QByteArray savedHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    qputenv("HOME", QFile::encodeName(path(home)));
    QString dir = path(selected);
    QString message;
    test::ModalAnswer answer([&](QWidget* d) {
        // Answers the refusal box, which comes instead of the choice dialog.
        test::ModalAnswer refusal(QMessageBox::Ok);
        ChooseFromMenu(d, 1);
        QTRY_VERIFY(refusal.acted());
        message = refusal.text();
        QCOMPARE(SelectedPath(d), path(selected));
        test::ClickButton(d, "btbCancel");
    });
    m_dialog->Execute("Pick", true, true, QString(), dir);
    QCOMPARE(message, "\"" + path(selected) +
                          "\" is not deleted: it is a system folder or holds your home folder.");
    // The file below the refused folder is still there.
    QCOMPARE(test::ReadFile(path("existing/inner/keep.txt")), QByteArray("keep"));
}

// The folder on the way is swapped for a link while the question is open: what was counted
// goes, the link's target stays.
void TestShellDirDlg::deleteWhatWasCounted()
{
    test::WriteFile(path("existing/inner/a.txt"), "a");
    test::WriteFile(path("outside/inner/keep.txt"), "keep");
    QString dir = path("existing/inner");
    QString question;
    QString info;
    test::ModalAnswer answer([&](QWidget* d) {
        std::unique_ptr<test::ModalAnswer> done;
        test::ModalAnswer choice([&](QWidget* c) {
            question = c->findChild<QLabel*>("lbCaption")->text();
            // While the question is open, existing is moved aside and a link named existing to
            // outside takes its place, so the old path now leads to outside/inner.
            QVERIFY(QDir().rename(path("existing"), path("moved")));
            QVERIFY(QFile::link(path("outside"), path("existing")));
            done = std::make_unique<test::ModalAnswer>(QMessageBox::Ok);
            test::ClickButton(c, "btnChoice0");
        });
        ChooseFromMenu(d, 1);
        QTRY_VERIFY(done && done->acted());
        info = done->text();
        test::ClickButton(d, "btbCancel");
    });
    m_dialog->Execute("Pick", true, true, QString(), dir);
    // The question shows the counts taken before the swap.
    QCOMPARE(question, "Delete \"" + path("existing/inner") + "\": 1 folders, 1 files?");
    QCOMPARE(info, QStringLiteral("1 directories with 1 files deleted!"));
    // The delete removed the folder that was counted, now at moved/inner, and left outside/inner
    // reached through the link untouched.
    QCOMPARE(test::ReadFile(path("outside/inner/keep.txt")), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(path("moved/inner")));
}

void TestShellDirDlg::showFilesWidensWindow()
{
    test::WriteFile(path("existing/listed.txt"), "x");
    QString dir = path("existing");
    test::ModalAnswer answer([&](QWidget* d) {
        auto* files = d->findChild<QCheckBox*>("cbxFiles");
        auto* panel = d->findChild<QWidget*>("PanelRight");
        QVERIFY(files->isVisible());
        QVERIFY(!panel->isVisible());
        const int narrow = d->width();
        // The click lands near the left edge, on the check box's indicator.
        QTest::mouseClick(files, Qt::LeftButton, {}, QPoint(8, files->height() / 2));
        QVERIFY(panel->isVisible());
        // The window grows by more than half the width of the file panel.
        QVERIFY(d->width() > narrow + panel->width() / 2);
        auto* list = d->findChild<QTreeView*>("ShellListView");
        // The file model fills the new root in the background, after the tree has loaded and
        // selected the folder: wait for its row, not a count, and long enough for a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->index(0, 0, list->rootIndex()).data().toString(),
                                  QStringLiteral("listed.txt"), 20000);
        // Only the file is listed; the folder inner does not appear in the file list.
        QCOMPARE(list->model()->rowCount(list->rootIndex()), 1);
        QTest::mouseClick(files, Qt::LeftButton, {}, QPoint(8, files->height() / 2));
        QVERIFY(!panel->isVisible());
        // Hiding the panel restores the exact earlier width.
        QCOMPARE(d->width(), narrow);
        // Turned on again, so that the next call starts with the panel shown.
        QTest::mouseClick(files, Qt::LeftButton, {}, QPoint(8, files->height() / 2));
        QTest::keyClick(Tree(d), Qt::Key_Escape);
    });
    m_dialog->Execute("Pick", true, true, QString(), dir);
    QVERIFY(answer.acted());

    // The choice carries over to the next call; without FileView there is no check box.
    test::ModalAnswer again([&](QWidget* d) {
        QVERIFY(d->findChild<QWidget*>("PanelRight")->isVisible());
        QTest::keyClick(Tree(d), Qt::Key_Escape);
    });
    m_dialog->Execute("Pick", true, true, QString(), dir);
    QVERIFY(again.acted());
    test::ModalAnswer without([&](QWidget* d) {
        QVERIFY(!d->findChild<QCheckBox*>("cbxFiles")->isVisible());
        QVERIFY(!d->findChild<QWidget*>("PanelRight")->isVisible());
        QTest::keyClick(Tree(d), Qt::Key_Escape);
    });
    // The third argument off gives no file view at all, whatever choice was stored.
    m_dialog->Execute("Pick", true, false, QString(), dir);
    QVERIFY(without.acted());
}

void TestShellDirDlg::linkedFolderShowsTarget()
{
    // The link sits in the temporary folder and points to existing/inner.
    QVERIFY(QFile::link(path("existing/inner"), path("shortcut")));
    QString dir = path("existing");
    test::ModalAnswer answer([&](QWidget* d) {
        // Up from existing selects the temporary folder, where the link lies.
        test::ClickButton(d, "spbUp");
        QTreeView* tree = Tree(d);
        QModelIndex link;
        // The link's row appears only once the folder is read, so the search is retried until it
        // finds it.
        QTRY_VERIFY(
            (link = tree->model()
                        ->match(tree->currentIndex().model()->index(0, 0, tree->currentIndex()),
                                Qt::DisplayRole, "shortcut", 1, Qt::MatchExactly)
                        .value(0))
                .isValid());
        tree->setCurrentIndex(link);
        // A selected link shows its target's path, not its own.
        QCOMPARE(PathText(d), path("existing/inner"));
        test::ClickButton(d, "btbOK");
    });
    QVERIFY(m_dialog->Execute("Pick", true, true, QString(), dir));
    // The target path is what comes back, with a trailing delimiter.
    QCOMPARE(dir, path("existing/inner/"));
}

void TestShellDirDlg::hiddenFoldersShown()
{
    // A folder whose name starts with a dot.
    QDir().mkpath(path("existing/.hidden"));
    QString dir = path("existing");
    test::ModalAnswer answer([&](QWidget* d) {
        QTreeView* tree = Tree(d);
        // The folder is read on a thread of its own; the current place may settle meanwhile.
        const auto hiddenShown = [tree] {
            // The search starts at the first child of the current folder and must find exactly one
            // match.
            const QModelIndex first = tree->model()->index(0, 0, tree->currentIndex());
            return tree->model()->match(first, Qt::DisplayRole, ".hidden", 1, Qt::MatchExactly)
                       .size() == 1;
        };
        QTRY_VERIFY(hiddenShown());
        QTest::keyClick(tree, Qt::Key_Escape);
    });
    m_dialog->Execute("Pick", true, true, QString(), dir);
    QVERIFY(answer.acted());
}

// The moc include after this line supplies the meta-object code for the Q_OBJECT class declared in
// this .cpp file.
KORVEX_TEST_MAIN(TestShellDirDlg)
#include "tst_shelldirdlg.moc"
