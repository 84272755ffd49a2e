// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/WindowKeyFilter.h"

#include "widgets/Qsci.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <iterator>
#include <utility>

namespace korvex {

namespace {

// An editable combo box counts as a text field; a fixed one does not.
bool IsTextField(const QWidget* widget)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QsciScintilla*>(widget);
}

bool IsEditingKey(const QKeyEvent& key)
{
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::SelectAll, QKeySequence::Cut,  QKeySequence::Copy,
        QKeySequence::Paste,     QKeySequence::Undo, QKeySequence::Redo,
    };
    // Home and End are matched by key alone, whatever the modifiers, so Shift+Home also stays with
    // the field.
    if (key.key() == Qt::Key_Home || key.key() == Qt::Key_End)
        return true;
    return std::any_of(std::begin(editing), std::end(editing),
                       [&key](QKeySequence::StandardKey k) { return key.matches(k); });
}

} // namespace

// The window owns the filter. Installing it on the application routes every key press through it.
WindowKeyFilter::WindowKeyFilter(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool WindowKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // m_window turns null once the window is destroyed, after which the filter passes everything
    // on.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_window)
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != m_window)
        return false;
    // A key the focused control ignores travels on to its parents; act on its first delivery
    // only, which goes to the focused control, or to the window when nothing has the focus.
    QWidget* focus = m_window->focusWidget();
    if (receiver != (focus ? focus : m_window.data()))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Other keys reach the handler even inside a text field.
    if (IsTextField(receiver) && IsEditingKey(*key))
        return false;
    // Repeats reuse the decision made on the first press. If the handler took that press, m_taking
    // is true and each repeat is swallowed without calling the handler again.
    if (!key->isAutoRepeat())
        m_taking = m_handler(key->key(), key->modifiers());
    return m_taking;
}

} // namespace korvex
