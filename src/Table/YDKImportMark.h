// A project tree node that is a file the user imported, not a table, says so in its template id:
// the mark, then the file's extension ("is_user_import_file.pdf"). Every layer that tells such
// nodes apart asks here.
#pragma once

#include <QString>

namespace YDKImportMark {

// The mark at the start of an imported file's template id.
QString text();
// Whether the template id marks an imported file.
bool marks(const QString &templateId);

} // namespace YDKImportMark
