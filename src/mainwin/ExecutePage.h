// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/Settings.h"
#include "mainwin/MainPage.h"

#include <QWidget>

#include <memory>

class QMenu;

namespace Ui {
class ExecutePage;
}

namespace korvex {

class BatchChoice;
class ErrorJump;
class OutputDocument;
class RecentRuns;
class RunControl;
struct RunSummary;
class RunSeries;
struct RunProblem;
struct Settings;

/// The execute page: the list of input files, the script picker, Apply (Stop while a script
/// runs) and the output pane, with the main window's commands of this page.
class ExecutePage : public QWidget {
    Q_OBJECT
public:
    ExecutePage(Settings& settings, QWidget* parent = nullptr);
    ~ExecutePage() override;

    /// Fills the script picker and the file list from the settings; the entry "<none>" is
    /// selected. The list takes the files out of settings, storeSettings puts them back: a long
    /// list is then kept once.
    void loadSettings(Settings& settings);

    /// Writes the scripts, the selected script and the files into settings.
    void storeSettings(Settings& settings) const;

    /// Completes the start when the window is first shown: finds a text editor when none is
    /// set, takes the script named on the command line, and returns the page to show first.
    /// When that is the settings page, missing says what is missing there.
    MainPage FormShow(QString& missing);

    /// Back from the settings page: the selected script's application is looked up again in
    /// the changed list.
    void settingsAccepted();

    /// Ends a running script at once and writes the record of runs, for closing the window.
    void FormClose();

    /// Selects the script's entry, adding it when its file name is new, and makes its
    /// application the one that runs it.
    void takeScript(const QString& path);

    /// The full path of the selected input file, empty for "<none>".
    QString selectedFilePath() const;

    /// Gives the focus to the page's first control, the list of files.
    void focusFirstControl();

    /// Index of the picker entry for the script (an existing entry of that file name wins).
    int AddScriptEntry(const QString& path);

    /// Adds the file to the list; returns its position.
    int AddFileEntry(const QString& path);

    /// Goes to the next (or previous) place that the last run's error output names: selects
    /// its line in the output pane and asks for the place to be shown. False when there is none.
    bool stepToError(bool forward);

Q_SIGNALS:
    void settingsRequested();
    /// The selected script is to be edited; path is empty when no script is selected.
    void editScriptRequested(const QString& path);
    void newScriptRequested();
    /// The desktop's text editor, found after the first paint, is now Settings::Editor.
    void textEditorFound();
    /// The line (counted from 1) of the file that an error of the last run names is to be shown
    /// in the editor.
    void errorPlaceRequested(const QString& path, int line);

private Q_SLOTS:
    void onApply();
    void onApplyAll();
    void onResume();
    void onLoadScript();
    void onAddFile();
    void onRemoveFile();
    void refreshFiles();
    void onClearFileList();
    void onCopyOutput();
    void onEditScript();
    void onNewScript();
    void onSettings();
    void onScriptChanged();
    void HandleDroppedFiles(const QStringList& paths);
    void onOpenFile();
    void onOpenFileInEditor();
    void onEditScriptList();
    void onClearScriptList();
    void onProgramInfo();
    void onQuit();
    void openPickerList();
    void findInOutput();
    void openRecentRuns();
    void onSaveOutput();

private:
    void createControls();
    void createMenus();
    void createKeys();
    void connectHandlers();
    // Ctrl+C, before the focused control sees it: true when the key is taken for copying the
    // whole output.
    bool takeCopyKey(int key, Qt::KeyboardModifiers modifiers);
    bool outputKeepsItsCopyKey() const;
    bool resultsHaveFocus() const;

    void startRun();
    // Apply to all, or with resume only the runs that the job log does not show succeeded.
    void startSeries(bool resume);
    // Resume shows when a job log of the script over the files tells of runs to do again.
    void updateResume();
    void openInEditor(const QString& path);
    // The runs of a job log, written by us or by GNU parallel, as rows of the results.
    void importJobLog();
    void rerun(const RunSummary& run);
    void showRunProblem(const QWidget* anchor, const RunProblem& problem);
    void showResults();
    void hideResults();
    bool hasTextEditor() const;
    void takeTextEditor(const QString& program);

    std::unique_ptr<Ui::ExecutePage> ui;
    Settings& m_settings;
    OutputDocument* m_output = nullptr; // of single runs; those of series are its siblings
    RunControl* m_run = nullptr;
    ErrorJump* m_errors = nullptr;
    RecentRuns* m_recent = nullptr;
    QString m_saveFolder; // where output was last saved in this session
    QString m_fileFolder; // where an input file was last chosen in a dialog
    // The desktop's editor passed over at the start for want of a terminal emulator.
    QString m_editorNeedsTerminal;
    RunSeries* m_series = nullptr;
    BatchChoice* m_batchChoice = nullptr;
    QString m_seriesScript; // what the runs over all files ran, in which folder
    QString m_seriesDir;
    int m_resultsRoom = 0; // height the results took from the pane
    QMenu* pmFileList = nullptr;
    QMenu* pmHistList = nullptr;
    QAction* itApply = nullptr;
    QAction* itOutputSave = nullptr;
};

} // namespace korvex
