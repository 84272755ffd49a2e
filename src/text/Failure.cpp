// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/Failure.h"

#include "i18n/Translate.h"
#include "text/StringUtils.h"

namespace korvex {

QString Failure::message() const
{
    // FormatText fills the one %s of what with path, so cannotRead("/tmp/x", "Permission denied")
    // reads "Cannot read /tmp/x" with the reason on a second line.
    const QString sentence = FormatText(what, {path});
    return reason.isEmpty() ? sentence : sentence + u'\n' + reason;
}

Failure Failure::fileNotFound(const QString& path)
{
    // The sentence is translated when the failure is made, and the reason stays empty, so
    // message() gives a single line.
    return {gettext("File not found: %s"), path, {}};
}

Failure Failure::notAFile(const QString& path)
{
    return {gettext("%s is a folder, not a file."), path, {}};
}

Failure Failure::cannotRead(const QString& path, const QString& reason)
{
    return {gettext("Cannot read %s"), path, reason};
}

Failure Failure::cannotWrite(const QString& path, const QString& reason)
{
    return {gettext("Unable to write to %s"), path, reason};
}

} // namespace korvex
