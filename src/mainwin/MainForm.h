// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Settings.h"
#include "mainwin/MainPage.h"
#include "widgets/KeyActions.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class MainForm;
}

namespace korvex {

class ExecutePage;
class SettingsPage;
class EditorPage;

/// The main window: creates the three pages, reads the settings file when created and
/// writes it back when it closes.
class MainForm : public QWidget {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    Settings& settings() { return m_settings; }
    ExecutePage* executePage() const { return m_executePage; }
    SettingsPage* settingsPage() const { return m_settingsPage; }
    /// The editor page, built when first asked for.
    EditorPage* editorPage();

    /// Closes the window as the quit button does, but asks nothing, and cancels any question
    /// still open: for an end requested from outside (termination signals). A modified script
    /// is kept in its recovery file.
    void closeWithoutQuestions();

    /// The desktop session is about to end: keeps a modified script in its recovery file and
    /// writes the settings now, reporting a failure only when mayAsk, and leaves the window
    /// open, as the session manager may still cancel.
    void commitData(bool mayAsk);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void saveSettings();
    void createPages();
    void createKeys();
    void loadSettings();
    WindowGeometry windowGeometry() const;
    WindowGeometry centeredGeometry() const;
    void setWindowGeometry(const WindowGeometry& g);
    void showPage(MainPage page);
    void editScript(const QString& path);
    void showErrorPlace(const QString& path, int line);
    void newScript();
    void backToExecute();
    void rememberExecuteFocus(QWidget* now);
    void keepUnsavedScript();
    // Offers the scripts that earlier runs left unsaved.
    void offerRecovery();

    std::unique_ptr<Ui::MainForm> ui;
    Settings m_settings;
    ExecutePage* m_executePage = nullptr;
    SettingsPage* m_settingsPage = nullptr;
    EditorPage* m_editorPage = nullptr;      // until first needed
    std::array<KeyAction, 2> m_errorStepKeys; // of the execute page and the editor page
    QPointer<QWidget> m_executeFocus; // the execute page's control that last had the focus
    bool m_firstStart = false; // no settings file was found
    bool m_askNothing = false;
    bool m_saved = false;
    bool m_shown = false;
};

} // namespace korvex
