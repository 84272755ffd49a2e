// Any bytes as the settings file: reading never fails, and what was read survives a save and
// a second reading unchanged.
#include "FuzzUtil.h"
#include "core/Settings.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const QTemporaryDir& Folder()
{
    // Memory-backed when possible: the target writes two files per input.
    static const QTemporaryDir folder(QFile::exists(QStringLiteral("/dev/shm"))
                                          ? QStringLiteral("/dev/shm/korvex-fuzz-XXXXXX")
                                          : QString());
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString first = Folder().filePath(QStringLiteral("korvex.ini"));
    const QString second = Folder().filePath(QStringLiteral("saved.ini"));
    {
        QFile file(first);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const QString userPath = Folder().path() + u'/';
    const korvex::Settings loaded = korvex::LoadSettings(first, userPath, {});

    const korvex::IniFile ini(first);
    for (const QString& section : ini.sectionNames()) {
        ini.forEachEntry(section, [&](QStringView key, const QString&) {
            (void)ini.readInteger(section, key.toString(), 0);
        });
    }

    QFile::remove(second);
    korvex::SaveSettings(second, loaded);
    if (korvex::LoadSettings(second, userPath, {}) != loaded)
        std::abort();
    return 0;
}
