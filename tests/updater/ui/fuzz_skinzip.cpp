// Opens arbitrary bytes as a memory skin archive, looks each entry up by its name (in upper
// case with backslashes, as a skin may name it) and reads it, whole and into a small buffer.
#include "UIZip.h"

#include "CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    DuiLib::UISkinArchive *archive = DuiLib::OpenArchive(data, size);
    if (!archive)
        return 0;
    const int count = DuiLib::GetArchiveEntryCount(archive);
    for (int i = 0; i < count && i < 16; ++i) {
        DuiLib::UISkinArchiveEntry entry;
        if (!DuiLib::GetArchiveEntry(archive, i, &entry))
            continue;
        std::wstring name = platform::gbkToWide(entry.name);
        for (wchar_t &c : name)
            c = c == L'/' ? L'\\' : wchar_t(std::towupper(wint_t(c)));
        std::vector<unsigned char> whole;
        DuiLib::ReadArchiveEntry(archive, name.c_str(), &whole);
        unsigned char small[64];
        DuiLib::InflateArchiveEntry(archive, i, small, sizeof small);
    }
    DuiLib::CloseArchive(archive);
    return 0;
}
