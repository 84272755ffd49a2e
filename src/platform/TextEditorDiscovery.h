#pragma once

#include <QString>

namespace korvex {

/// The program of the desktop's default application for plain text (as xdg-mime tells it,
/// else as the mimeapps.list files say), taken from its desktop file's Exec line and resolved
/// on PATH; empty when there is none.
QString FindTextEditor();

} // namespace korvex
