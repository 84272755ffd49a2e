// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace korvex {

/// The stream a piece of the child's output came from.
enum class OutputStream { Standard, Error };

} // namespace korvex
