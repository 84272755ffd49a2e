// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/ScriptApp.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <memory>

namespace Ui {
class AppDialog;
}

namespace korvex {

class ShellDirDialog;

/// Edits one script-processing application: its name, extensions, interpreter, manuals,
/// command line and script folder.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    /// dirDialog picks the script folder; userPath is the folder it starts from when none is
    /// set, progPath the folder the interpreter and manual choosers start in.
    AppDialog(ShellDirDialog& dirDialog, const QString& userPath, const QString& progPath,
              QWidget* parent = nullptr);
    ~AppDialog() override;

    /// Shows ScApp modally with the top-left corner at APos (fitted into the work area), or
    /// centred when a coordinate is negative. On OK the six fields are taken over as typed (a
    /// leading "~" of the script folder expanded) and DefExt becomes the first extension; Filter
    /// stays. OK refuses a typed script folder that does not exist. Returns false, changing
    /// nothing, otherwise.
    bool Execute(QPoint APos, ScriptApp& ScApp);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setIcons();
    void connectHandlers();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void onChooseInterpreter();
    void onChooseManuals();
    void onInsertScriptPlaceholder();
    void onInsertFilePlaceholder();
    void onChooseScriptDir();
    void onOk();
    void insertPlaceholder(const QString& placeholder);
    void place();

    std::unique_ptr<Ui::AppDialog> ui;
    ShellDirDialog& m_dirDialog;
    QString m_userPath;
    QString m_progPath;
    QPoint m_pos;
};

} // namespace korvex
