// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputDocument.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace korvex {

OutputDocument::OutputDocument(QObject* parent)
    : OutputDocument(std::make_shared<OutputPool>(), parent)
{
}

OutputDocument::OutputDocument(std::shared_ptr<OutputPool> pool, QObject* parent)
    : QObject(parent), m_store(std::move(pool))
{
}

OutputDocument::~OutputDocument() = default;

std::unique_ptr<OutputDocument> OutputDocument::sibling() const
{
    auto document = std::make_unique<OutputDocument>(pool());
    document->setLineTest(m_lineTest);
    return document;
}

void OutputDocument::append(const QByteArray& text, OutputStream stream)
{
    if (text.isEmpty())
        return;
    const qint64 from = m_store.size();
    m_store.append(text, stream == OutputStream::Error ? OutputKind::Error : OutputKind::Standard);
    if (m_lineTest)
        markLines(from, stream == OutputStream::Error);
    Q_EMIT appended(from);
}

void OutputDocument::appendVerbatim(const QByteArray& bytes) { m_store.appendVerbatim(bytes); }

void OutputDocument::appendReport(const QString& line, bool showEnd, OutputKind kind)
{
    QByteArray bytes = line.toUtf8() + '\n';
    if (m_store.size() > 0) {
        const char last = m_store.byteAt(m_store.size() - 1);
        if (last != '\n' && last != '\r')
            bytes.prepend('\n');
    }
    const qint64 from = m_store.size();
    m_store.append(bytes, kind);
    if (m_lineTest)
        markLines(from, false);
    Q_EMIT appended(from);
    Q_EMIT reported(showEnd);
}

void OutputDocument::clear()
{
    m_store.clear();
    m_complete = false;
    m_marked.clear();
    m_testedLines = 0;
    m_openMark = -1;
    Q_EMIT cleared();
}

void OutputDocument::complete()
{
    m_store.squeeze();
    m_complete = true;
}

void OutputDocument::setLineTest(LineTest test) { m_lineTest = std::move(test); }

// Only lines that error output reaches are tested, so standard output costs nothing here. A
// line is tested once complete; an open line of error output waits for its line break,
// whichever stream brings it.
void OutputDocument::markLines(qint64 from, bool error)
{
    const qint64 open = m_store.lineCount() - 1;
    const qint64 openStart = m_store.lineStart(open);
    if (m_openMark >= 0 && m_openMark < open) {
        testLines(m_openMark, m_store.lineStart(m_openMark), m_store.lineStart(m_openMark + 1));
        m_testedLines = std::max(m_testedLines, m_openMark + 1);
        m_openMark = -1;
    }
    if (!error)
        return;
    const qint64 line = std::max(m_store.lineOf(from), m_testedLines);
    if (line < open)
        testLines(line, m_store.lineStart(line), openStart);
    m_testedLines = std::max(m_testedLines, open);
    if (openStart < m_store.size())
        m_openMark = open;
}

// Tests the lines from line on that start at from, up to the line break before to, in one
// pass over the stored bytes: floods of error output come through here. Each line is decoded
// into one buffer kept for all, and only its first MarkTestBytes bytes (UTF-16 takes no more
// units than UTF-8 takes bytes).
void OutputDocument::testLines(qint64 line, qint64 from, qint64 to)
{
    m_testText.resize(MarkTestBytes);
    QChar* const text = m_testText.data();
    QChar* decoded = text;
    qint64 taken = 0;
    QStringDecoder decoder(QStringDecoder::Utf8);
    m_store.visit(from, to, [&](const char* bytes, qint64 length) {
        const char* const end = bytes + length;
        for (const char* at = bytes; at < end;) {
            const auto* lineBreak =
                static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
            const char* stop = lineBreak ? lineBreak : end;
            const qint64 take = std::min<qint64>(stop - at, MarkTestBytes - taken);
            if (take > 0) {
                decoded = decoder.appendToBuffer(decoded, QByteArrayView(at, take));
                taken += take;
            }
            if (!lineBreak)
                break;
            if (taken > 0 && m_lineTest(QStringView(text, decoded - text)))
                m_marked.insert(std::upper_bound(m_marked.begin(), m_marked.end(), line), line);
            ++line;
            taken = 0;
            decoded = text;
            decoder.resetState();
            at = lineBreak + 1;
        }
        return true;
    });
}

bool OutputDocument::isMarked(qint64 line) const
{
    return std::binary_search(m_marked.begin(), m_marked.end(), line);
}

QString OutputDocument::testedText(qint64 line) const
{
    const qint64 start = m_store.lineStart(line);
    return QString::fromUtf8(
        m_store.bytes(start, std::min(m_store.lineEnd(line), start + MarkTestBytes)));
}

} // namespace korvex
