// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "text/Failure.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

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
/// a failure (a full disk, a file-size limit, no permission), a cancel or a killed process
/// leaves the old file whole and no temporary file behind. Nothing is buffered: each piece
/// reaches the system in write(), and any error is seen where it happens. One writer serves one
/// thread.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString& path, FileAccess access = FileAccess::Kept);
    /// Cancels a file not committed.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    /// Each step returns false on failure; the temporary file is gone then, and later steps fail
    /// too. A bool rather than Expected, as for a stream: a loop of writes tests each piece and
    /// asks error() once at its end.
    bool open();
    bool write(QByteArrayView bytes);
    /// Without replace, a file that exists by then is kept and the commit fails (EEXIST): the
    /// check and the rename are one step.
    bool commit(bool replace = true);
    /// Removes what was written; the old file stays.
    void cancel();

    /// Why a step failed: "Unable to write to" the path, with the system's reason.
    Failure error() const;

private:
    bool fail(int code);
    bool nameUnnamed();

    QString m_path;
    QByteArray m_target;
    QByteArray m_temporary;
    FileAccess m_access;
    int m_fd = -1;
    bool m_unnamed = false; // no name until commit
    QString m_error;
};

/// Writes all of bytes to fd, again after an interruption; false with errno set when it could
/// not (ENOSPC for a write that took nothing, EPIPE for a reader that went away).
bool WriteAll(int fd, QByteArrayView bytes);

/// The same at offset, with pwrite().
bool WriteAllAt(int fd, QByteArrayView bytes, qint64 offset);

/// Writes bytes as the whole new content of path through a WholeFileWriter.
Expected<void> SaveFileWhole(const QString& path, QByteArrayView bytes,
                             FileAccess access = FileAccess::Kept);

/// The whole content of the file at path; any file name (see DecodeBytes).
Expected<QByteArray> ReadFileWhole(const QString& path);

/// Makes the folder and the folders above it that are missing; any names (see DecodeBytes).
/// False when one could not be made.
bool MakeFolders(const QString& path);

/// The program to start as an absolute path: a bare name is looked up on PATH, a path must
/// lead to an executable file.
Expected<QString> ResolveProgram(const QString& program);

/// Last-write time (of the target for a symbolic link) in UTC; invalid when unreadable.
QDateTime GetFileDateTime(const QString& name);

/// True when path names something other than a folder (links followed); any file name,
/// also one that is not valid UTF-8 (see DecodeBytes).
bool IsExistingFile(const QString& path);

/// True for a folder that is never deleted: the root, a top-level system folder, the home
/// folder and any folder that holds it. Compared as written and with links resolved, so "/.",
/// "/home/.." and a link to the home folder are caught as well.
bool IsProtectedFolder(const QString& path);

/// What a deletion removed and what it could not remove; it only ever adds to these.
struct DeleteCounts {
    int folders = 0;
    int files = 0;
    int errors = 0;
    /// Folders left alone on purpose: another file system is mounted there, or they are
    /// protected (IsProtectedFolder).
    QStringList left;
    bool operator==(const DeleteCounts&) const = default;
};

/// What a folder holds, itself included, as far as a count in limited time got.
struct FolderSize {
    int folders = 0;
    int files = 0;
    bool complete = true;
};

/// A folder held open from the look before its deletion to the deletion itself: what is
/// counted and deleted is the folder that was opened, also when its path leads elsewhere
/// meanwhile (a folder on the way swapped for a link). The tree is walked through file
/// descriptors: a symbolic link is removed, never followed, and a folder where another file
/// system is mounted is left with everything in it.
class FolderDeletion {
public:
    explicit FolderDeletion(const QString& path);
    ~FolderDeletion();
    FolderDeletion(const FolderDeletion&) = delete;
    FolderDeletion& operator=(const FolderDeletion&) = delete;

    /// What would go, counted for at most limitMs milliseconds.
    FolderSize size(int limitMs) const;

    /// Deletes everything below the folder, and the folder itself when withFolder is set.
    void remove(bool withFolder, DeleteCounts& counts);

private:
    QString m_path;
    QByteArray m_name;
    int m_parent = -1;
    int m_folder = -1;
    bool m_link = false;   // a link to a folder: only the link goes
    bool m_left = false;   // protected or a mount point: nothing goes
    bool m_failed = false; // a folder that could not be opened
};

/// Deletes the tree below base/sub (and the folder itself when sub is set or deleteRoot) as
/// FolderDeletion does.
void DeleteDirectory(const QString& base, const QString& sub, bool deleteRoot,
                     DeleteCounts& counts);

} // namespace korvex
