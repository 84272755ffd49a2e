// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as the settings file: reading never fails and takes memory in proportion to the
// file (blocks without their end tags included), what was read survives a save over the
// file and a second reading unchanged, and saving it again changes no byte. Every value the
// reader can give is storable: a line holds any bytes but LF (CR and zero bytes included), the
// writer quotes what the reader would trim or drop, and a value with LF becomes a block whose
// lines keep their CR.
#include "FuzzUtil.h"
#include "core/Settings.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QList>

#include <cstdlib>

namespace {

// The sections SaveSettings writes (letter case aside, as the file ignores it).
bool IsWritten(const QString& section, qsizetype apps)
{
    const QString name = section.toLower();
    if (name == u"config" || name == u"scripts" || name == u"files")
        return true;
    for (qsizetype i = 0; i < apps; ++i) {
        if (name == QStringLiteral("app%1").arg(i, 2, 10, QLatin1Char('0')))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString first = korvex::fuzz::ScratchFolder().filePath(QStringLiteral("korvex.ini"));
    const QString second = korvex::fuzz::ScratchFolder().filePath(QStringLiteral("saved.ini"));
    // The program saves over the file it read, keeping what it does not write.
    for (const QString& path : {first, second}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const QString userPath = korvex::fuzz::ScratchFolder().path() + u'/';
    const korvex::Settings loaded = korvex::LoadSettings(first, userPath, {});

    const size_t before = korvex::fuzz::AllocatedBytes();
    const korvex::IniFile ini(first);
    // An item and a few views per line, each line at least one byte; no copy per block.
    if (korvex::fuzz::AllocatedBytes() > before + 512 * size + 4096)
        std::abort();
    QList<std::pair<QString, QString>> keptKeys;
    for (const QString& section : ini.sectionNames()) {
        const bool kept = !IsWritten(section, loaded.ScriptApps.size());
        ini.forEachEntry(section, [&](QStringView key, const QString&) {
            (void)ini.readInteger(section, key.toString(), 0);
            if (kept)
                keptKeys.append({section, key.toString()});
        });
    }

    if (!korvex::SaveSettings(second, loaded))
        std::abort();
    const QByteArray saved = korvex::fuzz::ReadAll(second);
    if (korvex::LoadSettings(second, userPath, {}) != loaded)
        std::abort();
    // Sections of others keep their values, whatever the program wrote around them.
    const korvex::IniFile after(second);
    for (const auto& [section, key] : keptKeys) {
        if (after.readString(section, key) != ini.readString(section, key))
            std::abort();
    }
    if (!korvex::SaveSettings(second, loaded))
        std::abort();
    if (korvex::fuzz::ReadAll(second) != saved)
        std::abort();
    return 0;
}
