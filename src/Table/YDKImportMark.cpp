/*
 * Finds the mark anywhere in the template id, with case significant.
 */
#include "YDKImportMark.h"

namespace YDKImportMark {

QString text()
{
    return QStringLiteral("is_user_import_file");
}

bool marks(const QString &templateId)
{
    return templateId.contains(text(), Qt::CaseSensitive);
}

} // namespace YDKImportMark
