// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QFlags>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace Ui {
class ShowTextDialog;
}

namespace korvex {

/// The optional buttons of the text viewer. Only Print is built: the program shows no other.
enum class ShowDlgBtn { sbErase = 0x1, sbPrint = 0x2, sbSearch = 0x4 };
Q_DECLARE_FLAGS(ShowDlgButtons, ShowDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(ShowDlgButtons)

/// stShow returns at once; stShowModal returns when the viewer is closed.
enum class ShowDlgType { stShow, stShowModal };

/// Shows a text read-only with the caret's line in the status line; prints all or the selected
/// lines, copies the selection and reloads the file.
class ShowTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShowTextDialog(QWidget* parent = nullptr);
    ~ShowTextDialog() override;

    /// Shows textFile (links followed) with the caret at the start of the 1-based line (0 or
    /// beyond the last line: the end of the text); a missing file is reported in an error box
    /// and shows nothing. aPos is the top-left corner (fitted into the work area), centred when
    /// a coordinate is negative.
    void Execute(QPoint aPos, const QString& textFile, int line, ShowDlgType dlgType,
                 ShowDlgButtons buttons);
    /// Shows textList under the caption aTitle; aName is the file Update reloads (empty: none).
    /// While the viewer is visible it is only brought to the front.
    void Execute(QPoint aPos, const QString& aTitle, const QString& aName,
                 const QStringList& textList, int line, ShowDlgType dlgType,
                 ShowDlgButtons buttons);

    /// The printer Print uses; kept for the run so the user's choices stay.
    QPrinter& runPrinter();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onUpdate();
    void onPrint();
    void setIcons();
    void showLine(int line);
    void showCaretLine();
    QStringList linesToPrint(bool selectionOnly) const;

    std::unique_ptr<Ui::ShowTextDialog> ui;
    std::unique_ptr<QPrinter> m_printer;
    int LPos = 0;
    QString m_fileName;
};

/// Shows textFile in the program's one text viewer, creating it on first use; the arguments
/// are those of ShowTextDialog::Execute. A modal viewer is destroyed after use.
void ShowTextFile(QPoint pos, const QString& textFile, int line,
                  ShowDlgType dlgType = ShowDlgType::stShow,
                  ShowDlgButtons buttons = ShowDlgBtn::sbPrint);

/// The program's text viewer; null before the first ShowTextFile.
ShowTextDialog* TextViewer();

/// Page size in tenths of a millimetre for a printable area of mm millimetres: 200 x 290 mm
/// for a side the printer reports as 0 or less.
QSize PrintPageSize(QSizeF mm);

/// Prints the lines with a header (title, page number) on each page; a line too wide for the
/// page is continued on lines starting with "* ", broken after a blank or backslash.
void PrintLines(QPrinter& printer, const QString& title, const QStringList& lines);

} // namespace korvex
