// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "widgets/ScriptEditor.h"

#include <QDialog>

#include <memory>

class QComboBox;

namespace Ui {
class FindReplDialog;
}

namespace korvex {

/// The non-modal find and replace window. It searches nothing itself: it keeps the texts,
/// their histories (20 each, newest first) and the options, and asks its owner to search
/// (find) or to replace (replace) with them.
class FindReplDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindReplDialog(QWidget* parent = nullptr);
    ~FindReplDialog() override;

    QString findText() const;
    /// Sets the search text; the action buttons are enabled exactly when it is not empty.
    void setFindText(const QString& text);
    QString replaceText() const;
    SynSearchOptions options() const { return fOptions; }
    /// Stores the options and sets the option controls from them.
    void setOptions(SynSearchOptions options);

    /// Shows the window in the replace or the find layout (or brings it to the front).
    bool Execute(bool replace);

Q_SIGNALS:
    /// One search for FindText with Options.
    void find();
    /// One replacement of FindText by ReplaceText, or all with ssoReplaceAll.
    void replace();

protected:
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    void connectHandlers();
    void addToHistory(QComboBox* combo);
    void enableButtons(bool enable);
    void setOption(SynSearchOption option, bool on);
    bool fromBeginning() const;
    void onSearch();
    void onRepeat();
    void onReplaceAll();
    void onStartChanged();
    void closeUnlessKept();

    std::unique_ptr<Ui::FindReplDialog> ui;
    SynSearchOptions fOptions;
    bool fReplace = false;
    bool fRepeat = false;
    bool m_placed = false;
};

} // namespace korvex
