// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exec/RunSummary.h"
#include "text/Failure.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace korvex {

/// A run as stored in the record file, and back; nullopt for an object that is not one.
QJsonObject RunToJson(const RunSummary& run);
std::optional<RunSummary> RunFromJson(const QJsonObject& object);

/// The record of the last runs, kept in a JSON file that is replaced whole on every save, so
/// that it is never half-written. No widgets: any front end records through it.
class RunRecord {
public:
    static constexpr int Limit = 200;

    explicit RunRecord(const QString& filePath);

    const QString& filePath() const { return m_path; }

    /// Reads the file; a missing file is an empty record. A file that cannot be read as a
    /// record is renamed to <name>.damaged-<date and time> and the record starts empty; the
    /// failure then says why and where the file went.
    Expected<void> load();

    /// The runs, oldest first; at most Limit.
    const QList<RunSummary>& runs() const { return m_runs; }

    /// Takes in the runs of the file that this record lacks, as another window may have written
    /// it meanwhile, in the order of their start; a file that cannot be read changes nothing.
    void mergeFile();

    /// Adds a run at the end, dropping the oldest beyond Limit.
    void append(const RunSummary& run);

    /// Writes the file (and its folder) atomically; a failure leaves the old file whole, and
    /// always follows a damaged file that could not be set aside.
    Expected<void> save() const;

private:
    Failure setAside(Failure damaged);

    QString m_path;
    QList<RunSummary> m_runs;
    bool m_kept = false; // a damaged file that could not be renamed stays as it is
};

/// The record file of this user: runs.json in the state folder.
QString RunRecordPath();

} // namespace korvex
