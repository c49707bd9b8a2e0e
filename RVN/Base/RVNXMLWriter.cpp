/*
 * Turns a node tree into text by a depth-first walk that collects its pieces in one pending
 * string. enter writes a whole leaf or the start tag of a node with children; writeTree keeps the
 * open nodes on a stack and writes their end tags. put passes the pending text to the device
 * whenever it has grown large enough. The destructor writes nothing, so flush has to be the last
 * call on a writer, as both static entry points make it.
 */
#include "RVNXMLWriter.h"

#include "CRVNXMLDocument.h"
#include "CRVNXMLNode.h"
#include "CRVNXMLNodeAttributes.h"
#include "RVNBaseUtils.h"

#include <QIODevice>

#include <vector>

namespace {
// 65536 UTF-16 units. put compares after appending, so a batch can be longer by part of a piece.
const int kFlushChars = 1 << 16;

std::function<void()> &pieceHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void RVNXMLWriter::setPieceHook(const std::function<void()> &hook)
{
    pieceHook() = hook;
}

RVNXMLWriter::RVNXMLWriter(QIODevice *device, bool indent, bool utf8, const QString &separator, bool storedText)
    : m_device(device)
    , m_indent(indent)
    , m_utf8(utf8)
    , m_separator(separator)
    , m_storedText(storedText)
{
}

RVNXMLWriter::~RVNXMLWriter() = default;

void RVNXMLWriter::writeDocument(CRVNXMLDocument *document, QIODevice *device, bool storedText, bool utf8)
{
    const bool formatted = document->formatted();
    const QString encoding = document->encoding();
    // Case is ignored, so "UTF-8" counts as well. An empty encoding does not match, and such a
    // document is UTF-8 only when the caller asks for it.
    const bool useUtf8 = utf8 || encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0;
    RVNXMLWriter writer(
        device, formatted, useUtf8, formatted ? QStringLiteral("\r\n") : QStringLiteral(" "), storedText);
    if (document->writesDeclaration()) {
        QString version = document->version();
        if (version.isEmpty())
            version = QStringLiteral("1.0");
        QString declaration = QLatin1String("<?xml version=\"") + version + QLatin1Char('"');
        if (!encoding.isEmpty())
            declaration += QLatin1String(" encoding=\"") + encoding + QLatin1Char('"');
        writer.put(declaration + QLatin1String(" ?>") + writer.m_separator);
    }
    // Indentation starts from the root's own level, not from zero. Without a root only the
    // declaration, if there is one, is written.
    if (CRVNXMLNode *root = document->documentElementRaw())
        writer.writeTree(root, root->level());
    writer.flush();
}

void RVNXMLWriter::writeNode(CRVNXMLNode *node, QIODevice *device)
{
    RVNXMLWriter writer(device, false, true, QString(), true);
    writer.writeTree(node, 0);
    writer.flush();
}

QString RVNXMLWriter::textOf(CRVNXMLNode *node) const
{
    return m_storedText ? node->rawTextRef() : node->text();
}

QString RVNXMLWriter::startTag(CRVNXMLNode *node, bool empty)
{
    QString tag = QLatin1Char('<') + node->nameRef();
    const RVNXMLAttributeStore &attributes = node->attributeStore();
    if (attributes.size() > 0)
        tag += QLatin1Char(' ') + attributes.xml();
    tag += empty ? QLatin1String("/>") : QLatin1String(">");
    return tag;
}

// Writes the node, or for a node with children its start tag; true when children follow.
bool RVNXMLWriter::enter(CRVNXMLNode *node, int level)
{
    // A node with children gets only its tags and its children written; its own text is not asked
    // for here.
    if (node->childCount() > 0) {
        putIndent(level);
        put(startTag(node, false));
        // Content that starts with text follows the tag directly, so that no line break or space
        // is added to it: a text child "x" in a gives <a>x</a>. Only the first child decides this,
        // and writeTree makes the same test before the end tag; the two must stay in step.
        if (node->childAt(0)->type() != RVNXML_TEXT)
            put(m_separator);
        return true;
    }
    switch (node->type()) {
    // Returns before the separator below, which would otherwise become part of the text.
    case RVNXML_TEXT: put(textOf(node)); return false;
    case RVNXML_CDATA:
        putIndent(level);
        put(QLatin1String("<![CDATA[") + textOf(node) + QLatin1String("]]>"));
        break;
    case RVNXML_COMMENT:
        putIndent(level);
        put(QLatin1String("<!--") + textOf(node) + QLatin1String("-->"));
        break;
    default: {
        putIndent(level);
        const QString text = textOf(node);
        if (text.isEmpty())
            put(startTag(node, true));
        else
            put(startTag(node, false) + text + QLatin1String("</") + node->nameRef() + QLatin1Char('>'));
        break;
    }
    }
    put(m_separator);
    return false;
}

void RVNXMLWriter::writeTree(CRVNXMLNode *root, int baseLevel)
{
    // An explicit stack: the depth of a tree read from foreign text costs no call stack.
    struct Frame
    {
        CRVNXMLNode *node;
        int next;
        int level;
    };
    std::vector<Frame> stack;
    if (enter(root, baseLevel))
        stack.push_back({root, 0, baseLevel});
    while (!stack.empty()) {
        // A reference into the vector: push_back below may move the frames, so next is advanced
        // and level is read before it, and top is not used after it.
        Frame &top = stack.back();
        CRVNXMLNode *node = top.node;
        if (top.next < node->childCount()) {
            CRVNXMLNode *child = node->childAt(top.next++);
            const int level = top.level + 1;
            if (enter(child, level))
                stack.push_back({child, 0, level});
            continue;
        }
        // Copied because pop_back ends the life of the frame top refers to.
        const Frame done = top;
        stack.pop_back();
        if (node->childCount() == 0 || node->childAt(0)->type() != RVNXML_TEXT)
            putIndent(done.level);
        put(QLatin1String("</") + done.node->nameRef() + QLatin1Char('>') + m_separator);
    }
}

void RVNXMLWriter::putIndent(int level)
{
    if (!m_indent)
        return;
    // A node at level 40 is indented like one at level 32, by 128 spaces.
    const int levels = qMin(level, MaxIndentLevels);
    // Goes straight into m_pending, past the hook and the size check; the put that follows each
    // call does both.
    for (int i = 0; i < levels; ++i)
        m_pending += QLatin1String("    ");
}

void RVNXMLWriter::put(const QString &piece)
{
    // Runs before the append, so a hook that throws leaves m_pending without the piece.
    if (const std::function<void()> &hook = pieceHook())
        hook();
    m_pending += piece;
    if (m_pending.size() >= kFlushChars)
        flush();
}

void RVNXMLWriter::flush()
{
    if (m_pending.isEmpty())
        return;
    // put flushes only after a whole piece, so a surrogate pair inside a piece is not split
    // between two conversions.
    m_device->write(m_utf8 ? m_pending.toUtf8() : stringToLocal8Bit(m_pending));
    m_pending.clear();
}
