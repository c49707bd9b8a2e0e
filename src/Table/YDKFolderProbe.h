// Whether a folder takes new files now, and what the user is told when it did not: a read-only
// or full file system, or a missing folder, is the local disk's fault, not the service's.
#pragma once

#include <QString>

// Makes and removes a temporary file of the atomic writer's pattern in the folder.
bool folderAcceptsFiles(const QString &folder);

// "文件生成失败：无法写入文件夹 <folder>", followed by why when it is known: the error number of
// the failed step (0: unknown, then the folder itself is looked at).
QString folderWriteFailedText(const QString &folder, int errorNumber = 0);
