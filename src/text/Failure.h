// SPDX-FileCopyrightText: 2026 Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <expected>

namespace korvex {

/// Why something could not be done. what is a translated sentence with one %s for the path
/// ("Unable to write to %s"); each kind of failure keeps one such sentence, so a failure reads
/// the same wherever it is reported. reason is the system's or a check's own word on it.
struct Failure {
    QString what;
    QString path;
    QString reason;

    /// The sentence for the user: what with the path filled in, the reason on its own line.
    QString message() const;

    /// The kinds of failure that several places report.
    static Failure fileNotFound(const QString& path);
    static Failure notAFile(const QString& path);
    static Failure cannotRead(const QString& path, const QString& reason);
    static Failure cannotWrite(const QString& path, const QString& reason = {});
};

/// The result of a call that can fail.
template <typename T = void>
using Expected = std::expected<T, Failure>;

} // namespace korvex
