// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ScriptRecovery.h"
#include "platform/FileStamp.h"
#include "text/ScriptText.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class EditorPage;
}

namespace korvex {

class EditorTools;
class ScriptEditor;
class ScriptPreview;
struct Settings;

/// The script editor page: loads and saves scripts in Latin-1 or UTF-8, inserts samples,
/// highlights by the script's application, and hands the script back with Use.
class EditorPage : public QWidget {
    Q_OBJECT
public:
    /// previewInput gives the input file the preview runs on: the one selected on the execute
    /// page, empty for none.
    EditorPage(Settings& settings, std::function<QString()> previewInput,
               QWidget* parent = nullptr);
    ~EditorPage() override;

    ScriptEditor* editor() const;
    EditorTools* tools() const { return m_tools; }

    /// The file of the edited script, empty before its first save.
    const QString& editedFile() const { return m_editFile; }

    /// The application of the edited script (a position in the settings' list), -1 for none.
    int editedApp() const { return m_editApp; }

    /// Starts an empty script (Ctrl+N on the execute page) of the application of the script
    /// selected on the execute page, else of the first application.
    void newScript();

    /// Loads the script to edit; an empty path starts a new one. False, with the error shown,
    /// when the file cannot be read: the page is then not to be shown.
    bool editScript(const QString& path);

    /// Makes the script at path the edited one, to show a place in it: when the page is in use,
    /// a script it edits stays if it is that file, and is otherwise left as Back leaves it
    /// (asking to save it). False when the page keeps its script or the file cannot be read.
    bool openScriptFor(const QString& path, bool inUse);

    /// Puts the caret at the start of the line (counted from 1, the last line for a larger
    /// number), marks the line, brings it into view and gives the editor the focus.
    void goToLine(int line);

    /// Reads a script file into the editor and selects its encoding; false, with the error
    /// shown and nothing changed, when it cannot be read.
    bool loadScriptFile(const QString& path);

    /// Writes the editor's text in the chosen encoding; false, with the error shown, when the
    /// text is not written (also when the user declines saving as UTF-8 a text that Latin-1
    /// cannot hold, or overwriting the loaded file that another program has changed since).
    bool saveScriptFile(const QString& path);

    /// Chooses the highlighter by the edited application and refills the manuals menu.
    void prepareEditor();

    /// Back: asks whether to save a modified script, saves it or drops the changes as
    /// answered; false when the page has to stay (the question or the save was cancelled, or
    /// the save failed).
    bool closeEditor();

    /// Keeps the unsaved text in the recovery file, for an end from outside or a crash.
    ScriptRecovery* recovery() const { return m_recovery; }

    /// Opens the editor on a text left by an earlier run, marked modified, and makes its
    /// recovery file this run's.
    void recover(const LeftScript& left);

Q_SIGNALS:
    /// The execute page is to be shown again.
    void backRequested();
    /// The script is to be handed to the execute page, which is then shown.
    void useRequested(const QString& path);

protected:
    bool event(QEvent* event) override;

private:
    void createControls();
    void connectHandlers();
    void createKeys();
    void adoptFile(const QString& path);
    void onLoad();
    void onInsertSample();
    bool onSave();
    void onUse();
    void onBack();
    void onQuit();
    bool saveBeforeLeaving();
    std::optional<UnsavedScript> unsavedScript() const;
    bool isEditing(const QString& path) const;
    void offerReload();
    void setOnDisk(const FileStamp& stamp);
    void setScriptName(const QString& text);
    void updateScriptName();
    void setEncoding(ScriptEncoding encoding);
    ScriptEncoding encoding() const;
    QString scriptFolder() const;
    QString saveFolder() const;
    QString suffixOfFilter(const QStringList& filters, const QString& filter) const;
    void rememberCaret();
    void restoreCaret();

    std::unique_ptr<Ui::EditorPage> ui;
    Settings& m_settings;
    EditorTools* m_tools = nullptr;
    ScriptPreview* m_preview = nullptr;
    ScriptRecovery* m_recovery = nullptr;
    QString m_scriptName;
    QString m_editFile;
    int m_editApp = -1;
    FileStamp m_onDisk;               // the file the text was last loaded from or saved to
    FileStamp m_declined;             // what that file held when the user chose to keep the text
    QHash<QString, int> m_caretLines; // caret line per script, for this run
};

} // namespace korvex
