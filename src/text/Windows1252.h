// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace korvex {

/// The character of a Windows-1252 byte; the five codes the code page leaves free stand for
/// the control characters of the same number, so that every byte reads and writes back.
char16_t FromWindows1252(unsigned char b);

/// The Windows-1252 byte of a character, nothing when the code page cannot hold it.
std::optional<unsigned char> ToWindows1252(char32_t c);

/// The bytes read as Windows-1252.
QString DecodeWindows1252(const QByteArray& bytes);

/// The text as Windows-1252 bytes; nothing when one of its characters does not fit.
std::optional<QByteArray> EncodeWindows1252(QStringView text);

} // namespace korvex
