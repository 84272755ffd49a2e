// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwin/EditorPage.h"

#include "core/ScriptApp.h"
#include "core/Settings.h"
#include "i18n/Translate.h"
#include "mainwin/EditorTools.h"
#include "mainwin/ScriptPreview.h"
#include "platform/FileStamp.h"
#include "platform/FileUtils.h"
#include "platform/ProgramPaths.h"
#include "text/ByteText.h"
#include "text/StringUtils.h"
#include "text/Windows1252.h"
#include "ui_EditorPage.h"
#include "widgets/FileDialogs.h"
#include "widgets/Highlighters.h"
#include "widgets/KeyActions.h"
#include "widgets/MessageDialogs.h"
#include "widgets/ScriptEditor.h"
#include "widgets/ThemeIcon.h"
#include "widgets/TranslateComponent.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <optional>

namespace korvex {

namespace {

// The whole file, or nothing after telling the user why it cannot be read.
std::optional<QByteArray> ReadOrComplain(const QString& path)
{
    // ReadFileWhole reports failure through the Expected. The error is shown here, so callers that
    // get nothing must not show it again.
    Expected<QByteArray> bytes = ReadFileWhole(path);
    if (!bytes) {
        ErrorDialog(bytes.error().message());
        return std::nullopt;
    }
    return std::move(*bytes);
}

// A name for a new script in folder that no file there has yet: "script.<ext>", then
// "script2.<ext>" and so on.
QString NewScriptName(const QString& folder, const QString& ext)
{
    // Example: if folder holds script.awk and script2.awk, the loop tries script.awk, then
    // script2.awk, then returns script3.awk. An empty ext adds no dot.
    const QString base = gettext("script");
    const QString dot = ext.isEmpty() ? QString() : u'.' + ext;
    QString name = base + dot;
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++n)
        name = base + QString::number(n) + dot;
    return name;
}

} // namespace

// The order matters. The ui widgets must exist before the tools, preview and recovery objects take
// them, and connectHandlers comes last because it connects to all three.
EditorPage::EditorPage(Settings& settings, std::function<QString()> previewInput, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::EditorPage>()), m_settings(settings)
{
    ui->setupUi(this);
    createControls();
    m_tools = new EditorTools(m_settings, ui->syScript,
                              {ui->sbTabs, ui->sbManual, ui->bbUseScript, ui->bbCloseEditor}, this);
    // The preview runs the text as saving would write it.
    m_preview = new ScriptPreview(
        m_settings, ui->syScript, ui->sbPreview, std::move(previewInput),
        [this] {
            // EncodeScript gives nothing when the chosen encoding cannot hold the text. The
            // preview then gets the editor's UTF-8 bytes, which is also what saveScriptFile writes
            // after the user accepts UTF-8.
            return EncodeScript(ui->syScript->scriptText(), encoding())
                .value_or(ui->syScript->scriptText());
        },
        this);
    // The recovery object pulls the text through unsavedScript, which gives nothing while the
    // editor is unmodified.
    m_recovery =
        new ScriptRecovery([this] { return unsavedScript(); }, std::chrono::seconds(30), this);
    connectHandlers();
    createKeys();
    setScriptName(gettext("New script"));
}

EditorPage::~EditorPage() = default;

ScriptEditor* EditorPage::editor() const { return ui->syScript; }

void EditorPage::createControls()
{
    const struct {
        QAbstractButton* button;
        const char* icon;
    } pictures[] = {
        {ui->sbLoad, "document-open"},
        {ui->sbInsertSample, "document-import"},
        {ui->sbSave, "document-save-as"},
        {ui->sbCut, "edit-cut"},
        {ui->sbCopy, "edit-copy"},
        {ui->sbPaste, "edit-paste"},
        {ui->sbCol, "select-rectangular"},
        {ui->sbFind, "edit-find"},
        {ui->sbReplace, "edit-find-replace"},
        {ui->sbNext, "go-down-search"},
        {ui->sbTabs, "format-indent-more"},
        {ui->sbManual, "help-contents"},
        {ui->sbPreview, "view-preview"},
        {ui->bbUseScript, "dialog-ok-apply"},
        {ui->bbCloseEditor, "go-previous"},
    };
    for (const auto& p : pictures)
        p.button->setIcon(ThemeIcon(QString::fromLatin1(p.icon)));
    // The combo box items get their data by position, so its items must be in this order.
    // setEncoding and encoding() work only through this data.
    const ScriptEncoding encodings[] = {ScriptEncoding::Latin1, ScriptEncoding::Utf8,
                                        ScriptEncoding::Utf8Bom};
    for (int i = 0; i < int(std::size(encodings)); ++i)
        ui->cbEncoding->setItemData(i, static_cast<int>(encodings[i]));
    // Plain UTF-8 is what gawk reads without complaint.
    setEncoding(ScriptEncoding::Utf8);
}

void EditorPage::connectHandlers()
{
    const struct {
        QAbstractButton* button;
        void (EditorPage::*handler)();
    } clicks[] = {
        {ui->sbLoad, &EditorPage::onLoad},
        {ui->sbInsertSample, &EditorPage::onInsertSample},
        {ui->bbUseScript, &EditorPage::onUse},
        {ui->bbCloseEditor, &EditorPage::onBack},
    };
    // The table only takes handlers that return void. onSave returns bool, so it is connected on
    // its own below.
    for (const auto& c : clicks)
        connect(c.button, &QAbstractButton::clicked, this, c.handler);
    connect(ui->sbSave, &QAbstractButton::clicked, this, &EditorPage::onSave);
    ScriptEditor* ed = ui->syScript;
    connect(ui->sbCol, &QAbstractButton::toggled, ed, &ScriptEditor::setColumnMode);
    connect(ui->sbCut, &QAbstractButton::clicked, ed, &ScriptEditor::cut);
    connect(ui->sbCopy, &QAbstractButton::clicked, ed, &ScriptEditor::copy);
    connect(ui->sbPaste, &QAbstractButton::clicked, ed, &ScriptEditor::paste);
    connect(ui->sbFind, &QAbstractButton::clicked, m_tools, &EditorTools::onFind);
    connect(ui->sbReplace, &QAbstractButton::clicked, m_tools, &EditorTools::onReplace);
    connect(ui->sbNext, &QAbstractButton::clicked, m_tools, &EditorTools::onNext);
    connect(ui->sbTabs, &QAbstractButton::clicked, m_tools, &EditorTools::onTabs);
    connect(ui->sbManual, &QAbstractButton::clicked, m_tools, &EditorTools::onManual);
    // Each change of the modified state adds or drops the star after the script name.
    connect(ed, &ScriptEditor::modificationChanged, this, &EditorPage::updateScriptName);
    connect(m_preview, &ScriptPreview::lineRequested, this, &EditorPage::goToLine);
    // Every edit is passed to the recovery object.
    connect(ed, &ScriptEditor::textChanged, m_recovery, &ScriptRecovery::changed);
    // Saved, discarded or replaced: nothing is left to recover.
    connect(ed, &ScriptEditor::modificationChanged, m_recovery, [this](bool modified) {
        if (!modified)
            m_recovery->clear();
    });
}

void EditorPage::createKeys()
{
    // The page's shortcuts, bound to its own handlers and to those of the tools.
    const KeyAction keys[] = {
        {Qt::Key_F1, NewAction(m_tools, &EditorTools::onManual)},
        {Qt::SHIFT | Qt::Key_F2, NewAction(this, &EditorPage::onLoad)},
        {Qt::Key_F2, NewAction(this, &EditorPage::onSave)},
        {Qt::Key_F3, NewAction(m_tools, &EditorTools::onNext)},
        {Qt::Key_F4, NewAction(ui->sbCol, &QAbstractButton::toggle)},
        {Qt::Key_F10, NewAction(this, &EditorPage::onUse)},
        {Qt::Key_F11, NewAction(ui->sbPreview, &QAbstractButton::toggle)},
        {Qt::Key_Escape, NewAction(this, &EditorPage::onBack)},
        {Qt::CTRL | Qt::Key_F, NewAction(m_tools, &EditorTools::onFind)},
        {Qt::CTRL | Qt::Key_I, NewAction(this, &EditorPage::onInsertSample)},
        {Qt::CTRL | Qt::Key_Q, NewAction(this, &EditorPage::onQuit)},
        {Qt::CTRL | Qt::Key_R, NewAction(m_tools, &EditorTools::onReplace)},
        {Qt::CTRL | Qt::Key_T, NewAction(m_tools, &EditorTools::onTabs)},
    };
    // The actions are attached to the page first. Then the shortcuts of each one are passed to the
    // editor's leaveKeys.
    AddKeyActions(this, keys);
    for (const KeyAction& k : keys)
        ui->syScript->leaveKeys(k.action->shortcuts());
}

void EditorPage::setScriptName(const QString& text)
{
    // Shown on one line whatever characters the file name holds.
    m_scriptName = ReadableText(text);
    updateScriptName();
}

void EditorPage::updateScriptName()
{
    // A star marks changes that are not saved yet.
    ui->laScriptName->setText(ui->syScript->isModified() ? m_scriptName + QStringLiteral(" *")
                                                         : m_scriptName);
}

void EditorPage::setEncoding(ScriptEncoding encoding)
{
    // Finds the item by the data that createControls set, not by its text.
    ui->cbEncoding->setCurrentIndex(ui->cbEncoding->findData(static_cast<int>(encoding)));
}

ScriptEncoding EditorPage::encoding() const
{
    return static_cast<ScriptEncoding>(ui->cbEncoding->currentData().toInt());
}

void EditorPage::rememberCaret()
{
    // A text without a file has no key, so its caret line is not kept. Only the line is stored,
    // never the column.
    if (m_editFile.isEmpty())
        return;
    int line = 0;
    int index = 0;
    ui->syScript->getCursorPosition(&line, &index);
    m_caretLines.insert(m_editFile, line);
}

void EditorPage::restoreCaret()
{
    const int line = m_caretLines.value(m_editFile, 0);
    ui->syScript->setCursorPosition(line, 0);
    ui->syScript->ensureLineVisible(line);
}

void EditorPage::newScript()
{
    // This must run while m_editFile still names the old file, so that file's line is stored under
    // its own name.
    rememberCaret();
    m_editFile.clear();
    setOnDisk({});
    ui->syScript->setScriptText({}, LineEnd::Lf);
    setEncoding(ScriptEncoding::Utf8);
    setScriptName(gettext("New script"));
    const int apps = int(m_settings.ScriptApps.size());
    // Example with 3 applications: SelApp 1 gives 1, SelApp 5 gives 0. With no applications the
    // result is -1, and then there is no highlighter and no manuals.
    m_editApp = m_settings.SelApp >= 0 && m_settings.SelApp < apps ? m_settings.SelApp
                : apps > 0                                         ? 0
                                                                   : -1;
    m_tools->applyTabOptions();
    prepareEditor();
    ui->syScript->setFocus();
}

bool EditorPage::editScript(const QString& path)
{
    // An empty path never fails: it starts a new script and returns true.
    if (path.isEmpty()) {
        newScript();
        return true;
    }
    rememberCaret();
    // On a failed read the text and m_editFile stay as they were, and the caret line was already
    // stored.
    if (!loadScriptFile(path))
        return false;
    m_tools->applyTabOptions();
    // restoreCaret comes after adoptFile because it looks up the line by the new m_editFile.
    adoptFile(path);
    restoreCaret();
    ui->syScript->setFocus();
    return true;
}

void EditorPage::adoptFile(const QString& path)
{
    m_editFile = path;
    // Only the folder is kept. scriptFolder starts the next load dialog there.
    m_settings.LastScript = QFileInfo(path).absolutePath();
    // Named as a script, as a text without a file is "New script".
    setScriptName(gettext("Script: ") + path);
    // The application is chosen by the file's extension, which in turn picks the highlighter and
    // the manuals.
    m_editApp = FindAppByExt(m_settings.ScriptApps, path);
    prepareEditor();
}

bool EditorPage::isEditing(const QString& path) const
{
    // canonicalFilePath is empty for a file that does not exist. So a new script, or a file
    // deleted since, never counts as the one edited.
    const QString edited = QFileInfo(m_editFile).canonicalFilePath();
    return !edited.isEmpty() && edited == QFileInfo(path).canonicalFilePath();
}

bool EditorPage::openScriptFor(const QString& path, bool inUse)
{
    // The same file keeps the text in the editor as it is, unsaved changes included; nothing is
    // reloaded.
    if (inUse && isEditing(path))
        return true;
    if (inUse && !closeEditor())
        return false;
    return editScript(path);
}

void EditorPage::goToLine(int line)
{
    ScriptEditor* ed = ui->syScript;
    const int index = std::clamp(line - 1, 0, std::max(ed->lines() - 1, 0));
    ed->setCursorPosition(index, 0);
    ed->markLine(index);
    // The line is placed a third down the page when it is out of view, so what led to it shows.
    const int first = ed->firstVisibleLine();
    // This is the number of lines the view has room for, asked of Scintilla directly.
    const int shown = int(ed->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    if (index < first || index >= first + shown)
        ed->setFirstVisibleLine(std::max(index - shown / 3, 0));
    ed->setFocus();
}

bool EditorPage::loadScriptFile(const QString& path)
{
    const std::optional<QByteArray> bytes = ReadOrComplain(path);
    if (!bytes)
        return false;
    // DecodeScript works out the encoding and line ending from the bytes. The editor always gets
    // UTF-8 text.
    const DecodedScript script = DecodeScript(*bytes);
    ui->syScript->setScriptText(script.utf8, script.lineEnd);
    setEncoding(script.encoding);
    updateScriptName();
    // The stamp is made from the bytes just read, so a later change by another program can be told
    // from the text loaded here.
    setOnDisk(FileStamp::of(path, *bytes));
    return true;
}

void EditorPage::setOnDisk(const FileStamp& stamp)
{
    // A new stamp forgets an earlier refusal, so the next outside change is asked about again.
    m_onDisk = stamp;
    m_declined = {};
}

bool EditorPage::event(QEvent* event)
{
    // Coming back from another program; asked once the activation is through.
    if (event->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(this, &EditorPage::offerReload, Qt::QueuedConnection);
    return QWidget::event(event);
}

void EditorPage::offerReload()
{
    // Changes in the editor are not thrown away for the file's; saving asks about those.
    if (!isVisible() || QApplication::activeModalWidget() || ui->syScript->isModified() ||
        !m_onDisk.changedOnDisk())
        return;
    // After a refusal, the file must differ again from what it held then before the question comes
    // back.
    if (!m_declined.path().isEmpty() && !m_declined.changedOnDisk())
        return;
    const QString path = m_onDisk.path();
    // The top line and the caret line are kept so the view stays in place after the reload. The
    // caret's column is not kept.
    const int top = ui->syScript->firstVisibleLine();
    int line = 0;
    int index = 0;
    ui->syScript->getCursorPosition(&line, &index);
    // loadScriptFile resets m_onDisk and clears m_declined on success. A refusal or a failed read
    // falls through to the line below.
    if (ConfirmDialog(BottomRightPos(ui->sbLoad),
                      FormatText(gettext("The file %s was changed by another program.\n"
                                         "Load it again?"),
                                 {path})) &&
        loadScriptFile(path)) {
        ui->syScript->setFirstVisibleLine(top);
        ui->syScript->setCursorPosition(line, 0);
        return;
    }
    // Not asked again until the file changes once more.
    m_declined = FileStamp::read(path);
}

bool EditorPage::saveScriptFile(const QString& path)
{
    // EncodeScript gives nothing when Latin-1 cannot hold the text. Accepting the question
    // switches the combo box to UTF-8 and writes the editor's UTF-8 bytes as they are.
    std::optional<QByteArray> bytes = EncodeScript(ui->syScript->scriptText(), encoding());
    if (!bytes) {
        if (!ConfirmDialog(BottomRightPos(ui->cbEncoding),
                           gettext("Latin-1 cannot hold every character of the script.\nSave "
                                   "it as UTF-8 instead?")))
            return false;
        setEncoding(ScriptEncoding::Utf8);
        bytes = ui->syScript->scriptText();
    }
    // What another program wrote since the text was loaded or saved is not lost unasked.
    if (m_onDisk.path() == QFileInfo(path).absoluteFilePath() && m_onDisk.changedOnDisk() &&
        !ConfirmDialog(BottomRightPos(ui->sbSave),
                       FormatText(gettext("The file %s was changed by another program.\n"
                                          "Overwrite it with the text in the editor?"),
                                  {path}),
                       QMessageBox::No))
        return false;
    // On a failed write the modified flag and the stamp stay as they were, so the text still
    // counts as unsaved.
    if (const Expected<void> saved = SaveFileWhole(path, *bytes); !saved) {
        ErrorDialog(saved.error().message());
        return false;
    }
    // Clearing the flag fires modificationChanged. That drops the star and clears the recovery
    // file through the handlers set in connectHandlers.
    ui->syScript->setModified(false);
    setOnDisk(FileStamp::of(path, *bytes));
    return true;
}

void EditorPage::prepareEditor()
{
    ScriptEditor* ed = ui->syScript;
    // The old lexer is deleted only after setLexer has replaced it, so the editor never holds a
    // deleted one. With no application the lexer is null and the text is not highlighted.
    QsciLexer* old = ed->lexer();
    QsciLexer* lexer = nullptr;
    if (m_editApp >= 0 && m_editApp < m_settings.ScriptApps.size())
        lexer = CreateHighlighter(m_settings.ScriptApps[m_editApp].DefExt, ed);
    ed->setLexer(lexer);
    delete old;
    // The manuals menu and the preview follow the same application as the highlighter.
    m_tools->fillManuals(m_editApp);
    m_preview->setScript(m_editFile, m_editApp);
}

QString EditorPage::scriptFolder() const
{
    // LastScript is preferred while it is still a folder. ShownScriptDir is returned unchecked,
    // and callers test it themselves.
    if (IsDirectory(m_settings.LastScript))
        return m_settings.LastScript;
    return m_settings.ShownScriptDir;
}

void EditorPage::onLoad()
{
    QString folder = scriptFolder();
    if (!IsDirectory(folder))
        folder = QStringLiteral("/usr/bin");
    const QString path =
        OpenFileName(this, gettext("Load script"), folder, m_settings.ScriptFilter);
    // The file is chosen before the save question. Cancelling either one leaves the editor
    // unchanged.
    if (path.isEmpty() || !saveBeforeLeaving())
        return;
    // This follows the same order as editScript, caret stored before and restored after adoptFile,
    // but without applyTabOptions.
    rememberCaret();
    if (!loadScriptFile(path))
        return;
    adoptFile(path);
    restoreCaret();
}

void EditorPage::onInsertSample()
{
    const QString path =
        OpenFileName(this, gettext("Insert sample script"),
                     DataFolder() + QStringLiteral("samples"), m_settings.ScriptFilter);
    if (path.isEmpty())
        return;
    const std::optional<QByteArray> bytes = ReadOrComplain(path);
    if (!bytes)
        return;
    // Samples are read as the scripts are, so a UTF-8 sample keeps its characters.
    const DecodedScript sample = DecodeScript(*bytes);
    // Only the text is taken: the sample's encoding and line ending are not applied. It replaces
    // the selection, or goes in at the caret.
    ui->syScript->replaceSelectedText(QString::fromUtf8(sample.utf8));
}

QString EditorPage::saveFolder() const
{
    // A new script goes where its application keeps its scripts.
    const int app = m_editApp;
    // Only a script without a file goes to its application's folder, and only if that folder
    // exists. Otherwise the last script folder is used, and as a last resort UserPath.
    if (m_editFile.isEmpty() && app >= 0 && app < m_settings.ScriptApps.size() &&
        IsDirectory(m_settings.ScriptApps[app].ScriptDir))
        return m_settings.ScriptApps[app].ScriptDir;
    const QString folder = scriptFolder();
    return IsDirectory(folder) ? folder : m_settings.UserPath;
}

QString EditorPage::suffixOfFilter(const QStringList& filters, const QString& filter) const
{
    // An application's entry gives its extension; "all" that of the script's application.
    const auto& apps = m_settings.ScriptApps;
    // The filter entries are taken to be in the order of ScriptApps. Example: with two
    // applications and a third "all" entry, choosing "all" gives index 2, which is out of range,
    // so the edited script's application is used. The result is empty when there is none.
    qsizetype app = filters.indexOf(filter);
    if (app < 0 || app >= apps.size())
        app = m_editApp;
    return app >= 0 && app < apps.size() ? apps[app].DefExt : QString();
}

bool EditorPage::onSave()
{
    QFileDialog dialog(this, gettext("Save script as"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString folder = saveFolder();
    dialog.setDirectory(folder);
    const QStringList filters = DialogNameFilters(m_settings.ScriptFilter);
    dialog.setNameFilters(filters);
    const int app = m_editApp;
    // The filter of the script's application is selected first, so the default suffix below is
    // worked out from it.
    if (app >= 0 && app < filters.size())
        dialog.selectNameFilter(filters[app]);
    // A name typed without an extension gets that of the chosen entry.
    dialog.setDefaultSuffix(suffixOfFilter(filters, dialog.selectedNameFilter()));
    // Picking another filter in the dialog updates the suffix a typed name will get.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [this, &dialog, filters](const QString& filter) {
                dialog.setDefaultSuffix(suffixOfFilter(filters, filter));
            });
    // A new script is offered a name that is still free in the folder. A saved one keeps its file
    // name.
    if (m_editFile.isEmpty())
        dialog.selectFile(NewScriptName(folder, dialog.defaultSuffix()));
    else
        dialog.selectFile(QFileInfo(m_editFile).fileName());
    // A cancelled dialog returns false, which makes saveBeforeLeaving keep the page.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().constFirst();
    if (!saveScriptFile(path))
        return false;
    // The caret line is stored under the old name before adoptFile switches m_editFile. The
    // preview is told of the new path before adoptFile calls its setScript.
    rememberCaret();
    m_preview->scriptSavedAs(path);
    adoptFile(path);
    return true;
}

bool EditorPage::saveBeforeLeaving()
{
    // An unmodified text is left without asking.
    if (!ui->syScript->isModified())
        return true;
    switch (MessageDialogAt({}, gettext("Save modified script?"), MsgDlgType::mtConfirmation,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                            QMessageBox::Yes, BottomRightPos(ui->bbCloseEditor), 0,
                            DefaultMonitor::dmActiveForm)) {
    case QMessageBox::Yes:
        // A script that has no file yet gets one through Save as; cancelling it keeps the page.
        return m_editFile.isEmpty() ? onSave() : saveScriptFile(m_editFile);
    case QMessageBox::No:
        // The text stays until the page is entered again, but nothing of it is kept any more.
        ui->syScript->setModified(false);
        return true;
    default:
        // Cancel, Escape, the close button, or an end from outside: all stays as it was.
        return false;
    }
}

std::optional<UnsavedScript> EditorPage::unsavedScript() const
{
    // Gives nothing while the text is saved, so the recovery object has nothing to keep.
    if (!ui->syScript->isModified())
        return std::nullopt;
    return UnsavedScript{m_editFile, encoding(), ui->syScript->scriptText()};
}

void EditorPage::recover(const LeftScript& left)
{
    const UnsavedScript& script = left.script;
    // The recovered text is already UTF-8. DecodeScript is used only to find its line ending.
    ui->syScript->setScriptText(script.text, DecodeScript(script.text).lineEnd);
    // The text is marked modified so that leaving asks about saving it and the recovery keeps
    // following it.
    ui->syScript->markModified();
    setEncoding(script.encoding);
    // The file as it is now is what saving over it would replace.
    setOnDisk(script.path.isEmpty() ? FileStamp() : FileStamp::read(script.path));
    m_tools->applyTabOptions();
    // A text without a file gets no application, unlike newScript, so it is shown without a
    // highlighter or manuals.
    if (script.path.isEmpty()) {
        m_editFile.clear();
        setScriptName(gettext("New script"));
        m_editApp = -1;
        prepareEditor();
    } else {
        adoptFile(script.path);
    }
    // The recovery object takes over the earlier run's file only after the editor holds its text.
    m_recovery->takeOver(left.file);
    ui->syScript->setFocus();
}

bool EditorPage::closeEditor()
{
    // The caret is stored only once the page may really be left.
    if (!saveBeforeLeaving())
        return false;
    rememberCaret();
    return true;
}

void EditorPage::onBack()
{
    // backRequested is sent only when the page may be left.
    if (closeEditor())
        Q_EMIT backRequested();
}

void EditorPage::onQuit() { window()->close(); }

void EditorPage::onUse()
{
    // Leaving may fail. A new script that was answered No still has no file afterwards.
    if (!closeEditor())
        return;
    // A script never saved has nothing to hand over.
    if (m_editFile.isEmpty())
        Q_EMIT backRequested();
    else
        Q_EMIT useRequested(m_editFile);
}

} // namespace korvex
