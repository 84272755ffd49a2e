// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Language.h"
#include "exec/CommandLineRun.h"
#include "mainwin/MainForm.h"
#include "platform/ProgramPaths.h"
#include "platform/QuitSignals.h"
#include "text/ByteText.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>

int main(int argc, char* argv[])
{
    // File names are bytes; DecodeBytes keeps any of them.
    QStringList options;
    for (int i = 1; i < argc; ++i)
        options.append(korvex::DecodeBytes(argv[i]));
    korvex::InitLanguage({}, {}, {QStringLiteral("vclrtl"), QStringLiteral("units")}, options);
    // A run from the command line needs no window system; nothing of the window is made.
    if (korvex::IsCommandLineCall(options))
        return korvex::RunCommandLine(options);

    QApplication app(argc, argv);
    // The desktop entry org.example.korvex.desktop names the icon for launchers; the window
    // carries it too.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.korvex"));
    QApplication::setWindowIcon(QIcon(korvex::DataFolder() + QStringLiteral("korvex.svg")));
    korvex::LoadQtTranslations();
    // Before the window reads its settings: a signal that comes while a long list loads then
    // waits for the event loop and closes the window in order, which saves the settings.
    korvex::QuitSignals quitSignals;
    korvex::MainForm mainForm;
    QObject::connect(&quitSignals, &korvex::QuitSignals::quitRequested, &mainForm,
                     &korvex::MainForm::closeWithoutQuestions);
    // The session manager ends the program itself once every client has agreed; until then
    // the window stays, and a question may only be asked with the manager's leave.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm,
                     [&mainForm](QSessionManager& manager) {
                         const bool mayAsk = manager.allowsInteraction();
                         mainForm.commitData(mayAsk);
                         if (mayAsk)
                             manager.release();
                     });
    mainForm.show();
    return app.exec();
}
