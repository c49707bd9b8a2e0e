// Files the user imported into a project: their tree node's template id carries the import mark
// followed by the file's extension, and the project keeps its own copy of each in the Edit folder
// under the node id and that extension. Import, opening and deletion all name the copy here.
#pragma once

#include <QString>

class YDKProject;

namespace YDKImportedFile {

// Whether the template id marks an imported file (YDKImportMark).
bool isImported(const QString &templateId);
// The extension of a file name as the user has it: from the last dot on, the dot included;
// empty for a name without one ("notes") and for a dot that only starts the name (".profile").
QString extensionOf(const QString &fileName);
// The template id of an imported file of that name.
QString templateIdFor(const QString &fileName);
// The extension an imported file's template id carries (the text after the mark); empty when
// the id marks no imported file.
QString extensionOfTemplateId(const QString &templateId);
// The project's copy of the node's file: Edit folder + node id + extension. Empty when the name
// fails the plain-name rule (logged under the operation): nothing may be written, opened or
// deleted under it then.
QString copyPath(const YDKProject *project, const QString &nodeId, const QString &templateId, const char *operation);

} // namespace YDKImportedFile
