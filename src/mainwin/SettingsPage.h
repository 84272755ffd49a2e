#pragma once

#include <QWidget>

#include <memory>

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
    void UpdateAppList();

    /// Prepares the page for showing: the fields take the current values, and the application
    /// of the selected script is selected.
    void enter();

    /// The window's action for a key press on this page; true when the key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    /// OK found both folders and took the values over.
    void accepted();

private:
    void setIcons();
    void connectHandlers();
    AppDialog& appDialog();
    ShellDirDialog& dirDialog();
    int selectedRow() const;
    void selectRow(int row);
    void ShowAppScriptDir(int index);

    void lvAppsClick();
    void bbAddAppClick();
    void bbEditAppClick();
    void bbRemAppClick();
    void sbScriptDirClick();
    void sbFilesDirClick();
    void sbEditorClick();
    void bbSetOKClick();

    std::unique_ptr<Ui::SettingsPage> ui;
    Settings& m_settings;
    ShellDirDialog* m_dirDialog = nullptr;
    AppDialog* m_appDialog = nullptr;
};

} // namespace korvex
