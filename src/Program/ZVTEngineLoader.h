// The optional test-framework engine library: loaded from the program folder while the program
// starts (before main) and freed when it ends (after main). Nothing calls into it.
#pragma once

#include "DynamicLibrary.h"

#include <QString>

class ZVTEngineLoader
{
public:
    // The program folder, ending with a path delimiter.
    static QString moduleDirectory();
    // Whether the path names an existing file that can be opened for reading.
    static bool fileExists(const QString &path);

    // "ZVTEngine", else "ZVTEngine1", beside the program; true when the library is available
    // (already in the process, or loaded here and held until this object ends).
    bool load();
    bool isLoaded() const { return m_library.isLoaded(); }

private:
    platform::DynamicLibrary m_library;
};
