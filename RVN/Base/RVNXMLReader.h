// The library's forgiving XML reader: builds CRVNXMLNode trees from text, index by index.
// Closing tags are not matched by name, a second top-level element is read into the first,
// and a ">" inside a double-quoted attribute value is taken as "&gt;". Errors throw
// RVNException "<text>，错误位置 <position of the construct's '<'>" with code -1; elements
// nested deeper than MaxDepth are refused with "XML节点嵌套层次过深".
#pragma once

#include <QString>

#include <vector>

class CRVNXMLDocument;
class CRVNXMLNode;

class RVNXMLReader
{
public:
    // Open elements at most; a table's configuration nests a handful.
    static constexpr int MaxDepth = 256;

    // Reads text from start into a new tree for the document. Returns the root with one
    // reference for the caller, or null when the text holds no node.
    static CRVNXMLNode *readDocument(const QString &text, int start, quint8 options, CRVNXMLDocument *document);
    // Reads text into an existing node: its first start tag fills the node itself.
    static void readInto(const QString &text, CRVNXMLNode *node);

private:
    RVNXMLReader(const QString &text, CRVNXMLNode *root, quint8 options, CRVNXMLDocument *document);
    ~RVNXMLReader();
    void read(int start);
    void readConstructs(int start);
    bool readComment(int gt);
    bool readCData(int gt);
    int applyQuoteRule(int gt);
    void readStartTag(int gt);
    void addSpecialNode(int type, int begin, int end);
    CRVNXMLNode *addNode(int type);
    void openElement(CRVNXMLNode *node);
    void closeCurrent();
    void handOverChildren(size_t firstPending);
    void adoptRoot(CRVNXMLNode *node);
    [[noreturn]] void fail(const char *message) const;

    struct OpenElement
    {
        CRVNXMLNode *node;
        size_t firstChild; // its children's first index in m_pending
    };

    const QString m_text;
    // The construct being read as the quote rule wrote it, when it did (m_tagRewritten).
    QString m_tag;
    bool m_tagRewritten = false;
    // Characters the quote rule added before the current construct, counted in positions.
    int m_inserted = 0;
    CRVNXMLNode *m_root; // referenced by the reader while it reads
    CRVNXMLNode *m_current = nullptr; // the innermost open element
    // The open elements, outermost first, and the children read for them: an element gets its
    // children in one piece as it closes, so that its list is sized once instead of growing.
    // Each pending child holds one reference.
    std::vector<OpenElement> m_open;
    std::vector<CRVNXMLNode *> m_pending;
    int m_pos = 0;
    quint8 m_options;
    CRVNXMLDocument *m_document;
};
