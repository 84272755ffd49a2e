// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/ExecutePage.h"

#include "core/Settings.h"
#include "dialogs/EditStringListDlg.h"
#include "exec/JobLog.h"
#include "exec/PrepareRun.h"
#include "i18n/Translate.h"
#include "mainwin/BatchChoice.h"
#include "mainwin/ErrorJump.h"
#include "mainwin/FileListView.h"
#include "mainwin/OutputSaving.h"
#include "mainwin/RecentRuns.h"
#include "mainwin/RunControl.h"
#include "mainwin/RunResults.h"
#include "mainwin/RunSeries.h"
#include "mainwin/ScriptPicker.h"
#include "output/OutputDocument.h"
#include "output/OutputView.h"
#include "platform/FileUtils.h"
#include "platform/TextEditorDiscovery.h"
#include "text/StringUtils.h"
#include "ui_ExecutePage.h"
#include "widgets/FileDialogs.h"
#include "widgets/KeyActions.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ThemeIcon.h"
#include "widgets/WindowKeyFilter.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <utility>

namespace korvex {

namespace {

// Starting height of the splitter's upper part; createControls gives the lower part whatever is
// left of the page's height.
constexpr int TopPanelHeight = 231;
// Room the results of a run over all files take from the pane when they first show.
constexpr int ResultsHeight = 160;
// showResults never makes the splitter's second part smaller than this when it takes room for
// results. With a second part of 250 the room is min(160, 250 - 120) = 130; with 100 it is
// max(min(160, -20), 0) = 0, so nothing moves.
constexpr int MinimumPaneHeight = 120;
// onProgramInfo shows these two lines under the program's name and date.
const QString Copyright = QStringLiteral("Copyright (c) Korvex developers");
const QString Contact = QStringLiteral("E-Mail: korvex@example.org");

// The empty test comes first, so QFileInfo is never asked about an empty path; the result is true
// only for an existing file, not a folder.
bool IsFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// "all" comes first, so that a folder of any kind of input never looks empty.
QString InputFilter()
{
    // Caption and pattern alternate, separated by "|". onAddFile turns this into the dialog's name
    // filters and falls back to the first one, "all", when no stored pattern matches.
    return gettext("all|*.*|Text files|*.txt|Csv files|*.csv|TEX files|*.tex");
}

// The patterns of a dialog's name filter ("Csv files (*.csv)" gives "*.csv").
QString FilterPatterns(const QString& nameFilter)
{
    // lastIndexOf takes the final parenthesis, so a caption with brackets of its own still yields
    // the pattern group. chopped(1) drops the closing parenthesis. A filter without "(" gives an
    // empty string, which onAddFile never matches against a non-empty stored pattern.
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    return open < 0 ? QString() : nameFilter.mid(open + 1).chopped(1);
}

} // namespace

// The order matters. setupUi must come first because every later step uses ui. createMenus must
// precede createKeys and RunControl, which take itOutputSave and itApply. m_output and m_run must
// exist before RunSeries, which holds references to both.
ExecutePage::ExecutePage(Settings& settings, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::ExecutePage>()), m_settings(settings)
{
    ui->setupUi(this);
    createControls();
    createMenus();
    createKeys();
    connectHandlers();
    // Output beyond the memory limit goes to the cache folder, of single runs and series alike.
    const QString spillFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Single runs and series both get this pool's memory limit from the settings before they
    // start; startRun and startSeries reset it each time.
    m_output = new OutputDocument(std::make_shared<OutputPool>(spillFolder), this);
    // The document marks every line that names a script place. ErrorJump::step walks these marks,
    // and ErrorJump::goTo parses the place from the marked line.
    m_output->setLineTest(ErrorJump::namesPlace);
    ui->DosWindow->setDocument(m_output);
    m_run = new RunControl(ui->bbApply, itApply, this);
    m_errors = new ErrorJump(ui->DosWindow, this);
    // The page re-emits the place as its own signal, so whoever shows scripts can open the file at
    // that line.
    connect(m_errors, &ErrorJump::placeRequested, this, &ExecutePage::errorPlaceRequested);
    m_recent = new RecentRuns(ui->bbRecentRuns, *m_run, this);
    // Each finished single run is recorded in the recent runs list. Series runs are recorded by
    // the second connection below.
    connect(m_run, &RunControl::runFinished, m_recent, &RecentRuns::record);
    connect(m_recent, &RecentRuns::rerunRequested, this, &ExecutePage::rerun);
    m_series =
        new RunSeries(*m_run, *m_output, *ui->DosWindow, *ui->lvResults, *ui->laProgress, this);
    // Choosing a result row puts that row's output in the pane. ErrorJump is then restarted with
    // the series' script and folder, so places resolve the way they did for that run and steps
    // begin at its first error.
    connect(ui->lvResults, &RunResults::outputChosen, this, [this](const OutputDocument* output) {
        ui->DosWindow->setDocument(output);
        m_errors->startRun(m_seriesScript, m_seriesDir);
    });
    connect(ui->lvResults, &RunResults::fileOpenRequested, this, &ExecutePage::openInEditor);
    connect(m_series, &RunSeries::runFinished, m_recent, &RecentRuns::record);
    // The Resume button's count depends on what the series left behind, and on the batch choice,
    // so both events refresh it.
    connect(m_series, &RunSeries::seriesFinished, this, &ExecutePage::updateResume);
    m_batchChoice = new BatchChoice(m_settings, ui->bbBatchOutput, this);
    connect(m_batchChoice, &BatchChoice::changed, this, &ExecutePage::updateResume);
    // The export takes the script, application and file list as they are when it is asked for, not
    // as they were at the last series.
    connect(m_batchChoice, &BatchChoice::exportRequested, this, [this] {
        m_batchChoice->exportBatch(ui->coScript->selectedPath(), m_settings.SelApp,
                                   ui->lvFiles->filePaths());
    });
    connect(m_batchChoice, &BatchChoice::importRequested, this, &ExecutePage::importJobLog);
}

// Defined here rather than in the header, where Ui::ExecutePage is a complete type, as
// std::unique_ptr needs in order to destroy it.
ExecutePage::~ExecutePage() = default;

void ExecutePage::createControls()
{
    // Each button is paired with the theme icon name it shows. The loop below sets them all.
    const struct {
        QPushButton* button;
        const char* icon;
    } pictures[] = {
        {ui->bbLoadScript, "document-open"},
        {ui->bbEditScript, "document-edit"},
        {ui->bbNewScript, "document-new"},
        {ui->bbAddFile, "list-add"},
        {ui->bbRemoveFile, "list-remove"},
        {ui->bbClearFileList, "edit-clear-list"},
        {ui->bbCopyResult, "edit-copy"},
        {ui->bbSettings, "preferences-system"},
        {ui->InfoBtn, "help-about"},
        {ui->EndeBtn, "application-exit"},
        {ui->bbApplyAll, "media-skip-forward"},
        {ui->bbResume, "view-refresh"},
    };
    for (const auto& p : pictures)
        p.button->setIcon(ThemeIcon(QString::fromLatin1(p.icon)));
    ui->bbRecentRuns->setIcon(ThemeIcon(QStringLiteral("document-open-recent")));
    // The Apply button gets a larger 32 by 32 icon than the other buttons.
    ui->bbApply->setIconSize({32, 32});
    // Stretch factor 0 for the upper part and 1 for the lower part mean that a resized page grows
    // or shrinks only the lower part.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({TopPanelHeight, height() - TopPanelHeight});
}

void ExecutePage::createMenus()
{
    // This menu pops up on a right click in the file list; see connectHandlers.
    pmFileList = new QMenu(this);
    pmFileList->setObjectName(QStringLiteral("pmFileList"));
    // itApply is kept in a member, because RunControl receives it together with the Apply button.
    itApply = pmFileList->addAction(gettext("&Apply selected script to file"), this,
                                    &ExecutePage::onApply);
    itApply->setObjectName(QStringLiteral("itApply"));
    pmFileList
        ->addAction(gettext("&Open file with associated application"), this,
                    &ExecutePage::onOpenFile)
        ->setObjectName(QStringLiteral("itOpen"));
    pmFileList
        ->addAction(gettext("Open file with text &editor"), this, &ExecutePage::onOpenFileInEditor)
        ->setObjectName(QStringLiteral("itEdit"));
    pmFileList->addSeparator();
    // The Cancel entry has no slot connected, so choosing it only closes the menu.
    pmFileList->addAction(gettext("&Cancel"))->setObjectName(QStringLiteral("itCancel"));

    // The menu shows the entry's key, which createKeys gives it.
    itOutputSave = NewAction(this, &ExecutePage::onSaveOutput);
    itOutputSave->setText(gettext("Save output &as..."));
    itOutputSave->setObjectName(QStringLiteral("itOutputSave"));
    // The save entry also goes into the pane's own context menu, so the same action serves the
    // menu and Ctrl+O.
    ui->DosWindow->addMenuAction(itOutputSave);

    // This menu pops up on a right click on the script picker and edits or clears its list of
    // entries.
    pmHistList = new QMenu(this);
    pmHistList->setObjectName(QStringLiteral("pmHistList"));
    pmHistList->addAction(gettext("Edit list"), this, &ExecutePage::onEditScriptList)
        ->setObjectName(QStringLiteral("itTLEdit"));
    pmHistList->addAction(gettext("Clear list"), this, &ExecutePage::onClearScriptList)
        ->setObjectName(QStringLiteral("itTlClear"));
    pmHistList->addSeparator();
    pmHistList->addAction(gettext("Cancel"))->setObjectName(QStringLiteral("itTlCancel"));
}

void ExecutePage::createKeys()
{
    // Function keys act whatever else is held, F9 with Shift being Apply to all; letters need
    // Ctrl and allow more.
    const Qt::KeyboardModifiers notShift = Qt::ControlModifier | Qt::AltModifier;
    // Ctrl+O is given the existing itOutputSave rather than a new action, so the key and the
    // pane's menu entry trigger one action. F9 allows only Ctrl and Alt as extra modifiers, which
    // leaves Shift+F9 free for its own entry.
    const KeyAction keys[] = {
        {Qt::Key_F2, NewAction(this, &ExecutePage::onLoadScript), AnyModifiers},
        {Qt::Key_F3, NewAction(this, &ExecutePage::onAddFile), AnyModifiers},
        {Qt::Key_F5, NewAction(this, &ExecutePage::refreshFiles), AnyModifiers},
        {Qt::Key_F9, NewAction(this, &ExecutePage::onApply), notShift},
        {Qt::SHIFT | Qt::Key_F9, NewAction(this, &ExecutePage::onApplyAll), AnyModifiers},
        {Qt::CTRL | Qt::Key_A, NewAction(this, &ExecutePage::openPickerList), AnyModifiers},
        {Qt::CTRL | Qt::Key_E, NewAction(this, &ExecutePage::onEditScript), AnyModifiers},
        {Qt::CTRL | Qt::Key_F, NewAction(this, &ExecutePage::findInOutput), AnyModifiers},
        {Qt::CTRL | Qt::Key_H, NewAction(this, &ExecutePage::openRecentRuns), AnyModifiers},
        {Qt::CTRL | Qt::Key_I, NewAction(this, &ExecutePage::onProgramInfo), AnyModifiers},
        {Qt::CTRL | Qt::Key_N, NewAction(this, &ExecutePage::onNewScript), AnyModifiers},
        {Qt::CTRL | Qt::Key_O, itOutputSave, AnyModifiers},
        {Qt::CTRL | Qt::Key_Q, NewAction(this, &ExecutePage::onQuit), AnyModifiers},
        {Qt::CTRL | Qt::Key_R, NewAction(this, &ExecutePage::onRemoveFile), AnyModifiers},
        {Qt::CTRL | Qt::Key_S, NewAction(this, &ExecutePage::onSettings), AnyModifiers},
        {Qt::CTRL | Qt::Key_X, NewAction(this, &ExecutePage::onClearFileList), AnyModifiers},
    };
    AddKeyActions(this, keys);
    // Ctrl+C copies the whole output, but a text field, the pane with a selection and the
    // results table copy their own: which it is depends on the control's state at the press,
    // which a shortcut cannot ask, so the window looks at the key before the control does.
    new WindowKeyFilter(window(), [this](int key, Qt::KeyboardModifiers modifiers) {
        // Returning true means the page handled Ctrl+C itself; false leaves the key to the focused
        // control.
        return takeCopyKey(key, modifiers);
    });
}

void ExecutePage::connectHandlers()
{
    // Each push button is paired with its handler. The loop connects every clicked signal.
    const struct {
        QPushButton* button;
        void (ExecutePage::*handler)();
    } clicks[] = {
        {ui->bbApply, &ExecutePage::onApply},
        {ui->bbApplyAll, &ExecutePage::onApplyAll},
        {ui->bbResume, &ExecutePage::onResume},
        {ui->bbLoadScript, &ExecutePage::onLoadScript},
        {ui->bbEditScript, &ExecutePage::onEditScript},
        {ui->bbNewScript, &ExecutePage::onNewScript},
        {ui->bbAddFile, &ExecutePage::onAddFile},
        {ui->bbRemoveFile, &ExecutePage::onRemoveFile},
        {ui->bbClearFileList, &ExecutePage::onClearFileList},
        {ui->bbCopyResult, &ExecutePage::onCopyOutput},
        {ui->bbSettings, &ExecutePage::onSettings},
        {ui->InfoBtn, &ExecutePage::onProgramInfo},
        {ui->EndeBtn, &ExecutePage::onQuit},
    };
    for (const auto& c : clicks)
        connect(c.button, &QPushButton::clicked, this, c.handler);
    // Whatever changes the choice (list, arrow keys, wheel, code), the application follows.
    connect(ui->coScript, &QComboBox::currentIndexChanged, this, &ExecutePage::onScriptChanged);
    // Dropped paths are filtered and appended in HandleDroppedFiles.
    connect(ui->lvFiles, &FileListView::pathsDropped, this, &ExecutePage::HandleDroppedFiles);
    // For the item view, pos arrives in viewport coordinates, so it is mapped from the viewport.
    // The combo box below maps from itself.
    connect(ui->lvFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        pmFileList->popup(ui->lvFiles->viewport()->mapToGlobal(pos));
    });
    connect(ui->coScript, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmHistList->popup(ui->coScript->mapToGlobal(pos)); });
}

// std::exchange hands the stored files to the list and leaves settings.Files empty, so the list is
// their only holder until storeSettings writes them back.
void ExecutePage::loadSettings(Settings& settings)
{
    ui->coScript->setScripts(settings.Scripts);
    // Entries of equal file names were merged, so the stored index may point past the end.
    ui->coScript->setCurrentIndex(
        settings.ScriptIndex < ui->coScript->count() ? settings.ScriptIndex : 0);
    ui->lvFiles->clearFiles();
    ui->lvFiles->addFileEntries(std::exchange(settings.Files, {}), settings.DocRoot);
    // A negative position, which means the stored file is not listed, is raised to 0, so the first
    // position is selected.
    ui->lvFiles->selectPosition(std::max(ui->lvFiles->positionOf(settings.SelectedFile), 0));
    ui->DosWindow->setWrapLines(settings.WrapLines);
    m_batchChoice->showChoice();
}

// The counterpart of loadSettings. It writes back the same script list, index, files, selected
// file and wrap flag.
void ExecutePage::storeSettings(Settings& settings) const
{
    settings.Scripts = ui->coScript->scriptPaths();
    settings.ScriptIndex = ui->coScript->currentIndex();
    settings.Files = ui->lvFiles->filePaths();
    settings.SelectedFile = selectedFilePath();
    settings.WrapLines = ui->DosWindow->wrapsLines();
}

// Decides which page opens first. When the settings page is needed, missing is set to the reason
// shown there.
MainPage ExecutePage::FormShow(QString& missing)
{
    // Read once the window shows, so that a message about a damaged record has a window.
    QTimer::singleShot(0, m_recent, &RecentRuns::load);
    // The search for the desktop's editor runs beside the first paint; the first page waits
    // for it only when the editor is all that decides it.
    TextEditorSearch* editorSearch = nullptr;
    // The search starts only when no usable editor is configured. Its done handler runs even after
    // this function has returned, and it hands the program to takeTextEditor.
    if (!hasTextEditor()) {
        editorSearch = new TextEditorSearch(this);
        connect(editorSearch, &TextEditorSearch::done, this,
                [this, editorSearch](const QString& program) {
                    // deleteLater, not delete, because the handler runs inside the search's own
                    // signal. needsTerminal is read before the object goes away.
                    editorSearch->deleteLater();
                    m_editorNeedsTerminal = editorSearch->needsTerminal();
                    takeTextEditor(program);
                });
    }
    // The application is chosen by the extension of the picker's current entry. A negative result
    // falls back to application 0 for the shown script folder.
    m_settings.SelApp = FindAppByExt(m_settings.ScriptApps, ui->coScript->currentText());
    ShowAppScriptDir(m_settings, std::max(m_settings.SelApp, 0));

    // A script named on the command line gets the awk extension when it has none, and a relative
    // name is taken inside the shown script folder. For example, sum becomes sum.awk in that
    // folder. A name that then names no file is ignored without a message.
    if (!m_settings.CmdScript.isEmpty()) {
        if (GetExt(m_settings.CmdScript).isEmpty())
            m_settings.CmdScript = NewExt(m_settings.CmdScript, QStringLiteral("awk"));
        if (!ContainsFullPath(m_settings.CmdScript))
            m_settings.CmdScript = ExpandPath(m_settings.ShownScriptDir, m_settings.CmdScript);
        // Without a script folder the name is taken from the current folder; the picker keeps
        // the full path, as the next start may run elsewhere.
        if (IsFile(m_settings.CmdScript))
            takeScript(QFileInfo(m_settings.CmdScript).absoluteFilePath());
    }

    // The checks run in order: script folder set, script folder present, document root present.
    // The first that fails decides the message, and the settings page opens without waiting for
    // the editor search, whose handler still runs later.
    const QString& scriptDir = m_settings.ShownScriptDir;
    if (scriptDir.isEmpty())
        missing = FormatText(gettext("No folder is set for %s scripts."), {m_settings.ScriptName});
    else if (!IsDirectory(scriptDir))
        missing = FormatText(gettext("The folder for %s scripts was not found: %s"),
                             {m_settings.ScriptName, scriptDir});
    else if (!IsDirectory(m_settings.DocRoot))
        missing = FormatText(gettext("The default folder for files was not found: %s"),
                             {m_settings.DocRoot});
    if (!missing.isEmpty())
        return MainPage::Settings;
    updateResume();
    if (editorSearch)
        editorSearch->result();
    if (!hasTextEditor()) {
        missing = gettext("No text editor was found.");
        return MainPage::Settings;
    }
    return MainPage::Execute;
}

// Only the first program found is taken. textEditorFound is emitted only when Editor was actually
// set here.
void ExecutePage::takeTextEditor(const QString& program)
{
    // An editor chosen meanwhile stays.
    if (hasTextEditor() || program.isEmpty())
        return;
    m_settings.Editor = program;
    Q_EMIT textEditorFound();
}

// The key is taken only while the page is visible. Only the Control flag is tested, so
// Ctrl+Shift+C is taken as well, unless the pane has focus and a selection, or the results table
// has focus.
bool ExecutePage::takeCopyKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!isVisible() || key != Qt::Key_C || !modifiers.testFlag(Qt::ControlModifier) ||
        outputKeepsItsCopyKey() || resultsHaveFocus())
        return false;
    onCopyOutput();
    return true;
}

// Both runners are ended, series first, and the recent runs list is saved last.
void ExecutePage::FormClose()
{
    m_series->end();
    m_run->end();
    m_recent->save();
}

// The application list may have changed on the settings page, so the selected application is
// looked up again from the current script's extension.
void ExecutePage::settingsAccepted()
{
    m_settings.SelApp = FindAppByExt(m_settings.ScriptApps, ui->coScript->currentText());
}

void ExecutePage::takeScript(const QString& path)
{
    // AddScriptEntry returns the index of the entry for path, whether that entry is new or already
    // present.
    ui->coScript->setCurrentIndex(AddScriptEntry(path));
    // The entry may have been selected already, which emits no change.
    onScriptChanged();
}

void ExecutePage::focusFirstControl() { ui->lvFiles->setFocus(); }

// Returns false when the pane's output has no marked error lines.
bool ExecutePage::stepToError(bool forward) { return m_errors->step(forward); }

int ExecutePage::AddScriptEntry(const QString& path) { return ui->coScript->AddScriptEntry(path); }

int ExecutePage::AddFileEntry(const QString& path)
{
    return ui->lvFiles->AddFileEntry(path, m_settings.DocRoot);
}

// Apply acts as start and stop. A running series is stopped first, then a running single run, and
// only when neither runs does a new run start.
void ExecutePage::onApply()
{
    if (m_series->isRunning())
        m_series->stop();
    else if (m_run->isRunning())
        m_run->stop();
    else
        startRun();
}

// A running single run blocks a new series inside startSeries, so this button never stops a single
// run.
void ExecutePage::onApplyAll()
{
    if (m_series->isRunning())
        m_series->stop();
    else
        startSeries(false);
}

// Clicks while a series runs are ignored.
void ExecutePage::onResume()
{
    if (!m_series->isRunning())
        startSeries(true);
}

void ExecutePage::startSeries(bool resume)
{
    if (m_run->isRunning())
        return;
    const QString script = ui->coScript->selectedPath();
    const QStringList inputs = ui->lvFiles->filePaths();
    if (script.isEmpty() || inputs.isEmpty())
        return;
    // OutputMemory is in megabytes: shifting by 20 turns 64 into 67108864 bytes. Widening to
    // qint64 before the shift keeps large settings from overflowing an int.
    m_output->pool()->setMemoryLimit(qint64(m_settings.OutputMemory) << 20);
    // What stops every run is said once, before the first; a file gone is a row of its own.
    const int app = m_settings.SelApp;
    // An empty input checks only the script and the application. Its working folder also serves
    // later for resolving error places.
    const auto check = PrepareRun(m_settings, app, script, QString());
    if (!check) {
        showRunProblem(ui->bbApplyAll, check.error());
        return;
    }
    // Without a setup, nothing is started and the page is left as it was.
    std::optional<BatchSetup> setup = m_batchChoice->setup(script, app, inputs, resume);
    if (!setup)
        return;
    // The series calls this for each input. script and app are captured by value, so changing the
    // picker while the series runs does not alter it.
    setup->prepare = [this, script, app](const QString& input) {
        return PrepareRun(m_settings, app, script, input);
    };
    // These two fields remember the series' script and folder for the result rows' outputChosen
    // handler, and for startRun's decision whether to keep the results.
    m_seriesScript = script;
    m_seriesDir = check->request.workingDir;
    m_errors->startRun(m_seriesScript, m_seriesDir);
    showResults();
    // Resume stays hidden while the series runs. seriesFinished calls updateResume, which may show
    // it again.
    ui->bbResume->hide();
    if (const Expected<void> started = m_series->start(std::move(*setup), m_settings.DocRoot);
        !started)
        ErrorDialog(BottomRightPos(ui->bbApplyAll), started.error().message());
}

// Builds result rows from a job log without running anything. It is refused while a run or a
// series is going.
void ExecutePage::importJobLog()
{
    if (m_series->isRunning() || m_run->isRunning())
        return;
    // The dialog opens in the output folder when one is set, else in the document root.
    QString folder =
        m_settings.OutputFolder.isEmpty() ? m_settings.DocRoot : m_settings.OutputFolder;
    const QString path =
        OpenFileName(this, gettext("Import job log"), folder, gettext("Job logs|*.joblog|all|*.*"));
    if (path.isEmpty())
        return;
    const Expected<QList<JobLogEntry>> entries = ReadJobLog(path);
    if (!entries) {
        ErrorDialog(BottomRightPos(ui->bbBatchOutput), entries.error().message());
        return;
    }
    // A row names the listed file that its command line holds, else the command line.
    const QStringList inputs = ui->lvFiles->filePaths();
    showResults();
    ui->lvResults->clearResults(m_settings.DocRoot);
    ui->lvResults->show();
    for (const JobLogEntry& entry : *entries) {
        BatchRunEnd end;
        // The log counts sequences from 1, while result indexes start at 0.
        end.index = entry.seq - 1;
        const auto named =
            std::find_if(inputs.begin(), inputs.end(), [&entry](const QString& input) {
                // The first listed file whose shell-quoted form appears in the command names the
                // row. When none matches, the whole command line names it.
                return entry.command.contains(ShellWord(input));
            });
        end.summary.input = named != inputs.end() ? *named : entry.command;
        // Start and run times are seconds with fractions: 1.5 becomes 1500 milliseconds.
        end.summary.started = QDateTime::fromMSecsSinceEpoch(qint64(entry.startTime * 1000));
        end.summary.elapsedMs = qint64(entry.runtime * 1000);
        end.summary.outputBytes = entry.received;
        RunResult& result = end.summary.result;
        result.signal = entry.signal;
        // A run killed by a signal gets 128 plus the signal as its exit code, so signal 9 gives
        // 137; otherwise the logged exit value is used.
        result.exitCode = entry.signal != 0 ? 128 + entry.signal : entry.exitValue;
        // A negative exit value without a signal marks the run as one that failed to start.
        if (entry.exitValue < 0 && entry.signal == 0)
            result.outcome = RunResult::Outcome::FailedToStart;
        // The log holds no output, so each row gets a document from m_output->sibling() that is
        // marked complete with nothing in it.
        auto output = m_output->sibling();
        output->complete();
        ui->lvResults->addResult(end, std::move(output));
    }
    ui->lvResults->fitColumns();
}

// During a series no resumable runs are asked for, so the button hides. Otherwise BatchChoice
// reports them for the current script, application and files; the caption always shows the count,
// and the button shows only when it is non-zero.
void ExecutePage::updateResume()
{
    const QList<int> runs =
        m_series->isRunning()
            ? QList<int>()
            : m_batchChoice->resumeRuns(ui->coScript->selectedPath(), m_settings.SelApp,
                                        ui->lvFiles->filePaths());
    ui->bbResume->setText(FormatText(gettext("Resume (%u files)"), {QString::number(runs.size())}));
    ui->bbResume->setVisible(!runs.isEmpty());
}

// Only the splitter sizes change here, and only once while the table is hidden. The room moved
// from the second part to the first is remembered in m_resultsRoom, so hideResults gives back
// exactly that amount.
void ExecutePage::showResults()
{
    if (ui->lvResults->isVisible())
        return;
    const QList<int> sizes = ui->Splitter1->sizes();
    m_resultsRoom = std::max(std::min(ResultsHeight, sizes.value(1) - MinimumPaneHeight), 0);
    if (sizes.size() == 2)
        ui->Splitter1->setSizes({sizes[0] + m_resultsRoom, sizes[1] - m_resultsRoom});
}

// The results of another script would be taken for this one's; the pane gets its room back.
void ExecutePage::hideResults()
{
    // An already hidden table means the room was never taken, or was already returned.
    if (ui->lvResults->isHidden())
        return;
    ui->lvResults->hide();
    ui->laProgress->hide();
    const QList<int> sizes = ui->Splitter1->sizes();
    if (sizes.size() == 2)
        ui->Splitter1->setSizes({sizes[0] - m_resultsRoom, sizes[1] + m_resultsRoom});
    m_resultsRoom = 0;
}

// Runs the selected script on the selected file. Nothing happens when either is missing.
void ExecutePage::startRun()
{
    const QString script = ui->coScript->selectedPath();
    const int position = ui->lvFiles->selectedPosition();
    if (script.isEmpty() || position < 0)
        return;
    // Results are kept only while the script is the one the last series ran.
    if (script != m_seriesScript)
        hideResults();
    // The pane may be showing a result row's document, so it is switched back to the main output
    // after that output is cleared.
    m_output->clear();
    ui->DosWindow->setDocument(m_output);
    m_output->pool()->setMemoryLimit(qint64(m_settings.OutputMemory) << 20);
    // The pane no longer shows a row's output.
    ui->lvResults->setCurrentIndex({});
    const auto run =
        PrepareRun(m_settings, m_settings.SelApp, script, ui->lvFiles->filePath(position));
    if (!run) {
        showRunProblem(ui->bbApply, run.error());
        return;
    }
    // Error places are resolved from the prepared run's script and working folder, not from the
    // picker's text.
    m_errors->startRun(run->summary.script, run->request.workingDir);
    m_run->start(*run, *m_output);
}

// A missing or unreadable file gets only a message. Application and interpreter problems also
// offer a Settings button, and an interpreter problem adds the hint to install it. Pressing
// Settings leaves for the settings page through onSettings.
void ExecutePage::showRunProblem(const QWidget* anchor, const RunProblem& problem)
{
    QString text = problem.failure.message();
    switch (problem.kind) {
    case RunProblem::Kind::File:
        ErrorDialog(BottomRightPos(anchor), text);
        return;
    case RunProblem::Kind::Interpreter:
        text +=
            u'\n' + gettext("Please install it or choose another program on the settings page.");
        break;
    case RunProblem::Kind::Application:
        break;
    }
    // The settings page is where an application and its program are mended.
    if (ErrorDialogWithAction(BottomRightPos(anchor), text, gettext("Settings")))
        onSettings();
}

void ExecutePage::onLoadScript()
{
    // The folder comes from the last script folder, then the shown script folder, then the user's
    // folder, taking the first one that is set.
    QString folder = m_settings.LastScript;
    if (folder.isEmpty())
        folder = m_settings.ShownScriptDir;
    if (folder.isEmpty())
        folder = m_settings.UserPath;
    const QString file = OpenFileName(this, ui->laScript->text(), folder, m_settings.ScriptFilter);
    if (file.isEmpty())
        return;
    // The folder is stored with a trailing delimiter, so the next dialog opens inside it.
    m_settings.LastScript = AddPathDelimiter(QFileInfo(file).absolutePath());
    takeScript(file);
}

void ExecutePage::onAddFile()
{
    // m_fileFolder is only a member and lives for this session. The first session starts at the
    // document root or the user's folder.
    QString folder = m_fileFolder;
    if (folder.isEmpty())
        folder = m_settings.DocRoot;
    if (folder.isEmpty())
        folder = m_settings.UserPath;
    const QStringList filters = DialogNameFilters(InputFilter());
    QString filter = filters.first();
    // The last filter whose patterns equal the stored ones is preselected. A stored "*.csv" picks
    // "Csv files (*.csv)"; otherwise the first filter stays.
    for (const QString& f : filters)
        if (!m_settings.InputFilter.isEmpty() && FilterPatterns(f) == m_settings.InputFilter)
            filter = f;
    const QStringList files =
        OpenFileNames(this, gettext("Select file to be processed"), folder, InputFilter(), &filter);
    if (files.isEmpty())
        return;
    m_settings.InputFilter = FilterPatterns(filter);
    m_fileFolder = AddPathDelimiter(QFileInfo(files.last()).absolutePath());
    // addFileEntries returns the position to select, so the added files end with one of them
    // selected.
    ui->lvFiles->selectPosition(ui->lvFiles->addFileEntries(files, m_settings.DocRoot));
}

void ExecutePage::refreshFiles() { ui->lvFiles->refresh(); }

void ExecutePage::onRemoveFile()
{
    const int position = ui->lvFiles->selectedPosition();
    // Positions of 0 and below are never removed.
    if (position <= 0)
        return;
    if (!ConfirmDialog(BottomRightPos(ui->bbRemoveFile),
                       gettext("Remove selected file from list?")))
        return;
    ui->lvFiles->removeFile(position);
    // The same position stays selected, or the new last one when the last entry was removed. With
    // six entries at positions 0 to 5, removing 5 selects 4.
    ui->lvFiles->selectPosition(std::min(position, ui->lvFiles->count() - 1));
}

void ExecutePage::onClearFileList()
{
    if (ConfirmDialog(BottomRightPos(ui->bbClearFileList), gettext("Remove all files from list?")))
        ui->lvFiles->clearFiles();
}

void ExecutePage::onCopyOutput() { ui->DosWindow->copyAll(); }

void ExecutePage::onEditScript() { Q_EMIT editScriptRequested(ui->coScript->selectedPath()); }

void ExecutePage::onNewScript() { Q_EMIT newScriptRequested(); }

void ExecutePage::onSettings() { Q_EMIT settingsRequested(); }

// Resume depends on the script, so its button is refreshed on every change.
void ExecutePage::onScriptChanged()
{
    // An emptied picker leaves the application as it was.
    if (ui->coScript->currentIndex() >= 0)
        m_settings.SelApp = FindAppByExt(m_settings.ScriptApps, ui->coScript->currentText());
    updateResume();
}

void ExecutePage::HandleDroppedFiles(const QStringList& paths)
{
    QStringList files;
    // Paths that IsExistingFile rejects are dropped before the list sees them.
    std::copy_if(paths.begin(), paths.end(), std::back_inserter(files), IsExistingFile);
    // The last file of the drop ends up selected, as when they are added one by one.
    const int position = ui->lvFiles->addFileEntries(files, m_settings.DocRoot);
    // A negative position, for example when no dropped path remained, leaves the selection as it
    // was.
    if (position >= 0)
        ui->lvFiles->selectPosition(position);
}

void ExecutePage::onOpenFile()
{
    const QString path = selectedFilePath();
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ExecutePage::onOpenFileInEditor() { openInEditor(selectedFilePath()); }

// Opens path in the configured text editor. The command is refused outright when it quotes a file
// field code, and nothing starts without an editor.
void ExecutePage::openInEditor(const QString& path)
{
    if (path.isEmpty())
        return;
    if (HasQuotedFieldCode(m_settings.Editor)) {
        ErrorDialog(FormatText(gettext("The text editor is not started: its command line puts a "
                                       "file name inside quotes, where it could run as a "
                                       "command:\n%s"),
                               {m_settings.Editor}));
        return;
    }
    if (!hasTextEditor()) {
        // Without an editor, the message appears only when none was configured and the desktop's
        // editor was found but needs a terminal. Otherwise the call returns silently.
        if (m_settings.Editor.isEmpty() && !m_editorNeedsTerminal.isEmpty())
            ErrorDialog(FormatText(gettext("The desktop's text editor \"%s\" runs in a "
                                           "terminal, but no terminal emulator was found. Set "
                                           "the variable TERMINAL, install one, or choose "
                                           "another editor."),
                                   {m_editorNeedsTerminal}));
        return;
    }
    // hasTextEditor has held, so the command starts with the program. startDetached lets the
    // editor outlive this process.
    const QStringList command = EditorCommand(m_settings.Editor, path);
    QProcess::startDetached(command.first(), command.mid(1));
}

void ExecutePage::onEditScriptList()
{
    // The dialog edits copies of the entries and index. They are written back only when it is
    // accepted, with the index following any moves.
    StringItemList entries = ui->coScript->entries();
    int index = ui->coScript->currentIndex();
    if (EditStringList(CursorPos(), QString(), ui->coScript->toolTip(), entries, true, index))
        ui->coScript->setEntries(entries, index);
}

void ExecutePage::onClearScriptList()
{
    if (ConfirmDialog(CursorPos(), gettext("Remove all items from list?")))
        ui->coScript->clear();
}

void ExecutePage::onProgramInfo()
{
    InfoDialog(BottomRightPos(ui->InfoBtn), m_settings.ProgVersName + QStringLiteral(" - ") +
                                                m_settings.ProgVersDate + u'\n' + Copyright +
                                                u'\n' + Contact);
}

void ExecutePage::onQuit() { window()->close(); }

void ExecutePage::findInOutput() { ui->DosWindow->showFindBar(); }

void ExecutePage::openRecentRuns() { m_recent->showList(); }

// Runs a recent run again, but not while anything is running. The application is found by name; a
// renamed or removed one gives -1, and SelApp then stays as picking the script set it.
void ExecutePage::rerun(const RunSummary& run)
{
    if (m_run->isRunning() || m_series->isRunning())
        return;
    const auto& apps = m_settings.ScriptApps;
    const auto named = std::find_if(
        apps.begin(), apps.end(), [&run](const ScriptApp& a) { return a.Name == run.application; });
    const int app = named != apps.end() ? int(named - apps.begin()) : -1;
    // A file that is gone is named here, before the lists change (files are looked at first);
    // what the settings page mends is told as Apply tells it.
    if (const auto prepared = PrepareRun(m_settings, app, run.script, run.input);
        !prepared && prepared.error().kind == RunProblem::Kind::File) {
        showRunProblem(ui->bbRecentRuns, prepared.error());
        return;
    }
    takeScript(run.script);
    // The picker keeps one entry per file name: it now stands for the script that ran.
    ui->coScript->setItemData(ui->coScript->currentIndex(), run.script);
    int position = 0;
    if (!run.input.isEmpty()) {
        // Index i in filePaths corresponds to position i + 1 here. A file that is not listed gives
        // 0, and it is then added. An empty input keeps position 0.
        position = int(ui->lvFiles->filePaths().indexOf(run.input)) + 1;
        if (position == 0)
            position = AddFileEntry(run.input);
    }
    ui->lvFiles->selectPosition(position);
    if (app >= 0)
        m_settings.SelApp = app;
    startRun();
}

// Saves the document the pane shows, which may be a result row's output rather than the last
// single run's.
void ExecutePage::onSaveOutput()
{
    QString folder = m_saveFolder;
    if (folder.isEmpty())
        folder = m_settings.DocRoot;
    if (folder.isEmpty())
        folder = m_settings.UserPath;
    // Standard output alone is what the script made; the rest is for reading.
    const OutputSaver::Content contents[] = {OutputSaver::Content::StandardOutput,
                                             OutputSaver::Content::Everything};
    // Index 0 of the dialog's choices selects standard output only and index 1 everything shown,
    // matching the order of contents.
    int content = 0;
    const QString path = SaveFileName(
        this, gettext("Save output as"), AddPathDelimiter(folder) + gettext("output.txt"),
        gettext("Text files|*.txt|all|*.*"), gettext("Save:"),
        {gettext("Standard output only"), gettext("Everything shown")}, content);
    if (path.isEmpty())
        return;
    // The folder is kept for this session; the next dialog adds the delimiter.
    m_saveFolder = QFileInfo(path).absolutePath();
    SaveOutput(this, ui->DosWindow->document()->store(), path, contents[content]);
}

void ExecutePage::openPickerList()
{
    // Focus moves to the picker first, so keyboard input stays there once the popup closes.
    ui->coScript->setFocus();
    ui->coScript->showPopup();
}

bool ExecutePage::outputKeepsItsCopyKey() const
{
    const QWidget* focus = window()->focusWidget();
    // Focus on the pane or on any widget inside it counts as focus on the pane.
    const bool inPane = focus && (focus == ui->DosWindow || ui->DosWindow->isAncestorOf(focus));
    return inPane && ui->DosWindow->hasSelectedText();
}

bool ExecutePage::resultsHaveFocus() const
{
    const QWidget* focus = window()->focusWidget();
    return focus && (focus == ui->lvResults || ui->lvResults->isAncestorOf(focus));
}

QString ExecutePage::selectedFilePath() const
{
    return ui->lvFiles->filePath(ui->lvFiles->selectedPosition());
}

// True when EditorProgram finds a program in the stored editor command line.
bool ExecutePage::hasTextEditor() const { return !EditorProgram(m_settings.Editor).isEmpty(); }

} // namespace korvex
