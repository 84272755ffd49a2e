// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Language.h"
#include "core/Settings.h"
#include "i18n/Translate.h"
#include "mainwin/MainForm.h"
#include "mainwin/MainPage.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QScreen>

#include <memory>

using namespace korvex;

namespace {

// Room a window manager takes above a window for its title bar, in logical pixels.
constexpr int TitleBar = 32;

} // namespace

// CTest runs this on a screen of 1280×800 device pixels at 200 %: 640×400 logical pixels,
// the unit of every widget size.
class TestScaling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size() *
                     QGuiApplication::primaryScreen()->devicePixelRatio(),
                 QSize(1280, 800));
        QVERIFY(m_dir.isValid());
        test::HideSystemDefaults();
    }

    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("German") << QStringLiteral("de");
    }

    // The window starts within the screen, and every page can be made small enough to fit with
    // a title bar above it.
    void windowFitsTheScreen()
    {
        QFETCH(QString, language);
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            qunsetenv(name);
        qputenv("LANG", "en_US.UTF-8");
        InitLanguage({}, {}, {QStringLiteral("vclrtl"), QStringLiteral("units")},
                     {QStringLiteral("-lang:") + language});
        LoadQtTranslations();
        // Settings with which the execute page comes first, and the window's size as a screen at
        // 100 % left it.
        Settings s;
        ScriptApp awk = DefaultApp();
        awk.ScriptDir = m_dir.path();
        s.ScriptApps = {awk};
        s.Editor = QStringLiteral("/bin/true");
        s.DocRoot = m_dir.path();
        test::StoreSettings(test::IniPath(), s);

        MainForm form;
        test::ShowActive(form);
        test::Window window(form);
        const QRect area = form.screen()->availableGeometry();
        QVERIFY2(area.contains(form.frameGeometry()),
                 qPrintable(QStringLiteral("the window takes %1×%2 of %3×%4")
                                .arg(form.frameGeometry().width())
                                .arg(form.frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
        const QRect room = area.adjusted(0, TitleBar, 0, 0);
        const auto pageFits = [&form, &room](MainPage page) {
            const QSize least = form.minimumSizeHint().expandedTo(form.minimumSize());
            QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
                     qPrintable(QStringLiteral("page %1 needs %2×%3 of %4×%5")
                                    .arg(int(page))
                                    .arg(least.width())
                                    .arg(least.height())
                                    .arg(room.width())
                                    .arg(room.height())));
        };
        QCOMPARE(window.page(), int(MainPage::Execute));
        pageFits(MainPage::Execute);
        window.press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(window.page(), int(MainPage::Editor));
        pageFits(MainPage::Editor);
        // Built when first shown, the editor page speaks the language the others speak.
        const auto* load = form.findChild<QAbstractButton*>(QStringLiteral("sbLoad"));
        QVERIFY(load);
        QCOMPARE(load->toolTip(), korvex::gettext("Load script (Shift+F2)"));
        window.press(Qt::Key_Escape);
        window.press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window.page(), int(MainPage::Settings));
        pageFits(MainPage::Settings);
        QVERIFY(form.close());
    }

private:
    QTemporaryDir m_dir;
};

KORVEX_TEST_MAIN(TestScaling)
#include "tst_scaling.moc"
