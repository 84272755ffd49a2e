// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace korvex {

/// Lets a window see each key press before its focused control does: the handler runs once
/// per press (repeats of a held key excluded) and returns true to take the key, and the
/// repeats of a held key, from the control. The editing keys of a focused text field (select
/// all, the clipboard, undo, Home and End) stay the field's: the handler does not see them.
class WindowKeyFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;

    WindowKeyFilter(QWidget* window, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
    bool m_taking = false; // the last first press was taken, so are its repeats
};

} // namespace korvex
