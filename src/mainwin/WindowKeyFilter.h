#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace korvex {

/// Lets a window see each key press before its focused control does, without taking the key
/// from the control: keyDown() is emitted once per press (repeats of a held key excluded).
class WindowKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit WindowKeyFilter(QWidget* window);

Q_SIGNALS:
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace korvex
