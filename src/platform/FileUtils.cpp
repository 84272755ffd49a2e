// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileUtils.h"

#include "i18n/Translate.h"
#include "text/ByteText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace korvex {

namespace {

constexpr QChar Delimiter = u'/';
constexpr QLatin1StringView Ellipsis("...");
// Names of temporary files tried before giving up, should others keep taking them.
constexpr int TemporaryNameAttempts = 100;

bool SamePathIgnoringCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Position of the dot that starts the last component's extension, or -1.
qsizetype ExtensionDot(const QString& name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (name[i] == u'.')
            return i;
        if (name[i] == Delimiter)
            break;
    }
    return -1;
}

QString RemoveLeadingDot(const QString& s) { return s.startsWith(u'.') ? s.mid(1) : s; }

// Never deleted, nor is what holds them: where a merged /usr links the top-level folders
// to, the folders in /usr are listed as well.
const QString SystemFolders[] = {
    QStringLiteral("/"),           QStringLiteral("/bin"),       QStringLiteral("/boot"),
    QStringLiteral("/dev"),        QStringLiteral("/etc"),       QStringLiteral("/home"),
    QStringLiteral("/lib"),        QStringLiteral("/lib32"),     QStringLiteral("/lib64"),
    QStringLiteral("/libx32"),     QStringLiteral("/media"),     QStringLiteral("/mnt"),
    QStringLiteral("/opt"),        QStringLiteral("/proc"),      QStringLiteral("/root"),
    QStringLiteral("/run"),        QStringLiteral("/sbin"),      QStringLiteral("/snap"),
    QStringLiteral("/srv"),        QStringLiteral("/sys"),       QStringLiteral("/tmp"),
    QStringLiteral("/usr"),        QStringLiteral("/var"),       QStringLiteral("/usr/bin"),
    QStringLiteral("/usr/lib"),    QStringLiteral("/usr/lib32"), QStringLiteral("/usr/lib64"),
    QStringLiteral("/usr/libx32"), QStringLiteral("/usr/sbin"),  QStringLiteral("/usr/local"),
};

// The folder name in folder, opened without following a link; -1 for anything else.
int OpenFolder(int folder, const char* name)
{
    return ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsLinkToFolder(int folder, const char* name)
{
    struct stat own {};
    struct stat target {};
    return ::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode) &&
           ::fstatat(folder, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

// True when another file system is mounted on the open folder: another device, or the root
// of a mount of the same one (a bind mount).
bool IsMountRoot(int folder, dev_t device)
{
    struct statx st {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_TYPE, &st) != 0)
        return true;
    if (::makedev(st.stx_dev_major, st.stx_dev_minor) != device)
        return true;
    return (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
           (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// Where the open folder is now, links resolved.
QString OpenedPath(int folder)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(folder));
}

struct Entry {
    QByteArray name;
    bool maybeFolder = false;
    bool maybeLink = false;
};

// The names in the open folder, "." and ".." left out.
std::vector<Entry> ReadEntries(int folder)
{
    std::vector<Entry> entries;
    // closedir closes what fdopendir was given; the folder stays open for its owner.
    const int own = ::dup(folder);
    DIR* dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return entries;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const QByteArrayView name(e->d_name);
        if (name != "." && name != "..")
            entries.push_back({QByteArray(e->d_name),
                               e->d_type == DT_DIR || e->d_type == DT_UNKNOWN,
                               e->d_type == DT_LNK || e->d_type == DT_UNKNOWN});
    }
    ::closedir(dir);
    return entries;
}

// One walk below an open folder that stays on the folder's file system.
class TreeWalk {
public:
    TreeWalk(int top, QDeadlineTimer deadline) : m_deadline(deadline)
    {
        struct stat st {};
        ::fstat(top, &st);
        m_device = st.st_dev;
    }

    bool stopped() const { return m_stopped; }

    void count(int folder, FolderSize& size)
    {
        for (const Entry& e : ReadEntries(folder)) {
            if (m_deadline.hasExpired()) {
                m_stopped = true;
                return;
            }
            const int sub = e.maybeFolder ? OpenFolder(folder, e.name.constData()) : -1;
            if (sub < 0) {
                (e.maybeLink && IsLinkToFolder(folder, e.name.constData()) ? size.folders
                                                                           : size.files)++;
                continue;
            }
            if (!IsMountRoot(sub, m_device)) {
                ++size.folders;
                count(sub, size);
            }
            ::close(sub);
        }
    }

    // True when the folder is empty now; a folder is removed only once all it held is gone.
    bool remove(int folder, const QString& path, DeleteCounts& counts)
    {
        bool emptied = true;
        for (const Entry& e : ReadEntries(folder)) {
            const char* name = e.name.constData();
            const QString full = path + Delimiter + DecodeBytes(e.name);
            const int sub = e.maybeFolder ? OpenFolder(folder, name) : -1;
            if (sub >= 0) {
                const bool mounted = IsMountRoot(sub, m_device);
                const bool subEmptied = !mounted && remove(sub, full, counts);
                ::close(sub);
                bool gone = false;
                if (mounted) {
                    counts.left.append(full);
                } else if (subEmptied) {
                    gone = ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
                    (gone ? counts.folders : counts.errors)++;
                }
                emptied = emptied && gone;
                continue;
            }
            // A file, a link, or a folder that became a link after it was listed.
            const bool linkToFolder = e.maybeLink && IsLinkToFolder(folder, name);
            if (::unlinkat(folder, name, 0) == 0) {
                (linkToFolder ? counts.folders : counts.files)++;
            } else {
                ++counts.errors;
                emptied = false;
            }
        }
        return emptied;
    }

private:
    dev_t m_device = 0;
    QDeadlineTimer m_deadline;
    bool m_stopped = false;
};

} // namespace

QString AddPathDelimiter(const QString& path)
{
    if (path.isEmpty() || path.endsWith(Delimiter))
        return path;
    return path + Delimiter;
}

bool IsDirectory(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString WithoutPathDelimiter(QString path)
{
    while (path.size() > 1 && path.endsWith(Delimiter))
        path.chop(1);
    return path;
}

QString ExpandHome(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed == u'~' || trimmed.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + trimmed.mid(1);
    return trimmed;
}

QString GetExt(const QString& name)
{
    const qsizetype dot = ExtensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString DelExt(const QString& name)
{
    const qsizetype dot = ExtensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString NewExt(const QString& name, const QString& ext)
{
    const QString base = DelExt(name);
    const QString e = RemoveLeadingDot(ext);
    if (e.isEmpty())
        return base;
    if (e.startsWith(u'.'))
        return base + e;
    return base + u'.' + e;
}

QString CombinePath(const QString& folder, const QString& name, const QString& defExt)
{
    const QString ext = RemoveLeadingDot(defExt);
    QString result = name;
    if (!result.contains(u'.') && !ext.isEmpty())
        result += u'.' + ext;
    if (ContainsFullPath(result) || folder.isEmpty())
        return result;
    return AddPathDelimiter(folder) + result;
}

bool ContainsFullPath(const QString& path) { return !path.isEmpty() && QDir::isAbsolutePath(path); }

QString ExpandPath(const QString& folder, const QString& path)
{
    return ContainsFullPath(path) ? path : AddPathDelimiter(folder) + path;
}

bool IsSubPath(const QString& base, const QString& path)
{
    if (base.isEmpty())
        return false;
    return AddPathDelimiter(path).startsWith(AddPathDelimiter(base), Qt::CaseInsensitive);
}

QString MakeRelativePath(const QString& base, const QString& path)
{
    const QString b = AddPathDelimiter(base);
    if (SamePathIgnoringCase(b, AddPathDelimiter(path)))
        return {};
    if (IsSubPath(base, path))
        return path.mid(b.size());
    return path;
}

QString ShortenPath(const QString& path, int maxLen)
{
    const qsizetype len = path.size();
    if (len < maxLen)
        return path;
    const QString tailOnly = Ellipsis + path.right(std::max(maxLen - 2, 0));

    // i and k are 1-based positions, as the candidate lengths below are counted that way.
    qsizetype i = len;
    if (path.endsWith(Delimiter))
        --i;
    while (i > 0 && path[i - 1] != Delimiter)
        --i;
    if (i == 0)
        return tailOnly;
    for (qsizetype k = i - 1; k > 0; --k) {
        if (path[k - 1] != Delimiter)
            continue;
        if (len - i + k + 3 <= maxLen)
            return path.left(k) + Ellipsis + path.mid(i);
    }
    return tailOnly;
}

namespace {

// Hands bytes to writeSome(data, length, done) until all are written, again after an
// interruption; false with errno set when it could not (ENOSPC for a write that took nothing).
template <typename WriteSome> bool WriteWhole(QByteArrayView bytes, WriteSome writeSome)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = writeSome(bytes.data() + done, std::size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray NameBeside(const QByteArray& target)
{
    return target + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

// A file without a name goes with the process however that ends, so a killed writer leaves
// nothing behind. It is named through /proc at the end; without /proc, or on a file system
// that cannot make one, a named temporary file is used.
int OpenUnnamedBeside(const QByteArray& target, mode_t mode)
{
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder =
        slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : target.left(slash));
    return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Renames from to to unless to exists, in one step; errno says why not. A file system without
// RENAME_NOREPLACE gets a hard link, which fails on an existing name as well, and the old name
// is dropped after it.
bool RenameKeeping(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString& path, FileAccess access)
    : m_path(path), m_target(EncodeBytes(path)), m_access(access)
{
    // A link stays a link: what it points to gets the new content.
    struct stat st {};
    if (::lstat(m_target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(m_target.constData(), nullptr)) {
            m_target = resolved;
            std::free(resolved);
        }
    }
}

WholeFileWriter::~WholeFileWriter() { cancel(); }

bool WholeFileWriter::fail(int code)
{
    m_error = qt_error_string(code);
    cancel();
    return false;
}

bool WholeFileWriter::open()
{
    struct stat old {};
    const bool replacing = ::stat(m_target.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    // The temporary file is made anew under a name nobody can foresee, never through a link.
    const mode_t mode = m_access == FileAccess::Private || replacing ? 0600 : 0666;
    m_fd = OpenUnnamedBeside(m_target, mode);
    m_unnamed = m_fd >= 0;
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary = NameBeside(m_target);
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode);
        if (m_fd < 0 && (errno != EEXIST || attempt == TemporaryNameAttempts))
            return fail(errno);
    }
    if (m_access == FileAccess::Kept && replacing && ::fchmod(m_fd, old.st_mode & 07777) != 0)
        return fail(errno);
    return true;
}

bool WholeFileWriter::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return false;
    return WriteAll(m_fd, bytes) || fail(errno);
}

bool WholeFileWriter::commit(bool replace)
{
    if (m_fd < 0)
        return false;
    // The data must be on the disk before the name points at it, or a crash could leave an
    // empty file in place of the old one.
    if (::fsync(m_fd) != 0)
        return fail(errno);
    if (m_unnamed && !nameUnnamed())
        return fail(errno);
    const int closed = ::close(std::exchange(m_fd, -1));
    if (closed != 0)
        return fail(errno);
    if (replace ? ::rename(m_temporary.constData(), m_target.constData()) != 0
                : !RenameKeeping(m_temporary, m_target))
        return fail(errno);
    m_temporary.clear();
    return true;
}

bool WholeFileWriter::nameUnnamed()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    for (int attempt = 0;; ++attempt) {
        const QByteArray name = NameBeside(m_target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_temporary = name;
            m_unnamed = false;
            return true;
        }
        if (errno != EEXIST || attempt == TemporaryNameAttempts)
            return false;
    }
}

void WholeFileWriter::cancel()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(std::exchange(m_temporary, QByteArray()).constData());
}

Failure WholeFileWriter::error() const { return Failure::cannotWrite(m_path, m_error); }

bool WriteAll(int fd, QByteArrayView bytes)
{
    return WriteWhole(bytes, [fd](const char* data, std::size_t length, qsizetype) {
        return ::write(fd, data, length);
    });
}

bool WriteAllAt(int fd, QByteArrayView bytes, qint64 offset)
{
    return WriteWhole(bytes, [fd, offset](const char* data, std::size_t length, qsizetype done) {
        return ::pwrite(fd, data, length, offset + done);
    });
}

Expected<void> SaveFileWhole(const QString& path, QByteArrayView bytes, FileAccess access)
{
    WholeFileWriter file(path, access);
    if (file.open() && file.write(bytes) && file.commit())
        return {};
    return std::unexpected(file.error());
}

Expected<QByteArray> ReadFileWhole(const QString& path)
{
    const int fd = ::open(EncodeBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(Failure::cannotRead(path, qt_error_string(errno)));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::unexpected(Failure::cannotRead(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(Failure::cannotRead(path, file.errorString()));
    return bytes;
}

bool MakeFolders(const QString& path)
{
    const QByteArray bytes = EncodeBytes(path);
    for (qsizetype slash = bytes.indexOf('/', 1); slash >= 0; slash = bytes.indexOf('/', slash + 1))
        ::mkdir(bytes.left(slash).constData(), 0777);
    ::mkdir(bytes.constData(), 0777);
    struct stat st {};
    return ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

Expected<QString> ResolveProgram(const QString& program)
{
    if (!program.contains(Delimiter)) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return std::unexpected(
                Failure{gettext("The program %s is not installed."), program, {}});
        return path;
    }
    const QFileInfo info(program);
    if (!info.exists())
        return std::unexpected(Failure{gettext("The program %s does not exist."), program, {}});
    if (info.isDir() || !info.isExecutable())
        return std::unexpected(Failure{gettext("The program %s is not executable."), program, {}});
    return info.absoluteFilePath();
}

QDateTime GetFileDateTime(const QString& name)
{
    struct stat st {};
    if (name.isEmpty() || ::stat(EncodeBytes(name).constData(), &st) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, QTimeZone::utc())
        .addMSecs(st.st_mtim.tv_nsec / 1'000'000);
}

bool IsExistingFile(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(EncodeBytes(path).constData(), &st) == 0 &&
           !S_ISDIR(st.st_mode);
}

bool IsProtectedFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString written = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString home = QDir::cleanPath(QDir::homePath());
    const QStringList homes = {home, QFileInfo(home).canonicalFilePath()};
    for (const QString& folder : {written, QFileInfo(written).canonicalFilePath()}) {
        if (folder.isEmpty())
            continue;
        if (std::find(std::begin(SystemFolders), std::end(SystemFolders), folder) !=
            std::end(SystemFolders))
            return true;
        for (const QString& h : homes)
            if (!h.isEmpty() && (h == folder || h.startsWith(AddPathDelimiter(folder))))
                return true;
    }
    return false;
}

FolderDeletion::FolderDeletion(const QString& path)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
    if (path.isEmpty())
        return;
    if (IsProtectedFolder(m_path)) {
        m_left = true;
        return;
    }
    const QFileInfo info(m_path);
    m_name = EncodeBytes(info.fileName());
    m_parent = ::open(EncodeBytes(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (m_parent < 0 || ::fstatat(m_parent, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISLNK(st.st_mode)) {
        m_link = IsLinkToFolder(m_parent, m_name.constData());
        return;
    }
    if (!S_ISDIR(st.st_mode))
        return;
    m_folder = OpenFolder(m_parent, m_name.constData());
    if (m_folder < 0) {
        m_failed = true;
        return;
    }
    struct stat parent {};
    // Judged on what was opened, whatever the path named when it was looked at.
    m_left = ::fstat(m_parent, &parent) != 0 || IsMountRoot(m_folder, parent.st_dev) ||
             IsProtectedFolder(OpenedPath(m_folder));
}

FolderDeletion::~FolderDeletion()
{
    for (int fd : {m_folder, m_parent})
        if (fd >= 0)
            ::close(fd);
}

FolderSize FolderDeletion::size(int limitMs) const
{
    FolderSize size;
    if (m_link) {
        size.folders = 1;
    } else if (m_folder >= 0 && !m_left) {
        TreeWalk walk(m_folder, QDeadlineTimer(limitMs));
        walk.count(m_folder, size);
        ++size.folders;
        size.complete = !walk.stopped();
    }
    return size;
}

void FolderDeletion::remove(bool withFolder, DeleteCounts& counts)
{
    if (m_left) {
        counts.left.append(m_path);
        return;
    }
    if (m_link) {
        // Only the link goes, and only when the folder is to go; its target stays untouched.
        if (withFolder)
            (::unlinkat(m_parent, m_name.constData(), 0) == 0 ? counts.folders : counts.errors)++;
        return;
    }
    if (m_failed)
        ++counts.errors;
    if (m_folder < 0)
        return;
    TreeWalk walk(m_folder, QDeadlineTimer::Forever);
    const bool emptied = walk.remove(m_folder, m_path, counts);
    if (emptied && withFolder)
        (::unlinkat(m_parent, m_name.constData(), AT_REMOVEDIR) == 0 ? counts.folders
                                                                     : counts.errors)++;
}

void DeleteDirectory(const QString& base, const QString& sub, bool deleteRoot, DeleteCounts& counts)
{
    FolderDeletion(sub.isEmpty() ? base : AddPathDelimiter(base) + sub)
        .remove(deleteRoot || !sub.isEmpty(), counts);
}

} // namespace korvex
