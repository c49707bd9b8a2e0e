/*
 * Loads, holds and writes one tree of XML nodes. Byte input passes through loadBytes(), which
 * settles the byte order mark and the end of the text, then parseText(), which lets RVNXMLReader
 * build the root; output goes through RVNXMLWriter. Nodes reach the document through the shared
 * m_link rather than a counted reference, so they can outlive it. Interface pointers handed out
 * carry a reference that the caller must release, while the document keeps its own on the root.
 */
#include "CRVNXMLDocument.h"

#include "CRVNXMLNode.h"
#include "CRVNXMLNodeAttribute.h"
#include "CRVNXMLNodeList.h"
#include "RVNException.h"
#include "RVNStream.h"
#include "RVNXMLReader.h"
#include "RVNXMLWriter.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

const QString kUtf8 = QStringLiteral("utf-8");
const QString kVersion = QStringLiteral("1.0");

// The encoding named by a leading declaration (encoding="..."), or an empty text.
QString sniffEncoding(const QByteArray &bytes)
{
    int i = 0;
    while (
        i < bytes.size() && (bytes.at(i) == '\n' || bytes.at(i) == '\t' || bytes.at(i) == '\r' || bytes.at(i) == ' '))
        ++i;
    // The length test comes first, so that memcmp does not read past the end of a short input.
    if (bytes.size() - i < 5 || std::memcmp(bytes.constData() + i, "<?xml", 5) != 0)
        return QString();
    const int declarationEnd = bytes.indexOf('>', i);
    const int attribute = bytes.indexOf("encoding=\"", i);
    // A match behind the closing bracket belongs to the content, not to the declaration.
    if (attribute < 0 || (declarationEnd >= 0 && attribute > declarationEnd))
        return QString();
    // The searched text encoding=" is 10 characters long. If it starts at 6 and names gbk, the
    // value starts at 16, the closing quote is at 19, and 3 characters are taken.
    const int valueStart = attribute + 10;
    const int valueEnd = bytes.indexOf('"', valueStart);
    if (valueEnd < 0)
        return QString();
    return QString::fromLatin1(bytes.mid(valueStart, valueEnd - valueStart));
}

} // namespace

CRVNXMLDocument::CRVNXMLDocument()
    : m_encoding(kUtf8)
    , m_version(kVersion)
    , m_link(std::make_shared<RVNXMLDocumentLink>())
{
    m_link->document = this;
}

CRVNXMLDocument::~CRVNXMLDocument()
{
    // Surviving nodes still share the link; clearing it makes their ownerDocument() return null
    // instead of a dangling pointer.
    m_link->document = nullptr;
    if (m_documentElement)
        m_documentElement->Release();
}

HRESULT CRVNXMLDocument::QueryInterface(REFIID riid, void **object)
{
    return internalQueryInterface(riid, object);
}

ULONG CRVNXMLDocument::AddRef()
{
    return internalAddRef();
}

ULONG CRVNXMLDocument::Release()
{
    return internalRelease();
}

IUnknown *CRVNXMLDocument::primaryUnknown()
{
    // Several bases lead to IUnknown, so one path is picked and kept, giving the object a single
    // identity.
    return static_cast<IRVNXMLDocument *>(this);
}

IRVNXMLNode *CRVNXMLDocument::createElement(const QString &name)
{
    return createNode(name, RVNXML_ELEMENT);
}

IRVNXMLNode *CRVNXMLDocument::createNode(const QString &name, int type)
{
    // The node knows the document but has no parent and is not in the tree; the caller holds its
    // only reference and must insert it.
    auto *node = new CRVNXMLNode(nullptr, m_options, type, this);
    node->setNodeName(name);
    node->AddRef();
    return node;
}

bool CRVNXMLDocument::formatted()
{
    return m_formatted;
}

QString CRVNXMLDocument::writeToText(bool storedText)
{
    GBlockMemoryStream stream(QIODevice::ReadWrite);
    // The text is handed back decoded, so it is written as UTF-8 whatever the encoding says.
    RVNXMLWriter::writeDocument(this, &stream, storedText, true);
    // Writing leaves the position at the end, so the stream is rewound before reading.
    stream.seek(0);
    return QString::fromUtf8(stream.readAll());
}

QString CRVNXMLDocument::xml()
{
    return writeToText(false);
}

IRVNXMLNode *CRVNXMLDocument::documentElement()
{
    if (m_documentElement)
        m_documentElement->AddRef();
    return m_documentElement;
}

QString CRVNXMLDocument::encoding()
{
    return m_encoding;
}

QString CRVNXMLDocument::fileName()
{
    return m_fileName;
}

bool CRVNXMLDocument::writesDeclaration()
{
    return m_writesDeclaration;
}

quint8 CRVNXMLDocument::options()
{
    return m_options;
}

QString CRVNXMLDocument::version()
{
    return m_version;
}

QString CRVNXMLDocument::rawXml()
{
    return writeToText(true);
}

bool CRVNXMLDocument::isEmpty()
{
    return m_documentElement == nullptr;
}

void CRVNXMLDocument::loadFromFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened leaves the content and the file name as they were, with no
    // error reported.
    if (!file.open(QIODevice::ReadOnly))
        return;
    file.seek(0);
    loadFromStream(&file);
    // Reached only when loading did not throw, so a failed parse keeps the earlier file name.
    m_fileName = path;
}

void CRVNXMLDocument::parseText(const QString &text, int start)
{
    // The old tree is dropped before parsing; if the reader throws, the document stays empty
    // rather than going back to its former content.
    replaceDocumentElement(nullptr);
    m_version = kVersion;
    CRVNXMLNode *root = RVNXMLReader::readDocument(text, start, m_options, this);
    replaceDocumentElement(root);
    // readDocument() returns a referenced root and replaceDocumentElement() added the document's
    // own reference, so the reader's is given up here.
    if (root)
        root->Release();
    m_version = kVersion;
    m_encoding = kUtf8;
}

void CRVNXMLDocument::loadFromStream(QIODevice *device)
{
    loadBytes(device->readAll());
}

void CRVNXMLDocument::loadBytes(const QByteArray &bytes)
{
    int start = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = kUtf8;
        // Reading begins right after the mark; nothing of the root tag is skipped.
        start = 3;
    } else {
        const QString declared = sniffEncoding(bytes);
        // Holds only while the text is parsed; parseText() puts the default encoding back
        // afterwards.
        if (!declared.isEmpty())
            m_encoding = declared;
    }
    // Whatever the declaration says, the text is UTF-8, up to the first NUL byte.
    const char *data = bytes.constData();
    const auto *nul = static_cast<const char *>(std::memchr(data + start, '\0', size_t(bytes.size() - start)));
    // For a 3-byte mark followed by 4 bytes of text without NUL, the size is 7 and start is 3, so
    // length is 4. A NUL at index 5 would cut it to 2.
    const int length = int(nul ? nul - data : bytes.size()) - start;
    parseText(QString::fromUtf8(bytes.constData() + start, length), 0);
}

void CRVNXMLDocument::saveToFile(const QString &path)
{
    // Written beside the target and renamed over it, so a failed write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    saveToStream(&file);
    file.commit();
}

void CRVNXMLDocument::saveToStream(QIODevice *device)
{
    RVNXMLWriter::writeDocument(this, device, true, false);
}

void CRVNXMLDocument::setFormatted(bool formatted)
{
    m_formatted = formatted;
}

void CRVNXMLDocument::setEncoding(const QString &encoding)
{
    m_encoding = encoding;
}

void CRVNXMLDocument::setFileName(const QString &fileName)
{
    m_fileName = fileName;
}

void CRVNXMLDocument::setWritesDeclaration(bool writes)
{
    m_writesDeclaration = writes;
}

void CRVNXMLDocument::setOptions(quint8 options)
{
    m_options = options;
}

void CRVNXMLDocument::setVersion(const QString &version)
{
    m_version = version;
}

void CRVNXMLDocument::setXml(const QString &xml)
{
    // The text goes to the reader directly, without the byte order mark, declaration and NUL
    // handling of loadBytes().
    parseText(xml, 0);
}

IRVNXMLNode *CRVNXMLDocument::setDocumentElement(IRVNXMLNode *node)
{
    // Unlike replaceDocumentElement(), this refuses to displace an existing root; it throws and
    // leaves the tree unchanged.
    if (m_documentElement)
        raiseRVNException(QStringLiteral("XML 文档只能有一个顶层节点"), -1);
    replaceDocumentElement(node);
    return documentElement();
}

IRVNXMLNode *CRVNXMLDocument::rootElement()
{
    return documentElement();
}

void CRVNXMLDocument::saveToStreamEx(QIODevice *device, int)
{
    saveToStream(device);
}

bool CRVNXMLDocument::loadFromBytes(const QByteArray &bytes)
{
    try {
        loadBytes(bytes);
    } catch (...) {
        return false;
    }
    return true;
}

bool CRVNXMLDocument::loadFromString(const QString &text)
{
    return loadFromText(text);
}

bool CRVNXMLDocument::loadFromText(const QString &text)
{
    // Going through UTF-8 bytes gives text the same mark and NUL handling as a loaded file.
    return loadFromBytes(text.toUtf8());
}

bool CRVNXMLDocument::loadFromDevice(QIODevice *device)
{
    // Exceptions from reading pass to the caller here, in contrast to loadFromBytes(); the result
    // is true whenever the call returns.
    loadFromStream(device);
    return true;
}

IRVNXMLNodeAttribute *CRVNXMLDocument::createAttribute(const QString &name)
{
    auto *attribute = new CRVNXMLNodeAttribute(name, 0);
    attribute->AddRef();
    return attribute;
}

IRVNXMLNode *CRVNXMLDocument::createTextNode(const QString &text)
{
    auto *node = new CRVNXMLNode(nullptr, m_options, RVNXML_TEXT, this);
    node->setNodeName(QLatin1String(CRVNXMLNode::typeName(RVNXML_TEXT)));
    // setText() escapes the text, so the caller passes plain characters, not XML.
    node->setText(text);
    node->AddRef();
    return node;
}

IRVNXMLNodeList *CRVNXMLDocument::childNodes()
{
    // An empty document gives null rather than an empty list.
    return m_documentElement ? m_documentElement->childNodes() : nullptr;
}

void CRVNXMLDocument::reserved36() { }

IRVNXMLNode *CRVNXMLDocument::documentNode()
{
    return documentElement();
}

void CRVNXMLDocument::replaceDocumentElement(IRVNXMLNode *node)
{
    // The new element is referenced before the old one is released, so replacing an element
    // by itself is harmless; the previous element is released rather than leaked.
    auto *element = static_cast<CRVNXMLNode *>(node);
    if (element)
        element->AddRef();
    CRVNXMLNode *previous = m_documentElement;
    m_documentElement = element;
    if (previous)
        previous->Release();
}

QString CRVNXMLDocument::xmlText(int)
{
    return writeToText(true);
}

int CRVNXMLDocument::reserved40()
{
    return 0;
}

int CRVNXMLDocument::reserved41(int)
{
    return 0;
}

IRVNXMLNode *CRVNXMLDocument::documentElementNamed(const QString &name)
{
    if (!m_documentElement)
        return nullptr;
    // An empty name accepts whatever root there is; otherwise case is ignored, unlike the exact
    // comparison in CRVNXMLNode::childNamed().
    if (name.isEmpty() || m_documentElement->nameRef().compare(name, Qt::CaseInsensitive) == 0)
        return documentElement();
    return nullptr;
}

bool CRVNXMLDocument::hasNoDocumentElement()
{
    return isEmpty();
}

QString CRVNXMLDocument::toJson()
{
    return QString();
}

void CRVNXMLDocument::fromJson(const QString &) { }
void CRVNXMLDocument::reserved3(const QString &) { }
void CRVNXMLDocument::reserved4(const QString &) { }
void CRVNXMLDocument::reserved5(const QString &) { }
void CRVNXMLDocument::reserved6(const QString &) { }
