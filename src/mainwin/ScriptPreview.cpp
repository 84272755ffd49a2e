// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/ScriptPreview.h"

#include "core/Settings.h"
#include "exec/ScriptRunner.h"
#include "i18n/Translate.h"
#include "mainwin/ErrorJump.h"
#include "output/OutputDocument.h"
#include "output/OutputView.h"
#include "text/LineDiff.h"
#include "text/StringUtils.h"
#include "widgets/ChangesView.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ScriptEditor.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace korvex {

namespace {

// The pause after the last change that starts a run.
constexpr int DelayMilliseconds = 120;
// Error output beyond this tells nothing more about a refusal of the sandbox.
constexpr qsizetype KeptErrorBytes = 64 * 1024;
// The last good output is drawn at half opacity, so it reads as older than the errors above it.
constexpr double GreyedOpacity = 0.5;
// Past this many removed and added lines, what differs is shown paired in order; it bounds the
// comparison's time and memory.
constexpr int MaxEdits = 1000;

// These two values are what Settings.PreviewSide holds: Beside when the pane sits to the right of
// the editor, Below when it sits under it.
enum Side { Beside, Below };

QString TurnOnQuestion(const QString& name)
{
    return FormatText(gettext("Preview runs the script at every pause and may change files. Turn "
                              "it on for %s?"),
                      {name});
}

// No is the default button. Callers treat Cancel like No, since only Yes goes ahead.
QMessageBox::StandardButton Ask(const QWidget* anchor, const QString& question)
{
    return MessageDialogAt({}, question, MsgDlgType::mtConfirmation,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           QMessageBox::No, BottomLeftPos(anchor), 0, DefaultMonitor::dmActiveForm);
}

} // namespace

// Each change of the text restarts the single-shot delay, so one run starts 120 ms after the last
// keystroke rather than one per keystroke. The preview stays hidden until it is turned on, and
// equal stretch factors give the editor and the pane equal shares of any growth.
ScriptPreview::ScriptPreview(Settings& settings, ScriptEditor* editor, QAbstractButton* toggle,
                             InputSource input, TextSource text, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_editor(editor), m_toggle(toggle),
      m_input(std::move(input)), m_text(std::move(text))
{
    QWidget* page = editor->parentWidget();
    m_splitter = new QSplitter(page);
    m_splitter->setChildrenCollapsible(false);
    // The editor's share of the page goes to the splitter.
    m_splitter->setSizePolicy(editor->sizePolicy());
    // replaceWidget hands back the layout item that held the editor. Deleting that item frees the
    // item only, not the editor, which the splitter takes next.
    delete page->layout()->replaceWidget(editor, m_splitter);
    m_splitter->addWidget(editor);
    m_splitter->addWidget(this);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    createControls();
    hide();
    m_delay.setSingleShot(true);
    m_delay.setInterval(DelayMilliseconds);
    connect(&m_delay, &QTimer::timeout, this, &ScriptPreview::runNow);
    connect(m_toggle, &QAbstractButton::toggled, this, &ScriptPreview::turn);
    connect(m_editor, &ScriptEditor::textChanged, this, &ScriptPreview::textChanged);
    // Only the pane's size (index 1) is kept, so applyLayout can restore it on the next show.
    connect(m_splitter, &QSplitter::splitterMoved, this,
            [this] { m_settings.PreviewSize = m_splitter->sizes().value(1); });
}

// A QThread may not be deleted while it runs, so a comparison still going is waited for first.
ScriptPreview::~ScriptPreview()
{
    if (m_comparing) {
        m_comparing->wait();
        delete m_comparing;
    }
}

void ScriptPreview::createControls()
{
    setObjectName(QStringLiteral("Preview"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("PreviewStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->hide();
    m_withoutSandbox = new QPushButton(gettext("Preview without sandbox"), this);
    m_withoutSandbox->setObjectName(QStringLiteral("PreviewWithoutSandbox"));
    m_withoutSandbox->hide();
    connect(m_withoutSandbox, &QAbstractButton::clicked, this, &ScriptPreview::askWithoutSandbox);
    m_side = new QToolButton(this);
    m_side->setAutoRaise(true);
    m_side->setFocusPolicy(Qt::TabFocus);
    // Switching sides resets the kept size to 0, so the new orientation starts split in half
    // instead of taking a width as a height.
    connect(m_side, &QAbstractButton::clicked, this, [this] {
        m_settings.PreviewSide = m_settings.PreviewSide == Below ? Beside : Below;
        m_settings.PreviewSize = 0;
        applyLayout();
    });
    m_showChanges = new QToolButton(this);
    m_showChanges->setObjectName(QStringLiteral("PreviewShowChanges"));
    m_showChanges->setText(gettext("Changes"));
    m_showChanges->setToolTip(
        gettext("Show the input beside the output, the changed lines marked"));
    m_showChanges->setCheckable(true);
    m_showChanges->setAutoRaise(true);
    m_showChanges->setFocusPolicy(Qt::TabFocus);
    // Turning Changes on starts a comparison of the last good input and output. Turning it off
    // only swaps which parts are visible.
    connect(m_showChanges, &QAbstractButton::toggled, this, [this](bool on) {
        showParts();
        if (on)
            compare();
    });
    m_changes = new ChangesView(this);
    m_changes->setObjectName(QStringLiteral("PreviewChanges"));
    m_changes->hide();
    m_view = new OutputView(this);
    m_view->setObjectName(QStringLiteral("PreviewOutput"));
    m_jump = new ErrorJump(m_view, this);
    m_view->setMarkHint(gettext("Click or press Enter to go to this line of the script"));
    // Clicks on messages that name other files are ignored; only places in the edited script are
    // sent to the editor.
    connect(m_jump, &ErrorJump::placeRequested, this, [this](const QString& path, int line) {
        if (QFileInfo(path) == QFileInfo(m_sandbox.scriptPath()))
            Q_EMIT lineRequested(line);
    });
    m_lastGoodTitle = new QLabel(gettext("last good output"), this);
    m_lastGoodView = new OutputView(this);
    m_lastGoodView->setObjectName(QStringLiteral("PreviewLastGood"));
    auto* greyed = new QGraphicsOpacityEffect(m_lastGoodView);
    greyed->setOpacity(GreyedOpacity);
    m_lastGoodView->setGraphicsEffect(greyed);
    m_lastGoodTitle->hide();
    m_lastGoodView->hide();

    auto* header = new QHBoxLayout;
    header->addWidget(m_status, 1);
    header->addWidget(m_withoutSandbox);
    header->addStretch();
    header->addWidget(m_showChanges, 0, Qt::AlignRight | Qt::AlignTop);
    header->addWidget(m_side, 0, Qt::AlignRight | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(header);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_lastGoodTitle);
    layout->addWidget(m_lastGoodView, 1);
    layout->addWidget(m_changes, 1);
}

// The kept size is capped at nine tenths of the splitter, and 0 means half. For example, with a
// total of 800 and a kept size of 900, the pane gets min(900, 720) = 720 and the editor 80. A
// splitter not yet laid out (total 0) keeps its sizes.
void ScriptPreview::applyLayout()
{
    const bool below = m_settings.PreviewSide == Below;
    m_splitter->setOrientation(below ? Qt::Vertical : Qt::Horizontal);
    m_side->setText(below ? gettext("Beside") : gettext("Below"));
    m_side->setToolTip(below ? gettext("Show the preview beside the editor")
                             : gettext("Show the preview below the editor"));
    const int total = below ? m_splitter->height() : m_splitter->width();
    const int size =
        m_settings.PreviewSize > 0 ? std::min(m_settings.PreviewSize, total * 9 / 10) : total / 2;
    if (total > 0)
        m_splitter->setSizes({total - size, size});
}

// The application is taken even when the script is unchanged. A new path drops the run, both
// outputs and the compared pair. The toggle is set under a signal blocker so that turn() neither
// asks nor rewrites the settings, and mayRun(false) keeps a preview off without asking when its
// application is not allowed.
void ScriptPreview::setScript(const QString& path, int app)
{
    m_app = app;
    if (path == m_script)
        return;
    m_script = path;
    m_newUnsandboxed = false;
    endRun();
    m_shown.reset();
    m_lastGood.reset();
    m_shownGood = false;
    m_goodInput.clear();
    m_goodOutput.clear();
    m_changes->setComparison({}, {}, {});
    showParts();
    const bool on = m_settings.PreviewScripts.contains(path) && mayRun(false);
    const QSignalBlocker block(m_toggle);
    m_toggle->setChecked(on);
    setVisible(on);
}

// The sandbox choice is read under the old key (or the new-script flag) before m_script becomes
// the new path, then stored under the new path together with the toggle's state.
void ScriptPreview::scriptSavedAs(const QString& path)
{
    const bool unsandboxed =
        m_script.isEmpty() ? m_newUnsandboxed : m_settings.UnsandboxedScripts.contains(m_script);
    m_script = path;
    remember(m_settings.PreviewScripts, m_toggle->isChecked());
    remember(m_settings.UnsandboxedScripts, unsandboxed);
}

// Removing before appending keeps at most one copy of the path. An unsaved script (empty path) is
// not recorded.
void ScriptPreview::remember(QStringList& list, bool in)
{
    if (m_script.isEmpty())
        return;
    list.removeAll(m_script);
    if (in)
        list.append(m_script);
}

// A refusal unchecks the toggle under a blocker, so turn(false) is not entered again.
void ScriptPreview::turn(bool on)
{
    if (on && !mayRun(true)) {
        const QSignalBlocker block(m_toggle);
        m_toggle->setChecked(false);
        return;
    }
    remember(m_settings.PreviewScripts, on);
    setVisible(on);
    if (on) {
        m_delay.start();
    } else {
        m_delay.stop();
        endRun();
    }
}

// The splitter's size is known only once it is shown, so the layout is applied here.
void ScriptPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyLayout();
    // The input chosen on the execute page may be another one by now.
    if (m_toggle->isChecked())
        m_delay.start();
}

// An allowed application is either listed in PreviewApps or taken by the sandbox. A Yes adds its
// name to PreviewApps, so that application is not asked about again.
bool ScriptPreview::mayRun(bool ask)
{
    // Without an application the run says what is missing.
    if (m_app < 0 || m_app >= m_settings.ScriptApps.size())
        return true;
    const ScriptApp& app = m_settings.ScriptApps[m_app];
    if (m_settings.PreviewApps.contains(app.Name) || m_sandbox.takesSandbox(app))
        return true;
    if (!ask)
        return false;
    // No is not kept: a later press of the button asks again rather than doing nothing.
    if (Ask(m_toggle, TurnOnQuestion(app.Name)) != QMessageBox::Yes)
        return false;
    m_settings.PreviewApps.append(app.Name);
    return true;
}

// The choice to run without the sandbox is kept per saved path. An unsaved script uses
// m_newUnsandboxed instead.
bool ScriptPreview::sandboxed()
{
    if (m_app < 0 || m_app >= m_settings.ScriptApps.size())
        return false;
    const bool unsandboxed =
        m_script.isEmpty() ? m_newUnsandboxed : m_settings.UnsandboxedScripts.contains(m_script);
    return !unsandboxed && m_sandbox.takesSandbox(m_settings.ScriptApps[m_app]);
}

// After a Yes the run starts at once rather than waiting for the delay.
void ScriptPreview::askWithoutSandbox()
{
    const QString name =
        m_script.isEmpty() ? gettext("New script") : QFileInfo(m_script).fileName();
    if (Ask(m_withoutSandbox, TurnOnQuestion(name)) != QMessageBox::Yes)
        return;
    // For an unsaved script only the flag holds the choice, because remember does nothing without
    // a path.
    m_newUnsandboxed = m_script.isEmpty();
    remember(m_settings.UnsandboxedScripts, true);
    m_withoutSandbox->hide();
    m_status->hide();
    runNow();
}

void ScriptPreview::textChanged()
{
    if (!m_toggle->isChecked())
        return;
    // A run of an older text shows nothing any more, and might not end by itself.
    endRun();
    m_delay.start();
}

// The runner goes before the document it writes into.
void ScriptPreview::endRun()
{
    m_runner.reset(); // ends the child's whole run
    m_running.reset();
}

// An unsaved script is named after the application's default extension. For example, with DefExt
// "awk" the name is "script.awk".
void ScriptPreview::runNow()
{
    endRun();
    if (!m_toggle->isChecked())
        return;
    QString name = m_script.isEmpty() ? gettext("script") : QFileInfo(m_script).fileName();
    if (m_script.isEmpty() && m_app >= 0 && m_app < m_settings.ScriptApps.size())
        name += u'.' + m_settings.ScriptApps[m_app].DefExt;
    m_runSandboxed = sandboxed();
    const std::expected<PreparedRun, RunProblem> run = m_sandbox.prepare(
        m_settings, m_app, name, m_text(), m_input ? m_input() : QString(), m_runSandboxed);
    // When preparing fails, only the status shows the problem. No runner starts, and the output
    // shown before stays in place.
    if (!run) {
        m_status->setText(run.error().failure.message());
        m_status->show();
        return;
    }
    // Each run writes into a fresh document. The pane keeps showing the previous one until showRun
    // swaps them.
    m_running = std::make_unique<OutputDocument>();
    m_running->setLineTest(&ErrorJump::namesPlace);
    m_errors.clear();
    m_standard.clear();
    m_outputBytes = 0;
    m_cut = false;
    m_runner = std::make_unique<ScriptRunner>();
    connect(m_runner.get(), &ScriptRunner::output, this, &ScriptPreview::takeOutput);
    connect(m_runner.get(), &ScriptRunner::finished, this, &ScriptPreview::finished);
    m_clock.start();
    m_runner->start(run->request);
}

// Once the output is cut, later chunks are dropped. Error text is kept up to about 64 KiB; the
// check comes before appending, so one chunk may pass that mark.
void ScriptPreview::takeOutput(const QByteArray& text, OutputStream stream)
{
    if (m_cut)
        return;
    if (stream == OutputStream::Error && m_errors.size() < KeptErrorBytes)
        m_errors += text;
    const qint64 room = qint64(m_settings.PreviewOutputMB) * 1024 * 1024 - m_outputBytes;
    QByteArrayView part = text;
    // For example, with a limit of 1 MB (1048576 bytes), 1048000 bytes already taken and a
    // 1000-byte chunk whose last newline within the first 576 bytes is at 300, 301 bytes are kept
    // and the run is stopped. With no newline there, all 576 bytes are kept.
    if (text.size() > room) {
        // What fits, up to its last line end when it has one.
        part = part.first(room);
        if (const qsizetype end = part.lastIndexOf('\n'); end >= 0)
            part = part.first(end + 1);
        m_cut = true;
        m_runner->stop();
    }
    m_outputBytes += part.size();
    if (stream == OutputStream::Standard)
        m_standard += part;
    // A chunk that fits whole is passed on without making a new array.
    m_running->append(part.size() == text.size() ? text : part.toByteArray(), stream);
}

// Output cut at the limit counts as good, as does an exit with code 0. A time-out, a failing exit
// code and any other outcome do not.
void ScriptPreview::finished(const RunResult& result)
{
    const qint64 ms = m_clock.elapsed();
    bool good = m_cut;
    QString line;
    if (m_cut) {
        line = FormatText(gettext("preview cut at %u MB"),
                          {QString::number(m_settings.PreviewOutputMB)});
    } else if (result.outcome == RunResult::Outcome::Exited) {
        good = result.exitCode == 0;
        line = FormatText(gettext("exit code %u, %u ms"),
                          {QString::number(result.exitCode), QString::number(ms)});
    } else if (result.outcome == RunResult::Outcome::TimedOut) {
        line = FormatText(gettext("preview stopped after %u s"),
                          {QString::number(result.timeLimitSeconds)});
    } else {
        line = ReportLine(result);
    }
    m_running->appendReport(line, false, good ? OutputKind::Report : OutputKind::Failure);
    m_running->complete();
    if (good) {
        // A good run becomes the pair that Changes compares. Its standard output moves out of
        // m_standard.
        m_goodInput = m_sandbox.inputCopy();
        m_goodOutput = std::exchange(m_standard, {});
        if (m_showChanges->isChecked())
            compare();
    }
    // A refusal is offered the unsandboxed button only for a failed run that used the sandbox and
    // whose error text SandboxRefused recognizes.
    showRun(good, !good && m_runSandboxed && SandboxRefused(QString::fromUtf8(m_errors)));
}

// With Changes the comparison takes the place of the good output; errors stay above it.
void ScriptPreview::showParts()
{
    // The output view hides only when Changes is on and the shown run was good; a failing run's
    // errors stay above the comparison.
    const bool changes = m_showChanges->isChecked();
    m_view->setVisible(!changes || !m_shownGood);
    const bool greyed = m_lastGood != nullptr && !changes;
    m_lastGoodTitle->setVisible(greyed);
    m_lastGoodView->setVisible(greyed);
    m_changes->setVisible(changes);
}

// The thread works on copies of the pair and hands its rows back through a shared vector. MaxEdits
// bounds how long the work takes.
void ScriptPreview::compare()
{
    // One comparison at a time; the newest good run is compared once it is through.
    if (m_comparing) {
        m_compareAgain = true;
        return;
    }
    auto rows = std::make_shared<std::vector<DiffRow>>();
    m_comparing = QThread::create([rows, before = m_goodInput, after = m_goodOutput] {
        *rows = DiffLines(SplitLines(before), SplitLines(after), MaxEdits);
    });
    connect(m_comparing, &QThread::finished, this,
            [this, rows, before = m_goodInput, after = m_goodOutput] {
                // m_comparing is cleared before compare() may run again, so the repeat is not
                // taken for a busy thread. A repeat replaces stale rows instead of showing them.
                QThread* done = std::exchange(m_comparing, nullptr);
                done->wait();
                delete done;
                if (std::exchange(m_compareAgain, false))
                    compare();
                else
                    m_changes->setComparison(before, after, std::move(*rows));
            });
    m_comparing->start();
}

// A good run drops any last good output. A failed run keeps the existing last good output, or
// turns a good shown output into it. A failure after a failure with none kept shows no last good
// output.
void ScriptPreview::showRun(bool good, bool refused)
{
    // The output of a good run is the last good one until a good run replaces it.
    std::unique_ptr<OutputDocument> shown = std::move(m_running);
    std::unique_ptr<OutputDocument> lastGood;
    if (!good && m_lastGood)
        lastGood = std::move(m_lastGood);
    else if (!good && m_shownGood)
        lastGood = std::move(m_shown);
    m_view->setDocument(shown.get());
    m_lastGoodView->setDocument(lastGood.get());
    // The jump is bound to this run's script path and folder, so clicks resolve against the files
    // that produced the output.
    m_jump->startRun(m_sandbox.scriptPath(), m_sandbox.workingFolder());
    // Only now are the documents no view shows any more let go.
    m_shown = std::move(shown);
    m_lastGood = std::move(lastGood);
    m_shownGood = good;
    showParts();
    m_status->setText(
        refused ? gettext("gawk's sandbox refused what the script asks for: running commands, "
                          "writing files or reading further files.")
                : QString());
    m_status->setVisible(refused);
    m_withoutSandbox->setVisible(refused);
}

} // namespace korvex
