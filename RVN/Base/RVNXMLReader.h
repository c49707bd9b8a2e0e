// The library's forgiving XML reader: builds CRVNXMLNode trees from text, index by index.
// Closing tags are not matched by name, a second top-level element is read into the first,
// and a ">" inside a double-quoted attribute value is taken as "&gt;". Errors throw
// RVNException "<text>，错误位置 <position of the construct's '<'>" with code -1.
#pragma once

#include <QString>

class CRVNXMLDocument;
class CRVNXMLNode;

class RVNXMLReader
{
public:
    // Reads text from start into a new tree for the document. Returns the root with one
    // reference for the caller, or null when the text holds no node.
    static CRVNXMLNode *readDocument(const QString &text, int start, quint8 options, CRVNXMLDocument *document);
    // Reads text into an existing node: its first start tag fills the node itself.
    static void readInto(const QString &text, CRVNXMLNode *node);

private:
    RVNXMLReader(const QString &text, CRVNXMLNode *root, quint8 options, CRVNXMLDocument *document);
    ~RVNXMLReader();
    void read(int start);
    bool readComment(int gt);
    bool readCData(int gt);
    int applyQuoteRule(int gt);
    void readStartTag(int gt);
    void addSpecialNode(int type, int begin, int end);
    void closeCurrent();
    void adoptRoot(CRVNXMLNode *node);
    [[noreturn]] void fail(const char *message) const;

    QString m_text;
    CRVNXMLNode *m_root; // referenced by the reader while it reads
    CRVNXMLNode *m_current = nullptr;
    int m_pos = 0;
    quint8 m_options;
    CRVNXMLDocument *m_document;
};
