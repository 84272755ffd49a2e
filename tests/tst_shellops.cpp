// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ShellOps.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace korvex;

namespace {

// A folder with a subfolder, a read-only file and links to a file and a folder outside it.
void MakeTree(const QString& root, const QString& outside)
{
    test::WriteFile(root + "/a.txt", "a");
    test::WriteFile(root + "/sub/deeper/b.txt", "b");
    test::WriteFile(root + "/sub/ro.txt", "read-only");
    // Only read bits are left on ro.txt, so removing the tree has to cope with a file the user may
    // not write; deleteForGood still expects the whole tree to vanish.
    QFile::setPermissions(root + "/sub/ro.txt", QFileDevice::ReadOwner | QFileDevice::ReadUser);
    test::WriteFile(outside + "/kept.txt", "kept");
    // Both links point out of the tree, so the delete tests can check that removing the tree
    // removes the links without touching outside/kept.txt.
    QVERIFY(QFile::link(outside + "/kept.txt", root + "/link-to-file"));
    QVERIFY(QFile::link(outside, root + "/sub/link-to-folder"));
}

// The home trash under test::HomePath(); deleteToTrash reads its files and info subfolders, and
// deleteForGood checks that nothing reached files.
QString TrashFolder() { return test::HomePath() + "/.local/share/Trash"; }

} // namespace

// Qt Test runs each private slot as one test function, and a slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class TestShellOps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readSymbolicLink();
    void readDesktopLink_data();
    void readDesktopLink();
    void readMissing();
    void deleteForGood_data();
    void deleteForGood();
    void deleteToTrash();
    void deleteLinkToTrashKeepsTarget();
    void deleteMissingFails_data();
    void deleteMissingFails();
    void deleteRefusesHome_data();
    void deleteRefusesHome();
};

void TestShellOps::readSymbolicLink()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("projects"));
    QVERIFY(QFile::link(dir.filePath("projects"), dir.filePath("shortcut")));
    // Preset so that the failing cases can check that ReadShellLink leaves the output untouched.
    QString target = "unchanged";
    QVERIFY(ReadShellLink(dir.filePath("shortcut"), target));
    QCOMPARE(target, dir.filePath("projects"));

    // A relative link gives the absolute target; a dangling one does not count as existing.
    QVERIFY(QFile::link("projects", dir.filePath("relative")));
    // The link text is just "projects", resolved against the link's own folder, so the target
    // matches the absolute path of the first case.
    QVERIFY(ReadShellLink(dir.filePath("relative"), target));
    QCOMPARE(target, dir.filePath("projects"));
    // "gone" is never created, so the link dangles; the call must return false and leave target as
    // it was, which is why it is reset first.
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
    target = "unchanged";
    QVERIFY(!ReadShellLink(dir.filePath("dangling"), target));
    QCOMPARE(target, QStringLiteral("unchanged"));
}

// Only a Type=Link entry inside the [Desktop Entry] group yields a target: a file URL is
// percent-decoded ("%20" becomes a blank), and a web address comes back as written.
void TestShellOps::readDesktopLink_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("target");
    QTest::newRow("file URL") << QByteArray("[Desktop Entry]\nType=Link\nName=Projects\n"
                                            "URL=file:///data/my%20projects\n")
                              << true << "/data/my projects";
    // Key order inside the group does not matter here, with Type after URL, and the "\s" escape in
    // the value reads as a blank.
    QTest::newRow("plain path, escapes")
        << QByteArray("[Desktop Entry]\nName=P\nURL=/data/a\\sb\nType=Link\n") << true
        << "/data/a b";
    QTest::newRow("web address") << QByteArray("[Desktop Entry]\nType=Link\n"
                                               "URL=https://example.org/x\n")
                                 << true << "https://example.org/x";
    // The URL sits only in the [Other] group, so it must not be picked up.
    QTest::newRow("other group ignored") << QByteArray("[Desktop Entry]\nType=Link\n"
                                                       "[Other]\nURL=/nowhere\n")
                                         << false << "unchanged";
    QTest::newRow("application") << QByteArray("[Desktop Entry]\nType=Application\n"
                                               "URL=/data\nExec=gawk\n")
                                 << false << "unchanged";
    QTest::newRow("plain text") << QByteArray("just text\n") << false << "unchanged";
}

void TestShellOps::readDesktopLink()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, read);
    QFETCH(QString, target);
    QTemporaryDir dir;
    test::WriteFile(dir.filePath("link.desktop"), contents);
    // Preset so that rows expecting failure also prove the output was not written.
    QString result = "unchanged";
    QCOMPARE(ReadShellLink(dir.filePath("link.desktop"), result), read);
    QCOMPARE(result, target);
}

// Neither a file that does not exist nor a plain folder counts as a link, and neither touches the
// output.
void TestShellOps::readMissing()
{
    QTemporaryDir dir;
    QString target = "unchanged";
    QVERIFY(!ReadShellLink(dir.filePath("missing.desktop"), target));
    QVERIFY(!ReadShellLink(dir.path(), target));
    QCOMPARE(target, QStringLiteral("unchanged"));
}

// The same tree is deleted by "victim" and by "victim/", so a trailing delimiter must not change
// the result.
void TestShellOps::deleteForGood_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("without delimiter") << "";
    QTest::newRow("with delimiter") << "/";
}

void TestShellOps::deleteForGood()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString root = dir.filePath("victim");
    MakeTree(root, dir.filePath("outside"));
    // Zero means success; false as the second argument is the permanent deletion, as the trash
    // check below confirms.
    QCOMPARE(ShellDelete(root + suffix, false), 0);
    QVERIFY(!QFileInfo::exists(root));
    // The links inside the tree are removed, not followed, so the file they point to is still
    // readable.
    QCOMPARE(test::ReadFile(dir.filePath("outside/kept.txt")), QByteArray("kept"));
    QVERIFY(!QFileInfo::exists(TrashFolder() + "/files/victim"));

    // A single plain file is deleted the same way as a folder tree.
    test::WriteFile(dir.filePath("single.txt"), "x");
    QCOMPARE(ShellDelete(dir.filePath("single.txt"), false), 0);
    QVERIFY(!QFileInfo::exists(dir.filePath("single.txt")));
}

void TestShellOps::deleteToTrash()
{
    // The work folder is created below the test's home rather than in the system temporary folder.
    QTemporaryDir dir(test::HomePath() + "/work-XXXXXX");
    const QString root = dir.filePath("to-trash");
    MakeTree(root, dir.filePath("outside"));
    QCOMPARE(ShellDelete(root + "/", true), 0);
    QVERIFY(!QFileInfo::exists(root));

    // The freedesktop trash holds the tree and where it came from, so it can be restored.
    const QDir files(TrashFolder() + "/files");
    // The wildcard also accepts a trashed name that differs from to-trash by a suffix, but exactly
    // one match is required.
    const auto trashed = files.entryList({"to-trash*"}, QDir::Dirs);
    QCOMPARE(trashed.size(), 1);
    QCOMPARE(test::ReadFile(files.filePath(trashed[0] + "/sub/deeper/b.txt")), QByteArray("b"));
    // The info file is named after the trashed entry plus .trashinfo; IniFormat reads its "Trash
    // Info" group keys as "Trash Info/Path".
    QSettings info(TrashFolder() + "/info/" + trashed[0] + ".trashinfo", QSettings::IniFormat);
    // The stored path is percent-encoded, and it must equal root without the trailing delimiter
    // passed to ShellDelete.
    QCOMPARE(QUrl::fromPercentEncoding(info.value("Trash Info/Path").toByteArray()), root);
    // Only the presence of a deletion date is checked, not its value.
    QVERIFY(info.value("Trash Info/DeletionDate").isValid());
    QCOMPARE(test::ReadFile(dir.filePath("outside/kept.txt")), QByteArray("kept"));
}

void TestShellOps::deleteLinkToTrashKeepsTarget()
{
    QTemporaryDir dir(test::HomePath() + "/work-XXXXXX");
    test::WriteFile(dir.filePath("target/kept.txt"), "kept");
    QVERIFY(QFile::link(dir.filePath("target"), dir.filePath("folder-link")));
    QCOMPARE(ShellDelete(dir.filePath("folder-link"), true), 0);
    // isSymLink rather than exists(): for a link, QFileInfo::exists reports whether the target
    // exists, and the target is meant to survive.
    QVERIFY(!QFileInfo(dir.filePath("folder-link")).isSymLink());
    QCOMPARE(test::ReadFile(dir.filePath("target/kept.txt")), QByteArray("kept"));

    // The link is recreated at the same path, so the same check covers permanent deletion.
    QVERIFY(QFile::link(dir.filePath("target"), dir.filePath("folder-link")));
    QCOMPARE(ShellDelete(dir.filePath("folder-link"), false), 0);
    QVERIFY(!QFileInfo(dir.filePath("folder-link")).isSymLink());
    QCOMPARE(test::ReadFile(dir.filePath("target/kept.txt")), QByteArray("kept"));
}

void TestShellOps::deleteMissingFails_data()
{
    QTest::addColumn<bool>("toTrash");
    QTest::newRow("for good") << false;
    QTest::newRow("to trash") << true;
}

void TestShellOps::deleteMissingFails()
{
    QFETCH(bool, toTrash);
    QTemporaryDir dir;
    // Any non-zero value counts as failure, both for a path that does not exist and for an empty
    // path.
    QVERIFY(ShellDelete(dir.filePath("missing"), toTrash) != 0);
    QVERIFY(ShellDelete(QString(), toTrash) != 0);
}

// Each target names either the fake home or the folder that holds it, spelled plainly, with a
// trailing delimiter, or as "dir/." (an empty name gives the folder path ending in a delimiter),
// so the refusal has to hold for every spelling.
void TestShellOps::deleteRefusesHome_data()
{
    QTest::addColumn<bool>("toTrash");
    QTest::addColumn<QString>("target");
    QTest::newRow("for good, home") << false << "home";
    QTest::newRow("for good, what holds home") << false << "";
    QTest::newRow("to trash, home") << true << "home/";
    QTest::newRow("to trash, what holds home") << true << ".";
}

// A home of its own below the test's home, so the trash stays usable and nothing is lost.
void TestShellOps::deleteRefusesHome()
{
    QFETCH(bool, toTrash);
    QFETCH(QString, target);
    QTemporaryDir dir(test::HomePath() + "/work-XXXXXX");
    const QString home = dir.filePath("home");
    test::WriteFile(home + "/keep.txt", "keep");
    const QByteArray savedHome = qgetenv("HOME");
    // The guard restores HOME even when a check returns early, so later tests see the real value.
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    qputenv("HOME", QFile::encodeName(home));
    // A non-zero result means ShellDelete refused; keep.txt still being readable proves nothing
    // under the fake home was removed.
    QVERIFY(ShellDelete(dir.filePath(target), toTrash) != 0);
    QCOMPARE(test::ReadFile(home + "/keep.txt"), QByteArray("keep"));
}

KORVEX_TEST_MAIN(TestShellOps)
#include "tst_shellops.moc"
