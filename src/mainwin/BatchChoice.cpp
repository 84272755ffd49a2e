// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/BatchChoice.h"

#include "core/Settings.h"
#include "dialogs/ShellDirDlg.h"
#include "exec/BatchExport.h"
#include "exec/OutputNames.h"
#include "i18n/Translate.h"
#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ThemeIcon.h"

#include <QActionGroup>
#include <QCryptographicHash>
#include <QInputDialog>
#include <QMenu>
#include <QToolButton>

namespace korvex {

namespace {

// Name of the job log inside the output folder, used both for write-to-folder runs and for
// exported batches.
const QString LogName = QStringLiteral("korvex.joblog");

} // namespace

BatchChoice::BatchChoice(Settings& settings, QToolButton* button, QObject* parent)
    : QObject(parent), m_settings(settings), m_button(button)
{
    // The menu is parented to the button, which then owns it and its actions.
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("pmBatchOutput"));
    // A QActionGroup is exclusive by default, so checking one output unchecks the other two.
    auto* group = new QActionGroup(menu);
    const struct {
        const char* name;
        QString text;
    } outputs[] = {
        {"itShowOnly", gettext("&Show only")},
        {"itWriteToFolder", gettext("&Write to folder...")},
        {"itReplaceInputs", gettext("&Replace the input files")},
    };
    // The loop index is the output value: choose() stores it in BatchOutput, and showChoice() uses
    // it to pick the action and the icon. The order of outputs, m_outputs and icons must therefore
    // agree.
    for (int output = 0; output < 3; ++output) {
        QAction* action = menu->addAction(outputs[output].text);
        action->setObjectName(QString::fromLatin1(outputs[output].name));
        action->setCheckable(true);
        group->addAction(action);
        // A choice made again is taken again: the folder may be chosen anew.
        connect(action, &QAction::triggered, this, [this, output] { choose(output); });
        m_outputs.append(action);
    }
    menu->addSeparator();
    QAction* name =
        menu->addAction(gettext("Output file &names..."), this, &BatchChoice::chooseName);
    name->setObjectName(QStringLiteral("itOutputName"));
    m_errorFiles = menu->addAction(gettext("Write &error output to files"));
    m_errorFiles->setObjectName(QStringLiteral("itErrorFiles"));
    m_replaceExisting = menu->addAction(gettext("Replace e&xisting files"));
    m_replaceExisting->setObjectName(QStringLiteral("itReplaceExisting"));
    for (QAction* option : {m_errorFiles, m_replaceExisting})
        option->setCheckable(true);
    // The options are written to the settings as soon as they are toggled; when showChoice() sets
    // them from the settings, the same value is written back.
    connect(m_errorFiles, &QAction::toggled, this, [this](bool on) { m_settings.ErrorFiles = on; });
    connect(m_replaceExisting, &QAction::toggled, this,
            [this](bool on) { m_settings.ReplaceExisting = on; });
    menu->addSeparator();
    menu->addAction(gettext("E&xport batch..."), this, &BatchChoice::exportRequested)
        ->setObjectName(QStringLiteral("itExportBatch"));
    menu->addAction(gettext("&Import job log..."), this, &BatchChoice::importRequested)
        ->setObjectName(QStringLiteral("itImportJobLog"));
    button->setMenu(menu);
    // Checks the actions and sets the icon and hint from the stored settings.
    showChoice();
}

void BatchChoice::showChoice()
{
    // BatchOutput indexes m_outputs and icons without a bounds check, so it must be 0, 1 or 2.
    const int output = m_settings.BatchOutput;
    m_outputs[output]->setChecked(true);
    m_errorFiles->setChecked(m_settings.ErrorFiles);
    m_replaceExisting->setChecked(m_settings.ReplaceExisting);
    static const char* const icons[] = {"view-preview", "document-open", "document-save"};
    m_button->setIcon(ThemeIcon(QString::fromLatin1(icons[output])));
    // The hint uses the action's text without '&' and "...", so "&Write to folder..." reads "Write
    // to folder".
    QString hint =
        FormatText(gettext("Output of Apply to all: %s"),
                   {m_outputs[output]->text().remove(u'&').remove(QStringLiteral("..."))});
    if (output == int(BatchOutput::Folder))
        hint += u'\n' + m_settings.OutputFolder + m_settings.OutputName;
    m_button->setToolTip(hint);
}

void BatchChoice::choose(int output)
{
    if (output == int(BatchOutput::Folder)) {
        // The folder dialog is created once and reused for later choices.
        if (!m_dirDialog)
            m_dirDialog = new ShellDirDialog(m_button->window());
        // The dialog starts in the last output folder, or in DocRoot when none was chosen yet.
        QString folder =
            m_settings.OutputFolder.isEmpty() ? m_settings.DocRoot : m_settings.OutputFolder;
        if (m_dirDialog->Execute(gettext("Select the folder for the output files"), true, false,
                                 m_settings.UserPath, folder))
            m_settings.OutputFolder = AddPathDelimiter(folder);
        // If no folder has ever been chosen and the dialog is cancelled, the previous output
        // stays. If a folder is already set, a cancelled dialog still selects folder output with
        // the old folder.
        if (m_settings.OutputFolder.isEmpty())
            output = m_settings.BatchOutput;
    }
    m_settings.BatchOutput = output;
    // Also re-checks the previous action when the choice was refused, since the group has already
    // checked the clicked one.
    showChoice();
    Q_EMIT changed();
}

void BatchChoice::chooseName()
{
    bool ok = false;
    const QString name = QInputDialog::getText(
        m_button->window(), gettext("Output file names"),
        gettext("Name of each output file; {name} is the file's name, {stem} the name without "
                "its extension, {ext} the extension, {dir} the file's folder below the folder "
                "of all files:"),
        QLineEdit::Normal, m_settings.OutputName, &ok);
    // A cancelled dialog or a blank name keeps the old pattern; surrounding blanks are dropped.
    if (ok && !name.trimmed().isEmpty())
        m_settings.OutputName = name.trimmed();
    showChoice();
}

QString BatchChoice::jobLogPath(const QString& script, const QStringList& inputs) const
{
    if (m_settings.BatchOutput == int(BatchOutput::Folder))
        return AddPathDelimiter(m_settings.OutputFolder) + LogName;
    // One log for each script and folder of files.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(EncodeBytes(script));
    // The zero byte separates the two parts, so script "ab" with folder "c" and script "a" with
    // folder "bc" hash differently.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(EncodeBytes(CommonFolder(inputs)));
    // The 20-byte SHA-1 digest gives a 40-character hex file name.
    return StateFolder() + QStringLiteral("joblogs/") + QString::fromLatin1(hash.result().toHex()) +
           QStringLiteral(".joblog");
}

// Returns the indices of the inputs whose command has no success in the job log. The result is
// empty for a bad app index, no inputs, a missing or unreadable log, or a log that records none of
// these commands.
QList<int> BatchChoice::resumeRuns(const QString& script, int app, const QStringList& inputs) const
{
    if (app < 0 || app >= m_settings.ScriptApps.size() || inputs.isEmpty())
        return {};
    const QString path = jobLogPath(script, inputs);
    if (!IsExistingFile(path))
        return {};
    const Expected<QList<JobLogEntry>> entries = ReadJobLog(path);
    if (!entries)
        return {};
    QSet<QString> logged;
    for (const JobLogEntry& entry : *entries)
        logged.insert(entry.command);
    const QSet<QString> succeeded = SucceededCommands(*entries);
    const ScriptApp& application = m_settings.ScriptApps[app];
    QList<int> runs;
    bool known = false;
    for (int i = 0; i < inputs.size(); ++i) {
        // Each input's command is rebuilt as a shell command string and compared with the logged
        // commands as text.
        const QString command = ShellCommand(BuildCommand(application, script, inputs[i]));
        known = known || logged.contains(command);
        if (!succeeded.contains(command))
            runs.append(i);
    }
    // A log that mentions none of these commands belongs to another job, so no run is offered even
    // though every input would count as pending.
    return known ? runs : QList<int>();
}

void BatchChoice::exportBatch(const QString& script, int app, const QStringList& inputs)
{
    if (app < 0 || app >= m_settings.ScriptApps.size() || script.isEmpty() || inputs.isEmpty())
        return;
    // Without an output folder the user is asked for one; cancelling ends the export.
    if (m_settings.OutputFolder.isEmpty())
        choose(int(BatchOutput::Folder));
    if (m_settings.OutputFolder.isEmpty())
        return;
    const Expected<QStringList> paths =
        OutputPaths(m_settings.OutputFolder, m_settings.OutputName, inputs);
    if (!paths) {
        ErrorDialog(paths.error().message());
        return;
    }
    // Set by the save dialog's choice: 0 for GNU parallel, 1 for a Slurm job array.
    int engine = 0;
    const QString path = SaveFileName(
        m_button->window(), gettext("Export batch"),
        m_settings.OutputFolder + QStringLiteral("batch.sh"), gettext("Shell scripts|*.sh|all|*.*"),
        gettext("Run with:"), {gettext("GNU parallel"), gettext("Slurm job array")}, engine);
    if (path.isEmpty())
        return;
    const ScriptApp& application = m_settings.ScriptApps[app];
    BatchExport batch;
    // The command is built once, with InputMarker() in place of an input file.
    batch.command = BuildCommand(application, script, InputMarker());
    batch.workingDir = application.ScriptDir;
    batch.inputs = inputs;
    batch.outputPaths = *paths;
    // The exported batch always logs to the output folder, the same place jobLogPath uses for
    // folder output.
    batch.jobLog = AddPathDelimiter(m_settings.OutputFolder) + LogName;
    batch.jobs = m_settings.Jobs;
    batch.timeLimitSeconds = m_settings.WaitSeconds;
    if (const Expected<void> written =
            ExportBatch(engine == 0 ? ExportEngine::Parallel : ExportEngine::Slurm, path, batch);
        !written)
        ErrorDialog(written.error().message());
}

// Gathers what a batch run needs from the settings. Returns nothing when resuming finds no runs,
// output paths cannot be made, or replacing the inputs is not confirmed.
std::optional<BatchSetup> BatchChoice::setup(const QString& script, int app,
                                             const QStringList& inputs, bool resume)
{
    BatchSetup setup;
    setup.inputs = inputs;
    setup.jobs = m_settings.Jobs;
    setup.output = BatchOutput(m_settings.BatchOutput);
    setup.replaceExisting = m_settings.ReplaceExisting;
    if (resume) {
        setup.runs = resumeRuns(script, app, inputs);
        if (setup.runs.isEmpty())
            return std::nullopt;
        setup.resume = true;
    }
    // The count shown in the confirmation is the number of runs that will happen; when resuming,
    // that is the pending runs only.
    const int count = int(resume ? setup.runs.size() : inputs.size());
    switch (setup.output) {
    case BatchOutput::Show:
        break;
    case BatchOutput::Folder: {
        // Paths are made for every input, not only the resumed runs, so they stay indexed like
        // inputs.
        const Expected<QStringList> paths =
            OutputPaths(m_settings.OutputFolder, m_settings.OutputName, inputs);
        const Expected<QStringList> errorPaths = OutputPaths(
            m_settings.OutputFolder, NewExt(m_settings.OutputName, QStringLiteral("err")), inputs);
        if (!paths || !errorPaths) {
            // Shows the error of whichever path list failed, checking the output paths first.
            ErrorDialog((paths ? errorPaths : paths).error().message());
            return std::nullopt;
        }
        setup.outputPaths = *paths;
        if (m_settings.ErrorFiles)
            setup.errorPaths = *errorPaths;
        break;
    }
    case BatchOutput::ReplaceInputs: {
        const QString question =
            FormatText(gettext("Replace %u input files with the output of the script? Each "
                               "original is kept as NAME.bak; a file whose run fails stays as "
                               "it is."),
                       {QString::number(count)});
        // Any answer but Ok, Cancel included, ends the setup.
        if (MessageDialogAt({}, question, MsgDlgType::mtConfirmation,
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, {-1, -1}, 0,
                            DefaultMonitor::dmActiveForm) != QMessageBox::Ok)
            return std::nullopt;
        break;
    }
    }
    // This is the same path resumeRuns() reads, so a later resume finds this run's log.
    setup.jobLog = jobLogPath(script, inputs);
    return setup;
}

} // namespace korvex
