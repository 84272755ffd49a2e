// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WindowMain.h"

#include "core/Language.h"
#include "mainwin/MainForm.h"
#include "platform/ProgramPaths.h"
#include "platform/QuitSignals.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>

extern "C" int KorvexWindowMain(int& argc, char** argv)
{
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
