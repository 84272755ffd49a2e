// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <optional>

namespace korvex {

/// How a script file is stored.
enum class ScriptEncoding {
    Latin1,  // Windows-1252, no mark
    Utf8,    // UTF-8 without a mark
    Utf8Bom, // UTF-8 after the mark EF BB BF
};

/// The line break a text uses for new lines.
enum class LineEnd { CrLf, Lf, Cr };

/// A script file's text as UTF-8, with what its bytes said about their form.
struct DecodedScript {
    QByteArray utf8;
    ScriptEncoding encoding = ScriptEncoding::Utf8;
    LineEnd lineEnd = LineEnd::Lf;
};

/// Reads a script file's bytes: a UTF-8 mark gives Utf8Bom; a UTF-16 mark (either order) is
/// decoded, each byte pair after it a character (a last odd byte U+FFFD), and gives Utf8; valid
/// UTF-8 gives Utf8; anything else is Windows-1252. The line end is the first one in the text,
/// LF when there is none. The text keeps its own line ends.
DecodedScript DecodeScript(const QByteArray& bytes);

/// The bytes of a UTF-8 text stored in the encoding; nothing when Windows-1252 cannot hold
/// one of its characters.
std::optional<QByteArray> EncodeScript(const QByteArray& utf8, ScriptEncoding encoding);

/// True when the bytes are valid UTF-8.
bool IsValidUtf8(const QByteArray& bytes);

} // namespace korvex
