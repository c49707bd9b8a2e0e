// Feeds arbitrary bytes to the XML reader: it must neither crash, leak, read outside its
// text nor hang. With the program's options a document that loads must also write and load
// again to the same tree; with every option bit set off it only has to survive.
#include "CRVNXMLDocument.h"
#include "CRVNXMLNode.h"
#include "CRVNXMLNodeAttributes.h"
#include "CRVNXMLNodeList.h"
#include "IRVNXMLDocumentPtr.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The forgiving reader accepts element and attribute names that XML text cannot carry back
// (quotes, angle brackets, blanks, a trailing slash...); the writer writes names as they are,
// so the round trip is only promised for trees whose names are plain.
bool plainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.unicode() <= 0x20 || QStringLiteral("<>\"'=/?!").contains(c))
            return false;
    }
    return true;
}

bool plainNames(const CRVNXMLNode *root)
{
    std::vector<const CRVNXMLNode *> work {root};
    while (!work.empty()) {
        const CRVNXMLNode *node = work.back();
        work.pop_back();
        if (!plainName(node->nameRef()))
            return false;
        const RVNXMLAttributeStore &attributes = node->attributeStore();
        for (int i = 0; i < attributes.size(); ++i) {
            if (!plainName(attributes.nameAt(i)))
                return false;
        }
        for (int i = 0; i < node->childCount(); ++i)
            work.push_back(node->childAt(i));
    }
    return true;
}

// Leaf texts are compared; an element with children writes no text of its own, so its text
// after reloading is whatever run preceded its end tag.
bool sameTree(const CRVNXMLNode *a, const CRVNXMLNode *b)
{
    std::vector<std::pair<const CRVNXMLNode *, const CRVNXMLNode *>> work {{a, b}};
    while (!work.empty()) {
        const auto [x, y] = work.back();
        work.pop_back();
        if (x->nameRef() != y->nameRef() || x->type() != y->type())
            return false;
        const RVNXMLAttributeStore &xa = x->attributeStore();
        const RVNXMLAttributeStore &ya = y->attributeStore();
        if (xa.size() != ya.size())
            return false;
        for (int i = 0; i < xa.size(); ++i) {
            if (xa.nameAt(i) != ya.nameAt(i) || xa.valueAt(i) != ya.valueAt(i))
                return false;
        }
        if (x->childCount() != y->childCount())
            return false;
        if (x->childCount() == 0 && x->rawTextRef() != y->rawTextRef())
            return false;
        for (int i = 0; i < x->childCount(); ++i)
            work.emplace_back(x->childAt(i), y->childAt(i));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    IRVNXMLDocumentPtr raw;
    raw.createXMLDocument();
    raw->setOptions(0);
    if (raw->loadFromBytes(bytes)) {
        (void)raw->xml();
        (void)raw->xmlText(0);
    }

    IRVNXMLDocumentPtr first;
    if (!first.loadXMLFromBytes(bytes))
        return 0;
    const QString text = first.xmlText();
    const auto *firstRoot = static_cast<CRVNXMLDocument *>(first.get())->documentElementRaw();
    if (firstRoot && !plainNames(firstRoot))
        return 0;
    IRVNXMLDocumentPtr second;
    if (!second.loadXMLFromBytes(text.toUtf8())) {
        std::fprintf(stderr, "written text does not load again:\n%s\n", text.toUtf8().constData());
        std::abort();
    }
    auto *a = static_cast<CRVNXMLDocument *>(first.get())->documentElementRaw();
    auto *b = static_cast<CRVNXMLDocument *>(second.get())->documentElementRaw();
    if (bool(a) != bool(b) || (a && !sameTree(a, b))) {
        std::fprintf(stderr, "round trip changed the tree:\n%s\n---\n%s\n", text.toUtf8().constData(),
            second.xmlText().toUtf8().constData());
        std::abort();
    }
    return 0;
}
