// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/RunRecord.h"

#include <QObject>
#include <QTimer>

class QToolButton;

namespace korvex {

class RunControl;

/// The record of runs behind the execute page's "Recent runs" button: each finished run is
/// added, the file is written soon after and when the page goes, and the button opens a list
/// of the runs, newest first, with runs that differ only in their time folded into one entry;
/// choosing one asks for it to run again.
class RecentRuns : public QObject {
    Q_OBJECT
public:
    RecentRuns(QToolButton* button, const RunControl& run, QObject* parent);
    /// Writes what is not written yet, telling nobody of a failure.
    ~RecentRuns() override;

    /// Reads the record file now, telling the user when it had to be set aside.
    void load();
    void record(const RunSummary& run);
    /// Writes the record file if a run was added since it was last written; the first failure
    /// is told.
    void save();

    const RunRecord& runs() const { return m_record; }

    /// Opens the list of runs; a choice is asked for with rerunRequested.
    void showList();

Q_SIGNALS:
    void rerunRequested(const korvex::RunSummary& run);

private:
    const RunControl& m_run;
    QToolButton* m_button;
    RunRecord m_record;
    bool m_loaded = false;
    bool m_pending = false;
    bool m_saveFailed = false; // told once, not after every run
    QTimer m_saveDelay;
};

} // namespace korvex
