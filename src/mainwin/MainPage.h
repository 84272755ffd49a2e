// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace korvex {

/// The pages of the main window, by their place in its page stack.
enum class MainPage { Execute = 0, Editor = 1, Settings = 2 };

} // namespace korvex
