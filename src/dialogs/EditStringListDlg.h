// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <memory>

class QShortcut;

namespace Ui {
class EditStringListDialog;
}

namespace korvex {

/// One entry of an edited list: its text and the value attached to it.
struct StringListItem {
    QString Text;
    QVariant Data;
    friend bool operator==(const StringListItem&, const StringListItem&) = default;
};
using StringItemList = QList<StringListItem>;

/// Lets the user reorder and, when allowed, remove the entries of a list.
class EditStringListDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditStringListDialog(QWidget* parent = nullptr);
    ~EditStringListDialog() override;

    /// Shows the dialog modally with its top-left corner at `at` (centred when a coordinate is
    /// negative); after OK, items holds the entries in their new order and index the new place
    /// of the entry that was at index (0 when it was removed). Returns false, changing
    /// nothing, on Cancel.
    bool Execute(QPoint at, const QString& title, const QString& description, StringItemList& items,
                 bool allowRemove, int& index);

protected:
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void onMoveUp();
    void onMoveDown();
    void onRemove();

private:
    void setIcons();
    void createShortcuts();
    // Exchanges the selected entry at p with the one at neighbour, which becomes selected.
    void exchangeWithSelected(int p, int neighbour);
    // Top-left at m_pos fitted into the work area, or centred when a coordinate is negative.
    void place();

    std::unique_ptr<Ui::EditStringListDialog> ui;
    QPoint m_pos;
    QShortcut* m_deleteKey = nullptr;
};

/// Runs a fresh EditStringListDialog with the arguments of EditStringListDialog::Execute.
bool EditStringList(QPoint at, const QString& title, const QString& description,
                    StringItemList& items, bool allowRemove, int& index);

} // namespace korvex
