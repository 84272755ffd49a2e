// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any texts through the token, quoting and path helpers: no crash, and the cuts give back the
// text they took apart.
#include "FuzzUtil.h"
#include "platform/FileUtils.h"
#include "platform/FolderMacros.h"
#include "text/StringUtils.h"

#include <cstdlib>

namespace {

void CheckTokens(const QString& text, QChar sep, QChar quote, const QString& other)
{
    QString rest = text;
    const QString token = korvex::CutToken(rest, sep);
    if (text.contains(sep) ? token + sep + rest != text : (token != text || !rest.isEmpty()))
        std::abort();

    // A quoted token comes back as it was, whatever it holds. Blanks and control characters
    // before a token are skipped, so neither the quote nor the separator can be one.
    if (sep != quote && sep.unicode() > u' ' && quote.unicode() > u' ' && !text.isEmpty()) {
        QString line =
            quote + QString(text).replace(quote, QString(2, quote)) + quote + sep + other;
        if (korvex::CutQuotedToken(line, sep, quote) != text || line != other)
            std::abort();
    }
    QString any = text;
    (void)korvex::CutQuotedToken(any, sep, quote);

    const QString quoted = korvex::QuoteIfNeeded(text, other);
    if (text.isEmpty() != quoted.isEmpty())
        std::abort();
    (void)korvex::FormatText(text, {other, other});
    QString option = text;
    (void)korvex::CutOptionName(option, other.toLower());
    (void)korvex::RemoveSpaces(text);
    (void)korvex::ConsoleToAnsi(text.toLatin1());
}

void CheckPaths(const QString& folder, const QString& name, const QString& ext, int length)
{
    (void)korvex::AddPathDelimiter(folder);
    const QString extension = korvex::GetExt(name);
    (void)korvex::DelExt(name);
    (void)korvex::NewExt(name, ext);
    (void)korvex::CombinePath(folder, name, ext);
    (void)korvex::ContainsFullPath(name);
    (void)korvex::ExpandPath(folder, name);
    (void)korvex::IsSubPath(folder, name);
    (void)korvex::MakeRelativePath(folder, name);
    (void)korvex::ShortenPath(name, length);
    (void)korvex::ExpandFolderMacros(name);
    if (extension.contains(u'/'))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korvex::fuzz::TextReader reader(data, size);
    const QString text = reader.next();
    const QString other = reader.next();
    const QString ext = reader.next();
    const QChar sep(static_cast<char16_t>(reader.nextByte()));
    const QChar quote(static_cast<char16_t>(reader.nextByte()));
    CheckTokens(text, sep, quote, other);
    CheckPaths(other, text, ext, reader.nextByte() - 16);
    return 0;
}
