// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputSaver.h"

#include "platform/FileUtils.h"

namespace korvex {

OutputSaver::OutputSaver(const OutputStore& store, const QString& path, Content content,
                         QObject* parent)
    : QObject(parent), m_snapshot(store.snapshot()), m_path(path)
{
    const auto add = [this](const OutputSnapshot& snapshot, qint64 from, qint64 to) {
        if (from < to) {
            m_pieces.push_back({&snapshot, from, to});
            m_total += to - from;
        }
    };
    if (content == Content::Everything) {
        add(m_snapshot, 0, m_snapshot.size());
        return;
    }
    // Standard output is what no run of another kind covers; from where it was kept as
    // written on, it is taken from there.
    const qint64 verbatimFrom = store.verbatim() ? store.verbatimFrom() : m_snapshot.size();
    qint64 at = 0;
    for (const OutputStore::Run& run : store.runs(0, verbatimFrom)) {
        add(m_snapshot, at, run.start);
        at = run.start + run.length;
    }
    add(m_snapshot, at, verbatimFrom);
    if (store.verbatim()) {
        m_verbatim = store.verbatim()->snapshot();
        add(m_verbatim, 0, m_verbatim.size());
    }
}

OutputSaver::~OutputSaver()
{
    cancel();
    if (m_worker.joinable())
        m_worker.join();
}

void OutputSaver::cancel() { m_cancel.store(true); }

void OutputSaver::start()
{
    m_worker = std::thread([this] {
        WholeFileWriter file(m_path);
        bool written = file.open();
        qint64 done = 0;
        for (const Piece& piece : m_pieces) {
            for (qint64 at = piece.from; written && at < piece.to && !m_cancel.load();) {
                const qint64 index = at / OutputStore::BlockSize;
                const qint64 inBlock = at % OutputStore::BlockSize;
                const qint64 length = std::min(OutputStore::BlockSize - inBlock, piece.to - at);
                written =
                    file.write(QByteArrayView(piece.snapshot->block(index).get() + inBlock, length));
                at += length;
                done += length;
                m_written.store(done, std::memory_order_relaxed);
            }
        }
        // Left uncommitted, the writer removes what it wrote.
        const bool cancelled = m_cancel.load();
        const bool committed = !cancelled && written && file.commit();
        const QString failure = cancelled || committed ? QString() : file.error().message();
        // The destructor waits for this thread; a call still queued when it goes is dropped.
        QMetaObject::invokeMethod(
            this, [this, cancelled, failure] { Q_EMIT finished(cancelled, failure); },
            Qt::QueuedConnection);
    });
}

} // namespace korvex
