// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/OutputSaving.h"

#include "i18n/Translate.h"
#include "text/StringUtils.h"
#include "widgets/MessageDialogs.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace korvex {

namespace {

// A save of this size shows its progress at once; a smaller one only if it takes a while.
constexpr qint64 LargeSave = qint64(64) << 20;
constexpr int ProgressDelayMilliseconds = 500;
constexpr int ProgressTick = 50;
constexpr int ProgressSteps = 1000;

} // namespace

bool SaveOutput(QWidget* parent, const OutputStore& store, const QString& path,
                OutputSaver::Content content)
{
    OutputSaver saver(store, path, content);
    QProgressDialog progress(FormatText(gettext("Saving output to %s..."), {path}),
                             gettext("Cancel"), 0, ProgressSteps, parent);
    progress.setObjectName(QStringLiteral("SaveProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // A save of LargeSave bytes or more shows the dialog at once; a smaller one shows it only if
    // it is still running after 500 ms, so a quick save never flashes a dialog on screen.
    progress.setMinimumDuration(saver.total() >= LargeSave ? 0 : ProgressDelayMilliseconds);

    QEventLoop loop;
    bool done = false;
    bool cancelled = false;
    QString error;
    QObject::connect(&saver, &OutputSaver::finished, &loop,
                     [&](bool wasCancelled, const QString& reason) {
                         done = true;
                         cancelled = wasCancelled;
                         error = reason;
                         loop.quit();
                     });
    // Cancel only asks the saver to stop; the loop still waits for finished, which then reports
    // wasCancelled.
    QObject::connect(&progress, &QProgressDialog::canceled, &saver, &OutputSaver::cancel);
    QTimer tick;
    tick.setInterval(ProgressTick);
    QObject::connect(&tick, &QTimer::timeout, &progress, [&saver, &progress] {
        // The dialog runs from 0 to ProgressSteps, so the fraction written is scaled to that
        // range, e.g. 32 of 128 bytes gives 250; a total of zero is skipped to avoid dividing by
        // it.
        if (saver.total() > 0)
            progress.setValue(int(saver.written() * ProgressSteps / saver.total()));
    });
    saver.start();
    tick.start();
    // Showing the dialog runs the events, in which the save may already end.
    progress.setValue(0);
    // If finished already came while setValue ran the events, loop.quit has already been called,
    // and exec would wait for a quit that never comes.
    if (!done)
        loop.exec();
    tick.stop();
    progress.hide();
    if (!error.isEmpty())
        ErrorDialog(error);
    // A cancelled save returns false without a dialog; only a reported reason is shown to the
    // user.
    return !cancelled && error.isEmpty();
}

} // namespace korvex
