#include "mainwin/RecentRuns.h"

#include "i18n/Translate.h"
#include "mainwin/RunControl.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"
#include "widgets/MessageDialogs.h"

#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include <utility>

namespace korvex {

namespace {

// Runs that end close together are written once.
constexpr int SaveDelayMilliseconds = 1000;

QString Outcome(const RunResult& result)
{
    switch (result.outcome) {
    case RunResult::Outcome::Exited:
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

} // namespace

RecentRuns::RecentRuns(QToolButton* button, const RunControl& run, QObject* parent)
    : QObject(parent), m_run(run), m_menu(new QMenu(button)), m_record(RunRecordPath())
{
    m_menu->setObjectName(QStringLiteral("pmRecentRuns"));
    m_menu->setToolTipsVisible(true);
    button->setMenu(m_menu);
    button->setPopupMode(QToolButton::InstantPopup);
    connect(m_menu, &QMenu::aboutToShow, this, &RecentRuns::fillMenu);
    m_saveDelay.setSingleShot(true);
    m_saveDelay.setInterval(SaveDelayMilliseconds);
    connect(&m_saveDelay, &QTimer::timeout, this, &RecentRuns::save);
}

RecentRuns::~RecentRuns()
{
    // Too late to tell anyone of a failure.
    if (m_pending) {
        m_record.mergeFile();
        m_record.save(nullptr);
    }
}

void RecentRuns::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const QString problem = m_record.load();
    if (!problem.isEmpty())
        ErrorDialog(problem);
}

void RecentRuns::record(const RunSummary& run)
{
    load();
    m_record.append(run);
    m_pending = true;
    if (!m_saveDelay.isActive())
        m_saveDelay.start();
}

void RecentRuns::save()
{
    m_saveDelay.stop();
    if (!m_pending)
        return;
    m_pending = false;
    m_record.mergeFile();
    QString error;
    if (m_record.save(&error) || std::exchange(m_saveFailed, true))
        return;
    ErrorDialog(error);
}

QString RecentRuns::EntryText(const RunSummary& run)
{
    const QString text = FileName(run.script) + QStringLiteral(" \u2013 ") + FileName(run.input) +
                         QStringLiteral(" \u2013 ") +
                         QLocale().toString(run.started, QLocale::ShortFormat) +
                         QStringLiteral(" \u2013 ") + Outcome(run.result);
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

void RecentRuns::fillMenu()
{
    load();
    m_menu->clear();
    const QList<RunSummary>& runs = m_record.runs();
    if (runs.isEmpty()) {
        m_menu->addAction(gettext("No runs yet"))->setEnabled(false);
        return;
    }
    const bool idle = !m_run.isRunning();
    for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
        QAction* entry = m_menu->addAction(EntryText(*it));
        entry->setToolTip(Details(*it));
        entry->setEnabled(idle);
        connect(entry, &QAction::triggered, this,
                [this, run = *it] { Q_EMIT rerunRequested(run); });
    }
}

} // namespace korvex
