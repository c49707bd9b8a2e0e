// Puts a downloaded file in place in one step: the bytes go to a temporary file beside the
// target, which is renamed over it only when complete. A failed download therefore never
// leaves a half-written, emptied or error-text file where a good one was.
#pragma once

#include <QByteArray>
#include <QString>

#include "YDKAtomicFile.h"

#include <functional>

class YDKFileReplacer
{
public:
    enum Result {
        Replaced, // the target now holds the bytes
        OldFileKept, // a file is in the way and cannot be removed; it is unchanged
        WriteFailed, // the bytes could not be written; an earlier file is unchanged
    };

    // An existing target without write permission counts as not removable, as a read-only
    // file does on the desktops the program came from.
    static Result replace(const QString &path, const QByteArray &bytes);
    // The same for bytes already streamed into a writer for that path (a download).
    static Result replace(const QString &path, YDKAtomicFile::Writer &writer);

    // The step that takes the old file's place (rename over it). Tests set a function that
    // fails to show a file that cannot be removed even when they run as root; an empty
    // function restores the default.
    using RenameFunction = std::function<bool(const QString &from, const QString &to)>;
    static void setRenameFunction(RenameFunction rename);
};
