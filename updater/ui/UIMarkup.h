// The skin's own small XML reader: a whole document in one wide buffer, parsed in place into a
// flat table of elements, with node values to walk it. It knows elements, double-quoted
// attributes, the five named entities, comments and processing instructions, and nothing more.
#pragma once

#include "UIString.h"

#include <cstddef>

namespace DuiLib {

class CSkinMarkup;

class CSkinMarkupNode
{
public:
    CSkinMarkupNode() = default;

    bool IsNodeValid() const { return m_pOwner != nullptr; }
    CSkinMarkupNode NextSibling() const;
    CSkinMarkupNode FirstChild() const;
    bool HasChildNodes() const;
    // Null for an invalid node.
    const wchar_t *TagName() const;
    int AttributeTotal();
    bool HasAnyAttribute();
    // Null for an invalid node, the empty text for an index out of range.
    const wchar_t *AttributeNameAt(int index);
    const wchar_t *AttributeValueAt(int index);
    // The first attribute of that exact name, cut to `maximum` characters.
    bool CopyAttribute(const wchar_t *name, wchar_t *buffer, std::size_t maximum);

    static constexpr int MaxAttributes = 64;

private:
    friend class CSkinMarkup;
    CSkinMarkupNode(CSkinMarkup *owner, int element);
    void indexAttributes();

    int m_iElement = 0;
    int m_nAttributes = 0;
    bool m_bIndexed = false;
    struct Pair
    {
        unsigned name;
        unsigned value;
    } m_aAttributes[MaxAttributes] {};
    CSkinMarkup *m_pOwner = nullptr;
};

class CSkinMarkup
{
public:
    // Encodings of a byte block.
    enum { Utf8 = 0, Utf16 = 1, Ansi = 2 };
    // Skin files and zip entries larger than this are refused.
    static constexpr std::size_t MaxFileSize = 4 * 1024 * 1024;

    explicit CSkinMarkup(const wchar_t *text = nullptr);
    ~CSkinMarkup();
    CSkinMarkup(const CSkinMarkup &) = delete;
    CSkinMarkup &operator=(const CSkinMarkup &) = delete;

    bool LoadFromText(const wchar_t *text);
    bool LoadFromBytes(const unsigned char *bytes, std::size_t size, int encoding = Utf8);
    // From the skin folder, or from the skin zip when one is set.
    bool LoadFromSkinFile(const wchar_t *name, int encoding = Utf8);
    void Clear();
    bool IsValid() const { return m_pElements != nullptr; }
    CSkinMarkupNode RootNode();

    const wchar_t *LastError() const { return m_szErrorMsg; }
    const wchar_t *LastErrorLocation() const { return m_szErrorXML; }

private:
    friend class CSkinMarkupNode;
    struct Element
    {
        unsigned name;
        unsigned child;
        unsigned sibling;
        unsigned parent;
        unsigned data;
    };

    bool parseDocument();
    // Deeper documents are refused rather than run the stack out.
    static constexpr int MaxDepth = 1000;
    bool parseElements(wchar_t *&p, unsigned parent, int depth);
    bool parseAttributes(wchar_t *&p);
    bool parseText(wchar_t *&p, wchar_t *&out, wchar_t stop);
    Element *newElement();
    bool fail(const wchar_t *message, const wchar_t *location);
    bool loadWide(wchar_t *owned);

    wchar_t *m_pstrXML = nullptr;
    Element *m_pElements = nullptr;
    unsigned m_nElements = 0;
    unsigned m_nReservedElements = 0;
    wchar_t m_szErrorMsg[100] {};
    wchar_t m_szErrorXML[50] {};
    bool m_bPreserveWhitespace = true;
};

} // namespace DuiLib
