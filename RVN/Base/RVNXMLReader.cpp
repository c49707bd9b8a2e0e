#include "RVNXMLReader.h"

#include "CRVNXMLDocument.h"
#include "CRVNXMLNode.h"
#include "RVNException.h"
#include "RVNXMLText.h"

#include <algorithm>
#include <memory>

namespace {

const char kSymbolMismatch[] = "XML标识符号不匹配";
const char kCDataMismatch[] = "XML 标识符号不匹配";
const char kEmptyConstruct[] = "XML节点内容不能为空";
const char kTagMismatch[] = "XML标识符不匹配";
const char kIllegalContent[] = "节点内容非法";
const char kTooDeep[] = "XML节点嵌套层次过深";

const int kMinCommentLength = 7; // "<!--" + "-->"
const int kMinCDataLength = 12; // "<![CDATA[" + "]]>"

} // namespace

RVNXMLReader::RVNXMLReader(const QString &text, CRVNXMLNode *root, quint8 options, CRVNXMLDocument *document)
    : m_text(text)
    , m_root(root)
    , m_options(options)
    , m_document(document)
{
    if (m_root)
        m_root->AddRef();
}

RVNXMLReader::~RVNXMLReader()
{
    // Only left when handing children over failed for want of memory.
    for (CRVNXMLNode *node : m_pending)
        node->Release();
    if (m_root)
        m_root->Release();
}

CRVNXMLNode *RVNXMLReader::readDocument(const QString &text, int start, quint8 options, CRVNXMLDocument *document)
{
    RVNXMLReader reader(text, nullptr, options, document);
    reader.read(start);
    CRVNXMLNode *root = reader.m_root;
    reader.m_root = nullptr;
    return root;
}

void RVNXMLReader::readInto(const QString &text, CRVNXMLNode *node)
{
    RVNXMLReader reader(text, node, node->nodeOptions(), node->ownerDocumentRaw());
    reader.read(0);
}

void RVNXMLReader::fail(const char *message) const
{
    raiseRVNException(
        QString::fromUtf8(message) + QStringLiteral("，错误位置 ") + QString::number(m_pos + m_inserted), -1);
}

void RVNXMLReader::read(int start)
{
    try {
        readConstructs(start);
    } catch (...) {
        // What was read stays in the tree, as it does when the text ends early.
        handOverChildren(0);
        throw;
    }
    handOverChildren(0);
}

void RVNXMLReader::readConstructs(int start)
{
    m_pos = start;
    while (m_pos < m_text.size()) {
        if (m_text.at(m_pos) != QLatin1Char('<')) {
            int next = m_text.indexOf(QLatin1Char('<'), m_pos);
            if (next < 0)
                next = m_text.size();
            // Only the last text run inside an element stays its text; runs outside the
            // root (white space between top-level constructs) are dropped.
            if (m_current)
                m_current->setRawText(RVNXMLSharedTexts::values().take(m_text, m_pos, next - m_pos));
            m_pos = next;
            continue;
        }

        int gt = m_text.indexOf(QLatin1Char('>'), m_pos + 1);
        if (gt < 0)
            fail(kSymbolMismatch);
        if (gt - m_pos + 1 <= 2)
            fail(kEmptyConstruct);
        // Comments and CDATA sections are recognised before the quote rule, so their
        // content is kept as written.
        if (readComment(gt) || readCData(gt))
            continue;
        gt = applyQuoteRule(gt);

        const QChar second = m_text.at(m_pos + 1);
        if (second == QLatin1Char('/')) {
            if (!m_current)
                fail(kTagMismatch);
            closeCurrent();
        } else if (second == QLatin1Char('?') || second == QLatin1Char('!')) {
            // A declaration can only confirm version "1.0" and UTF-8, which the reader
            // assumes anyway; other "<!" constructs are skipped.
        } else {
            readStartTag(gt);
        }
        m_pos = gt + 1;
    }
}

bool RVNXMLReader::readComment(int gt)
{
    if (gt - m_pos + 1 < kMinCommentLength || m_text.at(m_pos + 1) != QLatin1Char('!')
        || m_text.midRef(m_pos + 1, 3) != QLatin1String("!--"))
        return false;
    const int begin = m_pos + 4;
    int end; // index of the closing "-->"
    if (m_text.at(gt - 1) == QLatin1Char('-') && m_text.at(gt - 2) == QLatin1Char('-')) {
        end = gt - 2;
    } else {
        end = findSubString(QStringLiteral("-->"), m_text, begin);
        if (end < 0)
            fail(kSymbolMismatch);
    }
    if (!(m_options & RVNXML_DROP_COMMENTS))
        addSpecialNode(RVNXML_COMMENT, begin, end);
    m_pos = end + 3;
    return true;
}

bool RVNXMLReader::readCData(int gt)
{
    if (gt - m_pos + 1 < kMinCDataLength || m_text.at(m_pos + 1) != QLatin1Char('!')
        || m_text.midRef(m_pos + 1, 8) != QLatin1String("![CDATA["))
        return false;
    const int begin = m_pos + 9;
    int end; // index of the closing "]]>"
    if (m_text.at(gt - 1) == QLatin1Char(']') && m_text.at(gt - 2) == QLatin1Char(']')) {
        end = gt - 2;
    } else {
        end = findSubString(QStringLiteral("]]>"), m_text, begin);
        if (end < 0)
            fail(kCDataMismatch);
    }
    if (!(m_options & RVNXML_DROP_CDATA))
        addSpecialNode(RVNXML_CDATA, begin, end);
    m_pos = end + 3;
    return true;
}

// While the construct holds an odd number of double quotation marks its ">" lies inside an
// attribute value: it becomes "&gt;" and the construct runs on to the next ">". The construct so
// written goes into m_tag (the text itself is never changed, which would cost a copy of the rest
// of it per ">"); positions count the three characters each "&gt;" adds.
int RVNXMLReader::applyQuoteRule(int gt)
{
    m_tagRewritten = false;
    int quotes = 0;
    int scanned = m_pos;
    int copied = m_pos;
    int inserted = 0;
    const QChar *chars = m_text.constData();
    for (;;) {
        quotes += int(std::count(chars + scanned, chars + gt + 1, QLatin1Char('"')));
        if (quotes % 2 == 0) {
            if (m_tagRewritten)
                m_tag.append(chars + copied, gt + 1 - copied);
            m_inserted += inserted;
            return gt;
        }
        if (!m_tagRewritten) {
            m_tag.clear();
            m_tagRewritten = true;
        }
        m_tag.append(chars + copied, gt - copied);
        m_tag.append(QLatin1String("&gt;"));
        inserted += 3;
        copied = scanned = gt + 1;
        gt = m_text.indexOf(QLatin1Char('>'), scanned);
        if (gt < 0)
            fail(kSymbolMismatch);
    }
}

void RVNXMLReader::readStartTag(int gt)
{
    const int tagEnd = gt + 1;
    CRVNXMLNode *node;
    if (!m_current && m_root) {
        // A second top-level element is read into the first one.
        node = m_root;
    } else {
        node = addNode(RVNXML_ELEMENT);
    }
    if (m_tagRewritten)
        node->setTagXmlRange(m_tag, 0, m_tag.size());
    else
        node->setTagXmlRange(m_text, m_pos, tagEnd);
    // An empty element closes at once: the open element stays the current one.
    if (m_text.at(gt - 1) != QLatin1Char('/'))
        openElement(node);
}

void RVNXMLReader::addSpecialNode(int type, int begin, int end)
{
    if (!m_current && m_root)
        fail(kIllegalContent);
    CRVNXMLNode *node = addNode(type);
    node->setNodeName(QLatin1String(CRVNXMLNode::typeName(type)));
    node->setRawText(m_text.mid(begin, end - begin));
}

// A new node for the current element (a child handed over when the element closes) or, with
// none open, the root.
CRVNXMLNode *RVNXMLReader::addNode(int type)
{
    std::unique_ptr<CRVNXMLNode> node(new CRVNXMLNode(m_current, m_options, type, m_document));
    if (m_current) {
        m_pending.push_back(node.get());
        node->AddRef();
    } else {
        adoptRoot(node.get());
    }
    return node.release();
}

void RVNXMLReader::adoptRoot(CRVNXMLNode *node)
{
    node->AddRef();
    m_root = node;
}

void RVNXMLReader::openElement(CRVNXMLNode *node)
{
    // Deeper trees are no configuration of ours: refused here, they cost neither the writer's
    // time nor the recursion of whoever walks the tree later.
    if (m_open.size() >= size_t(MaxDepth))
        fail(kTooDeep);
    m_open.push_back({node, m_pending.size()});
    m_current = node;
}

// The reader never climbs above the root: a node reading itself keeps its own parent.
void RVNXMLReader::closeCurrent()
{
    handOverChildren(m_open.size() - 1);
}

// Closes the open elements from the innermost down to the one at index depth, handing each its
// children.
void RVNXMLReader::handOverChildren(size_t depth)
{
    while (m_open.size() > depth) {
        const OpenElement &open = m_open.back();
        const size_t count = m_pending.size() - open.firstChild;
        if (count > 0) {
            open.node->appendReadChildren(m_pending.data() + open.firstChild, count);
            m_pending.resize(open.firstChild);
        }
        m_open.pop_back();
    }
    m_current = m_open.empty() ? nullptr : m_open.back().node;
}
