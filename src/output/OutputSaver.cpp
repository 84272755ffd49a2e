#include "output/OutputSaver.h"

#include "platform/FileUtils.h"

namespace korvex {

OutputSaver::OutputSaver(const OutputStore& store, const QString& path, QObject* parent)
    : QObject(parent), m_snapshot(store.snapshot()), m_path(path)
{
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
        const qint64 blocks = m_snapshot.blockCount();
        for (qint64 index = 0; written && index < blocks && !m_cancel.load(); ++index) {
            const qint64 from = index * OutputStore::BlockSize;
            const qint64 length = std::min(OutputStore::BlockSize, m_snapshot.size() - from);
            if (length <= 0)
                break;
            written = file.write(QByteArrayView(m_snapshot.block(index).get(), length));
            m_written.store(from + length, std::memory_order_relaxed);
        }
        // Left uncommitted, the writer removes what it wrote.
        const bool cancelled = m_cancel.load();
        const bool committed = !cancelled && written && file.commit();
        const QString error = cancelled || committed ? QString() : file.error();
        // The destructor waits for this thread; a call still queued when it goes is dropped.
        QMetaObject::invokeMethod(
            this, [this, cancelled, error] { Q_EMIT finished(cancelled, error); },
            Qt::QueuedConnection);
    });
}

} // namespace korvex
