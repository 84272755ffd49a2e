// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/OutputStream.h"
#include "exec/PreviewRun.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QPushButton;
class QSplitter;
class QThread;
class QToolButton;

namespace korvex {

class ChangesView;
class ErrorJump;
class OutputDocument;
class OutputView;
class ScriptEditor;
class ScriptRunner;
struct RunResult;
struct Settings;

/// The editor's live preview: while it is on, the edited text runs a moment after each change
/// on the input file selected on the execute page, in a private folder (PreviewSandbox), and
/// its output shows in a pane beside the editor. While the text fails, the output of its last
/// good run stays below the errors, greyed. Changes shows the input beside the last good output,
/// compared line by line away from the window's thread.
class ScriptPreview : public QWidget {
    Q_OBJECT
public:
    /// The input file selected on the execute page; empty for none.
    using InputSource = std::function<QString()>;
    /// The edited text as saving writes it.
    using TextSource = std::function<QByteArray()>;

    /// Takes the editor's place in its layout, in a splitter with the pane; toggle turns the
    /// preview on and off.
    ScriptPreview(Settings& settings, ScriptEditor* editor, QAbstractButton* toggle,
                  InputSource input, TextSource text, QWidget* parent);
    ~ScriptPreview() override;

    /// The edited script is now the one at path (empty: a new one) of application app: its
    /// preview is on as it was last left. The same script again only takes the application.
    void setScript(const QString& path, int app);

    /// The edited text was saved as path: what the preview remembers goes with it.
    void scriptSavedAs(const QString& path);

Q_SIGNALS:
    /// The line (counted from 1) of the edited text is to be shown.
    void lineRequested(int line);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void turn(bool on);
    void applyLayout();
    bool mayRun(bool ask);
    bool sandboxed();
    void askWithoutSandbox();
    void textChanged();
    void runNow();
    void endRun();
    void takeOutput(const QByteArray& text, OutputStream stream);
    void finished(const RunResult& result);
    void showRun(bool good, bool refused);
    void showParts();
    void compare();
    void remember(QStringList& list, bool in);

    Settings& m_settings;
    ScriptEditor* m_editor;
    QAbstractButton* m_toggle;
    InputSource m_input;
    TextSource m_text;
    QSplitter* m_splitter = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_withoutSandbox = nullptr;
    QToolButton* m_side = nullptr;
    QToolButton* m_showChanges = nullptr;
    ChangesView* m_changes = nullptr;
    OutputView* m_view = nullptr;
    QLabel* m_lastGoodTitle = nullptr;
    OutputView* m_lastGoodView = nullptr;
    ErrorJump* m_jump = nullptr;
    PreviewSandbox m_sandbox;
    std::unique_ptr<ScriptRunner> m_runner;
    std::unique_ptr<OutputDocument> m_running;
    std::unique_ptr<OutputDocument> m_shown;
    std::unique_ptr<OutputDocument> m_lastGood;
    QByteArray m_errors;   // error output of the run going, enough to tell a sandbox refusal
    QByteArray m_standard; // standard output of the run going
    QByteArray m_goodInput;
    QByteArray m_goodOutput;
    QThread* m_comparing = nullptr;
    bool m_compareAgain = false; // the last good run changed while it was compared
    qint64 m_outputBytes = 0;
    bool m_cut = false;
    bool m_shownGood = false;
    bool m_runSandboxed = false;
    QElapsedTimer m_clock;
    QTimer m_delay;
    QString m_script;
    int m_app = -1;
    bool m_newUnsandboxed = false; // a script without a file runs without the sandbox
};

} // namespace korvex
