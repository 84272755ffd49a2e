// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/EditStringListDlg.h"

#include "ui_EditStringListDlg.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ThemeIcon.h"
#include "widgets/TranslateComponent.h"

#include <QApplication>
#include <QPointer>
#include <QShortcut>

#include <algorithm>

namespace korvex {

namespace {

// The row of the selected entry, -1 when none is selected.
int SelectedRow(const QListWidget* list)
{
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// A negative row also clears the selection, so SelectedRow reports -1 afterwards.
void SelectRow(QListWidget* list, int row)
{
    list->setCurrentRow(row);
    if (row < 0)
        list->clearSelection();
}

} // namespace

EditStringListDialog::EditStringListDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::EditStringListDialog>())
{
    ui->setupUi(this);
    TranslateComponent(this, "dialogs");
    setIcons();
    connect(ui->UpBtn, &QToolButton::clicked, this, &EditStringListDialog::onMoveUp);
    connect(ui->DownBtn, &QToolButton::clicked, this, &EditStringListDialog::onMoveDown);
    connect(ui->btnDelete, &QPushButton::clicked, this, &EditStringListDialog::onRemove);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    createShortcuts();
}

void EditStringListDialog::setIcons()
{
    ui->btnDelete->setIcon(ThemeIcon(QStringLiteral("list-remove")));
    ui->UpBtn->setIcon(ThemeIcon(QStringLiteral("go-up")));
    ui->DownBtn->setIcon(ThemeIcon(QStringLiteral("go-down")));
    ui->OKBtn->setIcon(ThemeIcon(QStringLiteral("dialog-ok")));
    ui->CancelBtn->setIcon(ThemeIcon(QStringLiteral("dialog-cancel")));
}

void EditStringListDialog::createShortcuts()
{
    // Shortcuts of their own: a button's shortcut clicks only after a short animation,
    // so quickly repeated keys would be lost.
    const auto onList = [this](const QKeySequence& keys, void (EditStringListDialog::*handler)()) {
        // Parented to the list with WidgetShortcut context, so these keys act only while the list
        // has focus.
        auto* shortcut = new QShortcut(keys, ui->lbxStringList);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
        return shortcut;
    };
    onList(QKeySequence(Qt::CTRL | Qt::Key_Up), &EditStringListDialog::onMoveUp);
    onList(QKeySequence(Qt::CTRL | Qt::Key_Down), &EditStringListDialog::onMoveDown);
    // Kept so that Execute can turn the Delete key off when removing is not allowed.
    m_deleteKey = onList(QKeySequence(QKeySequence::Delete), &EditStringListDialog::onRemove);
}

EditStringListDialog::~EditStringListDialog() = default;

bool EditStringListDialog::Execute(QPoint at, const QString& title, const QString& description,
                                   StringItemList& items, bool allowRemove, int& index)
{
    // An empty title keeps whatever title the window already has.
    if (!title.isEmpty())
        setWindowTitle(title);
    ui->lbDesc->setText(description);
    ui->lbxStringList->clear();
    for (const StringListItem& entry : items) {
        auto* item = new QListWidgetItem(entry.Text, ui->lbxStringList);
        // Data is stored in UserRole and read back after OK, so each value stays with its text
        // through moves.
        item->setData(Qt::UserRole, entry.Data);
    }
    ui->btnDelete->setVisible(allowRemove);
    // Hiding the button alone would leave the Delete key working.
    m_deleteKey->setEnabled(allowRemove);
    QString remembered;
    // An index out of range, such as 5 for three items, selects nothing and leaves remembered
    // empty, so index comes back unchanged.
    if (index >= 0 && index < items.size()) {
        remembered = items[index].Text;
        SelectRow(ui->lbxStringList, index);
    } else {
        SelectRow(ui->lbxStringList, -1);
    }
    m_pos = at;
    ui->lbxStringList->setFocus();
    // Cancel returns before items is rebuilt, so items and index keep their values.
    if (exec() != QDialog::Accepted)
        return false;

    items.clear();
    for (int i = 0; i < ui->lbxStringList->count(); ++i) {
        const QListWidgetItem* item = ui->lbxStringList->item(i);
        items.append({item->text(), item->data(Qt::UserRole)});
    }
    // The remembered entry is found again by text, ignoring case, and the first match wins. With
    // items A, B, C and index 1, moving B up gives index 0; if B was removed, index becomes 0.
    if (!remembered.isEmpty()) {
        const auto found = std::find_if(items.cbegin(), items.cend(), [&](const auto& entry) {
            return entry.Text.compare(remembered, Qt::CaseInsensitive) == 0;
        });
        index = found == items.cend() ? 0 : static_cast<int>(found - items.cbegin());
    }
    return true;
}

void EditStringListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    place();
}

void EditStringListDialog::place() { move(PlacedPos(m_pos, frameGeometry().size())); }

// Only adjacent rows work: the upper row is taken out and put back one below, which swaps the
// pair. For p 2 and neighbour 1, row 1 moves to 2 and the selected entry ends at 1.
void EditStringListDialog::exchangeWithSelected(int p, int neighbour)
{
    QListWidget* list = ui->lbxStringList;
    const int upper = std::min(p, neighbour);
    list->insertItem(upper + 1, list->takeItem(upper));
    SelectRow(list, neighbour);
}

void EditStringListDialog::onMoveUp()
{
    const int p = SelectedRow(ui->lbxStringList);
    // The top entry, or having no selection, does nothing.
    if (p > 0)
        exchangeWithSelected(p, p - 1);
}

void EditStringListDialog::onMoveDown()
{
    const int p = SelectedRow(ui->lbxStringList);
    if (p >= 0 && p < ui->lbxStringList->count() - 1)
        exchangeWithSelected(p, p + 1);
}

void EditStringListDialog::onRemove()
{
    QListWidget* list = ui->lbxStringList;
    const int p = SelectedRow(list);
    if (p < 0)
        return;
    // takeItem only detaches the item from the list; the delete frees it.
    delete list->takeItem(p);
    // The entry that moved up into p is selected, or the new last one when the last entry was
    // removed (p 2 of three selects 1). An emptied list gets -1 and no selection.
    SelectRow(list, std::min(p, list->count() - 1));
}

bool EditStringList(QPoint at, const QString& title, const QString& description,
                    StringItemList& items, bool allowRemove, int& index)
{
    // Owned by the active window, which may be destroyed while the dialog runs.
    const QPointer<EditStringListDialog> dialog(
        new EditStringListDialog(QApplication::activeWindow()));
    const bool accepted = dialog->Execute(at, title, description, items, allowRemove, index);
    // If the active window was destroyed while the dialog ran, the QPointer is null and the delete
    // does nothing. Otherwise the dialog is freed now instead of staying a child of that window.
    delete dialog.data();
    return accepted;
}

} // namespace korvex
