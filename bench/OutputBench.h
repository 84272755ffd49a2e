// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

namespace korvex::bench {

/// Figures of the output store and view on their own, as printable lines: ingest speed and
/// memory per MB (in memory, at most 256 MB), growth with spilling, jumps with painting and
/// find, over megabytes MB of output.
QStringList StoreFigures(int megabytes);

} // namespace korvex::bench
