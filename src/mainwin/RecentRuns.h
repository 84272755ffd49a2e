#pragma once

#include "exec/RunRecord.h"

#include <QObject>
#include <QTimer>

class QMenu;
class QToolButton;

namespace korvex {

class RunControl;

/// The record of runs behind the execute page's "Recent runs" button: each finished run is
/// added, the file is written soon after and when the page goes, and the button's menu lists
/// the runs newest first; choosing one asks for it to run again.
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

    /// The menu's text for a run: script, input file, start time and outcome.
    static QString EntryText(const RunSummary& run);

Q_SIGNALS:
    void rerunRequested(const korvex::RunSummary& run);

private:
    void fillMenu();

    const RunControl& m_run;
    QMenu* m_menu;
    RunRecord m_record;
    bool m_loaded = false;
    bool m_pending = false;
    bool m_saveFailed = false; // told once, not after every run
    QTimer m_saveDelay;
};

} // namespace korvex
