#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace korvex {

/// Empty stays empty; otherwise exactly one trailing '/' is ensured.
QString AddPathDelimiter(const QString& path);

/// True when path names an existing folder (or a link to one).
bool IsDirectory(const QString& path);

/// path without trailing '/' (the root folder stays "/").
QString WithoutPathDelimiter(QString path);

/// path with a leading "~" (alone or before '/') replaced by the home folder; blanks around a
/// pasted path are dropped.
QString ExpandHome(const QString& path);

/// Extension of the last path component without its dot; empty when there is none.
QString GetExt(const QString& name);

/// name without the extension of its last component (dot included).
QString DelExt(const QString& name);

/// name with its extension replaced by ext (leading dot optional; empty removes it).
QString NewExt(const QString& name, const QString& ext);

/// name completed by defExt when it has no dot, placed in folder unless it is a full path.
QString CombinePath(const QString& folder, const QString& name, const QString& defExt);

/// True for a non-empty absolute path.
bool ContainsFullPath(const QString& path);

/// path itself when it is absolute, else folder + '/' + path.
QString ExpandPath(const QString& folder, const QString& path);

/// True when path lies in or below base (letter case ignored).
bool IsSubPath(const QString& base, const QString& path);

/// Empty for the same folder, the part below base for a sub path, else path unchanged.
QString MakeRelativePath(const QString& base, const QString& path);

/// A form of path no longer than maxLen with "..." in place of inner folders.
QString ShortenPath(const QString& path, int maxLen);

/// Who may read a file written whole.
enum class FileAccess {
    Kept,    ///< as the file replaced; a new file as the umask allows
    Private, ///< its owner alone (0600)
};

/// Writes the whole new content of a file piece by piece: into a temporary file beside it (of
/// a symbolic link's target) that replaces the old one only once every byte is on the disk, so
/// a failure (a full disk, a file-size limit, no permission) or a cancel leaves the old file
/// whole and no temporary file behind. Nothing is buffered: each piece reaches the system in
/// write(), and any error is seen where it happens. One writer serves one thread.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString& path, FileAccess access = FileAccess::Kept);
    /// Cancels a file not committed.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    /// Each step returns false on failure, with the reason in error(); the temporary file is
    /// gone then, and later steps fail too.
    bool open();
    bool write(QByteArrayView bytes);
    bool commit();
    /// Removes what was written; the old file stays.
    void cancel();

    const QString& error() const { return m_error; }

private:
    bool fail(int code);

    QByteArray m_target;
    QByteArray m_temporary;
    FileAccess m_access;
    int m_fd = -1;
    QString m_error;
};

/// Writes bytes as the whole new content of path through a WholeFileWriter. False, with the
/// reason in error, on failure.
bool SaveFileWhole(const QString& path, QByteArrayView bytes, QString& error,
                   FileAccess access = FileAccess::Kept);

/// Last-write time (of the target for a symbolic link) in UTC; invalid when unreadable.
QDateTime GetFileDateTime(const QString& name);

/// True when path names something other than a folder (links followed); any file name,
/// also one that is not valid UTF-8 (see DecodeBytes).
bool IsExistingFile(const QString& path);

/// What DeleteDirectory removed and what it could not remove; it only ever adds to these.
struct DeleteCounts {
    int folders = 0;
    int files = 0;
    int errors = 0;
    bool operator==(const DeleteCounts&) const = default;
};

/// Deletes the tree below base/sub (and the folder itself when sub is set or deleteRoot);
/// symbolic links are removed, never followed.
void DeleteDirectory(const QString& base, const QString& sub, bool deleteRoot,
                     DeleteCounts& counts);

} // namespace korvex
