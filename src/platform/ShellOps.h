// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace korvex {

/// What a link points to: a symbolic link's target, or the URL of a desktop file of
/// Type=Link (file URLs as local paths). True when linkFile exists (links followed) and a
/// target was read; target is left as it was otherwise.
bool ReadShellLink(const QString& linkFile, QString& target);

/// Deletes the file or folder (with everything below it, asking nothing) for good, or moves
/// it to the desktop's trash, from where the file manager can restore it. A symbolic link is
/// removed itself, never its target; a protected folder (IsProtectedFolder) is refused, and a
/// deletion for good leaves other file systems mounted below (DeleteDirectory). 0 on success,
/// else the QFileDevice::FileError that stopped it.
int ShellDelete(const QString& path, bool toRecycleBin);

} // namespace korvex
