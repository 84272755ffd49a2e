// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "i18n/Catalog.h"
#include "testutil.h"

#include <QProcess>
#include <QRegularExpression>

using namespace korvex;

namespace {

bool Run(const QString& program, const QStringList& arguments, QString& errors)
{
    QProcess process;
    process.start(program, arguments);
    // Succeeds only when the process ends within 120 s (120000 ms), exits normally and returns
    // code 0. Standard error is kept in either case for the failure message.
    const bool ok = process.waitForFinished(120000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    errors = QString::fromLocal8Bit(process.readAllStandardError());
    return ok;
}

// The FormatText placeholders of a text, in order.
QStringList Placeholders(const QString& text)
{
    // "%%" is matched as well, so that an escaped percent sign is consumed before it can pair with
    // the next letter. For example, "%d of %s, 5%%" gives [%d, %s].
    static const QRegularExpression placeholder(QStringLiteral("%[sud%]"));
    QStringList found;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) {
        if (m.captured() != QStringLiteral("%%"))
            found.append(m.captured());
    }
    return found;
}

} // namespace

// Extracts the texts from the sources and forms of this tree, as update-po does, and checks
// them against the German catalogs the program carries: a new text without its German
// translation fails here.
class TestTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_templates.isValid());
        QString errors;
        // Writes one .pot template per domain into the temporary directory. On failure the
        // script's standard error becomes the message.
        QVERIFY2(Run(QStringLiteral("bash"),
                     {QStringLiteral(KORVEX_SOURCE_DIR "/po/extract.sh"),
                      QStringLiteral(KORVEX_SOURCE_DIR), QStringLiteral(KORVEX_BUILD_DIR),
                      m_templates.path()},
                     errors),
                 qPrintable(errors));
    }

    void everyTextHasAGermanTranslation_data()
    {
        QTest::addColumn<QString>("domain");
        for (const char* domain : {"default", "dialogs", "vclrtl", "units"})
            QTest::newRow(domain) << QString::fromLatin1(domain);
    }

    void everyTextHasAGermanTranslation()
    {
        QFETCH(QString, domain);
        // The template becomes a catalog that "translates" each text into itself, which lists
        // the texts as the program looks them up.
        const QString pot = m_templates.filePath(domain + QStringLiteral(".pot"));
        const QString english = m_templates.filePath(domain + QStringLiteral(".en.po"));
        const QString mo = m_templates.filePath(domain + QStringLiteral(".en.mo"));
        QString errors;
        QVERIFY2(Run(QStringLiteral("msgen"), {QStringLiteral("-o"), english, pot}, errors),
                 qPrintable(errors));
        // --use-fuzzy keeps the entries that msgfmt would otherwise leave out for being marked
        // fuzzy.
        QVERIFY2(Run(QStringLiteral("msgfmt"),
                     {QStringLiteral("--use-fuzzy"), QStringLiteral("-o"), mo, english}, errors),
                 qPrintable(errors));
        MoCatalog texts;
        QVERIFY(texts.load(test::ReadFile(mo)));

        MoCatalog german;
        QVERIFY(german.load(
            test::ReadFile(QStringLiteral(KORVEX_CATALOG_DIR "/locale/de/LC_MESSAGES/") + domain +
                           QStringLiteral(".mo"))));
        QStringList missing;
        QStringList placeholders;
        // Each id is checked once. A null lookup means the German catalog lacks it. Otherwise the
        // placeholder lists must match in both order and count.
        for (const QByteArray& id : texts.messageIds()) {
            const QString translation = german.translate(id);
            if (translation.isNull())
                missing.append(QString::fromUtf8(id));
            else if (Placeholders(translation) != Placeholders(QString::fromUtf8(id)))
                placeholders.append(QString::fromUtf8(id));
        }
        // Collects every failing text before failing, so that one run names all of them.
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("no German translation in po/de/%1.po for: \"%2\"")
                                .arg(domain, missing.join(QStringLiteral("\", \"")))));
        QVERIFY2(placeholders.isEmpty(),
                 qPrintable(QStringLiteral("placeholders differ in po/de/%1.po for: \"%2\"")
                                .arg(domain, placeholders.join(QStringLiteral("\", \"")))));
    }

private:
    // Holds the templates and the catalogs built from them; the directory is deleted along with
    // the test object.
    QTemporaryDir m_templates;
};

KORVEX_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
