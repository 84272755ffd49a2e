#include "platform/FileUtils.h"

#include "text/ByteText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

WholeFileWriter::WholeFileWriter(const QString& path, FileAccess access)
    : m_target(EncodeBytes(path)), m_access(access)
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
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary =
            m_target + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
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
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0 && m_fd >= 0) {
        const ssize_t n = ::write(m_fd, data, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        data += n;
        left -= n;
    }
    return m_fd >= 0;
}

bool WholeFileWriter::commit()
{
    if (m_fd < 0)
        return false;
    // The data must be on the disk before the name points at it, or a crash could leave an
    // empty file in place of the old one.
    if (::fsync(m_fd) != 0)
        return fail(errno);
    const int closed = ::close(std::exchange(m_fd, -1));
    if (closed != 0 || ::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    return true;
}

void WholeFileWriter::cancel()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(std::exchange(m_temporary, QByteArray()).constData());
}

bool SaveFileWhole(const QString& path, QByteArrayView bytes, QString& error, FileAccess access)
{
    WholeFileWriter file(path, access);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    error = file.error();
    return false;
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

void DeleteDirectory(const QString& base, const QString& sub, bool deleteRoot, DeleteCounts& counts)
{
    const QString dir = sub.isEmpty() ? base : AddPathDelimiter(base) + sub;
    const QFileInfo dirInfo(dir);
    if (!dirInfo.isDir())
        return;
    const bool keepThisFolder = sub.isEmpty() && !deleteRoot;
    if (dirInfo.isSymLink()) {
        // Only the link goes, and only when this folder is to go; its target stays untouched.
        if (!keepThisFolder)
            (QFile::remove(dir) ? counts.folders : counts.errors)++;
        return;
    }

    const QDir d(dir);
    const auto entries =
        d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (e.isDir() && !e.isSymLink())
            DeleteDirectory(base, AddPathDelimiter(sub) + e.fileName(), deleteRoot, counts);
    }
    bool fileLeft = false;
    for (const QFileInfo& e : entries) {
        if (e.isDir() && !e.isSymLink())
            continue;
        if (e.isSymLink() && e.isDir()) {
            (QFile::remove(e.filePath()) ? counts.folders : counts.errors)++;
            continue;
        }
        if (QFile::remove(e.filePath())) {
            ++counts.files;
        } else {
            ++counts.errors;
            fileLeft = true;
        }
    }
    if (fileLeft || keepThisFolder)
        return;
    (QDir().rmdir(dir) ? counts.folders : counts.errors)++;
}

} // namespace korvex
