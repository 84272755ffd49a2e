#include "exec/OutputDecoder.h"

#include "text/StringUtils.h"

#include <array>
#include <cstring>

namespace korvex {

namespace {

constexpr char16_t ZeroByteSign = u'\u2400';

// Unicode of the Windows-1252 codes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t FromWindows1252(unsigned char b)
{
    return b >= 0x80 && b < 0xA0 ? Windows1252High[b - 0x80] : char16_t(b);
}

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

// Decodes bytes into dst; at the end of the bytes an unfinished sequence or a CR is left
// alone unless atEnd. Returns how many bytes were used; dst advances past the text written.
qsizetype DecodeRun(const unsigned char* p, qsizetype n, bool atEnd, char16_t*& dst)
{
    const auto& console = ConsoleChars();
    qsizetype i = 0;
    while (i < n) {
        if (n - i >= 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (PlainWord(w)) {
                for (int k = 0; k < 8; ++k)
                    *dst++ = p[i + k];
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
                    *dst++ = u'\n';
                    i += 2;
                    continue;
                }
            }
            *dst++ = b == 0 ? ZeroByteSign : b == 0x15 ? SectionSign : char16_t(b);
            ++i;
            continue;
        }
        const int length = SequenceLength(b);
        const Sequence seq = length == 0 ? Sequence::Invalid : CheckSequence(p + i, n - i, length);
        if (seq == Sequence::Incomplete && !atEnd)
            break;
        if (seq != Sequence::Valid) {
            *dst++ = console[b - 0x80];
            ++i;
            continue;
        }
        char32_t code = b & (0xFF >> (length + 1));
        for (int j = 1; j < length; ++j)
            code = (code << 6) | (p[i + j] & 0x3F);
        if (code >= 0x10000) {
            *dst++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *dst++ = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            *dst++ = char16_t(code);
        }
        i += length;
    }
    return i;
}

} // namespace

void OutputDecoder::decode(QByteArrayView bytes, QString& out)
{
    const qsizetype start = out.size();
    // Every byte gives at most one UTF-16 unit, so this is enough room for the whole chunk.
    out.resize(start + m_pendingCount + bytes.size());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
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
            out.truncate(dst - reinterpret_cast<char16_t*>(out.data()));
            return;
        }
        p += used - m_pendingCount;
        n -= used - m_pendingCount;
        m_pendingCount = 0;
    }
    const qsizetype used = DecodeRun(p, n, false, dst);
    m_pendingCount = n - used;
    std::memcpy(m_pending, p + used, size_t(m_pendingCount));
    out.truncate(dst - reinterpret_cast<char16_t*>(out.data()));
}

void OutputDecoder::finish(QString& out)
{
    const qsizetype start = out.size();
    out.resize(start + m_pendingCount);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
    DecodeRun(reinterpret_cast<const unsigned char*>(m_pending), m_pendingCount, true, dst);
    m_pendingCount = 0;
    out.truncate(dst - reinterpret_cast<char16_t*>(out.data()));
}

} // namespace korvex
