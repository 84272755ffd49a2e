// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/MainForm.h"

#include "core/ScriptRecovery.h"
#include "i18n/Translate.h"
#include "mainwin/EditorPage.h"
#include "mainwin/EditorTools.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/SettingsPage.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "text/StringUtils.h"
#include "ui_MainForm.h"
#include "widgets/KeyActions.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ScriptEditor.h"
#include "widgets/TranslateComponent.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace korvex {

namespace {

const QString ProgramName = QStringLiteral("Korvex");
// Used only when the program's own version texts cannot be read.
const QString FallbackVersion = QStringLiteral(" - Vers. 2.5");
const QString FallbackCopyright = QStringLiteral("Korvex developers");

} // namespace

MainForm::MainForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::MainForm>())
{
    ui->setupUi(this);
    createPages();
    createKeys();
    FormCreate();
}

MainForm::~MainForm()
{
    // No box can ask anything while the window is taken down; a failure goes to the log.
    m_askNothing = true;
    // The focus moves while the widgets go, after this object has stopped being a MainForm.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    FormDestroy();
}

void MainForm::createPages()
{
    m_executePage = new ExecutePage(m_settings, ui->pcMain);
    m_settingsPage = new SettingsPage(m_settings, ui->pcMain);
    ui->pcMain->addWidget(m_executePage);
    // Most sessions never edit a script: the editor page, with its lexers, waits for its
    // first use (see editorPage()) in a place of its own.
    ui->pcMain->addWidget(new QWidget(ui->pcMain));
    ui->pcMain->addWidget(m_settingsPage);
    connect(m_executePage, &ExecutePage::settingsRequested, this,
            [this] { showPage(MainPage::Settings); });
    connect(m_executePage, &ExecutePage::editScriptRequested, this, &MainForm::editScript);
    connect(m_executePage, &ExecutePage::newScriptRequested, this, &MainForm::newScript);
    connect(m_executePage, &ExecutePage::errorPlaceRequested, this, &MainForm::showErrorPlace);
    // The desktop's editor may be found after the first page is shown; OK must not drop it.
    connect(m_executePage, &ExecutePage::textEditorFound, m_settingsPage,
            &SettingsPage::takeFoundEditor);
    connect(m_settingsPage, &SettingsPage::accepted, this, [this] {
        showPage(MainPage::Execute);
        m_executePage->settingsAccepted();
    });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { rememberExecuteFocus(now); });
}

EditorPage* MainForm::editorPage()
{
    if (m_editorPage)
        return m_editorPage;
    m_editorPage = new EditorPage(
        m_settings, [this] { return m_executePage->selectedFilePath(); }, ui->pcMain);
    TranslateComponent(m_editorPage);
    const int place = static_cast<int>(MainPage::Editor);
    QWidget* stand = ui->pcMain->widget(place);
    ui->pcMain->insertWidget(place, m_editorPage);
    ui->pcMain->removeWidget(stand);
    delete stand;
    connect(m_editorPage, &EditorPage::backRequested, this, &MainForm::backToExecute);
    connect(m_editorPage, &EditorPage::useRequested, this, [this](const QString& path) {
        m_executePage->takeScript(path);
        backToExecute();
    });
    AddKeyActions(m_editorPage, m_errorStepKeys);
    return m_editorPage;
}

void MainForm::createKeys()
{
    // The editor's F1 opens its manuals menu, which leads to the help text as well.
    const KeyAction help{Qt::Key_F1, NewAction(this, [] { ShowHelpText(CenterPos); })};
    AddKeyActions(m_executePage, {&help, 1});
    AddKeyActions(m_settingsPage, {&help, 1});
    // The errors of the last run are gone through from the output and from the editor alike;
    // the editor page takes these keys when it is built.
    m_errorStepKeys = {
        KeyAction{Qt::Key_F8, NewAction(this, [this] { m_executePage->stepToError(true); })},
        KeyAction{Qt::SHIFT | Qt::Key_F8,
                  NewAction(this, [this] { m_executePage->stepToError(false); })},
    };
    AddKeyActions(m_executePage, m_errorStepKeys);
}

void MainForm::rememberExecuteFocus(QWidget* now)
{
    if (now && m_executePage->isAncestorOf(now))
        m_executeFocus = now;
}

void MainForm::FormCreate()
{
    TranslateComponent(this);
    loadSettings();
    InitProgramInfo(ProgramName, FallbackVersion, FallbackCopyright, 3, m_settings.ProgVersName,
                    m_settings.ProgVersDate);
    setWindowTitle(m_settings.ProgVersName);
    const QStringList args = QCoreApplication::arguments();
    m_settings.CmdScript = args.size() > 1 ? args[1] : QString();
    if (m_settings.ScriptApps.isEmpty())
        CreateDefaultApp(m_settings.ScriptApps);
    m_settingsPage->showAppList();
    m_settings.SelApp = 0;
}

void MainForm::loadSettings()
{
    QString appPath;
    QString userPath;
    QString progPath;
    InitProgramPaths(appPath, userPath, progPath, true);
    const QString ininame = SettingsFilePath(appPath);
    m_firstStart = !QFileInfo::exists(ininame);
    m_settings = LoadSettings(ininame, userPath, centeredGeometry());
    m_settings.Ininame = ininame;
    m_settings.AppPath = appPath;
    m_settings.UserPath = userPath;
    setWindowGeometry(m_settings.Window);
    m_executePage->loadSettings(m_settings);
}

void MainForm::FormDestroy()
{
    if (m_saved)
        return;
    m_saved = true;
    saveSettings();
}

void MainForm::saveSettings()
{
    m_settings.Window = windowGeometry();
    m_executePage->storeSettings(m_settings);
    const Expected<void> saved = SaveSettings(m_settings.Ininame, m_settings);
    if (saved)
        return;
    if (m_askNothing)
        std::fprintf(stderr, "korvex: %s\n", qPrintable(saved.error().message()));
    else
        ErrorDialog(saved.error().message());
}

void MainForm::commitData(bool mayAsk)
{
    const bool askNothing = std::exchange(m_askNothing, !mayAsk);
    keepUnsavedScript();
    saveSettings();
    m_askNothing = askNothing;
}

void MainForm::keepUnsavedScript()
{
    if (!m_editorPage)
        return; // nothing was edited
    const Expected<void> written = m_editorPage->recovery()->writeNow();
    if (written)
        return;
    if (m_askNothing)
        std::fprintf(stderr, "korvex: %s\n", qPrintable(written.error().message()));
    else
        ErrorDialog(written.error().message());
}

void MainForm::closeWithoutQuestions()
{
    m_askNothing = true;
    // No one is asked whether to save it; the next start offers it back.
    keepUnsavedScript();
    // An open question would keep the program running after its window closed; it is
    // answered as Escape answers it, which never removes or overwrites anything.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
    close();
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // A modified script is saved first, when the user wants it; a cancelled save keeps the
    // window open.
    if (!m_askNothing && ui->pcMain->currentIndex() == static_cast<int>(MainPage::Editor) &&
        !m_editorPage->closeEditor()) {
        event->ignore();
        return;
    }
    m_executePage->FormClose();
    FormDestroy();
    event->accept();
}

void MainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QString missing;
    const MainPage first = m_executePage->FormShow(missing);
    if (first == MainPage::Settings) {
        const QString welcome = gettext("Welcome! First choose the folders below, then press OK.");
        m_settingsPage->setNotice(m_firstStart ? welcome + u'\n' + missing : missing);
    }
    showPage(first);
    // Asked over the window, once it is painted.
    QMetaObject::invokeMethod(this, &MainForm::offerRecovery, Qt::QueuedConnection);
}

void MainForm::offerRecovery()
{
    // Only one text is edited at a time; the others are offered at the next start.
    for (const LeftScript& left : LeftRecoveryFiles()) {
        const QString name = left.script.path.isEmpty() ? gettext("New script") : left.script.path;
        const QString when = QLocale().toString(left.written, QLocale::ShortFormat);
        switch (ChoiceDialog(
            FormatText(gettext("Recover the unsaved script %s from %s?"), {name, when}),
            gettext("Recover"), gettext("Discard"))) {
        case QMessageBox::Yes:
            editorPage()->recover(left);
            showPage(MainPage::Editor);
            return;
        case QMessageBox::No:
            QFile::remove(left.file);
            break;
        default:
            return;
        }
    }
}

void MainForm::showPage(MainPage page)
{
    if (page == MainPage::Editor)
        editorPage();
    ui->pcMain->setCurrentIndex(static_cast<int>(page));
    switch (page) {
    case MainPage::Execute:
        // Back where the user left the page; Apply only when the user was there, so that Enter
        // never runs the script by surprise.
        if (m_executeFocus && m_executeFocus->isVisible() && m_executeFocus->isEnabled())
            m_executeFocus->setFocus();
        else
            m_executePage->focusFirstControl();
        break;
    case MainPage::Editor:
        m_editorPage->editor()->setFocus();
        break;
    case MainPage::Settings:
        m_settingsPage->enter();
        break;
    }
}

void MainForm::editScript(const QString& path)
{
    if (!editorPage()->editScript(path))
        return;
    showPage(MainPage::Editor);
}

void MainForm::showErrorPlace(const QString& path, int line)
{
    const bool editing = ui->pcMain->currentIndex() == static_cast<int>(MainPage::Editor);
    if (!editorPage()->openScriptFor(path, editing))
        return;
    showPage(MainPage::Editor);
    m_editorPage->goToLine(line);
}

void MainForm::newScript()
{
    editorPage()->newScript();
    showPage(MainPage::Editor);
}

void MainForm::backToExecute() { showPage(MainPage::Execute); }

WindowGeometry MainForm::centeredGeometry() const
{
    // Without a window manager placing it, a new window would sit in the screen's corner.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize designed = size();
    const QPoint topLeft = area.center() - QPoint(designed.width() / 2, designed.height() / 2);
    return {std::max(topLeft.x(), area.left()), std::max(topLeft.y(), area.top()), designed.width(),
            designed.height()};
}

WindowGeometry MainForm::windowGeometry() const
{
    // Left and top of the frame, size of the client area.
    return {pos().x(), pos().y(), width(), height()};
}

void MainForm::setWindowGeometry(const WindowGeometry& g)
{
    // A window kept from a larger screen, or from a smaller scale, is brought onto this one. The
    // window manager's frame is known only once the window is shown: the style's title bar
    // stands in for it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QSize size = QSize(g.width, g.height).boundedTo(area.size() - QSize(0, titleBar));
    const int right = std::max(area.left(), area.right() + 1 - size.width());
    const int bottom = std::max(area.top(), area.bottom() + 1 - titleBar - size.height());
    move(std::clamp(g.left, area.left(), right), std::clamp(g.top, area.top(), bottom));
    resize(size);
}

} // namespace korvex
