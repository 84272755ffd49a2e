// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a script file, through the editor as loading and saving take them: the editor
// holds the decoded text unchanged and uses the first line end for new lines; saving in the
// encoding found gives the file's bytes back, except for UTF-16, which loses no character and
// is saved as UTF-8 that from then on stays the same.
#include "FuzzUtil.h"
#include "text/ScriptText.h"
#include "widgets/ScriptEditor.h"

#include <QApplication>
#include <QStringDecoder>

#include <cstdlib>

namespace {

korvex::ScriptEditor& Editor()
{
    static int argc = 1;
    static char name[] = "fuzz_scriptfile";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static auto* editor = new korvex::ScriptEditor;
    (void)app;
    return *editor;
}

// The line end new lines get: the first CR LF, LF or CR of the text, LF for none.
QsciScintilla::EolMode FirstLineEnd(const QByteArray& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            return QsciScintilla::EolUnix;
        if (text[i] == '\r')
            return i + 1 < text.size() && text[i + 1] == '\n' ? QsciScintilla::EolWindows
                                                              : QsciScintilla::EolMac;
    }
    return QsciScintilla::EolUnix;
}

// What loading and saving the bytes gives; aborts when the editor changed the text or the line
// end it uses is not the text's first.
QByteArray LoadAndSave(korvex::ScriptEditor& editor, const QByteArray& bytes,
                       korvex::ScriptEncoding& encoding)
{
    const korvex::DecodedScript script = korvex::DecodeScript(bytes);
    editor.setScriptText(script.utf8, script.lineEnd);
    const QByteArray text = editor.scriptText();
    if (text != script.utf8 || editor.eolMode() != FirstLineEnd(text) || editor.isModified())
        std::abort();
    encoding = script.encoding;
    const std::optional<QByteArray> saved = korvex::EncodeScript(text, script.encoding);
    // Windows-1252 holds every character it gave.
    if (!saved)
        std::abort();
    return *saved;
}

// Qt's own UTF-8 decoder as the second opinion: it replaces whatever is not valid UTF-8.
bool QtReadsAsUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8() == bytes; }

// UTF-16 units of UTF-8 text, a leading U+FEFF included (QString::fromUtf8 drops it).
qsizetype Characters(const QByteArray& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return QString(decoder.decode(utf8)).size();
}

bool HasUtf16Mark(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korvex::ScriptEditor& editor = Editor();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    korvex::ScriptEncoding encoding;
    const QByteArray saved = LoadAndSave(editor, bytes, encoding);
    if (!HasUtf16Mark(bytes)) {
        if (saved != bytes)
            std::abort();
        // Without a mark, the encoding found is the one the bytes are valid in.
        if (!bytes.startsWith("\xEF\xBB\xBF") &&
            (encoding == korvex::ScriptEncoding::Utf8) != QtReadsAsUtf8(bytes))
            std::abort();
        return 0;
    }
    // Each byte pair after the mark is a character, and an odd last byte is one too.
    if (encoding != korvex::ScriptEncoding::Utf8 || !korvex::IsValidUtf8(saved) ||
        Characters(saved) != (bytes.size() - 1) / 2)
        std::abort();
    korvex::ScriptEncoding again;
    if (LoadAndSave(editor, saved, again) != saved)
        std::abort();
    return 0;
}
