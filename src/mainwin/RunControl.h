#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QAction;
class QPushButton;

namespace korvex {

class OutputView;
class ScriptRunner;
struct RunRequest;
struct RunResult;

/// Runs one script at a time for the execute page: while it runs, Apply shows Stop and the
/// seconds gone by and the menu's Apply is off; output and the report line go to the pane, a
/// failed start to a message box.
class RunControl : public QObject {
    Q_OBJECT
public:
    RunControl(QPushButton* apply, QAction* menuApply, OutputView* pane, QObject* parent);
    ~RunControl() override;

    bool isRunning() const;

    /// Starts the run; the pane was emptied by the caller.
    void start(const RunRequest& request);

    /// Asks the running script to end; it reports that the user stopped it.
    void stop();

    /// Ends a running script at once, without a report.
    void end();

private:
    void createRunner();
    void finished(const RunResult& result);
    void showRunning(bool running);
    void showElapsed();

    QPushButton* m_apply;
    QAction* m_menuApply;
    OutputView* m_pane;
    std::unique_ptr<ScriptRunner> m_runner;
    QElapsedTimer m_clock;
    QTimer m_ticker;
    QString m_applyCaption; // Apply's own caption and hint, given back when a run ends
    QString m_applyHint;
};

} // namespace korvex
