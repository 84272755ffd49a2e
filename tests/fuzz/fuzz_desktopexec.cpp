// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any Exec line and any file name through the desktop-entry parser: no file name adds, splits
// or loses an argument.
#include "FuzzUtil.h"
#include "platform/TextEditorDiscovery.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korvex::fuzz::TextReader reader(data, size);
    const QString exec = reader.next();
    const QString file = reader.next();
    const QStringList arguments = korvex::ExpandDesktopExec(exec, file);
    if (!file.isEmpty() &&
        korvex::ExpandDesktopExec(exec, QStringLiteral("/f")).size() != arguments.size())
        std::abort();
    (void)korvex::EditorCommand(exec, file);
    return 0;
}
