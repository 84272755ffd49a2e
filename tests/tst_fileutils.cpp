// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileStamp.h"
#include "platform/FileUtils.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvex;

namespace {

// Two distinct UTC times, so a result can show whether it came from a link's target or from the
// link itself.
const QDateTime TargetTime(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc());
const QDateTime LinkTime(QDate(2011, 12, 13), QTime(14, 15, 16), QTimeZone::utc());

// Sets the modification time of path itself, not of a link's target.
bool SetOwnModificationTime(const QString& path, const QDateTime& time)
{
    // times[0] is the access time, left as it is by UTIME_OMIT; times[1] is the modification time,
    // with nanoseconds zero from the value-initialisation.
    timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time.toSecsSinceEpoch());
    // AT_SYMLINK_NOFOLLOW sets the time on a link itself instead of its target.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

// Builds the expected DeleteCounts for a one-line QCOMPARE.
DeleteCounts Counts(int folders, int files, int errors, const QStringList& left = {})
{
    DeleteCounts counts;
    counts.folders = folders;
    counts.files = files;
    counts.errors = errors;
    counts.left = left;
    return counts;
}

} // namespace

namespace korvex {
// QTest finds this toString in korvex by argument-dependent lookup and prints it when a
// DeleteCounts compare fails; it frees the qstrdup'd text with delete[].
char* toString(const DeleteCounts& c)
{
    return qstrdup(
        "folders=" + QByteArray::number(c.folders) + " files=" + QByteArray::number(c.files) +
        " errors=" + QByteArray::number(c.errors) + " left=" + c.left.join(u',').toLocal8Bit());
}
} // namespace korvex

class TestFileUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each one starts with a new, empty temporary folder.
    void init();
    void pathText_data();
    void pathText();
    void expandHome_data();
    void expandHome();
    void containsFullPath_data();
    void containsFullPath();
    void isSubPath_data();
    void isSubPath();
    void shortenPath_data();
    void shortenPath();
    void fileDateTime();
    void fileDateTimeOfLink();
    void fileStamp_data();
    void fileStamp();
    void wholeWriteAccess_data();
    void wholeWriteAccess();
    void wholeWriteThroughLink();
    void wholeWriteCancelled();
    void deleteTree_data();
    void deleteTree();
    void deleteAddsToCounts();
    void deleteMissingFolder();
    void deleteSubfolderOnly();
    void deleteNeverFollowsLinks();
    void deleteLinkedRoot_data();
    void deleteLinkedRoot();
    void deleteKeepsFolderOfUndeletableFile();
    void protectedFolders_data();
    void protectedFolders();
    void deleteRefusesWhatHoldsHome_data();
    void deleteRefusesWhatHoldsHome();
    void deleteStopsAtMountPoint_data();
    void deleteStopsAtMountPoint();
    void deleteWhatWasOpened();
    void sizeCountsWhatGoes();

private:
    QString makeTree();
    void makeOutsideTarget();

    // Replacing the pointer in init destroys the previous QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Only a path; nothing exists there until makeOutsideTarget writes into it.
    QString m_outside;
};

void TestFileUtils::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_outside = m_tmp->filePath(QStringLiteral("outside"));
}

// root/{a.txt, .hidden, ro.txt (read-only), sub/{b.txt, deeper/c.txt}}: 3 folders, 5 files.
QString TestFileUtils::makeTree()
{
    // test::WriteFile creates missing folders as it goes, so sub and sub/deeper come into being
    // here.
    const QString root = m_tmp->filePath(QStringLiteral("root"));
    for (const char* name : {"a.txt", ".hidden", "ro.txt", "sub/b.txt", "sub/deeper/c.txt"})
        test::WriteFile(root + u'/' + QString::fromLatin1(name), "x");
    // Read-only files still go when their folder is writable, so deletions count ro.txt without an
    // error.
    QFile::setPermissions(root + QStringLiteral("/ro.txt"), QFileDevice::ReadOwner);
    return root;
}

void TestFileUtils::wholeWriteAccess_data()
{
    // oldMode -1 means no file exists before the save.
    QTest::addColumn<int>("oldMode"); // -1: no old file
    QTest::addColumn<FileAccess>("access");
    QTest::addColumn<int>("mode"); // -1: as a new file gets it from the umask
    QTest::newRow("kept: executable script") << 0755 << FileAccess::Kept << 0755;
    QTest::newRow("kept: private file") << 0600 << FileAccess::Kept << 0600;
    QTest::newRow("kept: new file") << -1 << FileAccess::Kept << -1;
    QTest::newRow("private: file open to all") << 0644 << FileAccess::Private << 0600;
    QTest::newRow("private: new file") << -1 << FileAccess::Private << 0600;
}

// A file written whole keeps the permissions of the one it replaces, or gets those of any new
// file; a private one is the owner's alone either way.
void TestFileUtils::wholeWriteAccess()
{
    QFETCH(int, oldMode);
    QFETCH(FileAccess, access);
    QFETCH(int, mode);
    const QString path = m_tmp->filePath(QStringLiteral("file"));
    const QByteArray encoded = QFile::encodeName(path);
    if (oldMode >= 0) {
        test::WriteFile(path, "old");
        // chmod sets the exact bits; the umask plays no part here.
        QVERIFY(::chmod(encoded.constData(), mode_t(oldMode)) == 0);
    }
    // Expected mode for a new file: a probe created with 0666 gets 0666 masked by the umask, for
    // example 0644 under umask 022.
    if (mode < 0) {
        const QByteArray probe = QFile::encodeName(m_tmp->filePath(QStringLiteral("probe")));
        // O_EXCL makes sure the probe is a newly created file and not one reused.
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        QVERIFY(fd >= 0);
        ::close(fd);
        struct stat st {};
        QVERIFY(::stat(probe.constData(), &st) == 0);
        mode = int(st.st_mode & 07777);
    }
    const Expected<void> saved = SaveFileWhole(path, "new", access);
    QVERIFY2(saved, qPrintable(test::FailureText(saved)));
    struct stat st {};
    QVERIFY(::stat(encoded.constData(), &st) == 0);
    // The low twelve bits cover permissions plus the set-id and sticky bits.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(test::ReadFile(path), QByteArray("new"));
}

// A link stays a link; what it points to gets the new content.
void TestFileUtils::wholeWriteThroughLink()
{
    // The target sits in its own folder, so the listing below shows any leftover beside it.
    const QString target = m_tmp->filePath(QStringLiteral("real/script.awk"));
    const QString link = m_tmp->filePath(QStringLiteral("link.awk"));
    test::WriteFile(target, "old");
    QVERIFY(QFile::link(target, link));
    const Expected<void> saved = SaveFileWhole(link, "new");
    QVERIFY2(saved, qPrintable(test::FailureText(saved)));
    // The save must write through the link, not replace the link with a plain file.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(test::ReadFile(target), QByteArray("new"));
    // Hidden is included so a dot-named temporary file would also show up.
    QCOMPARE(QDir(m_tmp->filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("script.awk")});
}

// What was written before a cancel, or before the writer went uncommitted, is gone; the old
// file stays as it was.
void TestFileUtils::wholeWriteCancelled()
{
    const QString path = m_tmp->filePath(QStringLiteral("saved/out.txt"));
    test::WriteFile(path, "old");
    const QByteArray piece(100000, 'n');
    {
        WholeFileWriter writer(path);
        QVERIFY(writer.open());
        QVERIFY(writer.write(piece));
        // Until the commit, what is written has no name that a killed process could leave.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("out.txt")});
        // After cancel, further writes and the commit both fail.
        writer.cancel();
        QVERIFY(!writer.write(piece));
        QVERIFY(!writer.commit());
    }
    {
        // This writer goes out of scope without commit, which must discard what it wrote.
        WholeFileWriter writer(path);
        QVERIFY(writer.open());
        QVERIFY(writer.write(piece));
    }
    QCOMPARE(test::ReadFile(path), QByteArray("old"));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("out.txt")});
    WholeFileWriter writer(path);
    // Two writes and a commit give 200,000 bytes, so a commit keeps every piece, not only the
    // last.
    QVERIFY(writer.open() && writer.write(piece) && writer.write(piece) && writer.commit());
    QCOMPARE(test::ReadFile(path), piece + piece);
}

void TestFileUtils::makeOutsideTarget()
{
    // A small tree outside every folder under deletion; links point at it and it must survive.
    test::WriteFile(m_outside + QStringLiteral("/keep.txt"), "keep");
    test::WriteFile(m_outside + QStringLiteral("/inner/keep2.txt"), "keep");
}

void TestFileUtils::pathText_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    // Results are computed here and compared in pathText, so each row pairs a call with its
    // expected text.
    QTest::newRow("delimiter empty") << AddPathDelimiter(QString()) << QString();
    QTest::newRow("delimiter added")
        << AddPathDelimiter(QStringLiteral("/x")) << QStringLiteral("/x/");
    QTest::newRow("delimiter kept")
        << AddPathDelimiter(QStringLiteral("/x/")) << QStringLiteral("/x/");
    QTest::newRow("delimiters removed")
        << WithoutPathDelimiter(QStringLiteral("/x//")) << QStringLiteral("/x");
    // Stripping delimiters from "//" still leaves the root "/".
    QTest::newRow("root kept") << WithoutPathDelimiter(QStringLiteral("//")) << QStringLiteral("/");
    // A dot in a folder name is no extension of the file.
    QTest::newRow("ext in folder name") << GetExt(QStringLiteral("/dir.d/file")) << QString();
    QTest::newRow("ext last") << GetExt(QStringLiteral("archive.tar.gz")) << QStringLiteral("gz");
    // A dot file's name after the dot counts as its extension.
    QTest::newRow("ext dot file") << GetExt(QStringLiteral("/home/.profile"))
                                  << QStringLiteral("profile");
    QTest::newRow("ext trailing dot") << GetExt(QStringLiteral("a.")) << QString();
    QTest::newRow("delext") << DelExt(QStringLiteral("/d.x/archive.tar.gz"))
                            << QStringLiteral("/d.x/archive.tar");
    QTest::newRow("delext none") << DelExt(QStringLiteral("/dir.d/file"))
                                 << QStringLiteral("/dir.d/file");
    QTest::newRow("newext txt") << NewExt(QStringLiteral("script.awk"), QStringLiteral("txt"))
                                << QStringLiteral("script.txt");
    QTest::newRow("newext .txt") << NewExt(QStringLiteral("script.awk"), QStringLiteral(".txt"))
                                 << QStringLiteral("script.txt");
    // Leading dots of the new extension collapse to one, so "txt", ".txt" and "..txt" all give
    // script.txt.
    QTest::newRow("newext ..txt") << NewExt(QStringLiteral("script.awk"), QStringLiteral("..txt"))
                                  << QStringLiteral("script.txt");
    QTest::newRow("newext empty") << NewExt(QStringLiteral("script.awk"), QString())
                                  << QStringLiteral("script");
    QTest::newRow("newext none before")
        << NewExt(QStringLiteral("/d.d/script"), QStringLiteral("awk"))
        << QStringLiteral("/d.d/script.awk");
    const QString folder = QStringLiteral("/s");
    QTest::newRow("combine") << CombinePath(folder, QStringLiteral("test"), QStringLiteral(".awk"))
                             << QStringLiteral("/s/test.awk");
    // A name with a full path ignores the folder; only the extension is added.
    QTest::newRow("combine full path")
        << CombinePath(folder, QStringLiteral("/x/y"), QStringLiteral(".awk"))
        << QStringLiteral("/x/y.awk");
    // A name that already has a dot gets no extension added.
    QTest::newRow("combine has dot")
        << CombinePath(folder, QStringLiteral("a.b"), QStringLiteral("awk"))
        << QStringLiteral("/s/a.b");
    QTest::newRow("combine folder with delimiter")
        << CombinePath(QStringLiteral("/s/"), QStringLiteral("korvex"), QStringLiteral("ini"))
        << QStringLiteral("/s/korvex.ini");
    QTest::newRow("combine no folder")
        << CombinePath(QString(), QStringLiteral("t"), QStringLiteral("awk"))
        << QStringLiteral("t.awk");
    QTest::newRow("combine no ext")
        << CombinePath(folder, QStringLiteral("t"), QString()) << QStringLiteral("/s/t");
    QTest::newRow("expand empty") << ExpandPath(folder, QString()) << QStringLiteral("/s/");
    QTest::newRow("expand relative")
        << ExpandPath(folder, QStringLiteral("a/b.txt")) << QStringLiteral("/s/a/b.txt");
    QTest::newRow("expand full") << ExpandPath(folder, QStringLiteral("/t/b.txt"))
                                 << QStringLiteral("/t/b.txt");
    // Paths are compared without regard to case or a trailing delimiter; the same folder gives an
    // empty relative path.
    QTest::newRow("relative same")
        << MakeRelativePath(QStringLiteral("/dir"), QStringLiteral("/DIR/")) << QString();
    QTest::newRow("relative below")
        << MakeRelativePath(QStringLiteral("/dir"), QStringLiteral("/dir/sub/f.txt"))
        << QStringLiteral("sub/f.txt");
    QTest::newRow("relative elsewhere")
        << MakeRelativePath(QStringLiteral("/dir"), QStringLiteral("/other/f.txt"))
        << QStringLiteral("/other/f.txt");
    // /directory starts with the characters of /dir but is not below it.
    QTest::newRow("relative prefix only")
        << MakeRelativePath(QStringLiteral("/dir"), QStringLiteral("/directory/x.txt"))
        << QStringLiteral("/directory/x.txt");
}

void TestFileUtils::pathText()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

void TestFileUtils::expandHome_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expanded");
    const QString home = test::HomePath();
    QTest::newRow("home alone") << "~" << home;
    QTest::newRow("below home") << "~/scripts/awk" << home + "/scripts/awk";
    // Blanks and the newline around a pasted path are trimmed before the tilde is expanded.
    QTest::newRow("pasted with blanks") << "  ~/x \n" << home + "/x";
    // Only a tilde alone or followed by a delimiter is expanded; another user's ~name stays as
    // typed.
    QTest::newRow("other user kept") << "~other/x"
                                     << "~other/x";
    QTest::newRow("tilde inside kept") << "/data/~/x"
                                       << "/data/~/x";
    QTest::newRow("full path") << "/usr/bin/gawk"
                               << "/usr/bin/gawk";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFileUtils::expandHome()
{
    QFETCH(QString, path);
    QFETCH(QString, expanded);
    QCOMPARE(ExpandHome(path), expanded);
}

void TestFileUtils::containsFullPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("absolute") << QStringLiteral("/x") << true;
    QTest::newRow("relative") << QStringLiteral("x/y") << false;
    // A path starting with "./" still counts as relative.
    QTest::newRow("dot relative") << QStringLiteral("./x") << false;
}

void TestFileUtils::containsFullPath()
{
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QCOMPARE(ContainsFullPath(path), expected);
}

void TestFileUtils::isSubPath_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty base") << QString() << QStringLiteral("/x") << false;
    QTest::newRow("below") << QStringLiteral("/dir") << QStringLiteral("/dir/f.txt") << true;
    // A trailing delimiter on the base does not matter; a path equal to the base counts as inside
    // it.
    QTest::newRow("same") << QStringLiteral("/dir/") << QStringLiteral("/dir") << true;
    // The comparison ignores case.
    QTest::newRow("case") << QStringLiteral("/Dir") << QStringLiteral("/dIR/x") << true;
    // A shared prefix of characters is not enough; the base must end at a delimiter in the path.
    QTest::newRow("prefix only") << QStringLiteral("/dir") << QStringLiteral("/directory/x")
                                 << false;
    QTest::newRow("above") << QStringLiteral("/dir/sub") << QStringLiteral("/dir") << false;
}

void TestFileUtils::isSubPath()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QCOMPARE(IsSubPath(base, path), expected);
}

void TestFileUtils::shortenPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("expected");
    // As maxLen falls the kept head shrinks: untouched at 20 and 16, b/c/ replaced by "..." at 15,
    // only the root delimiter kept at 12, only /file.txt after "..." at 11.
    const QString p = QStringLiteral("/a/b/c/file.txt"); // 15 characters
    QTest::newRow("shorter") << p << 20 << p;
    QTest::newRow("one longer") << p << 16 << p;
    QTest::newRow("exactly maxLen") << p << 15 << QStringLiteral("/a/...file.txt");
    QTest::newRow("root folder kept") << p << 12 << QStringLiteral("/...file.txt");
    QTest::newRow("tail only") << p << 11 << QStringLiteral(".../file.txt");
    // Without a delimiter only the last characters follow "...": at 5, "hij".
    QTest::newRow("no delimiter") << QStringLiteral("abcdefghij") << 5 << QStringLiteral("...hij");
    QTest::newRow("trailing delimiter")
        << QStringLiteral("/aa/bb/cc/") << 9 << QStringLiteral("/...cc/");
    // An 81-character path whose last name is longer than the room: the name is kept whole behind
    // "...", 73 characters at 72.
    QTest::newRow("name too long") << QStringLiteral("/home/user/") + QString(70, u'x') << 72
                                   << QStringLiteral("...") + QString(70, u'x');
    // 74 characters at 72: only /home/ of the head fits beside "..." and the 63-character name,
    // exactly 72.
    QTest::newRow("header width") << QStringLiteral("/home/user/") + QString(63, u'x') << 72
                                  << QStringLiteral("/home/...") + QString(63, u'x');
}

void TestFileUtils::shortenPath()
{
    QFETCH(QString, path);
    QFETCH(int, maxLen);
    QFETCH(QString, expected);
    QCOMPARE(ShortenPath(path, maxLen), expected);
}

void TestFileUtils::fileDateTime()
{
    const QString file = m_tmp->filePath(QStringLiteral("f.txt"));
    // A missing file and an empty path both give an invalid time.
    QVERIFY(!GetFileDateTime(file).isValid());
    QVERIFY(!GetFileDateTime(QString()).isValid());
    test::WriteFile(file, "x");
    QVERIFY(SetOwnModificationTime(file, TargetTime));
    const QDateTime got = GetFileDateTime(file);
    QCOMPARE(got, TargetTime);
    // The time comes back in UTC, not converted to local time.
    QCOMPARE(got.offsetFromUtc(), 0);
    QCOMPARE(got.time(), TargetTime.time());
}

void TestFileUtils::fileStamp_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("touched") << QStringLiteral("touch") << false;
    QTest::newRow("permissions") << QStringLiteral("chmod") << false;
    QTest::newRow("same bytes written again") << QStringLiteral("same") << false;
    // A deleted file counts as unchanged.
    QTest::newRow("deleted") << QStringLiteral("delete") << false;
    // Same size and same time but other bytes: the stamp compares content, not only status.
    QTest::newRow("other bytes, same size and time") << QStringLiteral("other") << true;
    QTest::newRow("replaced by another file") << QStringLiteral("replace") << true;
    QTest::newRow("a folder in its place") << QStringLiteral("folder") << true;
}

// A file counts as changed when it holds other bytes than recorded, whatever its status says.
void TestFileUtils::fileStamp()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    const QString file = m_tmp->filePath(QStringLiteral("s.awk"));
    test::WriteFile(file, "mine\n");
    QVERIFY(SetOwnModificationTime(file, TargetTime));
    // Records the path together with the bytes the file is meant to hold.
    const FileStamp stamp = FileStamp::of(file, "mine\n");
    QCOMPARE(stamp.path(), file);
    // A default stamp never reports a change.
    QVERIFY(!FileStamp().changedOnDisk());
    if (change == QStringLiteral("touch")) {
        QVERIFY(SetOwnModificationTime(file, LinkTime));
    } else if (change == QStringLiteral("chmod")) {
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
    } else if (change == QStringLiteral("same")) {
        test::WriteFile(file, "mine\n");
    } else if (change == QStringLiteral("delete")) {
        QVERIFY(QFile::remove(file));
    } else if (change == QStringLiteral("other")) {
        test::WriteFile(file, "your\n");
        // The time is set back to the recorded one so only the bytes differ.
        QVERIFY(SetOwnModificationTime(file, TargetTime));
    } else if (change == QStringLiteral("replace")) {
        const QString other = m_tmp->filePath(QStringLiteral("other"));
        test::WriteFile(other, "yours\n");
        QVERIFY(QFile::remove(file));
        // Another file renamed into place, with other bytes as well.
        QVERIFY(QFile::rename(other, file));
    } else if (change == QStringLiteral("folder")) {
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
    }
    QCOMPARE(stamp.changedOnDisk(), changed);
    // What is there now is the new reference.
    QVERIFY(!FileStamp::read(file).changedOnDisk());
}

void TestFileUtils::fileDateTimeOfLink()
{
    const QString target = m_tmp->filePath(QStringLiteral("target.txt"));
    const QString link = m_tmp->filePath(QStringLiteral("link.txt"));
    test::WriteFile(target, "x");
    QVERIFY(QFile::link(target, link));
    QVERIFY(SetOwnModificationTime(target, TargetTime));
    QVERIFY(SetOwnModificationTime(link, LinkTime));
    // The link's own time is ignored; the time is the target's.
    QCOMPARE(GetFileDateTime(link), TargetTime);
    QVERIFY(QFile::remove(target));
    // A link whose target is gone gives an invalid time, like a missing file.
    QVERIFY(!GetFileDateTime(link).isValid());
}

void TestFileUtils::deleteTree_data()
{
    QTest::addColumn<bool>("deleteRoot");
    QTest::addColumn<int>("folders");
    // Keeping the root drops one of the three folders from the count.
    QTest::newRow("with root") << true << 3;
    QTest::newRow("root kept") << false << 2;
}

void TestFileUtils::deleteTree()
{
    QFETCH(bool, deleteRoot);
    QFETCH(int, folders);
    const QString root = makeTree();
    DeleteCounts counts;
    // The empty second argument names no subfolder, so the root itself is the folder to delete.
    DeleteDirectory(root, QString(), deleteRoot, counts);
    QCOMPARE(counts, Counts(folders, 5, 0));
    QCOMPARE(QFileInfo::exists(root), !deleteRoot);
    if (!deleteRoot)
        QVERIFY(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot));
}

void TestFileUtils::deleteAddsToCounts()
{
    const QString root = makeTree();
    // Counts are added to, not reset: 10 + 3 folders, 20 + 5 files, errors stay 30.
    DeleteCounts counts = Counts(10, 20, 30);
    DeleteDirectory(root, QString(), true, counts);
    QCOMPARE(counts, Counts(13, 25, 30));
}

void TestFileUtils::deleteMissingFolder()
{
    DeleteCounts counts;
    DeleteDirectory(m_tmp->filePath(QStringLiteral("missing")), QString(), true, counts);
    // Only the missing subfolder is the target; its existing parent is not deleted even with the
    // flag set.
    DeleteDirectory(m_tmp->path(), QStringLiteral("missing"), true, counts);
    QCOMPARE(counts, DeleteCounts{});
    QVERIFY(QFileInfo(m_tmp->path()).isDir());
}

void TestFileUtils::deleteSubfolderOnly()
{
    const QString root = makeTree();
    DeleteCounts counts;
    // The subfolder is named relative to root: sub and deeper go, 2 folders, with b.txt and c.txt,
    // 2 files.
    DeleteDirectory(root, QStringLiteral("sub"), false, counts);
    QCOMPARE(counts, Counts(2, 2, 0));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/sub")));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/a.txt")));
}

void TestFileUtils::deleteNeverFollowsLinks()
{
    makeOutsideTarget();
    const QString root = m_tmp->filePath(QStringLiteral("root"));
    test::WriteFile(root + QStringLiteral("/own.txt"), "x");
    QVERIFY(QFile::link(m_outside, root + QStringLiteral("/folderlink")));
    QVERIFY(
        QFile::link(m_outside + QStringLiteral("/keep.txt"), root + QStringLiteral("/filelink")));
    QVERIFY(QFile::link(m_outside + QStringLiteral("/gone"), root + QStringLiteral("/broken")));
    QVERIFY(QFile::link(m_outside, root + QStringLiteral("/.hiddenlink")));
    // keep.txt is made read-only so any change made through the link would show in its
    // permissions.
    QFile::setPermissions(m_outside + QStringLiteral("/keep.txt"), QFileDevice::ReadOwner);

    DeleteCounts counts;
    DeleteDirectory(root, QString(), true, counts);
    // Links to folders count as folders, the others as files; the root is the third folder.
    QCOMPARE(counts, Counts(3, 3, 0));
    QVERIFY(!QFileInfo::exists(root));
    QCOMPARE(test::ReadFile(m_outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    QCOMPARE(test::ReadFile(m_outside + QStringLiteral("/inner/keep2.txt")), QByteArray("keep"));
    // The target's permissions were not touched through the link.
    QVERIFY(
        !(QFile::permissions(m_outside + QStringLiteral("/keep.txt")) & QFileDevice::WriteOwner));
}

void TestFileUtils::deleteLinkedRoot_data()
{
    QTest::addColumn<bool>("deleteRoot");
    QTest::addColumn<bool>("asSub");
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("linkRemoved");
    // A root that is a link to a folder is removed as one folder when deleted, and left alone when
    // kept; named as a subfolder it is the target itself and goes even with the flag off.
    QTest::newRow("root, deleted") << true << false << 1 << true;
    QTest::newRow("root, kept") << false << false << 0 << false;
    QTest::newRow("subfolder") << false << true << 1 << true;
}

void TestFileUtils::deleteLinkedRoot()
{
    QFETCH(bool, deleteRoot);
    QFETCH(bool, asSub);
    QFETCH(int, folders);
    QFETCH(bool, linkRemoved);
    makeOutsideTarget();
    const QString link = m_tmp->filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(m_outside, link));

    DeleteCounts counts;
    if (asSub)
        DeleteDirectory(m_tmp->path(), QStringLiteral("link"), deleteRoot, counts);
    else
        DeleteDirectory(link, QString(), deleteRoot, counts);
    // No files are counted: the link's target is never entered.
    QCOMPARE(counts, Counts(folders, 0, 0));
    QCOMPARE(QFileInfo(link).isSymLink(), !linkRemoved);
    QVERIFY(QFileInfo::exists(m_outside + QStringLiteral("/keep.txt")));
    QVERIFY(QFileInfo::exists(m_outside + QStringLiteral("/inner/keep2.txt")));
}

void TestFileUtils::deleteKeepsFolderOfUndeletableFile()
{
    const QString root = m_tmp->filePath(QStringLiteral("root"));
    const QString locked = root + QStringLiteral("/locked");
    test::WriteFile(root + QStringLiteral("/free.txt"), "x");
    test::WriteFile(locked + QStringLiteral("/stays.txt"), "x");
    test::WriteFile(root + QStringLiteral("/open/gone.txt"), "x");
    // Read and search only, so stays.txt cannot be unlinked from locked.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    DeleteCounts counts;
    {
        // The enforcement helper is scoped to the deletion alone.
        const test::PermissionsEnforced permissions;
        if (!permissions.enforced())
            QSKIP("this process can write into folders without write permission");
        DeleteDirectory(root, QString(), true, counts);
    }
    // Write permission is restored so the temporary folder can be removed afterwards.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // stays.txt fails, so locked is kept without an attempt, and so is the root that holds it.
    QCOMPARE(counts, Counts(1, 2, 1));
    QVERIFY(QFileInfo::exists(locked + QStringLiteral("/stays.txt")));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/free.txt")));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/open")));
}

void TestFileUtils::protectedFolders_data()
{
    QTest::addColumn<QString>("path");
    // %home% and %tmp% are placeholders, replaced in protectedFolders with the test home and this
    // test's temporary folder.
    QTest::addColumn<bool>("refused");
    QTest::newRow("root") << "/" << true;
    QTest::newRow("root, dot") << "/." << true;
    QTest::newRow("root, doubled") << "//" << true;
    // /home/.. resolves to the root and is refused like it.
    QTest::newRow("root through a folder") << "/home/.." << true;
    QTest::newRow("root through a link") << "%tmp%/to-root" << true;
    for (const char* folder : {"/usr", "/etc", "/var", "/boot", "/home", "/tmp", "/bin"})
        QTest::newRow(folder) << QString::fromLatin1(folder) << true;
    QTest::newRow("system folder with delimiter") << "/usr/" << true;
    QTest::newRow("system folder, dotted") << "/usr/share/.." << true;
    // A folder below a system folder is refused too.
    QTest::newRow("merged /usr") << "/usr/lib" << true;
    QTest::newRow("home") << "%home%" << true;
    QTest::newRow("home, dot") << "%home%/." << true;
    QTest::newRow("home through a folder") << "%home%/work/.." << true;
    QTest::newRow("link to home") << "%tmp%/to-home" << true;
    // The folder that holds home is refused, as deleting it would take home with it.
    QTest::newRow("holds home") << "%home%/.." << true;
    QTest::newRow("in home") << "%home%/work" << false;
    QTest::newRow("link into home") << "%tmp%/to-work" << false;
    // The temporary folder is accepted even if it lies below /tmp.
    QTest::newRow("below a system folder") << "%tmp%" << false;
    // A folder whose name starts with home's name is not home.
    QTest::newRow("prefix of home's name") << "%home%-x" << false;
    // An empty path is not refused.
    QTest::newRow("empty") << "" << false;
}

void TestFileUtils::protectedFolders()
{
    QFETCH(QString, path);
    QFETCH(bool, refused);
    const QString home = test::HomePath();
    QDir().mkpath(home + QStringLiteral("/work"));
    // Created in the fresh temporary folder, so no link is left from an earlier row.
    QVERIFY(QFile::link(QStringLiteral("/"), m_tmp->filePath(QStringLiteral("to-root"))));
    QVERIFY(QFile::link(home, m_tmp->filePath(QStringLiteral("to-home"))));
    QVERIFY(
        QFile::link(home + QStringLiteral("/work"), m_tmp->filePath(QStringLiteral("to-work"))));
    // Placeholders are replaced only after the links exist, so every row sees the same layout.
    path.replace(QStringLiteral("%home%"), home).replace(QStringLiteral("%tmp%"), m_tmp->path());
    QCOMPARE(IsProtectedFolder(path), refused);
}

void TestFileUtils::deleteRefusesWhatHoldsHome_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("home") << "outer/home";
    QTest::newRow("holds home") << "outer";
    QTest::newRow("home with a dot") << "outer/home/.";
    QTest::newRow("home through a folder") << "outer/other/../home";
    // A link to outer, the folder that holds home.
    QTest::newRow("link to what holds home") << "link";
}

// The home of this test is a folder of its own, so a wrong deletion costs nothing.
void TestFileUtils::deleteRefusesWhatHoldsHome()
{
    QFETCH(QString, target);
    const QString outer = m_tmp->filePath(QStringLiteral("outer"));
    const QString home = outer + QStringLiteral("/home");
    test::WriteFile(home + QStringLiteral("/keep.txt"), "keep");
    test::WriteFile(outer + QStringLiteral("/other/x.txt"), "x");
    QVERIFY(QFile::link(outer, m_tmp->filePath(QStringLiteral("link"))));
    const QByteArray savedHome = qgetenv("HOME");
    // qScopeGuard puts HOME back on every exit, failed checks included.
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    // HOME points at outer/home, so the home the deletion guards is inside this test's folder.
    qputenv("HOME", QFile::encodeName(home));

    const QString path = m_tmp->filePath(target);
    DeleteCounts counts;
    DeleteDirectory(path, QString(), true, counts);
    // A refused target is reported in left under its cleaned path, so outer/home/. is listed as
    // outer/home.
    QCOMPARE(counts.left, QStringList{QDir::cleanPath(path)});
    QCOMPARE(counts.files, 0);
    // Sizing a refused folder counts nothing either.
    QCOMPARE(FolderDeletion(path).size(10'000).folders, 0);
    QCOMPARE(test::ReadFile(home + QStringLiteral("/keep.txt")), QByteArray("keep"));
    QVERIFY(QFileInfo::exists(outer + QStringLiteral("/other/x.txt")));
}

void TestFileUtils::deleteStopsAtMountPoint_data()
{
    QTest::addColumn<bool>("bind");
    QTest::newRow("another file system") << false;
    QTest::newRow("a folder of the same one, bound there") << true;
}

void TestFileUtils::deleteStopsAtMountPoint()
{
    QFETCH(bool, bind);
    const QString root = makeTree();
    const QString mountPoint = root + QStringLiteral("/sub/mounted");
    QDir().mkpath(mountPoint);
    makeOutsideTarget();
    const QByteArray where = QFile::encodeName(mountPoint);
    // Either a bind mount of the outside tree or a 1 MiB tmpfs; both need the right to mount, and
    // the test is skipped without it.
    const int mounted = bind ? ::mount(QFile::encodeName(m_outside).constData(), where.constData(),
                                       nullptr, MS_BIND, nullptr)
                             : ::mount("korvex-test", where.constData(), "tmpfs", 0, "size=1m");
    if (mounted != 0)
        QSKIP("this process may not mount file systems");
    // MNT_DETACH unmounts even if something still uses the mount point.
    const auto unmount = qScopeGuard([&] { ::umount2(where.constData(), MNT_DETACH); });
    if (!bind)
        test::WriteFile(mountPoint + QStringLiteral("/keep.txt"), "keep");

    // The mount point and what lies behind it are not counted: root, sub and deeper make 3
    // folders.
    const FolderSize size = FolderDeletion(root).size(10'000);
    QCOMPARE(size.folders, 3);
    QCOMPARE(size.files, 5);
    DeleteCounts counts;
    DeleteDirectory(root, QString(), true, counts);
    // Everything else goes; the mount point and the folders that hold it stay.
    QCOMPARE(counts, Counts(1, 5, 0, {mountPoint}));
    QCOMPARE(test::ReadFile(mountPoint + QStringLiteral("/keep.txt")), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/a.txt")));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/sub/deeper")));

    // Nor is a mount point itself emptied when it is the folder to delete.
    DeleteCounts direct;
    DeleteDirectory(mountPoint, QString(), true, direct);
    QCOMPARE(direct, Counts(0, 0, 0, {mountPoint}));
    QCOMPARE(test::ReadFile(mountPoint + QStringLiteral("/keep.txt")), QByteArray("keep"));
}

// A folder on the way swapped for a link between the look and the deletion: the folder that
// was looked at goes, the link's target stays.
void TestFileUtils::deleteWhatWasOpened()
{
    const QString parent = m_tmp->filePath(QStringLiteral("parent"));
    test::WriteFile(parent + QStringLiteral("/victim/a.txt"), "a");
    test::WriteFile(parent + QStringLiteral("/victim/sub/b.txt"), "b");
    test::WriteFile(m_outside + QStringLiteral("/victim/keep.txt"), "keep");
    // The folder is opened and sized here, before the path is tampered with.
    FolderDeletion folder(parent + QStringLiteral("/victim"));
    const FolderSize size = folder.size(10'000);
    QCOMPARE(size.folders, 2);
    QCOMPARE(size.files, 2);

    const QString moved = m_tmp->filePath(QStringLiteral("moved"));
    QVERIFY(QDir().rename(parent, moved));
    // The path of parent now leads to the outside tree, which has a victim folder of its own.
    QVERIFY(QFile::link(m_outside, parent));
    DeleteCounts counts;
    // remove works on the folder that was opened, now under moved, and not on the path as it reads
    // now.
    folder.remove(true, counts);
    QCOMPARE(counts, Counts(2, 2, 0));
    QCOMPARE(test::ReadFile(m_outside + QStringLiteral("/victim/keep.txt")), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(moved + QStringLiteral("/victim")));
}

void TestFileUtils::sizeCountsWhatGoes()
{
    const QString root = makeTree();
    makeOutsideTarget();
    QVERIFY(QFile::link(m_outside, root + QStringLiteral("/folderlink")));
    const FolderSize size = FolderDeletion(root).size(10'000);
    // A link to a folder counts as one folder but is not entered, so its target adds no files.
    QCOMPARE(size.folders, 4);
    QCOMPARE(size.files, 5);
    QVERIFY(size.complete);
    // Out of time before the first entry: what is known so far, and that it is not all.
    QVERIFY(!FolderDeletion(root).size(0).complete);
    // A missing folder sizes to no folders.
    QCOMPARE(FolderDeletion(m_tmp->filePath(QStringLiteral("missing"))).size(10'000).folders, 0);

    DeleteCounts counts;
    DeleteDirectory(root, QString(), true, counts);
    // Deletion counts agree with the size: 4 folders and 5 files, the outside tree untouched.
    QCOMPARE(counts, Counts(4, 5, 0));
    QVERIFY(QFileInfo::exists(m_outside + QStringLiteral("/inner/keep2.txt")));
}

KORVEX_TEST_MAIN(TestFileUtils)
#include "tst_fileutils.moc"
