// What the user is told when a file could not be written into a folder: the cause the system
// gave ("空间不足", "不能写入", the file held), the folder, and what to do before trying again.
#pragma once

#include <QString>

namespace YDKWriteFailureText {

// One line naming the cause and the folder, e.g. "空间不足：文件夹 /x 所在的磁盘已满", always in
// the user's words (never the system's English text; a number without words is given as its
// number). errorNumber is the system's error number of the failed step; 0 or -1 when it had none.
QString cause(const QString &folder, int errorNumber);

// One line saying what to do for that cause, ending with again ("重新打印", "重新保存").
QString advice(int errorNumber, const QString &again);

// Whether the cause is one the user can mend (room, rights, a held file): a caller that has no
// error number keeps its plain message.
bool known(int errorNumber);

} // namespace YDKWriteFailureText
