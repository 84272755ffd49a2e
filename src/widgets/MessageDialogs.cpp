// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/MessageDialogs.h"

#include "i18n/Translate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <limits>

namespace korvex {

namespace {

// The screen holding p, else the one whose area is closest to it.
QScreen* ScreenNearest(QPoint p)
{
    // screenAt gives null for a point outside every screen, such as one in a gap between monitors
    // or past the desktop's edge.
    if (QScreen* s = QGuiApplication::screenAt(p))
        return s;
    // Kept only when the list of screens is empty; otherwise the loop replaces it with the nearest
    // screen.
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    const auto screens = QGuiApplication::screens();
    for (QScreen* s : screens) {
        const QRect g = s->geometry();
        // Distance from p to the rectangle along each axis, zero where p lies within it: a screen
        // spanning x 0 to 1919 and p.x 2000 give dx = 81. Squared distances are compared in 64
        // bits so they cannot overflow.
        const qint64 dx = std::max({g.left() - p.x(), 0, p.x() - g.right()});
        const qint64 dy = std::max({g.top() - p.y(), 0, p.y() - g.bottom()});
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = s;
        }
    }
    return best;
}

// The program's main window: its visible top-level window that is no dialog, tool or popup.
QWidget* MainForm()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // Qt::Window compares the whole window type, so dialogs, tools and popups, which are types
        // of their own, are passed over; the first match in topLevelWidgets order wins.
        if (w->isVisible() && w->windowType() == Qt::Window)
            return w;
    }
    return nullptr;
}

// The window a box belongs to and keeps above itself: the active one, else the main window.
QWidget* OwnerWindow()
{
    // activeWindow is null while none of the program's windows is active.
    QWidget* active = QApplication::activeWindow();
    return active ? active : MainForm();
}

// The area on which a centred box appears.
QRect CentringArea(DefaultMonitor monitor)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    QWidget* form = nullptr;
    switch (monitor) {
    case DefaultMonitor::dmDesktop:
        return primary->availableVirtualGeometry();
    case DefaultMonitor::dmPrimary:
        break;
    case DefaultMonitor::dmActiveForm:
        form = OwnerWindow();
        break;
    case DefaultMonitor::dmMainForm:
        form = MainForm();
        break;
    }
    // With no such window, or for dmPrimary, the primary screen's available area is used.
    QScreen* screen = form ? form->screen() : primary;
    return (screen ? screen : primary)->availableGeometry();
}

QString Caption(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::mtWarning:
        return dgettext("vclrtl", "Warning");
    case MsgDlgType::mtError:
        return dgettext("vclrtl", "Error");
    case MsgDlgType::mtInformation:
        return dgettext("vclrtl", "Information");
    case MsgDlgType::mtConfirmation:
        return dgettext("vclrtl", "Confirm");
    case MsgDlgType::mtCustom:
        break;
    }
    // mtCustom gets the application's display name.
    return QGuiApplication::applicationDisplayName();
}

QMessageBox::Icon IconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case MsgDlgType::mtError:
        return QMessageBox::Critical;
    case MsgDlgType::mtInformation:
        return QMessageBox::Information;
    case MsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case MsgDlgType::mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// A message box that places itself once its final size is known, before it appears.
class PlacedMessageBox : public QMessageBox {
public:
    // A pos with both coordinates negative asks for centring on the area monitor chooses; both are
    // kept for showEvent.
    PlacedMessageBox(QPoint pos, DefaultMonitor monitor, QWidget* parent)
        : QMessageBox(parent), m_pos(pos), m_monitor(monitor)
    {
    }

    // Makes the client area at least width pixels wide.
    void setMinimumClientWidth(int width)
    {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid)
            return;
        // The spacer spans every column of a new last row at zero height; its width is width less
        // the grid's left and right margins, so 250 with margins of 10 gives 230. Nothing changes
        // if the layout is not a grid.
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(width - m.left() - m.right(), 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // Placed after the base showEvent, once the layout has its final size; the frame size
        // counts the title bar and border. Only both coordinates negative centre the box; any
        // other point goes through FitToWorkArea.
        const QSize size = frameGeometry().size();
        if (m_pos.x() < 0 && m_pos.y() < 0)
            move(
                QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, CentringArea(m_monitor))
                    .topLeft());
        else
            move(FitToWorkArea(m_pos, size));
    }

private:
    QPoint m_pos;
    DefaultMonitor m_monitor;
};

// Escape answers the first of Cancel, No and OK that the box has.
void SetEscapeButton(QMessageBox& box, QMessageBox::StandardButtons buttons)
{
    // With none of the three, the box's escape button is left unset.
    for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        if (buttons.testFlag(b)) {
            box.setEscapeButton(b);
            return;
        }
    }
}

QMessageBox::StandardButton Answer(const QMessageBox& box)
{
    QAbstractButton* clicked = box.clickedButton();
    // A box closed without any button clicked answers NoButton.
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

// Shows the box without modality and waits, with the event loop running, for an answer or
// the end of the time; no answer in time counts as OK.
QMessageBox::StandardButton WaitForAnswer(const QPointer<PlacedMessageBox>& box, int seconds)
{
    QEventLoop loop;
    // Any of three events ends the wait: the box finishing, the box being destroyed, or the timer.
    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Seconds are multiplied in 64 bits and capped at INT_MAX milliseconds: 3 gives 3000, and very
    // large values stop at about 24.8 days.
    timeout.start(static_cast<int>(std::min<qint64>(qint64{seconds} * 1000, INT_MAX)));
    // Non-modal, so the program's other windows keep taking input while the box waits.
    box->setWindowModality(Qt::NonModal);
    box->show();
    loop.exec();
    // A box destroyed while waiting, for instance with its owner window, answers NoButton.
    if (!box)
        return QMessageBox::NoButton;
    return box->clickedButton() ? Answer(*box) : QMessageBox::Ok;
}

// A point in the button's parent coordinates, on the screen.
QPoint ToScreen(const QWidget* button, QPoint p)
{
    const QWidget* parent = button->parentWidget();
    // A child's geometry is relative to its parent and is mapped to the screen; a top-level
    // window's geometry is already in screen coordinates.
    return parent && !button->isWindow() ? parent->mapToGlobal(p) : p;
}

// Owned by a window, the box stays above it without staying above every other program's
// windows. That window may close while the box waits: the caller deletes the box through the
// guarded pointer.
QPointer<PlacedMessageBox> NewBox(const QString& title, const QString& text, MsgDlgType type,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton, QPoint pos,
                                  DefaultMonitor monitor)
{
    // OwnerWindow may be null, in which case the box is a top-level window of its own.
    QPointer<PlacedMessageBox> box(new PlacedMessageBox(pos, monitor, OwnerWindow()));
    box->setIcon(IconOf(type));
    box->setText(text);
    box->setStandardButtons(buttons);
    box->setDefaultButton(defaultButton);
    SetEscapeButton(*box, buttons);
    box->setWindowTitle(title.isEmpty() ? Caption(type) : title);
    // The client is kept at least the title's width plus 50 pixels; the stock captions get no such
    // minimum.
    if (!title.isEmpty())
        box->setMinimumClientWidth(box->fontMetrics().horizontalAdvance(title) + 50);
    return box;
}

} // namespace

QMessageBox::StandardButton MessageDialogAt(const QString& title, const QString& text,
                                            MsgDlgType type, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton, QPoint pos,
                                            int seconds, DefaultMonitor monitor)
{
    QPointer<PlacedMessageBox> box =
        NewBox(title, text, type, buttons, defaultButton, pos, monitor);
    // Deletes the box on every return; the guarded pointer is null once the box has been destroyed
    // elsewhere, and deleting null does nothing.
    const auto cleanup = qScopeGuard([&box] { delete box.data(); });
    // A positive time shows the box non-modal with a timeout; zero or less runs it modally.
    if (seconds > 0)
        return WaitForAnswer(box, seconds);
    box->exec();
    // exec can return after the box has been destroyed with its owner, leaving the guarded pointer
    // null.
    return box ? Answer(*box) : QMessageBox::NoButton;
}

QMessageBox::StandardButton MessageDialogAt(const QString& title, const QString& text,
                                            MsgDlgType type, QMessageBox::StandardButtons buttons,
                                            QPoint pos, int seconds, DefaultMonitor monitor)
{
    // The default button is OK when offered, else Yes, else Retry.
    const QMessageBox::StandardButton defaultButton =
        buttons.testFlag(QMessageBox::Ok)    ? QMessageBox::Ok
        : buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                             : QMessageBox::Retry;
    return MessageDialogAt(title, text, type, buttons, defaultButton, pos, seconds, monitor);
}

bool ConfirmDialog(const QString& title, const QString& text, QPoint pos)
{
    // Modal with no time limit; a centred box goes on the screen of the active window.
    return MessageDialogAt(title, text, MsgDlgType::mtConfirmation,
                           QMessageBox::Yes | QMessageBox::No, pos, 0,
                           DefaultMonitor::dmActiveForm) == QMessageBox::Yes;
}

bool ConfirmDialog(const QString& title, const QString& text)
{
    return ConfirmDialog(title, text, CenterPos);
}

bool ConfirmDialog(QPoint pos, const QString& text, QMessageBox::StandardButton defaultButton,
                   DefaultMonitor monitor)
{
    // With an empty title the caption is the stock confirmation one and no minimum width is set.
    return MessageDialogAt({}, text, MsgDlgType::mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                           defaultButton, pos, 0, monitor) == QMessageBox::Yes;
}

QMessageBox::StandardButton ChoiceDialog(const QString& text, const QString& first,
                                         const QString& second)
{
    // Discard, unlike No, is taken by no key and no close button.
    QPointer<PlacedMessageBox> box =
        NewBox({}, text, MsgDlgType::mtConfirmation, QMessageBox::Yes | QMessageBox::Discard,
               QMessageBox::Yes, CenterPos, DefaultMonitor::dmMainForm);
    const auto cleanup = qScopeGuard([&box] { delete box.data(); });
    // The two buttons keep their roles and only their labels change, so Answer still reports Yes
    // or Discard.
    box->button(QMessageBox::Yes)->setText(first);
    box->button(QMessageBox::Discard)->setText(second);
    box->exec();
    const QMessageBox::StandardButton answer = box ? Answer(*box) : QMessageBox::NoButton;
    // Callers see Yes, No or NoButton, never Discard.
    return answer == QMessageBox::Discard ? QMessageBox::No : answer;
}

void InfoDialog(const QString& title, const QString& text, QPoint pos)
{
    MessageDialogAt(title, text, MsgDlgType::mtInformation, QMessageBox::Ok, pos, 0,
                    DefaultMonitor::dmActiveForm);
}

void InfoDialog(QPoint pos, const QString& text) { InfoDialog({}, text, pos); }

void InfoDialog(const QString& text) { InfoDialog({}, text, CenterPos); }

void ErrorDialog(const QString& title, const QString& text, QPoint pos)
{
    MessageDialogAt(title, text, MsgDlgType::mtError, QMessageBox::Ok, pos, 0,
                    DefaultMonitor::dmActiveForm);
}

void ErrorDialog(QPoint pos, const QString& text) { ErrorDialog({}, text, pos); }

bool ErrorDialogWithAction(QPoint pos, const QString& text, const QString& action)
{
    QPointer<PlacedMessageBox> box = NewBox({}, text, MsgDlgType::mtError, QMessageBox::Ok,
                                            QMessageBox::Ok, pos, DefaultMonitor::dmActiveForm);
    const auto cleanup = qScopeGuard([&box] { delete box.data(); });
    QPushButton* act = box->addButton(action, QMessageBox::ActionRole);
    act->setObjectName(QStringLiteral("ActionBtn"));
    box->exec();
    // True only when the action button was clicked; OK, Escape, closing, or a box destroyed on the
    // way all give false.
    return box && box->clickedButton() == act;
}

void ErrorDialog(const QString& title, const QString& text) { ErrorDialog(title, text, CenterPos); }

void ErrorDialog(const QString& text) { ErrorDialog({}, text, CenterPos); }

QPoint CenteredPos(QSize size)
{
    // Centred on the available area of the active window's screen, else the main window's, else
    // the primary one.
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size,
                               CentringArea(DefaultMonitor::dmActiveForm))
        .topLeft();
}

QPoint PlacedPos(QPoint topLeft, QSize size)
{
    // Unlike the message box, which centres only when both coordinates are negative, any negative
    // coordinate here means centring.
    return topLeft.x() >= 0 && topLeft.y() >= 0 ? FitToWorkArea(topLeft, size) : CenteredPos(size);
}

QPoint FitToWorkArea(QPoint topLeft, QSize size)
{
    const QScreen* screen = ScreenNearest(topLeft);
    if (!screen)
        return topLeft;
    const QRect area = screen->availableGeometry();
    // right and bottom lie one past the area's last pixel.
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    int x = topLeft.x();
    int y = topLeft.y();
    // A box past the right edge moves left so it ends 20 pixels inside: area 0 to 1920 and width
    // 400 at x 1700 give x = 1500. A box wider than the area then fails the left check and starts
    // 20 pixels in from the left.
    if (x + size.width() > right)
        x = right - size.width() - 20;
    if (x < area.left())
        x = area.left() + 20;
    // Vertically the gap at the bottom is 30 pixels, and the top check again wins for a box taller
    // than the area.
    if (y + size.height() > bottom)
        y = bottom - size.height() - 30;
    if (y < area.top())
        y = area.top() + 20;
    return {x, y};
}

void FitFormToWorkArea(QWidget* form)
{
    // Uses the frame size so the title bar and border stay on screen too.
    form->move(FitToWorkArea(form->pos(), form->frameGeometry().size()));
}

QPoint CursorPos() { return QCursor::pos(); }

QPoint BottomLeftPos(const QWidget* button, QPoint offset)
{
    const QRect g = button->geometry();
    // Corners use x plus width and y plus height, one past the button's last pixel column and row;
    // the offset is added after mapping to the screen.
    return ToScreen(button, {g.x(), g.y() + g.height()}) + offset;
}

QPoint TopRightPos(const QWidget* button, QPoint offset)
{
    const QRect g = button->geometry();
    return ToScreen(button, {g.x() + g.width(), g.y()}) + offset;
}

QPoint BottomRightPos(const QWidget* button, QPoint offset)
{
    const QRect g = button->geometry();
    return ToScreen(button, {g.x() + g.width(), g.y() + g.height()}) + offset;
}

} // namespace korvex
