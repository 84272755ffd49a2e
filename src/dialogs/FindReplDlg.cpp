// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/FindReplDlg.h"

#include "i18n/Translate.h"
#include "ui_FindReplDlg.h"
#include "widgets/TranslateComponent.h"

#include <QEvent>
#include <QLineEdit>

namespace korvex {

namespace {

// Most entries that the search history and the replace history each keep.
constexpr int HistorySize = 20;
// Where the window goes the first time it is shown; later it stays where it was left.
const QPoint InitialPlace(100, 100);

} // namespace

FindReplDialog::FindReplDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FindReplDialog>())
{
    ui->setupUi(this);
    TranslateComponent(this, "dialogs");
    setModal(false);
    connectHandlers();
    // Starts with only Confirm on, so the radio buttons show whole text, forward and from cursor.
    setOptions(SynSearchOption::ssoPrompt);
    enableButtons(false);
}

FindReplDialog::~FindReplDialog() = default;

void FindReplDialog::connectHandlers()
{
    connect(ui->cbxSearch, &QComboBox::editTextChanged, this,
            [this](const QString& text) { enableButtons(!text.isEmpty()); });
    // Each of these controls maps to one flag. Unchecking rbSelectedText or rbBackward, which
    // happens when its partner is picked, clears the flag again.
    const struct {
        QAbstractButton* control;
        SynSearchOption option;
    } bits[] = {
        {ui->cbCase, SynSearchOption::ssoMatchCase},
        {ui->cbWord, SynSearchOption::ssoWholeWord},
        {ui->cbConfirm, SynSearchOption::ssoPrompt},
        {ui->rbSelectedText, SynSearchOption::ssoSelectedOnly},
        {ui->rbBackward, SynSearchOption::ssoBackwards},
    };
    for (const auto& b : bits) {
        connect(b.control, &QAbstractButton::toggled, this,
                [this, option = b.option](bool on) { setOption(option, on); });
    }
    // From the beginning is handled on its own because leaving it also hides Continue.
    connect(ui->rbFromBeginning, &QAbstractButton::toggled, this, &FindReplDialog::onStartChanged);
    connect(ui->btnSearch, &QPushButton::clicked, this, &FindReplDialog::onSearch);
    connect(ui->btnRepeat, &QPushButton::clicked, this, &FindReplDialog::onRepeat);
    connect(ui->btnReplAll, &QPushButton::clicked, this, &FindReplDialog::onReplaceAll);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &FindReplDialog::reject);
}

QString FindReplDialog::findText() const { return ui->cbxSearch->currentText(); }

void FindReplDialog::setFindText(const QString& text)
{
    ui->cbxSearch->setEditText(text);
    enableButtons(!text.isEmpty());
}

QString FindReplDialog::replaceText() const { return ui->cbxReplace->currentText(); }

void FindReplDialog::setOptions(SynSearchOptions options)
{
    // fOptions is stored first. Every control is blocked, partner radio buttons included, because
    // checking one unchecks the other and its toggled handler would rewrite fOptions. The replace
    // flags have no control and live only in fOptions.
    fOptions = options;
    const QSignalBlocker blockers[] = {
        QSignalBlocker(ui->cbConfirm),    QSignalBlocker(ui->cbCase),
        QSignalBlocker(ui->cbWord),       QSignalBlocker(ui->rbSelectedText),
        QSignalBlocker(ui->rbWholeText),  QSignalBlocker(ui->rbBackward),
        QSignalBlocker(ui->rbForward),    QSignalBlocker(ui->rbFromBeginning),
        QSignalBlocker(ui->rbFromCursor),
    };
    ui->cbConfirm->setChecked(options.testFlag(SynSearchOption::ssoPrompt));
    ui->cbCase->setChecked(options.testFlag(SynSearchOption::ssoMatchCase));
    ui->cbWord->setChecked(options.testFlag(SynSearchOption::ssoWholeWord));
    (options.testFlag(SynSearchOption::ssoSelectedOnly) ? ui->rbSelectedText : ui->rbWholeText)
        ->setChecked(true);
    (options.testFlag(SynSearchOption::ssoBackwards) ? ui->rbBackward : ui->rbForward)
        ->setChecked(true);
    (options.testFlag(SynSearchOption::ssoEntireScope) ? ui->rbFromBeginning : ui->rbFromCursor)
        ->setChecked(true);
}

void FindReplDialog::setOption(SynSearchOption option, bool on) { fOptions.setFlag(option, on); }

bool FindReplDialog::fromBeginning() const { return ui->rbFromBeginning->isChecked(); }

void FindReplDialog::onStartChanged()
{
    if (fromBeginning()) {
        fOptions |= SynSearchOption::ssoEntireScope;
        return;
    }
    fOptions &= ~SynSearchOptions(SynSearchOption::ssoEntireScope);
    // Continue is hidden on switching to From cursor. onSearch shows it again after a search from
    // the beginning, and Execute shows it in replace mode.
    ui->btnRepeat->hide();
}

void FindReplDialog::enableButtons(bool enable)
{
    ui->btnSearch->setEnabled(enable);
    ui->btnRepeat->setEnabled(enable);
    ui->btnReplAll->setEnabled(enable);
}

void FindReplDialog::addToHistory(QComboBox* combo)
{
    const QString text = combo->currentText();
    // A text already present, in any case, keeps its place and is not moved to the top. An empty
    // text is stored like any other.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return;
    }
    // A full list drops its oldest, last entry, so with 20 entries a new text still leaves 20,
    // with itself first.
    if (combo->count() >= HistorySize)
        combo->removeItem(combo->count() - 1);
    combo->insertItem(0, text);
    // Inserting the first item may put its text into the field; the field keeps what it had.
    combo->setEditText(text);
}

bool FindReplDialog::Execute(bool replace)
{
    fReplace = replace;
    ui->pnlReplace->setVisible(replace);
    ui->btnReplAll->setVisible(replace);
    ui->btnRepeat->setVisible(replace);
    // The replace flag follows the layout, and any earlier Replace all is cleared so the next
    // Replace acts on one occurrence.
    if (replace) {
        setWindowTitle(dgettext("dialogs", "Replace text"));
        ui->btnSearch->setText(dgettext("dialogs", "&Replace"));
        fOptions |= SynSearchOption::ssoReplace;
    } else {
        setWindowTitle(dgettext("dialogs", "Search for text"));
        ui->btnSearch->setText(dgettext("dialogs", "&Search"));
        fOptions &= ~SynSearchOptions(SynSearchOption::ssoReplace);
    }
    fOptions &= ~SynSearchOptions(SynSearchOption::ssoReplaceAll);
    fRepeat = false;
    enableButtons(!findText().isEmpty());
    // Only the first call moves the window; later calls leave it where the user put it.
    if (!m_placed) {
        m_placed = true;
        move(InitialPlace);
    }
    // If the window is already open, raise and activateWindow bring it to the front.
    show();
    raise();
    activateWindow();
    ui->cbxSearch->setFocus();
    return true;
}

void FindReplDialog::onSearch()
{
    fOptions &= ~SynSearchOptions(SynSearchOption::ssoReplaceAll);
    addToHistory(ui->cbxSearch);
    if (fReplace) {
        addToHistory(ui->cbxReplace);
        fOptions |= SynSearchOption::ssoReplace;
        // After Continue the occurrence it selected lies behind the caret: search back once.
        if (fRepeat)
            fOptions ^= SynSearchOption::ssoBackwards;
        // In a forward search, Continue has selected an occurrence behind the caret. Flipping
        // ssoBackwards for this one emit finds that selection, and the second flip restores
        // forward.
        Q_EMIT replace();
        if (fRepeat)
            fOptions ^= SynSearchOption::ssoBackwards;
    } else {
        // From the beginning widens this one search to the whole scope.
        if (fromBeginning())
            fOptions |= SynSearchOption::ssoEntireScope;
        Q_EMIT find();
        // After a search from the beginning, Continue is offered to go on from where it stopped.
        if (fromBeginning())
            ui->btnRepeat->show();
    }
    // Later searches (Continue, the editor's Next) go on from the caret.
    if (fromBeginning())
        fOptions &= ~SynSearchOptions(SynSearchOption::ssoEntireScope);
    fRepeat = false;
    ui->cbxSearch->setFocus();
    closeUnlessKept();
}

void FindReplDialog::onRepeat()
{
    // In replace mode Continue only finds the next occurrence, with both replace flags off. It
    // sets fRepeat so the next Replace acts on that selection.
    if (fReplace) {
        addToHistory(ui->cbxSearch);
        fOptions &=
            ~(SynSearchOptions(SynSearchOption::ssoReplace) | SynSearchOption::ssoReplaceAll);
        Q_EMIT find();
        fRepeat = true;
    } else {
        // In find mode, fOptions is reused as the last search left it.
        Q_EMIT find();
    }
    ui->cbxSearch->setFocus();
}

void FindReplDialog::onReplaceAll()
{
    addToHistory(ui->cbxSearch);
    addToHistory(ui->cbxReplace);
    // Both flags are set together; onSearch and Execute clear ssoReplaceAll again before a single
    // replace.
    fOptions |= SynSearchOption::ssoReplace | SynSearchOption::ssoReplaceAll;
    fRepeat = false;
    Q_EMIT replace();
    ui->cbxSearch->setFocus();
    closeUnlessKept();
}

// The window stays open only while cbAutoclose is checked.
void FindReplDialog::closeUnlessKept()
{
    if (!ui->cbAutoclose->isChecked())
        hide();
}

// Cancel and Escape only hide the window, so texts, histories and options remain for the next
// Execute.
void FindReplDialog::reject()
{
    fOptions &= ~SynSearchOptions(SynSearchOption::ssoReplaceAll);
    hide();
}

void FindReplDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // When the window becomes active, focus returns to the search text.
    if (isActiveWindow())
        ui->cbxSearch->setFocus();
}

} // namespace korvex
