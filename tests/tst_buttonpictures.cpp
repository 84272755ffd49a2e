// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/EditStringListDlg.h"
#include "dialogs/InpNumber.h"
#include "dialogs/ShowText.h"
#include "mainwin/EditorPage.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/MainForm.h"
#include "testutil.h"
#include "theme/TextColours.h"
#include "widgets/ThemeIcon.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace korvex;

namespace {

// Checks that the buttons on the main window's pages and in three dialogs show a picture under
// several icon themes, and that each picture contrasts enough with its button's colour on light
// and dark palettes. Each case builds a private icon search folder in a temporary directory,
// holding symbolic links to just the system themes it needs, and points QIcon at it. It then
// builds the windows and scans every QAbstractButton they contain. initTestCase saves the icon and
// palette settings once, and cleanup puts them back after each case, so the settings one row makes
// never reach the next.
const QString SystemIcons = QStringLiteral("/usr/share/icons");

// Names of the buttons that show no picture, or one that paints nothing.
QStringList WithoutPicture(const QWidget& window)
{
    QStringList missing;
    const auto buttons = window.findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons) {
        // Renders the icon at the size the button uses for it; a button with no icon gives a null
        // pixmap and so a 0×0 image, which the loops below leave unpainted and therefore listed.
        const QImage picture = b->icon().pixmap(b->iconSize()).toImage();
        bool painted = false;
        // Stops at the first pixel with any opacity, so only a picture that is fully transparent
        // at every pixel is reported.
        for (int y = 0; y < picture.height() && !painted; ++y)
            for (int x = 0; x < picture.width() && !painted; ++x)
                painted = qAlpha(picture.pixel(x, y)) > 0;
        if (!painted)
            missing.append(b->objectName());
    }
    return missing;
}

// The mean colour of a picture's pixels, each by its opacity.
QColor InkOf(const QImage& picture)
{
    // Sums each channel times the pixel's alpha and divides by the total alpha, so transparent
    // pixels count for nothing: an opaque (255,0,0) pixel and a (0,0,255) pixel of alpha 85 give
    // (255·255/340, 0, 255·85/340) = (191, 0, 63) after truncation.
    double red = 0;
    double green = 0;
    double blue = 0;
    double weight = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            red += qRed(pixel) * qAlpha(pixel);
            green += qGreen(pixel) * qAlpha(pixel);
            blue += qBlue(pixel) * qAlpha(pixel);
            weight += qAlpha(pixel);
        }
    }
    // A picture with no opaque pixel has no ink and gives an invalid QColor rather than a division
    // by zero.
    return weight > 0 ? QColor(int(red / weight), int(green / weight), int(blue / weight))
                      : QColor();
}

// Names of the enabled buttons whose picture does not stand out from the button's colour,
// with the ratio.
QStringList FaintPictures(const QWidget& window)
{
    QStringList faint;
    const auto buttons = window.findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons) {
        // Buttons without a picture are left to WithoutPicture, and disabled ones are skipped, so
        // only enabled buttons with a picture are measured.
        if (b->icon().isNull() || !b->isEnabled())
            continue;
        const QColor ink =
            InkOf(b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32));
        // Measures against the Button role of the button's own palette, so a palette set after the
        // windows are shown is what gets compared.
        const double ratio = ContrastRatio(ink, b->palette().color(QPalette::Button));
        if (ratio < PictureContrast)
            faint.append(b->objectName() + QStringLiteral(" %1:1").arg(ratio, 0, 'f', 2));
    }
    return faint;
}

} // namespace

class TestButtonPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ThemeIcon(QStringLiteral("list-add")); // the program's own preparation comes first
        // Saves the settings as they stand after that call; cleanup restores them.
        m_paths = QIcon::themeSearchPaths();
        m_theme = QIcon::themeName();
        m_fallback = QIcon::fallbackThemeName();
        m_palette = QApplication::palette();
    }

    void cleanup()
    {
        // Runs after every case, because the cases change the palette, the search paths and the
        // theme name.
        QApplication::setPalette(m_palette);
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
        QIcon::setFallbackThemeName(m_fallback);
        // Retries until every top-level window is gone, so no window from one row is still open
        // when the next row builds its own.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void everyButtonShowsAPicture_data()
    {
        // installed holds the system theme folders linked into the private search path; theme is
        // the name QIcon is told to use.
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("theme");
        // Nothing is linked, so any picture a button shows cannot come from a theme folder.
        QTest::newRow("no icon theme installed") << QStringList{} << QStringLiteral("hicolor");
        // A theme other than breeze, with hicolor beside it as QIcon's usual fallback theme.
        QTest::newRow("GNOME: Adwaita without breeze")
            << QStringList{QStringLiteral("Adwaita"), QStringLiteral("hicolor")}
            << QStringLiteral("Adwaita");
        QTest::newRow("breeze") << QStringList{QStringLiteral("breeze"), QStringLiteral("hicolor")}
                                << QStringLiteral("breeze");
    }

    void everyButtonShowsAPicture()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, theme);
        // A system that has just these themes.
        QTemporaryDir icons;
        for (const QString& t : installed) {
            // Skips rather than fails when this machine lacks a theme the row needs, since the row
            // would then test nothing.
            if (!QFileInfo::exists(SystemIcons + u'/' + t))
                QSKIP("the theme this case stands on is not installed here");
            QVERIFY(QFile::link(SystemIcons + u'/' + t, icons.filePath(t)));
        }
        // Only the temporary folder is searched, so themes that were not linked are invisible to
        // QIcon.
        QIcon::setThemeSearchPaths({icons.path()});
        QIcon::setThemeName(theme);

        MainForm form;
        // An empty list means every button found a painted picture; otherwise QCOMPARE prints the
        // names of those that did not.
        QCOMPARE(WithoutPicture(*form.executePage()), QStringList{});
        EditStringListDialog list;
        QCOMPARE(WithoutPicture(list), QStringList{});
        InputNumberDialog number;
        QCOMPARE(WithoutPicture(number), QStringList{});
        ShowTextDialog viewer;
        QCOMPARE(WithoutPicture(viewer), QStringList{});
        // These two names are looked up through ThemeIcon directly, and each must give a non-null
        // icon under the row's theme.
        for (const char* running : {"media-playback-start", "media-playback-stop"})
            QVERIFY2(!ThemeIcon(QString::fromLatin1(running)).isNull(), running);
    }

    void picturesStandOutFromTheirButtons_data()
    {
        QTest::addColumn<QString>("theme"); // empty: none installed, the program's own pictures
        QTest::addColumn<QString>("startScheme");
        QTest::addColumn<QString>("scheme");
        // Three themes with five rows each make 15 rows; an empty theme name appears as "own" in
        // the row name.
        for (const char* theme : {"", "breeze", "Adwaita"}) {
            const QString name = *theme ? QString::fromLatin1(theme) : QStringLiteral("own");
            // In these rows the start and final scheme are the same, so the palette does not
            // really change.
            for (const char* scheme : {"light", "darker", "breeze dark"})
                QTest::addRow("%s, %s", qPrintable(name), scheme)
                    << QString::fromLatin1(theme) << scheme << scheme;
            // These two rows switch the palette after the windows are open, once in each
            // direction.
            QTest::addRow("%s, light, then darker while open", qPrintable(name))
                << QString::fromLatin1(theme) << "light"
                << "darker";
            QTest::addRow("%s, darker, then light while open", qPrintable(name))
                << QString::fromLatin1(theme) << "darker"
                << "light";
        }
    }

    // Every picture on the pages and in the dialogs stands out from its button by at least
    // 3:1, on light and dark palettes and after a change between them.
    void picturesStandOutFromTheirButtons()
    {
        QFETCH(QString, theme);
        QFETCH(QString, startScheme);
        QFETCH(QString, scheme);
        QTemporaryDir icons;
        // An empty theme links nothing and keeps hicolor as the theme name, so only the program's
        // own pictures can appear.
        if (!theme.isEmpty()) {
            if (!QFileInfo::exists(SystemIcons + u'/' + theme))
                QSKIP("the theme this case stands on is not installed here");
            QVERIFY(QFile::link(SystemIcons + u'/' + theme, icons.filePath(theme)));
        }
        QIcon::setThemeSearchPaths({icons.path()});
        QIcon::setThemeName(theme.isEmpty() ? QStringLiteral("hicolor") : theme);
        // The starting palette is set before the windows are built, so they are created under it.
        test::SetAppPalette(test::SchemePalette(startScheme));

        MainForm form;
        EditStringListDialog list;
        InputNumberDialog number;
        ShowTextDialog viewer;
        // A change of the application's palette reaches the windows shown.
        for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&list),
                                static_cast<QWidget*>(&number), static_cast<QWidget*>(&viewer)}) {
            // Waits until each window is exposed, so the palette change below reaches windows
            // already on screen.
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        // For rows whose two schemes are equal this sets the same palette again.
        test::SetAppPalette(test::SchemePalette(scheme));
        // Joined into one string so a failure prints every faint button with its ratio; the editor
        // page is checked here as well as the execute page.
        QCOMPARE(FaintPictures(*form.executePage()).join(u','), QString());
        QCOMPARE(FaintPictures(*form.editorPage()).join(u','), QString());
        QCOMPARE(FaintPictures(list).join(u','), QString());
        QCOMPARE(FaintPictures(number).join(u','), QString());
        QCOMPARE(FaintPictures(viewer).join(u','), QString());
    }

    void ownPicturesAreUsedOnlyWhereTheThemeHasNone()
    {
        // With the system folder on the search path, breeze's own list-add is expected.
        QIcon::setThemeSearchPaths({SystemIcons});
        QIcon::setThemeName(QStringLiteral("breeze"));
        // Skips when breeze has no list-add here, since the first check would then say nothing.
        if (!QIcon::hasThemeIcon(QStringLiteral("list-add")))
            QSKIP("breeze is not installed here");
        // A theme icon keeps the name it was found under.
        QCOMPARE(ThemeIcon(QStringLiteral("list-add")).name(), QStringLiteral("list-add"));
        // With no search path no theme icon can be found, although the theme name is still breeze.
        QIcon::setThemeSearchPaths({});
        // The result then has no theme name but still paints something, so it is the program's own
        // picture.
        QCOMPARE(ThemeIcon(QStringLiteral("list-add")).name(), QString());
        QVERIFY(!ThemeIcon(QStringLiteral("list-add")).isNull());
        // A name the program has no picture for either gives a null icon, not a placeholder.
        QVERIFY(ThemeIcon(QStringLiteral("no-such-picture")).isNull());
    }

private:
    // Icon and palette settings as initTestCase found them, put back by cleanup after each case.
    QStringList m_paths;
    QString m_theme;
    QString m_fallback;
    QPalette m_palette;
};

KORVEX_TEST_MAIN(TestButtonPictures)
#include "tst_buttonpictures.moc"
