// A table whose working copy is damaged gets the document service's last copy back, with the
// damaged copy kept aside.
#pragma once

#include <QString>

class YDKProject;

// Downloads the table into the project's read folder, sets the edit copy aside
// ("<file>.damaged…", kept) and copies the download over it. Returns the path the damaged copy
// now has (the edit path when there was none); empty when the download failed or the copy could
// not be made, with the edit copy untouched; failureText then says which, for the user.
QString restoreTableFromService(YDKProject *project, const QString &tableId, QString *failureText = nullptr);
