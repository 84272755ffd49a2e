// Any bytes as a script file opened in the editor: the text comes out as valid UTF-8, and
// saving it in the encoding found gives the file's bytes back.
#include "FuzzUtil.h"
#include "text/ScriptText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const korvex::DecodedScript script = korvex::DecodeScript(bytes);
    if (!korvex::IsValidUtf8(script.utf8))
        std::abort();
    const std::optional<QByteArray> saved = korvex::EncodeScript(script.utf8, script.encoding);
    if (!saved)
        std::abort();
    // A UTF-16 file is saved as UTF-8; every other file comes back byte for byte.
    const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
    if (!utf16 && *saved != bytes)
        std::abort();
    const korvex::DecodedScript again = korvex::DecodeScript(*saved);
    if (again.utf8 != script.utf8 || again.lineEnd != script.lineEnd)
        std::abort();
    return 0;
}
