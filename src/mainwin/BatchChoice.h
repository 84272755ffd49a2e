// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/BatchRun.h"

#include <QObject>

#include <optional>

class QAction;
class QToolButton;

namespace korvex {

struct Settings;
class ShellDirDialog;

/// The menu beside Apply to all that says where the output of its runs goes (shown only, files
/// in a folder, the input files), remembered in the settings, and what follows from it: the
/// runs' setup, the job log and what a resume runs.
class BatchChoice : public QObject {
    Q_OBJECT
public:
    BatchChoice(Settings& settings, QToolButton* button, QObject* parent);

    /// Shows the choice of the settings.
    void showChoice();

    /// The setup of the runs of script (through application app) over inputs; with resume only
    /// those that the job log does not show to have succeeded. Nothing when a check refused
    /// (told to the user) or the user cancelled.
    std::optional<BatchSetup> setup(const QString& script, int app, const QStringList& inputs,
                                    bool resume);

    /// The positions in inputs that a resume would run; nothing when no job log of this script
    /// over these files exists, or every run in it succeeded.
    QList<int> resumeRuns(const QString& script, int app, const QStringList& inputs) const;

    /// Asks for a file and writes the runs of script over inputs there as a script for GNU
    /// parallel or a Slurm job array (see ExportBatch), into the output folder.
    void exportBatch(const QString& script, int app, const QStringList& inputs);

Q_SIGNALS:
    void changed();
    /// "Export batch..." was chosen.
    void exportRequested();
    /// "Import job log..." was chosen.
    void importRequested();

private:
    void choose(int output);
    void chooseName();
    QString jobLogPath(const QString& script, const QStringList& inputs) const;

    Settings& m_settings;
    QToolButton* m_button;
    QList<QAction*> m_outputs; // by BatchOutput
    QAction* m_errorFiles = nullptr;
    QAction* m_replaceExisting = nullptr;
    ShellDirDialog* m_dirDialog = nullptr;
};

} // namespace korvex
