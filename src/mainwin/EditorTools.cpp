// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/EditorTools.h"

#include "core/Settings.h"
#include "dialogs/FindReplDlg.h"
#include "dialogs/HListBox.h"
#include "dialogs/InpNumber.h"
#include "dialogs/ShowText.h"
#include "i18n/Translate.h"
#include "platform/ProgramPaths.h"
#include "text/Failure.h"
#include "text/StringUtils.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ScriptEditor.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace korvex {

namespace {

// These are the replace options. doSearch strips them, so a plain search never replaces anything,
// whatever the dialog last held.
const SynSearchOptions ReplaceFlags =
    SynSearchOptions(SynSearchOption::ssoReplace) | SynSearchOption::ssoReplaceAll;

} // namespace

// The dialog is owned by the window, not by this object. Its signals run the search and replace
// below.
EditorTools::EditorTools(Settings& settings, ScriptEditor* editor, const EditorToolAnchors& anchors,
                         QWidget* window)
    : QObject(window), m_settings(settings), m_editor(editor), m_anchors(anchors),
      m_find(new FindReplDialog(window))
{
    m_find->setObjectName(QStringLiteral("FindReplDialog"));
    connect(m_find, &FindReplDialog::find, this, &EditorTools::doSearch);
    connect(m_find, &FindReplDialog::replace, this, &EditorTools::doReplace);
    createMenus();
}

EditorTools::~EditorTools() = default;

void EditorTools::createMenus()
{
    pmTabs = new QMenu(m_editor);
    pmTabs->setObjectName(QStringLiteral("pmTabs"));
    // The caption stays empty until applyTabOptions writes the width into it.
    itTabWidth = pmTabs->addAction(QString());
    itTabWidth->setObjectName(QStringLiteral("itTabWidth"));
    connect(itTabWidth, &QAction::triggered, this, &EditorTools::onTabWidth);
    // Each checkable item is bound through a pointer to member to one bool of the settings. toggle
    // writes the item's checked state into that bool.
    const struct {
        QAction** item;
        const char* name;
        QString caption;
        bool Settings::*option;
    } marks[] = {
        {&itIndent, "itIndent", gettext("&Indent automatically"), &Settings::AutoIndent},
        {&itAutomatic, "itAutomatic", gettext("&Automatic tabs"), &Settings::SmartTabs},
        {&itSpaces, "itSpaces", gettext("&Fill tabs with spaces"), &Settings::FillSpaces},
    };
    for (const auto& m : marks) {
        QAction* item = pmTabs->addAction(m.caption);
        item->setObjectName(QString::fromLatin1(m.name));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this,
                [this, item, option = m.option] { toggle(option, item); });
        *m.item = item;
    }

    pmManual = new QMenu(m_editor);
    pmManual->setObjectName(QStringLiteral("pmManual"));
    itHelp = pmManual->addAction(gettext("&Help text"));
    itHelp->setObjectName(QStringLiteral("itHelp"));
    connect(itHelp, &QAction::triggered, this, &EditorTools::onHelp);
    pmManual->addSeparator();
    // The history list fills the menu below the separator. The index of a click goes to openManual
    // as a position in m_manualPaths.
    ManList = new HistoryList(this);
    ManList->setMenu(pmManual);
    connect(ManList, &HistoryList::autoItemClickIndex, this,
            [this](QMenu*, int index) { openManual(index); });
}

void EditorTools::onFind()
{
    // The find text is cleared each time, then the dialog opens for a search (false) or a replace
    // (true).
    m_find->setFindText(QString());
    m_find->Execute(false);
}

void EditorTools::onReplace()
{
    m_find->setFindText(QString());
    m_find->Execute(true);
}

void EditorTools::onNext()
{
    // Next repeats what the dialog last did: a replace when its options hold ssoReplace, otherwise
    // a search.
    if (m_find->options().testFlag(SynSearchOption::ssoReplace))
        doReplace();
    else
        doSearch();
}

void EditorTools::notFound()
{
    QApplication::beep();
    InfoDialog(BottomRightPos(m_anchors.bbUseScript),
               FormatText(gettext("\"%s\" not found!"), {m_find->findText()}));
}

void EditorTools::doSearch()
{
    // An empty search text only beeps. No search is run and no dialog is shown.
    if (m_find->findText().isEmpty()) {
        QApplication::beep();
        return;
    }
    // searchReplace returns how many places it found. Zero shows the not-found message.
    if (m_editor->searchReplace(m_find->findText(), QString(), m_find->options() & ~ReplaceFlags) ==
        0)
        notFound();
}

void EditorTools::doReplace()
{
    if (m_find->findText().isEmpty()) {
        QApplication::beep();
        return;
    }
    // The four buttons are mapped to the editor's answers. Any other end, such as Escape or the
    // close button, counts as Cancel.
    const auto confirm = [this] {
        const auto answer = MessageDialogAt(
            QString(),
            FormatText(gettext("Replace this occurrence of \"%s\"?"), {m_find->findText()}),
            MsgDlgType::mtConfirmation,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::Cancel,
            QMessageBox::Yes, BottomRightPos(m_anchors.bbUseScript), 0,
            DefaultMonitor::dmActiveForm);
        switch (answer) {
        case QMessageBox::Yes:
            return ReplaceAnswer::Yes;
        case QMessageBox::No:
            return ReplaceAnswer::No;
        case QMessageBox::YesToAll:
            return ReplaceAnswer::All;
        default:
            return ReplaceAnswer::Cancel;
        }
    };
    if (m_editor->searchReplace(m_find->findText(), m_find->replaceText(), m_find->options(),
                                confirm) == 0)
        notFound();
}

void EditorTools::onTabs() { pmTabs->popup(BottomLeftPos(m_anchors.sbTabs)); }

void EditorTools::onManual()
{
    // The help entry is made the active one after the popup, so Enter opens it at once.
    pmManual->popup(BottomLeftPos(m_anchors.sbManual));
    // Enter then opens the help text, the entry that every script's menu has.
    pmManual->setActiveAction(itHelp);
}

void EditorTools::onTabWidth()
{
    qint32 width = m_settings.TabWidth;
    // The width changes only when the user confirms the number. The editor gets the focus back
    // either way.
    if (AskNumber(CursorPos(), false, gettext("Tab setting"), gettext("Tabwidth:"), QString(),
                  QString(), 1, 2, 2, 32, false, width)) {
        m_settings.TabWidth = width;
        applyTabOptions();
    }
    if (m_editor->isVisible())
        m_editor->setFocus();
}

void ShowHelpText(QPoint pos)
{
    // The file name goes through gettext, so a translation can name its own readme.
    ShowTextFile(pos, DataFolder() + gettext("readme.txt"), 1, ShowDlgType::stShow,
                 ShowDlgBtn::sbPrint);
}

void EditorTools::onHelp() { ShowHelpText(TopRightPos(m_anchors.bbCloseEditor)); }

void EditorTools::toggle(bool Settings::*option, QAction* item)
{
    // The setting is written first, then applyTabOptions passes all the tab settings to the editor
    // and the menu.
    m_settings.*option = item->isChecked();
    applyTabOptions();
}

void EditorTools::applyTabOptions()
{
    // The check marks are set from the settings, not from the clicks, so they also match after
    // EditorPage calls this for a new or loaded script.
    itIndent->setChecked(m_settings.AutoIndent);
    itAutomatic->setChecked(m_settings.SmartTabs);
    itSpaces->setChecked(m_settings.FillSpaces);
    m_editor->setTabOptions(m_settings.TabWidth, m_settings.SmartTabs, m_settings.AutoIndent,
                            m_settings.FillSpaces);
    itTabWidth->setText(
        FormatText(gettext("Tab&width (%u)"), {QString::number(m_settings.TabWidth)}));
}

void EditorTools::fillManuals(int app)
{
    // Both lists are emptied first. An application out of range leaves only the help entry in the
    // menu.
    ManList->clearAll();
    m_manualPaths.clear();
    if (app < 0 || app >= m_settings.ScriptApps.size())
        return;
    QString list = m_settings.ScriptApps[app].Manuals;
    QStringList names;
    // Each pass cuts one comma-separated token, which may be quoted, off the front of list, until
    // nothing is left.
    while (!list.isEmpty()) {
        const QString path = CutQuotedToken(list, QLatin1Char(','), QLatin1Char('"'));
        const QString name = QFileInfo(path).fileName();
        // A path that has no file name part is skipped.
        if (name.isEmpty())
            continue;
        // Manuals of the same file name share one entry, which opens the first of them.
        const bool known = std::any_of(names.cbegin(), names.cend(), [&name](const QString& n) {
            return n.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (known)
            continue;
        names.append(name);
        m_manualPaths.append(path);
    }
    // The names are added from last to first. openManual reads the clicked index as a position in
    // m_manualPaths, so the menu's order and that list's order must agree.
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        ManList->addString(names[i]);
    // The paths are cut to the number of entries the list holds, so any path beyond them is
    // dropped.
    m_manualPaths = m_manualPaths.mid(0, ManList->count());
}

void EditorTools::openManual(int index)
{
    if (index < 0 || index >= m_manualPaths.size())
        return;
    const QString path = m_manualPaths[index];
    // A missing path, or one that is not a regular file, is reported before any program is asked
    // to open it.
    if (!QFileInfo(path).isFile()) {
        ErrorDialog(Failure::fileNotFound(path).message());
        return;
    }
    // openUrl hands the file to the desktop's default program. False means none took it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ErrorDialog(FormatText(gettext("No program opens %s"), {path}));
}

} // namespace korvex
