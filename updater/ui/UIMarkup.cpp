/*
 * Parses skin markup in place and gives read access to the resulting tree. A load decodes its
 * input to one wide buffer, and the parser cuts names, values and text out of it by writing
 * terminators, while an array of elements records offsets into it. Elements refer to one another
 * by index, with 0 meaning none. Nodes are light handles of owner and index that find their
 * attributes on first request. Nodes and returned strings are usable only until the markup is
 * cleared, loaded again or destroyed.
 */
#include "UIMarkup.h"

#include "CodePage.h"
#include "UIManager.h"
#include "UIRender.h"
#include "UIZip.h"

#include <QString>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace DuiLib {

namespace {
bool isBlank(wchar_t c)
{
    // Zero is excluded so that skipBlanks stops at the end of the text instead of running past it.
    return c != 0 && unsigned(c) <= 32;
}

void skipBlanks(wchar_t *&p)
{
    while (isBlank(*p))
        ++p;
}

bool isNameChar(wchar_t c)
{
    // Letters beyond ASCII are accepted, so a tag may have a Chinese name if iswalpha knows the
    // character; digits beyond ASCII are not accepted on their own account.
    return c == L'_' || c == L':' || (c < 128 ? std::iswalnum(wint_t(c)) != 0 : std::iswalpha(wint_t(c)) != 0);
}

void skipName(wchar_t *&p)
{
    while (*p && isNameChar(*p))
        ++p;
}

// Uses malloc because Clear releases the buffer with free. The copy is needed since parsing
// overwrites the text; null on failure is reported by loadWide.
wchar_t *copyWide(const std::wstring &text)
{
    auto *buffer = static_cast<wchar_t *>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (buffer)
        std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}
} // namespace

// Nodes ------------------------------------------------------------------------------------------

CSkinMarkupNode::CSkinMarkupNode(CSkinMarkup *owner, int element)
    : m_iElement(element)
    , m_pOwner(owner)
{
}

CSkinMarkupNode CSkinMarkupNode::NextSibling() const
{
    if (!m_pOwner)
        return CSkinMarkupNode();
    const unsigned next = m_pOwner->m_pElements[m_iElement].sibling;
    // Index 0 is the placeholder that parseDocument creates, so it can never be a real sibling and
    // serves as the end mark.
    return next == 0 ? CSkinMarkupNode() : CSkinMarkupNode(m_pOwner, int(next));
}

CSkinMarkupNode CSkinMarkupNode::FirstChild() const
{
    if (!m_pOwner)
        return CSkinMarkupNode();
    const unsigned child = m_pOwner->m_pElements[m_iElement].child;
    return child == 0 ? CSkinMarkupNode() : CSkinMarkupNode(m_pOwner, int(child));
}

bool CSkinMarkupNode::HasChildNodes() const
{
    return m_pOwner && m_pOwner->m_pElements[m_iElement].child != 0;
}

const wchar_t *CSkinMarkupNode::TagName() const
{
    return m_pOwner ? m_pOwner->m_pstrXML + m_pOwner->m_pElements[m_iElement].name : nullptr;
}

// Walks the pieces that parseAttributes left behind. For <a b="1">x</a> the buffer from offset 1
// reads a, 0, b, 0, quote, 1, 0, so the name is found at 3 and the value at 6. The element's data
// offset, 9 here, bounds the walk.
void CSkinMarkupNode::indexAttributes()
{
    m_bIndexed = true;
    m_nAttributes = 0;
    wchar_t *base = m_pOwner->m_pstrXML;
    const CSkinMarkup::Element &e = m_pOwner->m_pElements[m_iElement];
    wchar_t *p = base + e.name;
    p += std::wcslen(p) + 1;
    wchar_t *end = base + e.data;
    // Names and values are cut out by terminators, so those count as blanks here.
    const auto skip = [&] {
        while (p < end && unsigned(*p) <= 32)
            ++p;
    };
    // Attributes beyond MaxAttributes are left out without an error, which keeps the fixed array
    // within bounds.
    while (p < end && m_nAttributes < MaxAttributes) {
        skip();
        if (p >= end)
            break;
        const unsigned name = unsigned(p - base);
        p += std::wcslen(p) + 1;
        skip();
        // The parser leaves the opening quote in place and blanks the equals sign. A piece not
        // followed by a quote is no attribute, such as the closing bracket of the tag, and ends
        // the walk.
        if (p >= end || *p != L'"')
            break;
        ++p;
        m_aAttributes[m_nAttributes++] = Pair {name, unsigned(p - base)};
        p += std::wcslen(p) + 1;
    }
}

int CSkinMarkupNode::AttributeTotal()
{
    if (!m_pOwner)
        return 0;
    // Indexed once per node and kept in it, so the loops over index 0 to total - 1 do not scan the
    // text again.
    if (!m_bIndexed)
        indexAttributes();
    return m_nAttributes;
}

bool CSkinMarkupNode::HasAnyAttribute()
{
    return AttributeTotal() > 0;
}

const wchar_t *CSkinMarkupNode::AttributeNameAt(int index)
{
    if (!m_pOwner)
        return nullptr;
    // An empty node gives null, but a bad index on a real node gives an empty string, so the two
    // cases can be told apart.
    if (index < 0 || index >= AttributeTotal())
        return L"";
    return m_pOwner->m_pstrXML + m_aAttributes[index].name;
}

const wchar_t *CSkinMarkupNode::AttributeValueAt(int index)
{
    if (!m_pOwner)
        return nullptr;
    if (index < 0 || index >= AttributeTotal())
        return L"";
    return m_pOwner->m_pstrXML + m_aAttributes[index].value;
}

// Names are compared exactly, including case. The result tells whether the attribute exists, not
// whether it fitted: with room for 4 characters, 12345 is cut to 123 and the call still returns
// true. If the attribute is missing the buffer is left untouched, so a default placed there
// beforehand survives.
bool CSkinMarkupNode::CopyAttribute(const wchar_t *name, wchar_t *buffer, std::size_t maximum)
{
    if (!m_pOwner || !name || !buffer)
        return false;
    const int total = AttributeTotal();
    for (int i = 0; i < total; ++i) {
        if (std::wcscmp(m_pOwner->m_pstrXML + m_aAttributes[i].name, name) != 0)
            continue;
        if (maximum == 0)
            return true;
        // Cut to leave room for the terminator.
        std::wcsncpy(buffer, m_pOwner->m_pstrXML + m_aAttributes[i].value, maximum - 1);
        buffer[maximum - 1] = 0;
        return true;
    }
    return false;
}

// Markup -----------------------------------------------------------------------------------------

CSkinMarkup::CSkinMarkup(const wchar_t *text)
{
    if (text)
        LoadFromText(text);
}

CSkinMarkup::~CSkinMarkup()
{
    Clear();
}

// Also run at the start of each load and after a failed parse. The error texts are deliberately
// not part of this reset, so they can still be read once a load has failed.
void CSkinMarkup::Clear()
{
    std::free(m_pstrXML);
    std::free(m_pElements);
    m_pstrXML = nullptr;
    m_pElements = nullptr;
    m_nElements = 0;
    m_nReservedElements = 0;
}

CSkinMarkupNode CSkinMarkup::RootNode()
{
    // Element 0 is the placeholder, so a document with content has at least two entries and its
    // first element is number 1.
    if (m_nElements < 2)
        return CSkinMarkupNode();
    return CSkinMarkupNode(this, 1);
}

// Takes ownership of the buffer, which must come from malloc. A failed parse frees the buffer and
// the partial tree, so no half-built document remains visible.
bool CSkinMarkup::loadWide(wchar_t *owned)
{
    if (!owned)
        return fail(L"Out of memory", L"");
    m_pstrXML = owned;
    if (parseDocument())
        return true;
    Clear();
    return false;
}

bool CSkinMarkup::LoadFromText(const wchar_t *text)
{
    Clear();
    // Null counts as empty text, which parses successfully and gives a document without a root.
    return loadWide(copyWide(text ? text : L""));
}

// A byte order mark is removed before decoding so that it does not stand in front of the first
// tag. Values of encoding other than Utf8 and Utf16 are decoded by gbkToWide.
bool CSkinMarkup::LoadFromBytes(const unsigned char *bytes, std::size_t size, int encoding)
{
    Clear();
    if (!bytes)
        size = 0;
    const char *data = reinterpret_cast<const char *>(bytes);
    QString text;
    if (encoding == Utf8) {
        if (size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            data += 3;
            size -= 3;
        }
        text = QString::fromUtf8(data, int(size));
    } else if (encoding == Utf16) {
        // Little-endian unless the mark says otherwise; a block without a mark is read whole.
        bool swap = false;
        std::size_t start = 0;
        if (size > 1 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
            swap = true;
            start = 2;
        } else if (size > 1 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            start = 2;
        }
        std::u16string units;
        // The bytes 41 00 give the letter A in little-endian order, and 00 41 gives it when
        // swapped. An odd byte at the end is dropped.
        for (std::size_t i = start; i + 1 < size; i += 2)
            units.push_back(swap ? char16_t(bytes[i] << 8 | bytes[i + 1]) : char16_t(bytes[i + 1] << 8 | bytes[i]));
        text = QString::fromUtf16(units.data(), int(units.size()));
    } else {
        // The system's ANSI code page.
        return loadWide(copyWide(platform::gbkToWide(std::string(data ? data : "", size))));
    }
    return loadWide(copyWide(text.toStdWString()));
}

bool CSkinMarkup::LoadFromSkinFile(const wchar_t *name, int encoding)
{
    Clear();
    std::vector<unsigned char> bytes;
    {
        // Held across the whole read, so that folder, zip name and archive belong together and a
        // shared archive is not closed midway. It is released before the parsing starts.
        std::lock_guard<std::recursive_mutex> lock(CWindowManagerUI::ProcessLock());
        const CUIString folder = CWindowManagerUI::ResourceFolder();
        const CUIString zipName = CWindowManagerUI::ResourceZipName();
        const CUIString entry(name ? name : L"");
        if (zipName.IsEmpty()) {
            // Opened at the end so that tellg gives the size directly; the later seek to 0 is
            // needed before reading.
            std::ifstream in(SkinFilePath((folder + entry).GetData()), std::ios::binary | std::ios::ate);
            if (!in)
                return fail(L"Error opening file", L"");
            const std::streamoff size = in.tellg();
            if (size <= 0)
                return fail(L"File is empty", L"");
            if (std::size_t(size) > MaxFileSize)
                return fail(L"File too large", L"");
            bytes.resize(std::size_t(size));
            in.seekg(0);
            if (!in.read(reinterpret_cast<char *>(bytes.data()), size) || in.gcount() != size)
                return fail(L"Could not read file", L"");
        } else {
            // True when this call opens its own archive, which it must then close. An archive kept
            // open by the window manager is shared and stays open.
            const bool opened = !CWindowManagerUI::IsResourceZipOpen();
            UISkinArchive *zip = opened
                ? OpenArchive(platform::utf8ToWide(SkinFilePath((folder + zipName).GetData())).c_str())
                : CWindowManagerUI::ResourceZipArchive();
            if (!zip)
                return fail(L"Error opening zip file", L"");
            UISkinArchiveEntry found;
            // Errors are collected instead of returned at once, so that an archive opened here is
            // closed on failure as well.
            const wchar_t *error = nullptr;
            if (!FindArchiveEntry(zip, entry, &found)) {
                error = L"Could not find ziped file";
            } else if (found.size == 0) {
                error = L"File is empty";
            } else if (found.size > MaxFileSize) {
                // Checked before the buffer is resized, so the size stated in the archive cannot
                // force a huge allocation.
                error = L"File too large";
            } else {
                bytes.resize(std::size_t(found.size));
                if (InflateArchiveEntry(zip, found.index, bytes.data(), bytes.size()) == UIARCHIVE_FAILED)
                    error = L"Could not unzip file";
            }
            if (opened)
                CloseArchive(zip);
            if (error)
                return fail(error, L"");
        }
    }
    return LoadFromBytes(bytes.data(), bytes.size(), encoding);
}

// Copies both texts, since the location usually points into the buffer that Clear is about to
// free. They are cut to 99 and 49 characters, and the constant false lets callers fail and return
// in one statement.
bool CSkinMarkup::fail(const wchar_t *message, const wchar_t *location)
{
    std::wcsncpy(m_szErrorMsg, message, 99);
    m_szErrorMsg[99] = 0;
    std::wcsncpy(m_szErrorXML, location ? location : L"", 49);
    m_szErrorXML[49] = 0;
    return false;
}

CSkinMarkup::Element *CSkinMarkup::newElement()
{
    if (m_nElements == m_nReservedElements) {
        // The capacity goes from 500 to 1250 and then to 2375. Because realloc may move the array,
        // element pointers do not survive this call, and parseElements holds indexes instead.
        const unsigned capacity = m_nReservedElements == 0 ? 500 : m_nReservedElements + m_nReservedElements / 2 + 500;
        auto *grown = static_cast<Element *>(std::realloc(m_pElements, capacity * sizeof(Element)));
        if (!grown)
            return nullptr;
        m_pElements = grown;
        m_nReservedElements = capacity;
    }
    Element *e = &m_pElements[m_nElements++];
    *e = Element {0, 0, 0, 0, 0};
    return e;
}

bool CSkinMarkup::parseDocument()
{
    // Uses up index 0 as the placeholder, which is what lets 0 mean no parent, child or sibling.
    if (!newElement())
        return fail(L"Out of memory", L"");
    m_szErrorMsg[0] = 0;
    m_szErrorXML[0] = 0;
    wchar_t *p = m_pstrXML;
    return parseElements(p, 0, 0);
}

// Decodes the five entities in place, which works because a decoded character is shorter than its
// entity, so out never passes p. Unknown entities are copied unchanged. Decoding happens once:
// &amp;lt; becomes &lt; and not a bracket. Reaching the end before the stop character is left for
// the caller to check.
bool CSkinMarkup::parseText(wchar_t *&p, wchar_t *&out, wchar_t stop)
{
    static const struct
    {
        const wchar_t *name;
        std::size_t length;
        wchar_t ch;
    } entities[]
        = {{L"amp;", 4, L'&'}, {L"lt;", 3, L'<'}, {L"gt;", 3, L'>'}, {L"quot;", 5, L'"'}, {L"apos;", 5, L'\''}};
    out = p;
    while (*p && *p != stop) {
        if (*p == L'&') {
            bool decoded = false;
            for (const auto &entity : entities) {
                if (std::wcsncmp(p + 1, entity.name, entity.length) == 0) {
                    *out++ = entity.ch;
                    p += entity.length + 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        *out++ = *p++;
    }
    // Overwrites what decoding left over, so indexAttributes does not take the remains for a name:
    // a&lt;b becomes a<b followed by three blanks.
    for (wchar_t *gap = out; gap < p; ++gap)
        *gap = L' ';
    return true;
}

bool CSkinMarkup::parseAttributes(wchar_t *&p)
{
    // The name itself is cut once the element has been read.
    if (*p == L'>' || *p == L'/')
        return true;
    *p++ = 0;
    for (;;) {
        skipBlanks(p);
        if (*p == 0 || *p == L'>' || *p == L'/')
            return true;
        skipName(p);
        wchar_t *nameEnd = p;
        skipBlanks(p);
        // An attribute without a value is an error, and so is a value in single quotes further
        // down.
        if (*p != L'=')
            return fail(L"Error while parsing attributes", p);
        *p++ = L' ';
        *nameEnd = 0;
        skipBlanks(p);
        if (*p != L'"')
            return fail(L"Expected attribute value", p);
        ++p;
        wchar_t *out = nullptr;
        parseText(p, out, L'"');
        // The end of the text came before the closing quote.
        if (*p == 0)
            return fail(L"Error while parsing attribute string", p);
        // When decoding shortened the value, it is cut at its new end and the closing quote is
        // blanked, so that indexAttributes can skip to the next name. Otherwise the closing
        // quote's place itself takes the terminator.
        if (out < p) {
            *out = 0;
            *p = L' ';
        } else {
            *p = 0;
        }
        ++p;
    }
}

// Reads one level of siblings in the loop and goes one level down by recursion for children. It
// returns without consuming the closing tag it meets, because the caller knows which name must
// stand there.
bool CSkinMarkup::parseElements(wchar_t *&p, unsigned parent, int depth)
{
    unsigned previous = 0;
    for (;;) {
        skipBlanks(p);
        // The text may end between top-level elements or inside the first element; deeper down it
        // falls through to the error below.
        if (*p == 0 && parent <= 1)
            return true;
        if (*p != L'<')
            return fail(L"Expected start tag", p);
        if (p[1] == L'/')
            return true;
        *p++ = 0;
        skipBlanks(p);
        // Comments and declarations are skipped without creating an element, so they do not
        // disturb the sibling chain.
        if (*p == L'!' || *p == L'?') {
            const wchar_t close = *p == L'!' ? L'-' : L'?';
            while (*p && !(p[0] == close && p[1] == L'>'))
                ++p;
            if (*p)
                p += 2;
            continue;
        }
        // Each level of nesting is a recursive call, so this limit also bounds the use of the
        // stack.
        if (depth >= MaxDepth)
            return fail(L"Elements nested too deeply", p);
        if (!newElement())
            return fail(L"Out of memory", p);
        const unsigned index = m_nElements - 1;
        m_pElements[index].name = unsigned(p - m_pstrXML);
        m_pElements[index].parent = parent;
        // The first element of a level becomes its parent's child and later ones hang on the
        // element before them. At the top level there is no parent to link to.
        if (previous != 0)
            m_pElements[previous].sibling = index;
        else if (parent > 0)
            m_pElements[parent].child = index;
        previous = index;

        const wchar_t *name = p;
        skipName(p);
        if (*p == 0)
            return fail(L"Error parsing element name", p);
        const std::size_t nameLength = std::size_t(p - name);
        // Remembered and cut at the end of the loop, because this character may be the bracket or
        // slash that the tests below still need.
        wchar_t *nameEnd = p;
        if (!parseAttributes(p))
            return false;
        skipBlanks(p);
        if (p[0] == L'/' && p[1] == L'>') {
            // For a self-closing tag the data offset points at the slash, which becomes a
            // terminator, so the element has empty text.
            m_pElements[index].data = unsigned(p - m_pstrXML);
            *p = 0;
            p += 2;
        } else {
            if (*p != L'>')
                return fail(L"Expected start-tag closing", p);
            // The content starts just after the bracket; the same offset marks where the
            // attributes end.
            m_pElements[index].data = unsigned(p - m_pstrXML + 1);
            ++p;
            wchar_t *out = nullptr;
            parseText(p, out, L'<');
            if (*p == 0 && parent <= 1)
                return true;
            if (*p != L'<')
                return fail(L"Expected end-tag start", p);
            // Text is accepted before the first child only: in <a>x<b/>y</a> the y makes the
            // recursive call fail with a missing start tag.
            if (p[1] != L'/') {
                if (!parseElements(p, index, depth + 1))
                    return false;
                // The first element may stay open to the end of the document.
                if (*p == 0 && parent <= 1)
                    return true;
            }
            if (p[0] != L'<' || p[1] != L'/')
                return fail(L"Unmatched closing tag", p);
            *p = 0;
            p += 2;
            skipBlanks(p);
            // Compares as many characters as the opening name has. A longer closing name, such as
            // ab for a, passes here but fails at the bracket test below.
            if (std::wcsncmp(p, name, nameLength) != 0)
                return fail(L"Unmatched closing tag", p);
            p += nameLength;
            skipBlanks(p);
            if (*p != L'>')
                return fail(L"Unmatched closing tag", p);
            ++p;
        }
        *nameEnd = 0;
    }
}

} // namespace DuiLib
