// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

namespace korvex {

class OutputView;

/// Leads from the error lines of the output in the pane to the places in the scripts they name:
/// for a click, Enter or a step selects the line there and asks for its place to be shown.
class ErrorJump : public QObject {
    Q_OBJECT
public:
    ErrorJump(OutputView* pane, QObject* parent);

    /// The line test of documents whose error lines lead to places (see
    /// OutputDocument::setLineTest): true when the line names a place in a script.
    static bool namesPlace(QStringView line);

    /// The pane now shows the output of a run of script in workingDir (empty: the current
    /// folder), which the places are taken from; the steps begin again at the first error.
    void startRun(const QString& script, const QString& workingDir);

    /// Goes to the next (or previous) error after the last one gone to, the first (or last)
    /// one after the ends; places named on lines in a row count once. False when the output
    /// names no place.
    bool step(bool forward);

Q_SIGNALS:
    /// The line (counted from 1) of the file is to be shown in the editor.
    void placeRequested(const QString& path, int line);

private:
    void goTo(qint64 line);

    OutputView* m_pane;
    QString m_script;
    QString m_workingDir;
    qint64 m_current = -1; // the pane's line of the error gone to last
};

} // namespace korvex
