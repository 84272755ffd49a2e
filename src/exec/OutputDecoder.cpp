// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exec/OutputDecoder.h"

#include "text/StringUtils.h"
#include "text/Windows1252.h"

#include <array>
#include <cstring>

namespace korvex {

namespace {

constexpr char16_t ZeroByteSign = u'\u2400';

// Text of the bytes 0x80..0xFF read as console characters.
const std::array<char16_t, 128>& ConsoleChars()
{
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> t{};
        QByteArray bytes(128, '\0');
        for (int i = 0; i < 128; ++i)
            bytes[i] = static_cast<char>(0x80 + i);
        const QByteArray ansi = ConsoleToAnsi(bytes);
        for (int i = 0; i < 128; ++i)
            t[i] = FromWindows1252(static_cast<unsigned char>(ansi[i]));
        return t;
    }();
    return table;
}

const char16_t SectionSign =
    FromWindows1252(static_cast<unsigned char>(ConsoleToAnsi(QByteArray(1, '\x15')).at(0)));

// The most UTF-8 bytes one byte of output turns into.
constexpr qsizetype MaxGrowth = 3;

constexpr quint64 Ones = 0x0101010101010101ULL;
constexpr quint64 HighBits = 0x8080808080808080ULL;

// For eight bytes below 0x80: true when one of them is zero.
constexpr bool HasZeroByte(quint64 w) { return ((w - Ones) & ~w & HighBits) != 0; }

// True when eight bytes are plain ASCII without the bytes that need care (0, CR, 0x15).
bool PlainWord(quint64 w)
{
    return (w & HighBits) == 0 && !HasZeroByte(w) && !HasZeroByte(w ^ (Ones * '\r')) &&
           !HasZeroByte(w ^ (Ones * 0x15));
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the UTF-8 sequence a lead byte opens, 0 when it opens none.
int SequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
bool ValidSecond(unsigned char lead, unsigned char b)
{
    switch (lead) {
    case 0xE0:
        return b >= 0xA0 && b <= 0xBF;
    case 0xED:
        return b >= 0x80 && b <= 0x9F;
    case 0xF0:
        return b >= 0x90 && b <= 0xBF;
    case 0xF4:
        return b >= 0x80 && b <= 0x8F;
    default:
        return IsContinuation(b);
    }
}

enum class Sequence { Valid, Invalid, Incomplete };

Sequence CheckSequence(const unsigned char* p, qsizetype available, int length)
{
    for (int j = 1; j < length; ++j) {
        if (j >= available)
            return Sequence::Incomplete;
        if (!(j == 1 ? ValidSecond(p[0], p[1]) : IsContinuation(p[j])))
            return Sequence::Invalid;
    }
    return Sequence::Valid;
}

// Writes the UTF-8 form of a character below U+10000.
void PutChar(char16_t c, char*& dst)
{
    if (c < 0x80) {
        *dst++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *dst++ = static_cast<char>(0xC0 | (c >> 6));
        *dst++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *dst++ = static_cast<char>(0xE0 | (c >> 12));
        *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *dst++ = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes bytes into dst as UTF-8; at the end of the bytes an unfinished sequence or a CR is
// left alone unless atEnd. Returns how many bytes were used; dst advances past what it wrote.
qsizetype DecodeRun(const unsigned char* p, qsizetype n, bool atEnd, char*& dst)
{
    const auto& console = ConsoleChars();
    qsizetype i = 0;
    while (i < n) {
        if (n - i >= 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (PlainWord(w)) {
                std::memcpy(dst, &w, 8);
                dst += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (b == '\r') {
                if (i + 1 == n && !atEnd)
                    break;
                if (i + 1 < n && p[i + 1] == '\n') {
                    *dst++ = '\n';
                    i += 2;
                    continue;
                }
            }
            if (b == 0)
                PutChar(ZeroByteSign, dst);
            else if (b == 0x15)
                PutChar(SectionSign, dst);
            else
                *dst++ = static_cast<char>(b);
            ++i;
            continue;
        }
        const int length = SequenceLength(b);
        const Sequence seq = length == 0 ? Sequence::Invalid : CheckSequence(p + i, n - i, length);
        if (seq == Sequence::Incomplete && !atEnd)
            break;
        if (seq != Sequence::Valid) {
            PutChar(console[b - 0x80], dst);
            ++i;
            continue;
        }
        // Valid UTF-8 is kept as it came.
        std::memcpy(dst, p + i, size_t(length));
        dst += length;
        i += length;
    }
    return i;
}

} // namespace

void OutputDecoder::decode(QByteArrayView bytes, QByteArray& out)
{
    // An empty chunk decides nothing; its data pointer may be null, which memcpy must not get.
    if (bytes.isEmpty())
        return;
    const qsizetype start = out.size();
    // Every byte gives at most three bytes of UTF-8, so this is room for the whole chunk.
    out.resize(start + MaxGrowth * (m_pendingCount + bytes.size()));
    char* dst = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype n = bytes.size();
    if (m_pendingCount > 0) {
        // The waiting bytes need at most three more to be decided.
        unsigned char joined[8];
        const qsizetype taken = std::min<qsizetype>(n, 4);
        std::memcpy(joined, m_pending, size_t(m_pendingCount));
        std::memcpy(joined + m_pendingCount, p, size_t(taken));
        const qsizetype used = DecodeRun(joined, m_pendingCount + taken, false, dst);
        if (used < m_pendingCount) {
            // Still undecided: the whole chunk was too short, so it all waits.
            m_pendingCount += taken - used;
            std::memmove(m_pending, joined + used, size_t(m_pendingCount));
            out.truncate(dst - out.data());
            return;
        }
        p += used - m_pendingCount;
        n -= used - m_pendingCount;
        m_pendingCount = 0;
    }
    const qsizetype used = DecodeRun(p, n, false, dst);
    m_pendingCount = n - used;
    std::memcpy(m_pending, p + used, size_t(m_pendingCount));
    out.truncate(dst - out.data());
}

void OutputDecoder::finish(QByteArray& out)
{
    const qsizetype start = out.size();
    out.resize(start + MaxGrowth * m_pendingCount);
    char* dst = out.data() + start;
    DecodeRun(reinterpret_cast<const unsigned char*>(m_pending), m_pendingCount, true, dst);
    m_pendingCount = 0;
    out.truncate(dst - out.data());
}

} // namespace korvex
