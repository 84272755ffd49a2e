// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// The entry of the window module: shows the main window and returns the program's exit code
/// once it has closed. argc must outlive the call (the application keeps a reference to it).
extern "C" int KorvexWindowMain(int& argc, char** argv);
