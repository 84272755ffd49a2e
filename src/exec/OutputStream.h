#pragma once

namespace korvex {

/// The stream a piece of the child's output came from.
enum class OutputStream { Standard, Error };

} // namespace korvex
