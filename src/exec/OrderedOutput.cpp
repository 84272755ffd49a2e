// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/OrderedOutput.h"

#include "platform/FileUtils.h"
#include "text/ByteText.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace korvex {

namespace {

// Largest read from the file at once: a 3 MiB piece is copied with three preads through one 1 MiB
// buffer.
constexpr qint64 CopyBytes = 1024 * 1024;

} // namespace

HeldBytes::~HeldBytes()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void HeldBytes::hold(Pieces& pieces, QByteArrayView bytes)
{
    // Bytes go to the file only when they would take the memory total past the bound; if the file
    // cannot take them, memory keeps them and the total may pass the bound.
    if (m_inMemory + bytes.size() > m_memoryBound && toFile(pieces, bytes))
        return;
    // A new memory piece starts after a file piece, so the pieces keep arrival order; bytes that
    // follow a memory piece extend it.
    if (pieces.empty() || pieces.back().at >= 0)
        pieces.emplace_back();
    pieces.back().bytes.append(bytes);
    m_inMemory += bytes.size();
}

void HeldBytes::passOn(int fd, Pieces& pieces)
{
    // std::exchange empties the caller's list before anything is written.
    for (const Piece& piece : std::exchange(pieces, {})) {
        if (piece.at < 0) {
            WriteAll(fd, piece.bytes);
            // Only memory pieces lower the memory count.
            m_inMemory -= piece.bytes.size();
            continue;
        }
        QByteArray buffer(qsizetype(std::min(piece.length, CopyBytes)), Qt::Uninitialized);
        for (qint64 done = 0; done < piece.length;) {
            const ssize_t n =
                ::pread(m_fd, buffer.data(), size_t(std::min(piece.length - done, CopyBytes)),
                        piece.at + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // cut short from outside: there is no more to pass on
            WriteAll(fd, QByteArrayView(buffer.constData(), n));
            done += n;
        }
        // Passed on, its room goes back to the file system.
        ::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, piece.at, piece.length);
    }
}

// False when the file cannot take the bytes; memory holds them then.
bool HeldBytes::toFile(Pieces& pieces, QByteArrayView bytes)
{
    if (m_fd < 0 && !m_noFile) {
        m_fd =
            ::open(EncodeBytes(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // m_noFile keeps a failed open from being tried again on every later call.
        m_noFile = m_fd < 0;
    }
    // What went in of a write that failed is written over by the next piece.
    if (m_fd < 0 || !WriteAllAt(m_fd, bytes, m_end))
        return false;
    // Bytes that land right after the last file piece extend it, so a run that spills many chunks
    // keeps one piece.
    if (!pieces.empty() && pieces.back().at >= 0 &&
        pieces.back().at + pieces.back().length == m_end)
        pieces.back().length += bytes.size();
    else
        pieces.push_back({{}, m_end, bytes.size()});
    // m_end only grows; space freed by punched holes is never written again.
    m_end += bytes.size();
    return true;
}

OrderedOutput::OrderedOutput(const QList<int>& order, int outputFd, int errorFd, qint64 memoryBound)
    : m_order(order), m_outputFd(outputFd), m_errorFd(errorFd), m_held(memoryBound)
{
    // operator[] inserts an empty Held for each index, so take and finish find the entry.
    for (int index : order)
        m_runs[index];
}

void OrderedOutput::take(int index, QByteArrayView bytes, OutputStream stream)
{
    const bool error = stream == OutputStream::Error;
    // The head run's output is never held.
    if (isHead(index)) {
        WriteAll(error ? m_errorFd : m_outputFd, bytes);
        return;
    }
    Held& held = m_runs[index];
    m_held.hold(error ? held.error : held.output, bytes);
}

void OrderedOutput::finish(int index)
{
    m_runs[index].done = true;
    // Order 0,1,2: when 1 finishes first it stays held; when 0 then finishes, 0 is dropped, 1 is
    // passed on and dropped, and 2 passes on what it held and stops the loop, since it is not
    // done.
    while (m_head < m_order.size()) {
        const int first = m_order[m_head];
        Held& held = m_runs[first];
        // For each run, its standard output is passed on before its errors.
        m_held.passOn(m_outputFd, held.output);
        m_held.passOn(m_errorFd, held.error);
        if (!held.done)
            break;
        m_runs.remove(first);
        ++m_head;
    }
}

} // namespace korvex
