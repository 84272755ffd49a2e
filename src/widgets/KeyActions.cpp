// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/KeyActions.h"

#include <QKeySequence>
#include <QList>
#include <QWidget>

namespace korvex {

namespace {

// The key with each choice of the modifiers that may be held as well, the key alone first.
QList<QKeySequence> KeyVariants(QKeyCombination key, Qt::KeyboardModifiers alsoHeld)
{
    QList<QKeySequence> variants;
    const int also = (alsoHeld & ~key.keyboardModifiers()).toInt();
    // Every subset of the extra modifiers, in increasing order.
    for (int extra = 0;; extra = (extra - also) & also) {
        variants.append(QKeyCombination(
            key.keyboardModifiers() | Qt::KeyboardModifiers::fromInt(extra), key.key()));
        if (extra == also)
            break;
    }
    return variants;
}

} // namespace

void AddKeyActions(QWidget* page, std::span<const KeyAction> keys)
{
    for (const KeyAction& k : keys) {
        // Meta, which the desktop keeps for its own keys, changes nothing held with a page's.
        k.action->setShortcuts(KeyVariants(k.key, k.alsoHeld | Qt::MetaModifier));
        // Not WidgetWithChildrenShortcut: that follows the focus into a menu or a list popped
        // up over the page, where the page's keys must wait until it is closed.
        k.action->setShortcutContext(Qt::WindowShortcut);
        k.action->setAutoRepeat(false);
        page->addAction(k.action);
    }
}

} // namespace korvex
