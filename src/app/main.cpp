// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WindowMain.h"
#include "core/Language.h"
#include "exec/CommandLineRun.h"
#include "i18n/Translate.h"
#include "platform/ProgramPaths.h"
#include "text/ByteText.h"
#include "text/Failure.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// The module lies beside korvex_base, in the build tree as once installed, and is opened by its
// whole path: a dlopen that a wrapper (a sanitizer, a preloaded library) makes for us searches
// the wrapper's RUNPATH, not the program's.
QByteArray WindowModulePath()
{
    Dl_info base{};
    if (::dladdr(reinterpret_cast<const void*>(&korvex::ProgramBaseName), &base) == 0 ||
        !base.dli_fname)
        return KORVEX_WINDOW_MODULE;
    const QByteArray basePath(base.dli_fname);
    return basePath.left(basePath.lastIndexOf('/') + 1) + KORVEX_WINDOW_MODULE;
}

// The window's libraries are mapped only here.
int ShowWindow(int& argc, char** argv)
{
    const QByteArray path = WindowModulePath();
    void* module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    void* entry = module ? ::dlsym(module, "KorvexWindowMain") : nullptr;
    if (!entry) {
        const korvex::Failure failure{korvex::gettext("Unable to load %s"),
                                      korvex::DecodeBytes(path), korvex::DecodeBytes(::dlerror())};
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
