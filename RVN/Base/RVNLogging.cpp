/*
 * Hands Qt one process-wide message pattern; a QT_MESSAGE_PATTERN environment variable takes
 * precedence over it.
 */
#include "RVNLogging.h"

#include <QString>

namespace rvn {

void installLogging()
{
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{type} %{category} "
                                      "%{file}:%{line} %{function}: %{message}"));
}

} // namespace rvn
