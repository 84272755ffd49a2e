// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace korvex {

/// UTF-8 decoded so that nothing is lost: each byte that is not part of valid UTF-8 becomes
/// the lone surrogate U+DC00 + byte, and EncodeBytes gives the same bytes back. File names
/// on Linux are bytes, and this keeps any of them as a QString.
QString DecodeBytes(QByteArrayView bytes);

/// The bytes DecodeBytes took the text from: UTF-8, with each lone surrogate U+DC80..U+DCFF
/// written as the single byte it stands for.
QByteArray EncodeBytes(QStringView text);

/// True when text holds a byte kept by DecodeBytes, which only EncodeBytes gives back.
bool HasKeptBytes(QStringView text);

/// text for showing on one line: each byte kept by DecodeBytes appears as U+FFFD, a line break
/// (LF, NEL, U+2028, U+2029) as U+2424, any other control character as its picture (U+2400 +
/// code, U+2421 for DEL).
QString ReadableText(QString text);

} // namespace korvex
