// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testutil.h"
#include "widgets/MessageDialogs.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

using namespace korvex;

using ShowBox = std::function<void()>;
// Registers the std::function type so QTest data columns can carry it.
Q_DECLARE_METATYPE(ShowBox)

namespace {

// All placement checks use the primary screen's available area.
QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Right and bottom as the placement rule counts them: one past the last pixel.
int Right() { return WorkArea().x() + WorkArea().width(); }
// Like Right: one past the last pixel row of the work area.
int Bottom() { return WorkArea().y() + WorkArea().height(); }

// The visible message box that is not modal (the self-closing kind), if any.
QMessageBox* VisibleBox()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // The first visible QMessageBox among the top-level widgets is returned, modal or not.
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// What a test saw of the box it answered.
struct SeenBox {
    QRect frame;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool staysOnTop = false;
    bool modal = false;
    // QPointer fields read as null rather than dangling when the widget or window they name is
    // destroyed.
    QPointer<QWidget> owner;
    QPointer<QWindow> transientParent;
};

// Records the box and answers it with button.
test::ModalAnswer::Action Inspect(SeenBox& seen, QMessageBox::StandardButton button)
{
    // The lambda keeps seen by reference, so seen must outlive the ModalAnswer that runs it.
    return [&seen, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        seen.frame = box->frameGeometry();
        seen.icon = box->icon();
        seen.staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.modal = box->isModal();
        seen.owner = box->parentWidget();
        // Recorded so a test can check that the box's window is tied to its owner's window.
        seen.transientParent = box->windowHandle()->transientParent();
        // The box is answered only after every property has been read.
        test::ClickStandardButton(box, button);
    };
}

} // namespace

class TestMessageDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The display name is the caption the custom box without a title shows.
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Korvex")); }
    // QTRY waits, because a closed box may still be alive for a moment.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void fitToWorkArea_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        const QRect a = WorkArea();
        const int r = Right();
        const int b = Bottom();
        // A box fully inside is left where it is.
        QTest::newRow("inside stays")
            << QPoint(a.x() + 10, a.y() + 10) << QSize(200, 100) << QPoint(a.x() + 10, a.y() + 10);
        // Right edge r-200+200 equals r, one past the last pixel, so it still fits.
        QTest::newRow("touching right and bottom stays")
            << QPoint(r - 200, b - 100) << QSize(200, 100) << QPoint(r - 200, b - 100);
        // Right edge r+1 is over, so x becomes r-200-20 = r-220; bottom b+1 is over, so y becomes
        // b-100-30 = b-130: the margins are 20 at the right and 30 at the bottom.
        QTest::newRow("one pixel over right and bottom")
            << QPoint(r - 199, b - 99) << QSize(200, 100) << QPoint(r - 220, b - 130);
        // x: r-220+500 passes r, so x = r-500-20 = r-520; y: b-140+300 passes b, so y = b-300-30 =
        // b-330.
        QTest::newRow("500x300 near the bottom-right corner")
            << QPoint(r - 220, b - 140) << QSize(500, 300) << QPoint(r - 520, b - 330);
        // Pulled back from the right, the box would still start left of the work area, so it is
        // put 20 pixels inside the top-left corner on both axes.
        QTest::newRow("larger than the work area")
            << QPoint(a.x() + 5, a.y() + 5) << QSize(a.width() + 100, a.height() + 100)
            << QPoint(a.x() + 20, a.y() + 20);
        // Only the axis that is out is moved; y keeps its value.
        QTest::newRow("x negative only")
            << QPoint(-1, a.y() + 200) << QSize(200, 100) << QPoint(a.x() + 20, a.y() + 200);
        QTest::newRow("y negative only")
            << QPoint(a.x() + 50, -1) << QSize(200, 100) << QPoint(a.x() + 50, a.y() + 20);
        // However far out, the result is the same as for one pixel over.
        QTest::newRow("far beyond the bottom-right")
            << QPoint(r + 5000, b + 5000) << QSize(200, 100) << QPoint(r - 220, b - 130);
        QTest::newRow("far beyond the top-left")
            << QPoint(a.x() - 5000, a.y() - 5000) << QSize(200, 100)
            << QPoint(a.x() + 20, a.y() + 20);
    }

    void fitToWorkArea()
    {
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QCOMPARE(FitToWorkArea(pos, size), expected);
    }

    void fitFormToWorkAreaMovesTheForm()
    {
        QWidget form;
        form.resize(300, 200);
        // Half of the form starts beyond the right and bottom edges.
        form.move(Right() - 100, Bottom() - 50);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The margins apply to the frame, decorations included, not to the client size.
        const QSize frame = form.frameGeometry().size();
        FitFormToWorkArea(&form);
        // The same 20 and 30 pixel margins as for a box.
        QCOMPARE(form.pos(), QPoint(Right() - frame.width() - 20, Bottom() - frame.height() - 30));
    }

    void boxAtPoint_data()
    {
        QTest::addColumn<QPoint>("pos");
        const QRect a = WorkArea();
        QTest::newRow("inside") << QPoint(a.x() + 30, a.y() + 40);
        // Right()-1 is the last pixel inside, so the box begins there and must be moved back.
        QTest::newRow("bottom-right corner") << QPoint(Right() - 1, Bottom() - 1);
        QTest::newRow("x negative only") << QPoint(-1, a.y() + 200);
    }

    void boxAtPoint()
    {
        QFETCH(QPoint, pos);
        SeenBox seen;
        test::ModalAnswer answer(Inspect(seen, QMessageBox::Ok));
        InfoDialog(pos, QStringLiteral("placed"));
        QVERIFY(answer.acted());
        // The box's top-left is the given point corrected with the box's own frame size.
        QCOMPARE(seen.frame.topLeft(), FitToWorkArea(pos, seen.frame.size()));
        QVERIFY(WorkArea().contains(seen.frame));
        // A placed box is modal and does not stay on top.
        QVERIFY(!seen.staysOnTop);
        QVERIFY(seen.modal);
    }

    void boxBelongsToTheActiveWindow_data()
    {
        QTest::addColumn<QString>("active");
        QTest::newRow("main window") << QStringLiteral("main");
        QTest::newRow("dialog over the main window") << QStringLiteral("dialog");
        QTest::newRow("none: the main window") << QString();
    }

    void boxBelongsToTheActiveWindow()
    {
        QFETCH(QString, active);
        // A plain widget, as the program's main window is.
        QWidget main;
        main.setObjectName(QStringLiteral("main"));
        main.setGeometry(WorkArea().x() + 10, WorkArea().y() + 10, 300, 200);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QDialog dialog(&main);
        dialog.setObjectName(QStringLiteral("dialog"));
        if (active == QStringLiteral("dialog")) {
            dialog.show();
            dialog.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        } else if (active.isEmpty()) {
            // With no active window the main window must still own the box.
            QApplication::setActiveWindow(nullptr);
            QTRY_VERIFY(!QApplication::activeWindow());
        }
        QWidget* owner = active == QStringLiteral("dialog") ? &dialog : &main;

        SeenBox seen;
        test::ModalAnswer answer(Inspect(seen, QMessageBox::Ok));
        InfoDialog(QStringLiteral("owned"));
        QVERIFY(answer.acted());
        QCOMPARE(seen.owner.data(), owner);
        // The owner is both the box's parent widget and the transient parent of its window.
        QCOMPARE(seen.transientParent.data(), owner->windowHandle());
        QVERIFY(seen.modal);
        QVERIFY(!seen.staysOnTop);
    }

    void boxWithoutPositionIsCentred()
    {
        QWidget window;
        window.setGeometry(WorkArea().x() + 10, WorkArea().y() + 10, 200, 150);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        SeenBox seen;
        test::ModalAnswer answer(Inspect(seen, QMessageBox::Ok));
        ErrorDialog(QStringLiteral("centred"));
        QVERIFY(answer.acted());
        // Centred on the work area rather than on the window; up to 2 pixels off allows for
        // rounding.
        const QPoint offCentre = seen.frame.center() - WorkArea().center();
        QVERIFY2(
            offCentre.manhattanLength() <= 2,
            qPrintable(
                QStringLiteral("box centre off by %1,%2").arg(offCentre.x()).arg(offCentre.y())));
    }

    void convenienceForms_data()
    {
        QTest::addColumn<ShowBox>("show");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QMessageBox::Icon>("icon");
        const QString t = QStringLiteral("Title");
        const QString x = QStringLiteral("Text");
        const QPoint p(40, 50);
        QTest::newRow("InfoDialog(title, text, pos)")
            << ShowBox([=] { InfoDialog(t, x, p); }) << t << QMessageBox::Information;
        QTest::newRow("InfoDialog(pos, text)")
            << ShowBox([=] { InfoDialog(p, x); }) << "Information" << QMessageBox::Information;
        QTest::newRow("InfoDialog(text)")
            << ShowBox([=] { InfoDialog(x); }) << "Information" << QMessageBox::Information;
        QTest::newRow("ErrorDialog(title, text, pos)")
            << ShowBox([=] { ErrorDialog(t, x, p); }) << t << QMessageBox::Critical;
        QTest::newRow("ErrorDialog(pos, text)")
            << ShowBox([=] { ErrorDialog(p, x); }) << "Error" << QMessageBox::Critical;
        QTest::newRow("ErrorDialog(title, text)")
            << ShowBox([=] { ErrorDialog(t, x); }) << t << QMessageBox::Critical;
        QTest::newRow("ErrorDialog(text)")
            << ShowBox([=] { ErrorDialog(x); }) << "Error" << QMessageBox::Critical;
        QTest::newRow("warning without title") << ShowBox([=] {
            // The sixth argument is the seconds the box stays; 0 gives a modal box that waits for
            // an answer.
            MessageDialogAt({}, x, MsgDlgType::mtWarning, QMessageBox::Ok, p, 0,
                            DefaultMonitor::dmActiveForm);
        }) << "Warning" << QMessageBox::Warning;
        QTest::newRow("custom without title") << ShowBox([=] {
            // A custom box without a title shows the application display name and no icon.
            MessageDialogAt({}, x, MsgDlgType::mtCustom, QMessageBox::Ok, CenterPos, 0,
                            DefaultMonitor::dmPrimary);
        }) << "Korvex" << QMessageBox::NoIcon;
    }

    void convenienceForms()
    {
        QFETCH(ShowBox, show);
        QFETCH(QString, caption);
        QFETCH(QMessageBox::Icon, icon);
        SeenBox seen;
        test::ModalAnswer answer(Inspect(seen, QMessageBox::Ok));
        show();
        // title() and text() report what the answered box showed.
        QVERIFY(answer.acted());
        QCOMPARE(answer.title(), caption);
        QCOMPARE(answer.text(), QStringLiteral("Text"));
        QCOMPARE(seen.icon, icon);
    }

    void confirmDialogs_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Yes") << QMessageBox::Yes << true;
        QTest::newRow("No") << QMessageBox::No << false;
    }

    void confirmDialogs()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, expected);
        const QString title = QStringLiteral("Question");
        const QString text = QStringLiteral("Remove it?");
        // The three overloads must each return true only for Yes.
        const std::function<bool()> forms[] = {
            [&] { return ConfirmDialog(title, text, QPoint(30, 30)); },
            [&] { return ConfirmDialog(title, text); },
            [&] { return ConfirmDialog(QPoint(30, 30), text); },
        };
        for (const auto& form : forms) {
            // A fresh answerer for each call, so each box is answered once.
            test::ModalAnswer answerer(answer);
            QCOMPARE(form(), expected);
            QVERIFY(answerer.acted());
            QCOMPARE(answerer.text(), text);
        }
        test::ModalAnswer untitled(answer);
        ConfirmDialog(QPoint(30, 30), text);
        // The form without a title is captioned "Confirm".
        QCOMPARE(untitled.title(), QStringLiteral("Confirm"));
    }

    void keysAnswerDefaultAndEscapeButtons_data()
    {
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QMessageBox::StandardButton>("explicitDefault");
        QTest::addColumn<QMessageBox::StandardButton>("onEnter");
        QTest::addColumn<QMessageBox::StandardButton>("onEscape");
        using B = QMessageBox;
        QTest::newRow("Yes No") << B::StandardButtons(B::Yes | B::No) << B::NoButton << B::Yes
                                << B::No;
        QTest::newRow("OK") << B::StandardButtons(B::Ok) << B::NoButton << B::Ok << B::Ok;
        QTest::newRow("OK Cancel")
            << B::StandardButtons(B::Ok | B::Cancel) << B::NoButton << B::Ok << B::Cancel;
        QTest::newRow("Yes No Cancel")
            << B::StandardButtons(B::Yes | B::No | B::Cancel) << B::NoButton << B::Yes << B::Cancel;
        // Enter takes Retry here, while Escape takes Abort.
        QTest::newRow("Abort Retry Ignore") << B::StandardButtons(B::Abort | B::Retry | B::Ignore)
                                            << B::NoButton << B::Retry << B::Abort;
        // An explicit default changes what Enter picks; Escape still gives No.
        QTest::newRow("Yes No, default No")
            << B::StandardButtons(B::Yes | B::No) << B::No << B::No << B::No;
    }

    void keysAnswerDefaultAndEscapeButtons()
    {
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QMessageBox::StandardButton, explicitDefault);
        QFETCH(QMessageBox::StandardButton, onEnter);
        QFETCH(QMessageBox::StandardButton, onEscape);
        // The overload taking a default button is used only when a row names one.
        const auto show = [&] {
            return explicitDefault == QMessageBox::NoButton
                       ? MessageDialogAt({}, QStringLiteral("?"), MsgDlgType::mtConfirmation,
                                         buttons, CenterPos, 0, DefaultMonitor::dmActiveForm)
                       : MessageDialogAt({}, QStringLiteral("?"), MsgDlgType::mtConfirmation,
                                         buttons, explicitDefault, CenterPos, 0,
                                         DefaultMonitor::dmActiveForm);
        };
        const std::pair<Qt::Key, QMessageBox::StandardButton> keys[] = {{Qt::Key_Return, onEnter},
                                                                        {Qt::Key_Escape, onEscape}};
        for (const auto& [key, expected] : keys) {
            // The box is answered by a key press instead of a click.
            test::ModalAnswer answer([key](QWidget* box) { QTest::keyClick(box, key); });
            QCOMPARE(show(), expected);
            QVERIFY(answer.acted());
        }
    }

    void longTitleWidensTheBox()
    {
        // Wider than the box the text alone needs, narrower than the screen.
        QString title;
        // Builds a title at least 400 pixels wide in the application font.
        while (QFontMetrics(QApplication::font()).horizontalAdvance(title) < 400)
            title += u'W';
        int needed = 0;
        const auto shownWidth = [&](const QString& caption) {
            int width = 0;
            test::ModalAnswer answer([&](QWidget* box) {
                width = box->width();
                // The width the title needs is measured with the box's own font, plus 50 pixels of
                // room.
                needed = box->fontMetrics().horizontalAdvance(title) + 50;
                test::ClickStandardButton(box, QMessageBox::Ok);
            });
            InfoDialog(caption, QStringLiteral("short"), QPoint(0, 0));
            return width;
        };
        const int plain = shownWidth(QStringLiteral("T"));
        // A one-letter title leaves the box narrower than the long title needs.
        QVERIFY(plain < needed);
        const int widened = shownWidth(title);
        // The long title widens the box to at least what it needs.
        QVERIFY(widened >= needed);
    }

    // Timing: the box stays its second.
    void selfClosingBoxClosesByItselfWithoutBlocking_timing()
    {
        bool loopRan = false;
        // Starts true, so the check fails if no box was found while the timer fired.
        bool wasModal = true;
        // Fires while the box is up; this can only happen if the event loop keeps running during
        // it.
        QTimer::singleShot(200, this, [&] {
            loopRan = true;
            if (QMessageBox* box = VisibleBox())
                wasModal = box->isModal() || QApplication::activeModalWidget() != nullptr;
        });
        QElapsedTimer clock;
        clock.start();
        const auto result =
            MessageDialogAt({}, QStringLiteral("going"), MsgDlgType::mtInformation, QMessageBox::Ok,
                            CenterPos, 1, DefaultMonitor::dmActiveForm);
        QCOMPARE(result, QMessageBox::Ok);
        // At least 950 ms of the one second, leaving 50 ms for timer slack.
        QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(loopRan);
        QVERIFY(!wasModal);
        // The box has closed by itself once the call returns.
        QVERIFY(!VisibleBox());
    }

    // Timing: an answer ends the 30-second box long before its time.
    void selfClosingBoxTakesAnAnswer_timing()
    {
        QTimer poll;
        // Polls every 20 ms until the self-closing box appears, then answers No.
        QObject::connect(&poll, &QTimer::timeout, this, [&] {
            if (QMessageBox* box = VisibleBox()) {
                poll.stop();
                test::ClickStandardButton(box, QMessageBox::No);
            }
        });
        poll.start(20);
        QElapsedTimer clock;
        clock.start();
        const auto result = MessageDialogAt(
            QStringLiteral("Title"), QStringLiteral("answer me"), MsgDlgType::mtConfirmation,
            QMessageBox::Yes | QMessageBox::No, CenterPos, 30, DefaultMonitor::dmActiveForm);
        QCOMPARE(result, QMessageBox::No);
        // Far below the 30 seconds, so the answer ended the box early.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    }

    void ownerDestroyedWhileBoxIsShown_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("modal") << 0;
        QTest::newRow("self-closing") << 30;
    }

    void ownerDestroyedWhileBoxIsShown()
    {
        QFETCH(int, seconds);
        // On the heap, so the poll can delete it while the box it owns is shown.
        auto* window = new QWidget;
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, this, [&] {
            if (VisibleBox()) {
                poll.stop();
                delete window;
            }
        });
        poll.start(20);
        const auto result =
            MessageDialogAt({}, QStringLiteral("orphan"), MsgDlgType::mtWarning, QMessageBox::Ok,
                            CenterPos, seconds, DefaultMonitor::dmActiveForm);
        // With the owner gone the box returns NoButton, modal or self-closing.
        QCOMPARE(result, QMessageBox::NoButton);
    }

    void cornerPositions_data()
    {
        QTest::addColumn<int>("corner");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("bottom-left") << 0 << QPoint();
        QTest::newRow("top-right") << 1 << QPoint();
        QTest::newRow("bottom-right") << 2 << QPoint();
        QTest::newRow("bottom-right with offset") << 2 << QPoint(3, -4);
    }

    void cornerPositions()
    {
        QFETCH(int, corner);
        QFETCH(QPoint, offset);
        QWidget window;
        window.setGeometry(WorkArea().x() + 100, WorkArea().y() + 80, 300, 200);
        auto* panel = new QWidget(&window);
        panel->setGeometry(15, 25, 200, 100);
        auto* button = new QPushButton(QStringLiteral("Apply"), panel);
        button->setGeometry(7, 9, 80, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Corner points in the button's own coordinates for its 80x24 size, each one past the last
        // pixel: bottom-left (0,24), top-right (80,0), bottom-right (80,24).
        const QPoint corners[] = {{0, 24}, {80, 0}, {80, 24}};
        const std::function<QPoint(const QWidget*, QPoint)> functions[] = {
            BottomLeftPos, TopRightPos, BottomRightPos};
        // Maps the corner through panel and window to the screen, and the offset is added after
        // mapping.
        QCOMPARE(functions[corner](button, offset), button->mapToGlobal(corners[corner]) + offset);
    }

    void cornerOfAWindowIsItsOwnGeometry()
    {
        QWidget window;
        window.setGeometry(50, 60, 70, 20);
        // An unshown top-level widget's corner comes from its own geometry: 50+70 = 120, 60+20 =
        // 80.
        QCOMPARE(BottomRightPos(&window), QPoint(120, 80));
    }

    void cursorPosFollowsTheMouse()
    {
        QCursor::setPos(QPoint(123, 45));
        // CursorPos reports the pointer where it was just placed.
        QCOMPARE(CursorPos(), QPoint(123, 45));
    }
};

KORVEX_TEST_MAIN(TestMessageDialogs)
#include "tst_messagedialogs.moc"
