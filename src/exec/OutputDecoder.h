#pragma once

#include <QByteArrayView>
#include <QString>

namespace korvex {

/// Turns a child's output bytes into text, chunk by chunk: UTF-8 where the bytes are valid
/// UTF-8, a byte that is not goes through ConsoleToAnsi and Windows-1252; the console
/// section sign 0x15 becomes §; CR LF becomes LF, a lone CR stays; a zero byte becomes U+2400.
/// A character or a CR LF split across two chunks comes out whole.
class OutputDecoder {
public:
    /// Appends the text of bytes to out; an unfinished character or a final CR waits for
    /// the next call.
    void decode(QByteArrayView bytes, QString& out);

    /// Appends whatever still waits, the stream having ended.
    void finish(QString& out);

private:
    char m_pending[4] = {};
    qsizetype m_pendingCount = 0;
};

} // namespace korvex
