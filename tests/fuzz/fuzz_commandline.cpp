// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any template and any paths through the command builder: no path adds, splits or loses an
// argument.
#include "FuzzUtil.h"
#include "exec/CommandLine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korvex::fuzz::TextReader reader(data, size);
    korvex::ScriptApp app;
    app.Path = reader.next();
    app.CmdLine = reader.next();
    const QString script = reader.next();
    const QString input = reader.next();

    const korvex::Command command = korvex::BuildCommand(app, script, input);
    if (command.program != app.Path)
        std::abort();
    if (!script.isEmpty() && !input.isEmpty()) {
        const korvex::Command plain =
            korvex::BuildCommand(app, QStringLiteral("s"), QStringLiteral("i"));
        if (plain.arguments.size() != command.arguments.size())
            std::abort();
    }
    return 0;
}
