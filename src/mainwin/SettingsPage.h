// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;

namespace Ui {
class SettingsPage;
}

namespace korvex {

struct Settings;
class AppDialog;
class ShellDirDialog;

/// The settings page: the script applications, their script folders, the default folder for
/// input files, the text editor, the pipe buffer size and the waiting time.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(Settings& settings, QWidget* parent = nullptr);
    ~SettingsPage() override;

    /// Rebuilds the list of applications with every filter and shows the first one.
    void showAppList();

    /// Prepares the page for showing: the fields take the current values, and the application
    /// of the selected script is selected.
    void enter();

    /// Shows an editor found after the page was filled, unless the user typed one already.
    void takeFoundEditor();

    /// Shows text in a line at the top of the page until OK takes the values (empty: no line).
    void setNotice(const QString& text);

Q_SIGNALS:
    /// OK found both folders and took the values over.
    void accepted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setIcons();
    void showReadOnly(QLineEdit* field);
    QString missingFolders(int& firstApp) const;
    void connectHandlers();
    void createKeys();
    AppDialog& appDialog();
    ShellDirDialog& dirDialog();
    int selectedRow() const;
    void selectRow(int row);
    void showScriptDirOf(int index);

    void onAppSelected();
    void onAddApp();
    void onEditApp();
    void onRemoveApp();
    void onChooseScriptDir();
    void onChooseFilesDir();
    void onChooseEditor();
    void onOk();
    void onEnter();

    std::unique_ptr<Ui::SettingsPage> ui;
    Settings& m_settings;
    ShellDirDialog* m_dirDialog = nullptr;
    AppDialog* m_appDialog = nullptr;
};

} // namespace korvex
