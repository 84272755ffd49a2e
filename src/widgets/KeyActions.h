// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAction>
#include <QKeyCombination>

#include <span>

class QWidget;

namespace korvex {

// Qt's modifier | key, which makes a QKeyCombination, is declared outside any namespace; the flag
// operators of this namespace would hide it.
using ::operator|;

/// A key of a page and the action it triggers.
struct KeyAction {
    QKeyCombination key;                 // with the modifiers that must be held
    QAction* action = nullptr;           // what the key does, also where a menu offers it
    Qt::KeyboardModifiers alsoHeld = {}; // modifiers that may be held as well and change nothing
};

/// For KeyAction::alsoHeld: whatever modifiers are held, the key acts.
inline constexpr Qt::KeyboardModifiers AnyModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

/// A new action, a child of receiver, that calls handler (a member of receiver, or any callable
/// that lives as long as receiver) when triggered.
template <class Receiver, class Handler> QAction* NewAction(Receiver* receiver, Handler handler)
{
    auto* action = new QAction(receiver);
    QObject::connect(action, &QAction::triggered, receiver, handler);
    return action;
}

/// Gives each action its key and adds it to page: the key triggers the action while the page is
/// shown in the active window, once per press (a held key does not repeat it). A control with
/// the focus keeps the keys it has a use for (a text field its editing keys).
void AddKeyActions(QWidget* page, std::span<const KeyAction> keys);

} // namespace korvex
