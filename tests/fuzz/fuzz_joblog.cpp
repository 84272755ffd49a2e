// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes after the header as a job log, as "Import job log" and Resume read one written by
// anybody: reading never fails, and what was read, written as a log and read again, writes the
// same bytes a second time, so that a resumed series continues the log it read unchanged.
#include "FuzzUtil.h"
#include "exec/JobLog.h"

#include <QFile>

#include <cstdlib>

namespace {

QList<korvex::JobLogEntry> Read(const QString& path)
{
    const korvex::Expected<QList<korvex::JobLogEntry>> entries = korvex::ReadJobLog(path);
    if (!entries)
        std::abort();
    return *entries;
}

QByteArray Written(const QString& path, const QList<korvex::JobLogEntry>& entries)
{
    korvex::JobLog log;
    if (!log.open(path, false))
        std::abort();
    for (const korvex::JobLogEntry& entry : entries)
        if (!log.write(entry))
            std::abort();
    log.close();
    return korvex::fuzz::ReadAll(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = korvex::fuzz::ScratchFolder().filePath(QStringLiteral("input.joblog"));
    const QString first = korvex::fuzz::ScratchFolder().filePath(QStringLiteral("first.joblog"));
    const QString second = korvex::fuzz::ScratchFolder().filePath(QStringLiteral("second.joblog"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write("Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n");
        file.write(korvex::fuzz::Bytes(data, size));
    }
    const QByteArray once = Written(first, Read(input));
    if (Written(second, Read(first)) != once)
        std::abort();
    return 0;
}
