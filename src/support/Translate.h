#pragma once

#include <QString>

// Our own translation calls; kept in this namespace so they never meet libintl's.
namespace korvex {

/// Translation of msgid in the default domain; msgid itself when there is none.
QString gettext(const char* msgid);

/// Translation of msgid in the named domain ("dialogs", "vclrtl", "units").
QString dgettext(const char* domain, const char* msgid);

/// Translation through the resource-string domains "default", "vclrtl", "units", in order.
QString ResourceString(const char* msgid);

} // namespace korvex
