// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>

namespace korvex {

/// Turns a child's output bytes into UTF-8 text, chunk by chunk: bytes that are valid UTF-8
/// stay as they came, a byte that is not goes through ConsoleToAnsi and Windows-1252; the console
/// section sign 0x15 becomes §; CR LF becomes LF, a lone CR stays; a zero byte becomes U+2400.
/// A character or a CR LF split across two chunks comes out whole.
class OutputDecoder {
public:
    /// Appends the UTF-8 text of bytes to out; an unfinished character or a final CR waits
    /// for the next call.
    void decode(QByteArrayView bytes, QByteArray& out);

    /// Appends whatever still waits, the stream having ended.
    void finish(QByteArray& out);

    /// Bytes that wait for the next call: the last ones given, not yet in the text.
    qsizetype pending() const { return m_pendingCount; }

private:
    char m_pending[4] = {};
    qsizetype m_pendingCount = 0;
};

} // namespace korvex
