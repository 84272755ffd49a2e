// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Language.h"
#include "i18n/Catalog.h"
#include "i18n/Translate.h"
#include "mainwin/MainForm.h"
#include "mainwin/RunResults.h"
#include "testutil.h"
#include "widgets/TranslateComponent.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>

using namespace korvex;

namespace {

const QString NotInCatalog = QStringLiteral("A text no catalog holds");

// The German catalog of a domain as built, to know what the program should show.
MoCatalog BuiltCatalog(const char* domain)
{
    MoCatalog catalog;
    // The result of load is not checked here. An unusable default catalog stops the run at the
    // check on m_text in initTestCase, and an unusable vclrtl catalog stops
    // domainChoosesTheCatalog at its check on platformText.
    catalog.load(test::ReadFile(QStringLiteral(KORVEX_CATALOG_DIR "/locale/de/LC_MESSAGES/") +
                                QString::fromLatin1(domain) + QStringLiteral(".mo")));
    return catalog;
}

// A text of the domain whose German translation differs from it.
QString TranslatedText(const MoCatalog& catalog)
{
    // The first id, in messageIds order, that the catalog changes. Ids whose translation equals
    // them are skipped because they could not tell a translated widget from an untouched one. Ids
    // with '&' are skipped so that no check depends on how a widget treats a mnemonic marker.
    for (const QByteArray& id : catalog.messageIds()) {
        if (catalog.translate(id) != QString::fromUtf8(id) && !id.contains('&'))
            return QString::fromUtf8(id);
    }
    // A null string when no id qualifies; callers test it with isEmpty.
    return {};
}

void ChooseLanguage(const QStringList& arguments, const QByteArray& lang)
{
    // These three variables are cleared so that only LANG and the arguments decide the language.
    // Every caller passes an English LANG, so German comes only from a /lang: or -l: argument.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        qunsetenv(name);
    qputenv("LANG", lang);
    InitLanguage({}, {}, {QStringLiteral("vclrtl"), QStringLiteral("units")}, arguments);
    // Runs after InitLanguage, so Qt's own texts follow the language just chosen, as the
    // qtTextsFollowTheLanguage rows expect.
    LoadQtTranslations();
}

// Every text a person reads in the window: captions, hints, items and headers.
QStringList VisibleTexts(QWidget* window)
{
    QStringList texts;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren does not return the window itself, so its title and tool tip are added by hand.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        texts << w->windowTitle() << w->toolTip();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            texts << e->placeholderText();
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        }
        if (auto* t = qobject_cast<QTreeWidget*>(w)) {
            for (int i = 0; i < t->columnCount(); ++i)
                texts << t->headerItem()->text(i);
        }
    }
    // Actions are QObjects rather than widgets, so the widget loop above never reaches them.
    for (QAction* a : window->findChildren<QAction*>())
        texts << a->text() << a->toolTip();
    // Empty titles and tool tips are dropped so that they do not count towards the size check in
    // mainWindowStartedInGerman.
    texts.removeAll(QString());
    return texts;
}

} // namespace

// Checks TranslateComponent and the program's windows against the German catalogs as built.
// initTestCase reads the catalogs once. init sets German before every test and every data row, so
// a test that switches language does not affect the next one.
class TestTranslateComponent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_default = BuiltCatalog("default");
        m_vclrtl = BuiltCatalog("vclrtl");
        m_text = TranslatedText(m_default);
        // The expected result of every successful lookup in translatesEveryKindOfText.
        m_german = m_default.translate(m_text.toUtf8());
        QVERIFY(!m_text.isEmpty());
    }

    void init() { ChooseLanguage({QStringLiteral("/lang:de")}, "en_US.UTF-8"); }

    // Each test keeps its windows on the stack, so they are gone by the time this runs.
    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // Covers texts a person may never see at once, such as status tips, What's This texts and spin
    // box prefixes. NotInCatalog is mixed into the same combo box and tree header, which shows
    // that each item is looked up on its own.
    void translatesEveryKindOfText()
    {
        QWidget window;
        window.setWindowTitle(m_text);
        auto* button = new QPushButton(m_text, &window);
        button->setToolTip(m_text);
        button->setStatusTip(m_text);
        button->setWhatsThis(m_text);
        auto* check = new QCheckBox(m_text, &window);
        auto* label = new QLabel(m_text, &window);
        auto* group = new QGroupBox(m_text, &window);
        auto* edit = new QLineEdit(group);
        edit->setPlaceholderText(m_text);
        auto* combo = new QComboBox(&window);
        combo->addItems({m_text, NotInCatalog});
        combo->setPlaceholderText(m_text);
        auto* spin = new QSpinBox(&window);
        spin->setPrefix(m_text);
        spin->setSuffix(m_text);
        spin->setSpecialValueText(m_text);
        auto* tree = new QTreeWidget(&window);
        tree->setHeaderLabels({NotInCatalog, m_text});
        auto* table = new QTableWidget(1, 1, &window);
        table->setHorizontalHeaderLabels({m_text});
        auto* list = new QListWidget(&window);
        list->addItem(m_text);
        auto* tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, m_text);
        tabs->setTabToolTip(0, m_text);
        auto* box = new QToolBox(&window);
        box->addItem(new QWidget, m_text);
        auto* menu = new QMenu(m_text, &window);
        QAction* action = menu->addAction(m_text);
        auto* other = new QLabel(NotInCatalog, &window);

        // With no domain given, the lookup uses the default catalog; compare the call with
        // "vclrtl" below.
        TranslateComponent(&window);

        QCOMPARE(window.windowTitle(), m_german);
        QCOMPARE(button->text(), m_german);
        QCOMPARE(button->toolTip(), m_german);
        QCOMPARE(button->statusTip(), m_german);
        QCOMPARE(button->whatsThis(), m_german);
        QCOMPARE(check->text(), m_german);
        QCOMPARE(label->text(), m_german);
        QCOMPARE(group->title(), m_german);
        QCOMPARE(edit->placeholderText(), m_german);
        QCOMPARE(combo->itemText(0), m_german);
        QCOMPARE(combo->itemText(1), NotInCatalog);
        QCOMPARE(combo->placeholderText(), m_german);
        QCOMPARE(spin->prefix(), m_german);
        QCOMPARE(spin->suffix(), m_german);
        QCOMPARE(spin->specialValueText(), m_german);
        QCOMPARE(tree->headerItem()->text(0), NotInCatalog);
        QCOMPARE(tree->headerItem()->text(1), m_german);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), m_german);
        QCOMPARE(list->item(0)->text(), m_german);
        QCOMPARE(tabs->tabText(0), m_german);
        QCOMPARE(tabs->tabToolTip(0), m_german);
        QCOMPARE(box->itemText(0), m_german);
        QCOMPARE(menu->title(), m_german);
        QCOMPARE(action->text(), m_german);
        // The action's tool tip is still the one Qt derives from its text.
        action->setText(NotInCatalog);
        QCOMPARE(action->toolTip(), NotInCatalog);
        QCOMPARE(other->text(), NotInCatalog);
    }

    void domainChoosesTheCatalog()
    {
        const QString platformText = TranslatedText(m_vclrtl);
        QVERIFY(!platformText.isEmpty());
        // m_text is absent from vclrtl. Its label staying in English therefore shows that the
        // default catalog was not consulted when "vclrtl" was named.
        QVERIFY(m_vclrtl.translate(m_text.toUtf8()).isNull());
        QWidget window;
        auto* own = new QLabel(m_text, &window);
        auto* platform = new QLabel(platformText, &window);
        TranslateComponent(&window, "vclrtl");
        QCOMPARE(own->text(), m_text);
        QCOMPARE(platform->text(), m_vclrtl.translate(platformText.toUtf8()));
    }

    void noCatalogNoChange()
    {
        // French replaces init's German for this test only. The label stays as written.
        ChooseLanguage({QStringLiteral("/lang:fr")}, "en_US.UTF-8");
        QWidget window;
        auto* label = new QLabel(m_text, &window);
        TranslateComponent(&window);
        QCOMPARE(label->text(), m_text);
    }

    void mainWindowStartedInGerman()
    {
        // The form is built after init chose German, so it must appear translated without any
        // further call.
        MainForm form;
        const QStringList texts = VisibleTexts(&form);
        // Guards against VisibleTexts finding almost nothing, which would let the loop below pass
        // vacuously.
        QVERIFY(texts.size() > 10);
        QStringList english;
        for (const QString& text : texts) {
            // A text that the catalog would change is one that was left in English.
            const QString translation = m_default.translate(text.toUtf8());
            if (!translation.isNull() && translation != text)
                english.append(text);
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(u'|')));
        // A positive check: one known caption appears in its German form.
        QVERIFY(texts.contains(m_default.translate("Select script:")));
    }

    void mainWindowOnAnEnglishSystemStaysEnglish()
    {
        ChooseLanguage({}, "en_US.UTF-8");
        // With no argument, the English LANG alone gives "en".
        QCOMPARE(GetCurrentLanguage(), QStringLiteral("en"));
        MainForm form;
        const QStringList texts = VisibleTexts(&form);
        QVERIFY(texts.contains(QStringLiteral("Select script:")));
        // No German translation of any default-domain id may appear anywhere in the window.
        for (const QByteArray& id : m_default.messageIds()) {
            const QString translation = m_default.translate(id);
            if (translation != QString::fromUtf8(id))
                QVERIFY2(!texts.contains(translation), qPrintable(translation));
        }
    }

    // The window goes down to 640×480 (less the frame a window manager draws) in either
    // language: no page needs more room, and on each the texts of labels and buttons are
    // shown whole and inside the window.
    void windowFitsASmallScreen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("German") << QStringList{QStringLiteral("/lang:de")};
        QTest::newRow("English") << QStringList{QStringLiteral("/lang:en")};
    }

    void windowFitsASmallScreen()
    {
        QFETCH(QStringList, arguments);
        ChooseLanguage(arguments, "en_US.UTF-8");
        // 640 − 16 = 624 and 480 − 40 = 440; the difference is the room left for the window frame.
        const QSize small(624, 440);
        MainForm form;
        // Checked before showing the window, so a layout that cannot shrink this far fails with
        // its size in the message.
        const QSize needed = form.minimumSizeHint();
        QVERIFY2(needed.width() <= small.width() && needed.height() <= small.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(small);
        auto* pages = form.findChild<QStackedWidget*>(QStringLiteral("pcMain"));
        QVERIFY(pages);
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            // A page switch or a window manager may change the size later, so this waits until the
            // size is back at 624×440.
            QTRY_COMPARE(form.size(), small);
            // Lets pending layout requests finish before any geometry is read.
            QApplication::processEvents();
            for (QWidget* w : pages->currentWidget()->findChildren<QWidget*>()) {
                QString text;
                if (auto* button = qobject_cast<QAbstractButton*>(w))
                    text = button->text();
                else if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap())
                    text = label->text();
                if (text.isEmpty() || !w->isVisibleTo(&form))
                    continue;
                const QString name = w->objectName() + QStringLiteral(" \"") + text + u'"';
                // The widget's rectangle, mapped into form coordinates, must lie inside the small
                // window.
                QVERIFY2(
                    QRect(QPoint(), small).contains(QRect(w->mapTo(&form, QPoint()), w->size())),
                    qPrintable(name));
                // A width below the minimum size hint would cut off the button's or label's text.
                QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(name));
            }
        }
    }

    // The headers of the results of a run over all files are never cut off, however narrow
    // the table.
    void resultHeadersFit()
    {
        RunResults results;
        // A narrow table, so that the header fitting is forced.
        results.resize(300, 150);
        results.show();
        QVERIFY(QTest::qWaitForWindowExposed(&results));
        results.fitColumns();
        // Confirms that the German set by init is in force, so the widths checked below are those
        // of the German headers.
        QCOMPARE(results.model()->headerData(RunResults::FirstError, Qt::Horizontal).toString(),
                 m_default.translate("First error line"));
        for (int column = 0; column < RunResults::ColumnCount; ++column)
            QVERIFY2(results.header()->sectionSize(column) >=
                         results.header()->sectionSizeHint(column),
                     qPrintable(results.model()->headerData(column, Qt::Horizontal).toString()));
        // After widening, the FirstError column's right edge must reach the viewport's width. The
        // check retries because the resize is handled through events.
        results.resize(900, 150);
        QTRY_VERIFY(results.header()->sectionViewportPosition(RunResults::FirstError) +
                        results.header()->sectionSize(RunResults::FirstError) >=
                    results.viewport()->width());
    }

    void qtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("cancel");
        // Each row starts from init's German. The English row therefore shows that Qt's German
        // texts are replaced, not only added to.
        QTest::newRow("German") << QStringList{QStringLiteral("/lang:de")} << "Abbrechen";
        QTest::newRow("English") << QStringList{QStringLiteral("/lang:en")} << "Cancel";
        // The short -l: spelling of the option must work as well as /lang:.
        QTest::newRow("German again") << QStringList{QStringLiteral("-l:de")} << "Abbrechen";
    }

    void qtTextsFollowTheLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, cancel);
        ChooseLanguage(arguments, "en_US.UTF-8");
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), cancel);
    }

private:
    MoCatalog m_default;
    MoCatalog m_vclrtl;
    QString m_text;
    QString m_german;
};

KORVEX_TEST_MAIN(TestTranslateComponent)
#include "tst_translatecomponent.moc"
