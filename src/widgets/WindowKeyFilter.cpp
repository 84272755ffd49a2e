#include "widgets/WindowKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>

#include <utility>

namespace korvex {

WindowKeyFilter::WindowKeyFilter(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool WindowKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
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
    if (!key->isAutoRepeat())
        m_taking = m_handler(key->key(), key->modifiers());
    return m_taking;
}

} // namespace korvex
