// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace korvex::fuzz {

// Qt's warnings about odd input (a file name holding a zero character, say) are expected here
// and would only slow the fuzzer down; a fatal message still ends the process.
inline const bool QuietQt = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return true;
}();

/// Bytes the program has allocated and not freed, as the address sanitizer counts them.
inline size_t AllocatedBytes() { return __sanitizer_get_current_allocated_bytes(); }

/// A folder for the files a target writes, memory-backed when possible: targets write files for
/// every input.
inline const QTemporaryDir& ScratchFolder()
{
    static const QTemporaryDir folder(QFile::exists(QStringLiteral("/dev/shm"))
                                          ? QStringLiteral("/dev/shm/korvex-fuzz-XXXXXX")
                                          : QString());
    return folder;
}

/// The whole file at path; a file that cannot be read ends the target.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

/// The fuzzer's bytes without a copy.
inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                   static_cast<qsizetype>(size));
}

/// Reads the input as a sequence of texts: each starts with one length byte. The first byte of
/// the whole input chooses the decoding, so that both UTF-8 and raw UTF-16 (lone surrogates and
/// all) reach the code under test.
class TextReader {
public:
    TextReader(const uint8_t* data, size_t size) : m_data(data), m_size(size)
    {
        if (m_size > 0) {
            m_utf16 = (m_data[0] & 1) != 0;
            ++m_pos;
        }
    }

    bool atEnd() const { return m_pos >= m_size; }

    /// The next text; the rest of the input when the length byte asks for more.
    QString next()
    {
        const QByteArray bytes = nextBytes();
        if (!m_utf16)
            return QString::fromUtf8(bytes);
        const auto* begin = reinterpret_cast<const unsigned char*>(bytes.constData());
        QString text;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text += QChar(static_cast<char16_t>(begin[i] | (begin[i + 1] << 8)));
        return text;
    }

    /// The next bytes as they are, with the same length byte as a text.
    QByteArray nextBytes()
    {
        if (atEnd())
            return {};
        size_t length = m_data[m_pos++];
        length = std::min(length, m_size - m_pos);
        const auto* begin = m_data + m_pos;
        m_pos += length;
        return QByteArray(reinterpret_cast<const char*>(begin), static_cast<qsizetype>(length));
    }

    /// The next byte as a small number; 0 at the end.
    int nextByte() { return atEnd() ? 0 : m_data[m_pos++]; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_utf16 = false;
};

} // namespace korvex::fuzz
