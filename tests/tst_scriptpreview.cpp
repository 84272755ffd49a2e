// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/Settings.h"
#include "mainwin/EditorPage.h"
#include "mainwin/MainForm.h"
#include "output/OutputDocument.h"
#include "output/OutputView.h"
#include "testutil.h"
#include "widgets/ChangesView.h"
#include "widgets/ScriptEditor.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include <cmath>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace korvex;

namespace {

constexpr int EditorPageIndex = 1;
// A run ends by its time limit of 2 s, its report some moments later on a loaded machine.
constexpr int RunWait = 15000;

// The processes whose parent is this one, or a descendant of one of them, with their names.
QList<std::pair<pid_t, QString>> OurDescendants()
{
    QHash<pid_t, pid_t> parents;
    QHash<pid_t, QString> names;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (open < 0 || close < 0 || fields.size() < 2 || fields[0] == "Z")
            continue;
        parents.insert(pid, fields[1].toInt());
        names.insert(pid, QString::fromUtf8(line.mid(open + 1, close - open - 1)));
    }
    QList<std::pair<pid_t, QString>> found;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        for (pid_t p = it.key(); p > 1; p = parents.value(p, 0)) {
            if (parents.value(p) == ::getpid()) {
                found.append({it.key(), names.value(it.key())});
                break;
            }
        }
    }
    return found;
}

// The contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QList<pid_t> Named(const QString& name)
{
    QList<pid_t> pids;
    for (const auto& [pid, comm] : OurDescendants()) {
        if (comm == name)
            pids.append(pid);
    }
    return pids;
}

} // namespace

class TestScriptPreview : public QObject {
    Q_OBJECT

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    QString file(const QString& relative, const QByteArray& bytes) const
    {
        test::WriteFile(path(relative), bytes);
        return path(relative);
    }

    ScriptApp app(const QString& name, const QString& program, const QString& extension,
                  const QString& cmdLine) const
    {
        return test::App(name, program, extension, cmdLine, m_dir->path());
    }

    Settings settings(const QString& script, const QString& input) const
    {
        Settings s;
        s.ScriptApps = {app(QStringLiteral("AWK"), QStringLiteral("gawk"), QStringLiteral("awk"),
                            QStringLiteral("-f %scriptfile% %inputfile%")),
                        app(QStringLiteral("Shell"), QStringLiteral("sh"), QStringLiteral("sh"),
                            QStringLiteral("%scriptfile% %inputfile%"))};
        s.Editor = m_textEditor;
        s.DocRoot = m_dir->path();
        s.Scripts = {script};
        s.ScriptIndex = 0;
        if (!input.isEmpty()) {
            s.Files = {input};
            s.SelectedFile = input;
        }
        return s;
    }

    // The editor page on the script, the input selected on the execute page.
    std::unique_ptr<MainForm> edit(const Settings& s) const
    {
        auto form = test::StartMainForm(s, {1000, 700});
        test::Window w(*form);
        w.press(Qt::Key_E, Qt::ControlModifier);
        if (w.page() != EditorPageIndex)
            qWarning("the editor page did not open");
        return form;
    }

    static OutputView* output(MainForm& form)
    {
        return form.findChild<OutputView*>(QStringLiteral("PreviewOutput"));
    }

    static OutputView* lastGood(MainForm& form)
    {
        return form.findChild<OutputView*>(QStringLiteral("PreviewLastGood"));
    }

    // Types text at the end of the script, as a user does.
    static void typeAtEnd(const test::Window& w, const QString& text)
    {
        w.editor()->setFocus();
        QTest::keyClick(w.editor(), Qt::Key_End, Qt::ControlModifier);
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(w.editor(), Qt::Key_Return);
            QTest::keyClicks(w.editor(), lines[i]);
        }
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_textEditor;

private Q_SLOTS:
    void initTestCase()
    {
        test::HideSystemDefaults();
        if (test::Gawk().isEmpty())
            QSKIP("no gawk here");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>(test::HomePath() + QStringLiteral("/t-XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_textEditor = file(QStringLiteral("bin/editor"), "#!/bin/sh\n");
        QFile::setPermissions(m_textEditor,
                              QFile::permissions(m_textEditor) | QFileDevice::ExeOwner);
        QFile::remove(test::IniPath());
    }

    void cleanup()
    {
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
        QTRY_COMPARE(OurDescendants(), (QList<std::pair<pid_t, QString>>{}));
    }

    // F11 shows the output of the text being edited, on a copy of the selected input in a
    // folder of its own, and a change shows the next; the script file stays as it was.
    void typingChangesThePreview()
    {
        const QByteArray original = "{ print $2 }\n";
        const QString script = file(QStringLiteral("prog.awk"), original);
        const QString input = file(QStringLiteral("data.txt"), "a 1\nb 2\n");
        auto form = edit(settings(script, input));
        test::Window w(*form);
        w.press(Qt::Key_F11);
        OutputView* view = output(*form);
        QVERIFY(view && view->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(view->text().startsWith(QStringLiteral("1\n2\nexit code 0, ")),
                                 RunWait);
        typeAtEnd(w, QStringLiteral("END { print FILENAME, ENVIRON[\"PWD\"] }\n"));
        QTRY_VERIFY_WITH_TIMEOUT(view->text().contains(QStringLiteral("data.txt ")), RunWait);
        const QStringList named = view->text().split(u'\n').value(2).split(u' ');
        QCOMPARE(QFileInfo(named[0]).fileName(), QStringLiteral("data.txt"));
        QVERIFY2(named[0] != input, qPrintable(named[0]));
        QCOMPARE(test::ReadFile(script), original);
        QVERIFY(w.editor()->isModified());
        // Turned off, the pane goes.
        w.press(Qt::Key_F11);
        QVERIFY(!view->isVisible());
    }

    // While the text has an error, the errors show and the last good output stays below them,
    // greyed; a click on an error goes to its line; the next good run replaces both.
    void errorKeepsTheLastGoodOutput()
    {
        const QString script = file(QStringLiteral("prog.awk"), "\n\n{ print $1 }\n");
        const QString input = file(QStringLiteral("data.txt"), "good\n");
        auto form = edit(settings(script, input));
        test::Window w(*form);
        w.press(Qt::Key_F11);
        OutputView* view = output(*form);
        QTRY_VERIFY_WITH_TIMEOUT(view->text().startsWith(QStringLiteral("good\n")), RunWait);
        QVERIFY(!lastGood(*form)->isVisible());
        typeAtEnd(w, QStringLiteral("{ x = ( }"));
        QTRY_VERIFY_WITH_TIMEOUT(!view->document()->markedLines().empty(), RunWait);
        QVERIFY(lastGood(*form)->isVisible());
        QVERIFY(lastGood(*form)->text().startsWith(QStringLiteral("good\n")));
        QVERIFY2(!view->text().contains(QStringLiteral("good")), qPrintable(view->text()));
        w.editor()->setCursorPosition(0, 0);
        const qint64 mark = view->document()->markedLines().front();
        const QFontMetrics metrics(view->font());
        const QPoint at = view->pointOf(view->document()->store().lineStart(mark) + 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at + QPoint(1, metrics.lineSpacing() / 2));
        QCOMPARE(w.caretLine(), 4);
        QVERIFY(w.editor()->hasFocus());
        QTest::keyClick(w.editor(), Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(w.editor(), Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(!lastGood(*form)->isVisible(), RunWait);
        QVERIFY(view->text().startsWith(QStringLiteral("good\n")));
    }

    // A run that cannot be prepared says why where the preview shows.
    void problemIsShown()
    {
        const QString script = file(QStringLiteral("prog.awk"), "{ print }\n");
        const QString input = file(QStringLiteral("data.txt"), "a\n");
        auto form = edit(settings(script, input));
        test::Window w(*form);
        QVERIFY(QFile::remove(input));
        w.press(Qt::Key_F11);
        auto* status = form->findChild<QLabel*>(QStringLiteral("PreviewStatus"));
        QTRY_VERIFY_WITH_TIMEOUT(status->isVisible(), RunWait);
        QVERIFY2(status->text().contains(input), qPrintable(status->text()));
    }

    // gawk's sandbox keeps a preview from running commands; the refusal is said in one line
    // with the offer to go without it, which is asked first and then remembered for the script.
    void sandboxRunsNoCommand()
    {
        const QString touched = path(QStringLiteral("touched"));
        const QString script = file(QStringLiteral("prog.awk"),
                                    "BEGIN { system(\"touch " + touched.toUtf8() + "\") }\n");
        auto form = edit(settings(script, {}));
        test::Window w(*form);
        w.press(Qt::Key_F11);
        auto* offer = form->findChild<QPushButton*>(QStringLiteral("PreviewWithoutSandbox"));
        QTRY_VERIFY_WITH_TIMEOUT(offer->isVisible(), RunWait);
        QVERIFY(!QFileInfo::exists(touched));
        {
            test::ModalAnswer answer(QMessageBox::Yes);
            QTest::mouseClick(offer, Qt::LeftButton);
            QTRY_VERIFY(answer.acted());
            QCOMPARE(answer.text(), QStringLiteral("Preview runs the script at every pause and "
                                                   "may change files. Turn it on for prog.awk?"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(touched), RunWait);
        QVERIFY(!offer->isVisible());
        QCOMPARE(form->settings().UnsandboxedScripts, QStringList{script});
    }

    // Other interpreters are asked about per application; No keeps the preview off and asks
    // again at the next press, Yes is remembered with the script's preview, which is on again
    // in the next session.
    void otherInterpretersAsk()
    {
        const QString script = file(QStringLiteral("prog.sh"), "echo hello\n");
        {
            auto form = edit(settings(script, {}));
            test::Window w(*form);
            {
                test::ModalAnswer answer(QMessageBox::No);
                w.press(Qt::Key_F11);
                QTRY_VERIFY(answer.acted());
                QCOMPARE(answer.text(), QStringLiteral("Preview runs the script at every pause "
                                                       "and may change files. Turn it on for "
                                                       "Shell?"));
            }
            QVERIFY(!w.button("sbPreview")->isChecked());
            QVERIFY(!output(*form)->isVisible());
            test::ModalAnswer answer(QMessageBox::Yes);
            w.press(Qt::Key_F11);
            QTRY_VERIFY(answer.acted());
            QTRY_VERIFY_WITH_TIMEOUT(output(*form)->text().startsWith(QStringLiteral("hello\n")),
                                     RunWait);
            form->close();
        }
        Settings s = LoadSettings(test::IniPath(), test::HomePath(), {});
        QCOMPARE(s.PreviewApps, QStringList{QStringLiteral("Shell")});
        QCOMPARE(s.PreviewScripts, QStringList{script});
        auto form = edit(s);
        test::Window w(*form);
        QVERIFY(w.button("sbPreview")->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(output(*form)->text().startsWith(QStringLiteral("hello\n")),
                                 RunWait);
    }

    void limits_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("shown");
        QTest::newRow("time") << QByteArray("BEGIN { while (1) ; }\n")
                              << QStringLiteral("preview stopped after 2 s") << QString();
        QTest::newRow("output") << QByteArray("BEGIN { while (1) print \"0123456789\" }\n")
                                << QStringLiteral("preview cut at 1 MB")
                                << QStringLiteral("0123456789\n").repeated(95000);
        QTest::newRow("input") << QByteArray("END { print NR, length($0) }\n")
                               << QStringLiteral("exit code 0, ") << QStringLiteral("10 99\n");
    }

    // The preview's limits end a run that goes on too long or writes too much, saying so, and
    // the input is read up to a line end within its limit.
    void limits()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, report);
        QFETCH(QString, shown);
        const QString input =
            file(QStringLiteral("data.txt"), QByteArray(99, 'x').append('\n').repeated(30));
        auto form = edit(settings(file(QStringLiteral("prog.awk"), script), input));
        test::Window w(*form);
        form->settings().PreviewOutputMB = 1;
        form->settings().PreviewInputKB = 1;
        w.press(Qt::Key_F11);
        OutputView* view = output(*form);
        QTRY_VERIFY_WITH_TIMEOUT(view->document() && view->document()->isComplete(), RunWait);
        // The output is cut where a batch of it crosses the limit, at a line end when the
        // batch has one there.
        const QString text = view->text();
        QVERIFY2(text.startsWith(shown), qPrintable(text.left(80)));
        const qsizetype at = text.indexOf(report, shown.size());
        QVERIFY2(at >= 0 && (at == 0 || text[at - 1] == u'\n'), qPrintable(text.right(80)));
        QCOMPARE_LE(at, 1024 * 1024 + 1);
        QCOMPARE(text.indexOf(u'\n', at), text.size() - 1);
    }

    // A run still going when the text changes is ended at once with every process it started;
    // a half-typed endless loop does not outlive the next key.
    void staleRunEndsWithTheNextKey()
    {
        const QString script = file(QStringLiteral("prog.sh"), "sleep 300 & sleep 300\n");
        Settings s = settings(script, {});
        s.PreviewApps = {QStringLiteral("Shell")};
        auto form = edit(s);
        test::Window w(*form);
        w.press(Qt::Key_F11);
        QTRY_COMPARE_WITH_TIMEOUT(Named(QStringLiteral("sleep")).size(), 2, RunWait);
        const QList<std::pair<pid_t, QString>> before = OurDescendants();
        typeAtEnd(w, QStringLiteral("#"));
        for (const auto& [pid, name] : before)
            QVERIFY2(!OurDescendants().contains(std::pair{pid, name}), qPrintable(name));
    }

    // Changes shows the input beside the output, compared line by line, and follows the text.
    void changesCompareInputAndOutput()
    {
        const QString script = file(QStringLiteral("prog.awk"), "NR == 2 { $0 = \"B\" } 1\n");
        const QString input = file(QStringLiteral("data.txt"), "a\nb\nc\n");
        auto form = edit(settings(script, input));
        test::Window w(*form);
        w.press(Qt::Key_F11);
        QTRY_VERIFY_WITH_TIMEOUT(output(*form)->text().startsWith(QStringLiteral("a\nB\nc\n")),
                                 RunWait);
        QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("PreviewShowChanges")),
                          Qt::LeftButton);
        auto* changes = form->findChild<ChangesView*>(QStringLiteral("PreviewChanges"));
        QVERIFY(changes->isVisible());
        QVERIFY(!output(*form)->isVisible());
        using Kind = DiffRow::Kind;
        QTRY_COMPARE_WITH_TIMEOUT(
            changes->rows(),
            (std::vector<DiffRow>{{Kind::Same, 0, 0}, {Kind::Changed, 1, 1}, {Kind::Same, 2, 2}}),
            RunWait);
        typeAtEnd(w, QStringLiteral("END { print \"end\" }"));
        QTRY_COMPARE_WITH_TIMEOUT(changes->rows(),
                                  (std::vector<DiffRow>{{Kind::Same, 0, 0},
                                                        {Kind::Changed, 1, 1},
                                                        {Kind::Same, 2, 2},
                                                        {Kind::Added, -1, 3}}),
                                  RunWait);
    }

    void changesReadOnEveryPalette_data()
    {
        QTest::addColumn<QString>("scheme");
        for (const char* scheme : {"light", "darker", "dusk", "breeze dark"})
            QTest::newRow(scheme) << QString::fromLatin1(scheme);
    }

    // The text stands out from each row's tint as from the plain background.
    void changesReadOnEveryPalette()
    {
        QFETCH(QString, scheme);
        ChangesView view;
        view.setPalette(test::SchemePalette(scheme));
        for (const DiffRow::Kind kind :
             {DiffRow::Kind::Changed, DiffRow::Kind::Removed, DiffRow::Kind::Added}) {
            const QColor tint = view.background(kind);
            QVERIFY(tint != view.palette().color(QPalette::Base));
            QVERIFY2(Contrast(view.textColour(kind), tint) >= 4.5, qPrintable(tint.name()));
        }
    }

    void endlessLoopEndsWithTheNextKey()
    {
        const QString script = file(QStringLiteral("prog.awk"), "BEGIN { while (1) ; }\n");
        auto form = edit(settings(script, {}));
        test::Window w(*form);
        w.press(Qt::Key_F11);
        QTRY_COMPARE_WITH_TIMEOUT(Named(QStringLiteral("gawk")).size(), 1, RunWait);
        const pid_t loop = Named(QStringLiteral("gawk")).front();
        typeAtEnd(w, QStringLiteral(" "));
        QVERIFY(!Named(QStringLiteral("gawk")).contains(loop));
    }
};

KORVEX_TEST_MAIN(TestScriptPreview)
#include "tst_scriptpreview.moc"
