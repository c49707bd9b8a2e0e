// Parses arbitrary input as skin XML: as a wide text (byte for character), and as bytes in each
// of the three encodings; every node and attribute of what loads is walked.
#include "UIMarkup.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void walk(DuiLib::CSkinMarkupNode node, int depth)
{
    for (; node.IsNodeValid() && depth < 64; node = node.NextSibling()) {
        node.TagName();
        const int total = node.AttributeTotal();
        for (int i = -1; i <= total; ++i) {
            node.AttributeNameAt(i);
            node.AttributeValueAt(i);
        }
        wchar_t buffer[8];
        node.CopyAttribute(L"name", buffer, 8);
        walk(node.FirstChild(), depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    DuiLib::CSkinMarkup markup;
    std::wstring text(data, data + size);
    if (markup.LoadFromText(text.c_str()))
        walk(markup.RootNode(), 0);
    for (int encoding : {DuiLib::CSkinMarkup::Utf8, DuiLib::CSkinMarkup::Utf16, DuiLib::CSkinMarkup::Ansi})
        if (markup.LoadFromBytes(data, size, encoding))
            walk(markup.RootNode(), 0);
    return 0;
}
