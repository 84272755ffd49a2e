// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/RecentRuns.h"

#include "i18n/Translate.h"
#include "mainwin/RunControl.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"
#include "widgets/MessageDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <utility>

namespace korvex {

namespace {

// Runs that end close together are written once.
constexpr int SaveDelayMilliseconds = 1000;

QString Outcome(const RunResult& result)
{
    switch (result.outcome) {
    case RunResult::Outcome::Exited:
        // An exited run with a nonzero signal shows the signal in place of its exit code.
        if (result.signal != 0)
            return FormatText(gettext("signal %u"), {QString::number(result.signal)});
        return FormatText(gettext("exit code %d"), {QString::number(result.exitCode)});
    case RunResult::Outcome::TimedOut:
        return gettext("time limit");
    case RunResult::Outcome::Stopped:
        return gettext("stopped");
    case RunResult::Outcome::FailedToStart:
        return gettext("failed to start");
    }
    return {};
}

QString FileName(const QString& path)
{
    return path.isEmpty() ? gettext("<none>") : ReadableText(QFileInfo(path).fileName());
}

QString Argument(const QString& argument)
{
    // Quoting on a space or either quote mark keeps each argument one visible piece when the
    // command is joined with spaces in the hint.
    return QuoteIfNeeded(ReadableText(argument), QStringLiteral(" \"'"));
}

// The whole run, for the entry's hint.
QString Details(const RunSummary& run)
{
    QStringList command{Argument(run.command.program)};
    for (const QString& a : run.command.arguments)
        command.append(Argument(a));
    return FormatText(gettext("Script: %s\nFile: %s\nApplication: %s\nCommand: %s\n"
                              "Time: %u ms, output: %u bytes, error output: %u bytes"),
                      {ReadableText(run.script),
                       run.input.isEmpty() ? gettext("<none>") : ReadableText(run.input),
                       run.application, command.join(u' '), QString::number(run.elapsedMs),
                       QString::number(run.outputBytes), QString::number(run.errorBytes)});
}

// Runs that differ only in when they ran and how it went are one entry.
bool SameRun(const RunSummary& a, const RunSummary& b)
{
    // Start time, result, duration and byte counts are left out of the comparison, so reruns of
    // one command fold into one entry.
    return a.application == b.application && a.script == b.script && a.input == b.input &&
           a.command == b.command;
}

// The list of runs: a search field over it, the newest first, Enter runs the chosen one.
class RecentRunsDialog : public QDialog {
public:
    RecentRunsDialog(const QList<RunSummary>& runs, bool idle, QWidget* parent)
        : QDialog(parent), m_search(new QLineEdit(this)), m_list(new QTreeWidget(this))
    {
        setObjectName(QStringLiteral("RecentRunsDlg"));
        setWindowTitle(gettext("Recent runs"));
        m_search->setObjectName(QStringLiteral("edSearchRuns"));
        m_search->setPlaceholderText(gettext("Search"));
        m_search->setClearButtonEnabled(true);
        // The filter on the search field forwards the moving keys to the list; see eventFilter.
        m_search->installEventFilter(this);
        m_list->setObjectName(QStringLiteral("lvRuns"));
        m_list->setRootIsDecorated(false);
        m_list->setUniformRowHeights(true);
        m_list->setAllColumnsShowFocus(true);
        m_list->setHeaderLabels({gettext("Script"), gettext("File"), gettext("Last run"),
                                 gettext("Result"), gettext("Runs")});
        auto* buttons = new QDialogButtonBox(this);
        m_run = buttons->addButton(gettext("&Run"), QDialogButtonBox::AcceptRole);
        m_run->setObjectName(QStringLiteral("btRun"));
        m_run->setDefault(true);
        buttons->addButton(QDialogButtonBox::Close);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_search);
        layout->addWidget(m_list);
        layout->addWidget(buttons);
        fill(runs, idle);
        connect(buttons, &QDialogButtonBox::accepted, this, &RecentRunsDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(m_search, &QLineEdit::textChanged, this, &RecentRunsDialog::filter);
        connect(m_list, &QTreeWidget::itemActivated, this, &RecentRunsDialog::accept);
        connect(m_list, &QTreeWidget::currentItemChanged, this,
                [this, idle] { m_run->setEnabled(idle && chosen()); });
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_run->setEnabled(idle && chosen());
        // The dialog asks for 640 by 400 but never more than nine tenths of the available screen,
        // taken from the parent's screen when there is a parent.
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        resize(std::min(640, room.width()), std::min(400, room.height()));
        m_search->setFocus();
    }

    // The newest run of the chosen entry.
    const RunSummary* chosen() const
    {
        const QTreeWidgetItem* item = m_list->currentItem();
        const QVariant index = item ? item->data(0, Qt::UserRole) : QVariant();
        // The "No runs yet" line carries no index, and a hidden item was filtered out, so neither
        // counts as a choice.
        if (!index.isValid() || item->isHidden())
            return nullptr;
        return &m_entries[index.toInt()];
    }

protected:
    // The list answers the keys that move in it while typing goes to the search field.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_search && event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // Returning true after forwarding keeps the search field from handling the same
                // key.
                QCoreApplication::sendEvent(m_list, event);
                return true;
            default:
                break;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

    void accept() override
    {
        // Enter in the list or on the default button ends the dialog only when a run can actually
        // start, so a busy or empty list stays open.
        if (m_run->isEnabled() && chosen())
            QDialog::accept();
    }

private:
    void fill(const QList<RunSummary>& runs, bool idle)
    {
        QList<int> counts;
        // Walking runs from its end, the first run met of each kind becomes the entry and later
        // matches only raise its count; runs A, B, A give A (2 runs, with the last A's time and
        // result) then B (1 run).
        for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
            const auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                           [&it](const RunSummary& r) { return SameRun(r, *it); });
            if (same != m_entries.end()) {
                // counts runs in step with m_entries, index by index.
                ++counts[same - m_entries.begin()];
                continue;
            }
            m_entries.append(*it);
            counts.append(1);
        }
        if (m_entries.isEmpty()) {
            // With no flags the placeholder cannot be selected or activated.
            auto* none = new QTreeWidgetItem(m_list, {gettext("No runs yet")});
            none->setFlags(Qt::NoItemFlags);
            return;
        }
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            const RunSummary& run = m_entries[i];
            auto* item =
                new QTreeWidgetItem(m_list, {FileName(run.script), FileName(run.input),
                                             QLocale().toString(run.started, QLocale::ShortFormat),
                                             Outcome(run.result), QString::number(counts[i])});
            // The entry's index is stored on the item so chosen and filter can find the run again
            // after rows are hidden.
            item->setData(0, Qt::UserRole, int(i));
            item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
            for (int column = 0; column < m_list->columnCount(); ++column)
                item->setToolTip(column, Details(run));
            // While a run is going, entries are shown disabled and cannot be activated.
            if (!idle)
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
        for (int column = 0; column < m_list->columnCount(); ++column)
            m_list->resizeColumnToContents(column);
    }

    // Shows the entries whose script, file, application or result hold every word typed.
    void filter(const QString& text)
    {
        // Empty or space-only text gives no words, and all_of over no words is true, so every
        // entry is shown again.
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        QTreeWidgetItem* first = nullptr;
        for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = m_list->topLevelItem(row);
            const QVariant index = item->data(0, Qt::UserRole);
            if (!index.isValid())
                continue;
            const RunSummary& run = m_entries[index.toInt()];
            // The result column's own text is searched, so words match the outcome as displayed,
            // e.g. "time limit".
            const QString haystack = ReadableText(run.script) + u'\n' + ReadableText(run.input) +
                                     u'\n' + run.application + u'\n' + item->text(3);
            const bool shown = std::all_of(words.begin(), words.end(), [&](const QString& w) {
                return haystack.contains(w, Qt::CaseInsensitive);
            });
            item->setHidden(!shown);
            if (shown && !first)
                first = item;
        }
        // When the current entry was hidden, the first shown one becomes current; none left sets
        // it to null, which disables Run.
        if (!m_list->currentItem() || m_list->currentItem()->isHidden())
            m_list->setCurrentItem(first);
    }

    QLineEdit* m_search;
    QTreeWidget* m_list;
    QPushButton* m_run = nullptr;
    QList<RunSummary> m_entries; // newest first, one per entry
};

} // namespace

RecentRuns::RecentRuns(QToolButton* button, const RunControl& run, QObject* parent)
    : QObject(parent), m_run(run), m_button(button), m_record(RunRecordPath())
{
    connect(button, &QToolButton::clicked, this, &RecentRuns::showList);
    m_saveDelay.setSingleShot(true);
    m_saveDelay.setInterval(SaveDelayMilliseconds);
    connect(&m_saveDelay, &QTimer::timeout, this, &RecentRuns::save);
}

RecentRuns::~RecentRuns()
{
    // Too late to tell anyone of a failure.
    if (m_pending) {
        // Errors are ignored here because no dialog can be shown any more.
        m_record.mergeFile();
        m_record.save();
    }
}

void RecentRuns::load()
{
    // The file is read only once per object, even when that reading failed; later calls return at
    // once.
    if (m_loaded)
        return;
    m_loaded = true;
    if (const Expected<void> loaded = m_record.load(); !loaded)
        ErrorDialog(loaded.error().message());
}

void RecentRuns::record(const RunSummary& run)
{
    load();
    m_record.append(run);
    m_pending = true;
    // The timer is not restarted while it runs, so writing follows within a second of the first
    // unsaved run: runs at 0, 400 and 900 ms are written together at 1000 ms.
    if (!m_saveDelay.isActive())
        m_saveDelay.start();
}

void RecentRuns::save()
{
    // Stopping the timer keeps a direct call from being followed by a second, empty write when the
    // timer fires.
    m_saveDelay.stop();
    if (!m_pending)
        return;
    m_pending = false;
    m_record.mergeFile();
    const Expected<void> saved = m_record.save();
    // exchange returns the old flag and sets it, so only the first failure shows a dialog; success
    // does not clear it, so later failures stay silent.
    if (saved || std::exchange(m_saveFailed, true))
        return;
    ErrorDialog(saved.error().message());
}

void RecentRuns::showList()
{
    load();
    // The dialog is built from the record as loaded, and its entries are usable only when no run
    // is going.
    RecentRunsDialog dialog(m_record.runs(), !m_run.isRunning(), m_button->window());
    // The chosen run is emitted as a copy taken before the dialog is destroyed at the end of this
    // function.
    if (dialog.exec() == QDialog::Accepted && dialog.chosen())
        Q_EMIT rerunRequested(*dialog.chosen());
}

} // namespace korvex
