#include "core/Language.h"
#include "mainwin/MainForm.h"
#include "platform/QuitSignals.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char* argv[])
{
    QStringList options;
    for (int i = 1; i < argc; ++i)
        options.append(QString::fromLocal8Bit(argv[i]));
    korvex::InitLanguage({}, {}, {QStringLiteral("vclrtl"), QStringLiteral("units")}, options);

    QApplication app(argc, argv);
    korvex::LoadQtTranslations();
    korvex::MainForm mainForm;
    korvex::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &korvex::QuitSignals::quitRequested, &mainForm,
                     &korvex::MainForm::closeWithoutQuestions);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm,
                     [&mainForm](QSessionManager&) { mainForm.closeWithoutQuestions(); });
    mainForm.show();
    return app.exec();
}
