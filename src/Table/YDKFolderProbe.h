// Whether a folder takes new files now: a read-only or full file system, or a missing folder,
// does not. Lets the program say that the local disk failed, not the service.
#pragma once

#include <QString>

// Makes and removes a temporary file of the atomic writer's pattern in the folder.
bool folderAcceptsFiles(const QString &folder);
