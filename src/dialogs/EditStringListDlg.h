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

    /// Shows the dialog modally at APos (centred when a coordinate is negative); after OK,
    /// SList holds the entries in their new order and AIndex the new place of the entry that
    /// was at AIndex (0 when it was removed). Returns false, changing nothing, on Cancel.
    bool Execute(QPoint APos, const QString& Titel, const QString& Desc, StringItemList& SList,
                 bool ADelete, int& AIndex);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpBtnClick();
    void DownBtnClick();
    void btnDeleteClick();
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
bool EditStringList(QPoint APos, const QString& Titel, const QString& Desc, StringItemList& SList,
                    bool ADelete, int& AIndex);

} // namespace korvex
