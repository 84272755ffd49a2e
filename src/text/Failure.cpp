#include "text/Failure.h"

#include "text/StringUtils.h"

namespace korvex {

QString Failure::message() const
{
    const QString sentence = FormatText(what, {path});
    return reason.isEmpty() ? sentence : sentence + u'\n' + reason;
}

} // namespace korvex
