// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPoint>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

namespace korvex {

class FindReplDialog;
class HistoryList;
class ScriptEditor;
struct Settings;

/// Shows the program's help text in the text viewer with its top-left corner at pos, centred
/// when a coordinate is negative.
void ShowHelpText(QPoint pos);

/// The controls the editor tools place their menus and messages at.
struct EditorToolAnchors {
    QWidget* sbTabs = nullptr;
    QWidget* sbManual = nullptr;
    QWidget* bbUseScript = nullptr;
    QWidget* bbCloseEditor = nullptr;
};

/// The script editor's tools beyond plain editing: find and replace through the find window,
/// the tab settings menu and the manuals menu of the edited script's application.
class EditorTools : public QObject {
    Q_OBJECT
public:
    EditorTools(Settings& settings, ScriptEditor* editor, const EditorToolAnchors& anchors,
                QWidget* window);
    ~EditorTools() override;

    QMenu* tabMenu() const { return pmTabs; }

    /// Opens the find window for finding (Ctrl+F) or replacing (Ctrl+R), search text emptied.
    void onFind();
    void onReplace();
    /// Repeats the last search or replacement (F3), also while the window is hidden.
    void onNext();
    void onTabs();
    void onManual();
    /// Asks for the tab width (2 to 32).
    void onTabWidth();
    /// Shows the help text in the text viewer, beside the Back button.
    void onHelp();

    /// Copies the three check marks and the tab width into the editor, and the width into the
    /// menu's caption.
    void applyTabOptions();

    /// Fills the manuals menu with the file names of the manuals of application app (an index
    /// into the settings' applications; none for any other number).
    void fillManuals(int app);

    /// Opens the manual of the menu's entry index; "File not found: " when it is missing.
    void openManual(int index);

private:
    void createMenus();
    void doSearch();
    void doReplace();
    void notFound();
    void toggle(bool Settings::*option, QAction* item);

    Settings& m_settings;
    ScriptEditor* m_editor;
    EditorToolAnchors m_anchors;
    FindReplDialog* m_find;
    QMenu* pmTabs = nullptr;
    QMenu* pmManual = nullptr;
    QAction* itTabWidth = nullptr;
    QAction* itIndent = nullptr;
    QAction* itAutomatic = nullptr;
    QAction* itSpaces = nullptr;
    QAction* itHelp = nullptr;
    HistoryList* ManList = nullptr;
    QStringList m_manualPaths; // the path each entry of ManList opens, in its order
};

} // namespace korvex
