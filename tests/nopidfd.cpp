// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a test program as on a kernel without pidfds: nopidfd PROGRAM [ARGUMENT...]

#include "nopidfd.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 2 || !korvex::test::DenyPidfds()) {
        std::fputs("nopidfd: cannot run without pidfds\n", stderr);
        return 2;
    }
    ::execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
