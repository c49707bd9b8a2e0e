// Writes CRVNXMLNode trees as text: a document with its declaration, four spaces of
// indentation per level (at most MaxIndentLevels levels' worth, so the text grows with the
// tree, never with the square of its depth) and "\r\n" line ends when formatted (else one
// space between pieces), or a single node as one line. No byte-order mark is written.
#pragma once

#include <QString>

#include <functional>

class CRVNXMLDocument;
class CRVNXMLNode;
class QIODevice;

class RVNXMLWriter
{
public:
    // storedText: each node's stored (escaped) text rather than its unescaped text().
    // utf8: UTF-8 whatever the document's encoding says; otherwise a document whose
    // encoding is not "utf-8" is written in the local 8-bit encoding.
    static void writeDocument(CRVNXMLDocument *document, QIODevice *device, bool storedText, bool utf8);
    // The node and its subtree on one line, stored text, UTF-8.
    static void writeNode(CRVNXMLNode *node, QIODevice *device);

    static constexpr int MaxIndentLevels = 32;

    // Test seam: called before each piece is added to the output, on every thread; it may throw
    // (std::bad_alloc) as a failed allocation would. Empty to remove it.
    static void setPieceHook(const std::function<void()> &hook);

private:
    RVNXMLWriter(QIODevice *device, bool indent, bool utf8, const QString &separator, bool storedText);
    ~RVNXMLWriter();
    void writeTree(CRVNXMLNode *root, int baseLevel);
    bool enter(CRVNXMLNode *node, int level);
    void put(const QString &piece);
    void putIndent(int level);
    void flush();
    QString textOf(CRVNXMLNode *node) const;
    static QString startTag(CRVNXMLNode *node, bool empty);

    QIODevice *m_device;
    bool m_indent;
    bool m_utf8;
    QString m_separator;
    bool m_storedText;
    QString m_pending;
};
