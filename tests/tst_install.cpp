// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testutil.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QSettings>
#include <QXmlStreamReader>

using namespace korvex;

namespace {

// ok is true only when the process ended normally with exit code 0; output holds standard output
// and standard error merged.
struct Result {
    bool ok = false;
    QString output;
};

Result Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to two minutes; a process that has not finished by then yields a default Result, ok
    // false with no output.
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromLocal8Bit(process.readAll())};
}

} // namespace

// The build installed into a fresh prefix the way a package build does it, stripped.
class TestInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installs once into the temporary prefix for every test that follows, with stripping as a
    // package build does it; each later check reads from this prefix, so a failed install shows
    // its output here and makes those checks fail too.
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        const Result installed =
            Run(QStringLiteral(KORVEX_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(KORVEX_BUILD_DIR),
                 QStringLiteral("--prefix"), m_prefix.path(), QStringLiteral("--strip")});
        QVERIFY2(installed.ok, qPrintable(installed.output));
    }

    void installsItsFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << QStringLiteral("bin/korvex");
        QTest::newRow("desktop entry")
            << QStringLiteral("share/applications/org.example.korvex.desktop");
        QTest::newRow("AppStream data")
            << QStringLiteral("share/metainfo/org.example.korvex.metainfo.xml");
        QTest::newRow("icon") << QStringLiteral("share/icons/hicolor/scalable/apps/korvex.svg");
        QTest::newRow("window icon in the data folder")
            << QStringLiteral("share/korvex/korvex.svg");
    }

    void installsItsFiles()
    {
        QFETCH(QString, path);
        QVERIFY(QFileInfo(m_prefix.filePath(path)).isFile());
    }

    void programIsStripped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << QStringLiteral("bin/korvex");
        // privateFile finds where the install placed each library, so the rows do not depend on
        // the library folder's name.
        QTest::newRow("its library") << privateFile(QStringLiteral("libkorvex-base.so"));
        QTest::newRow("window module") << privateFile(QStringLiteral("korvex-window.so"));
    }

    void programIsStripped()
    {
        QFETCH(QString, path);
        // readelf -S lists the section headers: .rodata must be present, which shows the file was
        // read as an ELF file with sections, and .symtab must be gone.
        const Result sections =
            Run(QStringLiteral("readelf"), {QStringLiteral("-S"), m_prefix.filePath(path)});
        QVERIFY2(sections.ok, qPrintable(sections.output));
        QVERIFY(sections.output.contains(QStringLiteral(".rodata")));
        QVERIFY(!sections.output.contains(QStringLiteral(".symtab")));
    }

    void desktopEntryStartsTheProgramWithAFile()
    {
        const QString entry =
            m_prefix.filePath(QStringLiteral("share/applications/org.example.korvex.desktop"));
        const Result valid = Run(QStringLiteral("desktop-file-validate"), {entry});
        // desktop-file-validate can print warnings and still exit with 0, so any output at all
        // fails the check.
        QVERIFY2(valid.ok && valid.output.isEmpty(), qPrintable(valid.output));
        // The desktop entry is read as an INI file, so "Desktop Entry/Exec" is the Exec key of the
        // [Desktop Entry] group; %f passes a single file name to the program.
        const QSettings desktop(entry, QSettings::IniFormat);
        QCOMPARE(desktop.value("Desktop Entry/Exec").toString(), QStringLiteral("korvex %f"));
        QCOMPARE(desktop.value("Desktop Entry/Icon").toString(), QStringLiteral("korvex"));
        // Categories is a semicolon-separated list, and Development only has to be one of its
        // items.
        QVERIFY(desktop.value("Desktop Entry/Categories")
                    .toString()
                    .split(u';')
                    .contains(QStringLiteral("Development")));
    }

    // Software centres list the program from its AppStream data: it must be valid, start the
    // installed desktop entry, show pictures that exist and name the version being installed.
    void appStreamDataIsValid()
    {
        const QString data =
            m_prefix.filePath(QStringLiteral("share/metainfo/org.example.korvex.metainfo.xml"));
        const Result valid = Run(QStringLiteral("appstreamcli"),
                                 {QStringLiteral("validate"), QStringLiteral("--no-net"), data});
        QVERIFY2(valid.ok, qPrintable(valid.output));

        QFile file(data);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString id;
        QString launchable;
        QStringList pictures;
        QString newestRelease;
        while (!xml.atEnd()) {
            // Only start elements are looked at; readElementText reads on to the end of that
            // element, so the loop goes on after it.
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"id") {
                id = xml.readElementText();
            } else if (xml.name() == u"launchable") {
                launchable = xml.readElementText();
            } else if (xml.name() == u"image") {
                // Only the last path segment of each image URL is kept, and it is looked up in the
                // source tree's docs folder.
                pictures.append(xml.readElementText().section(u'/', -1));
            } else if (xml.name() == u"release" && newestRelease.isEmpty()) {
                newestRelease = xml.attributes().value(QStringLiteral("version")).toString();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The launchable has to be the component id plus ".desktop", and that desktop entry has to
        // exist in the installed tree.
        QCOMPARE(launchable, id + QStringLiteral(".desktop"));
        QVERIFY(QFileInfo(m_prefix.filePath(QStringLiteral("share/applications/") + launchable))
                    .isFile());
        QVERIFY(!pictures.isEmpty());
        for (const QString& picture : pictures)
            QVERIFY2(QFileInfo(QStringLiteral(KORVEX_SOURCE_DIR "/docs/") + picture).isFile(),
                     qPrintable(picture));
        QCOMPARE(newestRelease, QStringLiteral(KORVEX_PACKAGE_VERSION));
    }

    void iconIsScalable_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("16") << 16;
        QTest::newRow("256") << 256;
    }

    void iconIsScalable()
    {
        QFETCH(int, size);
        const QIcon icon(
            m_prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/korvex.svg")));
        // The SVG is rendered both small and large; a transparent corner and an opaque centre show
        // that it was really drawn at that size.
        const QImage image = icon.pixmap(size, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // Transparent corners, an opaque middle.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }

    void installedProgramSpeaksGerman_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // The same error is provoked in the installed program with each language option, and each
        // must come out in its own wording.
        QTest::newRow("German") << QStringList{"-lang:de"}
                                << QStringLiteral("korvex: Schreiben in ");
        QTest::newRow("English") << QStringList{"-lang:en"}
                                 << QStringLiteral("korvex: Unable to write to ");
    }

    void installedProgramSpeaksGerman()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const QString errors =
            test::SettingsErrorOnQuit(m_prefix.filePath(QStringLiteral("bin/korvex")), arguments);
        QVERIFY2(errors.contains(expected), qPrintable(errors));
    }

    // The program finds its library in the installed tree, not in the build tree, and runs a
    // script from the command line also where the window module is missing; the window then
    // says what it lacks.
    void commandLineNeedsNoWindowModule()
    {
        // Only the program and its base library are copied into a new tree with the same relative
        // layout, so the window module is absent and nothing can be loaded from the build tree.
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        const QString library = privateFile(QStringLiteral("libkorvex-base.so"));
        for (const QString& path : {QStringLiteral("bin/korvex"), library}) {
            QVERIFY(QDir().mkpath(QFileInfo(copy.filePath(path)).path()));
            QVERIFY(QFile::copy(m_prefix.filePath(path), copy.filePath(path)));
        }
        const QString program = copy.filePath(QStringLiteral("bin/korvex"));
        const QString script = copy.filePath(QStringLiteral("hello.awk"));
        test::WriteFile(script, "BEGIN { print \"hello\" }\n");

        // --run runs the script without opening a window, and its output must be exactly the one
        // printed line.
        const Result run = Run(program, {QStringLiteral("--run"), script});
        QVERIFY2(run.ok, qPrintable(run.output));
        QCOMPARE(run.output, QStringLiteral("hello\n"));

        // The module is looked for beside the library the program uses, and named in full.
        const Result window = Run(program, {QStringLiteral("-lang:en")});
        QVERIFY(!window.ok);
        const QString lead = QStringLiteral("korvex: Unable to load ");
        QVERIFY2(window.output.startsWith(lead), qPrintable(window.output));
        const QFileInfo named(window.output.mid(lead.size()).section(u'\n', 0, 0));
        QCOMPARE(named.fileName(), QStringLiteral("korvex-window.so"));
        QCOMPARE(QFileInfo(named.path()).canonicalFilePath(),
                 QFileInfo(copy.filePath(library)).canonicalPath());
    }

private:
    // path relative to the prefix of a file in the program's private library folder.
    QString privateFile(const QString& name) const
    {
        // Searches the whole prefix for the first file with that name and returns its path
        // relative to the prefix; when none is found the bare name comes back, so the checks that
        // use it fail on a file that does not exist.
        QDirIterator files(m_prefix.path(), {name}, QDir::Files, QDirIterator::Subdirectories);
        return files.hasNext() ? QDir(m_prefix.path()).relativeFilePath(files.next()) : name;
    }

    // The prefix lives as long as the test object, so every test function sees the same installed
    // tree.
    QTemporaryDir m_prefix;
};

KORVEX_TEST_MAIN(TestInstall)
#include "tst_install.moc"
