// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "output/OutputFindBar.h"

#include "i18n/Translate.h"
#include "text/StringUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvex {

namespace {

// Makes an auto-raised arrow button. The object name identifies the button to lookups by name and
// to style sheets; hint becomes its tool tip.
QToolButton* Button(QWidget* parent, const char* name, Qt::ArrowType arrow, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Lays out two rows. The first holds the label, text, previous, next, match count and close; the
// second holds the three options. Every edit of the text and every toggle of an option emits
// queryChanged. The buttons emit the same stepRequested and closed signals that the keys caught by
// eventFilter do.
OutputFindBar::OutputFindBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // Options on a row of their own, so that longer captions (German) never squeeze the text.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    auto* findRow = new QHBoxLayout;
    m_findRow = findRow;
    auto* optionRow = new QHBoxLayout;
    layout->addLayout(findRow);
    layout->addLayout(optionRow);
    auto* label = new QLabel(gettext("Find:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edFindText"));
    m_text->setMinimumWidth(160);
    // The bar filters the key presses of its own line edit, so Enter, Shift+Enter and Escape act
    // on the bar and never reach the edit.
    m_text->installEventFilter(this);
    label->setBuddy(m_text);
    m_case = new QCheckBox(gettext("Match case"), this);
    m_case->setObjectName(QStringLiteral("cbFindCase"));
    m_word = new QCheckBox(gettext("Whole word"), this);
    m_word->setObjectName(QStringLiteral("cbFindWord"));
    m_regex = new QCheckBox(gettext("Regular expression"), this);
    m_regex->setObjectName(QStringLiteral("cbFindRegex"));
    auto* previous =
        Button(this, "btFindPrevious", Qt::UpArrow, gettext("Previous match (Shift+Enter)"));
    auto* next = Button(this, "btFindNext", Qt::DownArrow, gettext("Next match (Enter)"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("btFindClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(gettext("Close (Escape)"));
    close->setAutoRaise(true);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("laFindCount"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{label, m_text, previous, next, m_count, close})
        findRow->addWidget(w);
    // Only the text field takes extra width; the buttons and the count keep their hinted size.
    findRow->setStretchFactor(m_text, 1);
    for (QCheckBox* box : {m_case, m_word, m_regex})
        optionRow->addWidget(box);
    // The trailing stretch keeps the options packed at the left of their row.
    optionRow->addStretch(1);
    for (QCheckBox* box : {m_case, m_word, m_regex})
        connect(box, &QCheckBox::toggled, this, &OutputFindBar::queryChanged);
    connect(m_text, &QLineEdit::textChanged, this, &OutputFindBar::queryChanged);
    connect(previous, &QToolButton::clicked, this, [this] { Q_EMIT stepRequested(false); });
    connect(next, &QToolButton::clicked, this, [this] { Q_EMIT stepRequested(true); });
    connect(close, &QToolButton::clicked, this, &OutputFindBar::closed);
}

SearchQuery OutputFindBar::query() const
{
    return {m_text->text(), m_case->isChecked(), m_word->isChecked(), m_regex->isChecked()};
}

void OutputFindBar::open(const QString& text)
{
    // An empty text keeps what the field already holds, so reopening without text returns to the
    // last query; selecting it all lets new typing replace it.
    if (!text.isEmpty())
        m_text->setText(text);
    show();
    raise();
    m_text->setFocus();
    m_text->selectAll();
}

void OutputFindBar::showCount(const OutputSearch& search)
{
    QString text;
    // Checked in priority order: an invalid expression hides any count, an empty query shows
    // nothing, and a running search with no matches yet shows that it is searching rather than "No
    // matches". A count of one uses the singular only once the search has finished; while it runs,
    // it is formatted like any other count.
    if (!search.isValid())
        text = gettext("Invalid regular expression");
    else if (search.query().text.isEmpty())
        text.clear();
    else if (search.isRunning() && search.count() == 0)
        text = gettext("Searching...");
    else if (search.count() == 0)
        text = gettext("No matches");
    else if (search.count() == 1 && !search.isRunning())
        text = gettext("1 match");
    else
        text = FormatText(gettext("%s matches"), {QString::number(search.count())});
    m_count->setText(text);
}

int OutputFindBar::compactHeight() const
{
    const QMargins margins = layout()->contentsMargins();
    // The first row's hinted height, plus the layout's top and bottom margins, plus the frame on
    // both edges.
    return m_findRow->sizeHint().height() + margins.top() + margins.bottom() + 2 * frameWidth();
}

void OutputFindBar::fitHeight(int height)
{
    // The full height adds the spacing and one option's height to the compact height. For example,
    // compact 30, spacing 2 and option 20 give 52, so a height of 50 hides the options and 52
    // shows them.
    const int full = compactHeight() + layout()->spacing() + m_case->sizeHint().height();
    for (QCheckBox* box : {m_case, m_word, m_regex})
        box->setVisible(full <= height);
    // Shrinks or grows the bar to its new hint, now that the options are shown or hidden.
    adjustSize();
}

bool OutputFindBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the text field are handled here; every other event goes to the base
    // class.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter without Shift steps forward and with Shift steps back. Returning true consumes
            // the key so the line edit never sees it.
            Q_EMIT stepRequested(!key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Q_EMIT closed();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace korvex
