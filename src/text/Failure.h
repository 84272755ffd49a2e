#pragma once

#include <QString>

#include <expected>

namespace korvex {

/// Why something could not be done. what is a translated sentence with one %s for the path
/// ("Cannot write file %s"); each kind of failure keeps one such sentence, so a failure reads
/// the same wherever it is reported. reason is the system's or a check's own word on it.
struct Failure {
    QString what;
    QString path;
    QString reason;

    /// The sentence for the user: what with the path filled in, the reason on its own line.
    QString message() const;
};

/// The result of a call that can fail.
template <typename T = void>
using Expected = std::expected<T, Failure>;

} // namespace korvex
