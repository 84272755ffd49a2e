// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WindowMain.h"
#include "core/Language.h"
#include "exec/CommandLineRun.h"
#include "i18n/Translate.h"
#include "platform/ProgramPaths.h"
#include "text/ByteText.h"
#include "text/Failure.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// The window's libraries are mapped only here. dlopen from the program itself searches the
// program's RUNPATH, the folder of its own shared library, where the module lies beside it.
int ShowWindow(int& argc, char** argv)
{
    void* module = ::dlopen(KORVEX_WINDOW_MODULE, RTLD_NOW | RTLD_LOCAL);
    void* entry = module ? ::dlsym(module, "KorvexWindowMain") : nullptr;
    if (!entry) {
        const korvex::Failure failure{korvex::gettext("Unable to load %s"),
                                      QStringLiteral(KORVEX_WINDOW_MODULE),
                                      korvex::DecodeBytes(::dlerror())};
        const QString message =
            korvex::ProgramBaseName() + QStringLiteral(": ") + failure.message() + u'\n';
        std::fputs(korvex::EncodeBytes(message).constData(), stderr);
        return EXIT_FAILURE;
    }
    return reinterpret_cast<decltype(&KorvexWindowMain)>(entry)(argc, argv);
}

} // namespace

int main(int argc, char* argv[])
{
    // File names are bytes; DecodeBytes keeps any of them.
    QStringList options;
    for (int i = 1; i < argc; ++i)
        options.append(korvex::DecodeBytes(argv[i]));
    korvex::InitLanguage({}, {}, {QStringLiteral("vclrtl"), QStringLiteral("units")}, options);
    // A run from the command line needs no window system; nothing of the window is loaded.
    if (korvex::IsCommandLineCall(options))
        return korvex::RunCommandLine(options);
    return ShowWindow(argc, argv);
}
