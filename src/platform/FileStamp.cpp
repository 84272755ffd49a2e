// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileStamp.h"

#include "text/ByteText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace korvex {

namespace {

// The same SHA-256 hash that DigestOf takes from disk, so a stamp from of() compares with what
// changedOnDisk reads later.
QByteArray Digest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The digest of the file's bytes; null when it cannot be read.
QByteArray DigestOf(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read failure gives a null array, unlike an empty file, whose digest is still a full hash.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

// For example, tv_sec 2 and tv_nsec 5 give 2000000005.
qint64 Nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

} // namespace

bool FileStamp::statusOf(const QString& path, Status& status)
{
    struct stat st {};
    if (::stat(EncodeBytes(path).constData(), &st) != 0)
        return false;
    // Device and inode show a file replaced by a rename, and ctime changes even when mtime is set
    // back.
    status = {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    return true;
}

FileStamp FileStamp::of(const QString& path, QByteArrayView bytes)
{
    FileStamp stamp;
    stamp.m_path = QFileInfo(path).absoluteFilePath();
    // On failure the status keeps its defaults (size -1), so a file that appears later differs and
    // gets its bytes compared.
    statusOf(stamp.m_path, stamp.m_status);
    stamp.m_digest = Digest(bytes);
    return stamp;
}

FileStamp FileStamp::read(const QString& path)
{
    FileStamp stamp;
    stamp.m_path = QFileInfo(path).absoluteFilePath();
    statusOf(stamp.m_path, stamp.m_status);
    stamp.m_digest = DigestOf(stamp.m_path);
    return stamp;
}

bool FileStamp::changedOnDisk() const
{
    Status now;
    if (m_path.isEmpty() || !statusOf(m_path, now))
        return false;
    if (now == m_status)
        return false;
    // The status tells only that something happened: the bytes tell whether it matters.
    const QByteArray digest = DigestOf(m_path);
    // A file that now exists but cannot be read counts as changed.
    return digest.isNull() || digest != m_digest;
}

} // namespace korvex
