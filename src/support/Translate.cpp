#include "support/Translate.h"

// Until catalogs are loaded every text stays as written.
namespace korvex {

QString gettext(const char* msgid) { return QString::fromUtf8(msgid); }

QString dgettext(const char*, const char* msgid) { return QString::fromUtf8(msgid); }

QString ResourceString(const char* msgid) { return QString::fromUtf8(msgid); }

} // namespace korvex
