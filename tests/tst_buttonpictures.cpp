#include "dialogs/EditStringListDlg.h"
#include "dialogs/InpNumber.h"
#include "dialogs/ShowText.h"
#include "mainwin/ExecutePage.h"
#include "mainwin/MainForm.h"
#include "testutil.h"
#include "widgets/ThemeIcon.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace korvex;

namespace {

const QString SystemIcons = QStringLiteral("/usr/share/icons");

// Names of the buttons that show no picture, or one that paints nothing.
QStringList WithoutPicture(const QWidget& window)
{
    QStringList missing;
    const auto buttons = window.findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons) {
        const QImage picture = b->icon().pixmap(b->iconSize()).toImage();
        bool painted = false;
        for (int y = 0; y < picture.height() && !painted; ++y)
            for (int x = 0; x < picture.width() && !painted; ++x)
                painted = qAlpha(picture.pixel(x, y)) > 0;
        if (!painted)
            missing.append(b->objectName());
    }
    return missing;
}

} // namespace

class TestButtonPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ThemeIcon(QStringLiteral("list-add")); // the program's own preparation comes first
        m_paths = QIcon::themeSearchPaths();
        m_theme = QIcon::themeName();
        m_fallback = QIcon::fallbackThemeName();
    }

    void cleanup()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
        QIcon::setFallbackThemeName(m_fallback);
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void everyButtonShowsAPicture_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("theme");
        QTest::newRow("no icon theme installed") << QStringList{} << QStringLiteral("hicolor");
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
            if (!QFileInfo::exists(SystemIcons + u'/' + t))
                QSKIP("the theme this case stands on is not installed here");
            QVERIFY(QFile::link(SystemIcons + u'/' + t, icons.filePath(t)));
        }
        QIcon::setThemeSearchPaths({icons.path()});
        QIcon::setThemeName(theme);

        MainForm form;
        QCOMPARE(WithoutPicture(*form.executePage()), QStringList{});
        EditStringListDialog list;
        QCOMPARE(WithoutPicture(list), QStringList{});
        InputNumberDialog number;
        QCOMPARE(WithoutPicture(number), QStringList{});
        ShowTextDialog viewer;
        QCOMPARE(WithoutPicture(viewer), QStringList{});
        for (const char* running : {"media-playback-start", "media-playback-stop"})
            QVERIFY2(!ThemeIcon(QString::fromLatin1(running)).isNull(), running);
    }

    void ownPicturesAreUsedOnlyWhereTheThemeHasNone()
    {
        QIcon::setThemeSearchPaths({SystemIcons});
        QIcon::setThemeName(QStringLiteral("breeze"));
        if (!QIcon::hasThemeIcon(QStringLiteral("list-add")))
            QSKIP("breeze is not installed here");
        QCOMPARE(ThemeIcon(QStringLiteral("list-add")).name(), QStringLiteral("list-add"));
        QIcon::setThemeSearchPaths({});
        QCOMPARE(ThemeIcon(QStringLiteral("list-add")).name(), QString());
        QVERIFY(!ThemeIcon(QStringLiteral("list-add")).isNull());
        QVERIFY(ThemeIcon(QStringLiteral("no-such-picture")).isNull());
    }

private:
    QStringList m_paths;
    QString m_theme;
    QString m_fallback;
};

KORVEX_TEST_MAIN(TestButtonPictures)
#include "tst_buttonpictures.moc"
