/*
 * Records subfolder through SetAppDataSubfolder, the one step this function takes.
 */
#include "support/Language.h"

#include "core/ProgramPaths.h"

namespace korvex {

void InitLanguage(const QString& subfolder, const QString&, const QStringList&,
                  const QStringList&)
{
    SetAppDataSubfolder(subfolder);
}

} // namespace korvex
