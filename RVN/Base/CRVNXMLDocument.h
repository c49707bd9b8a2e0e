// An XML document of the library's model: one document element, the writer's settings
// (formatting, declaration, encoding, version) and the option byte given to new nodes.
// Loading always leaves version "1.0" and encoding "utf-8"; see RVNXMLReader for the text.
#pragma once

#include "GInterfaceObject.h"
#include "IRVNXML.h"

#include <memory>

class CRVNXMLNode;
// Holds a plain pointer back to the document. The document and its nodes share it, and the
// document clears the pointer when it is destroyed.
struct RVNXMLDocumentLink;

// Lifetime is governed by the reference count of GInterfaceObject, to which the three IUnknown
// methods forward. The other bases are interfaces onto the same object, so a reference taken
// through one of them keeps all of them alive.
class CRVNXMLDocument : public GInterfaceObject,
                        public IRVNXMLDocument,
                        public IRVNXMLJSONPersistent,
                        public IRVNXMLJSONPersistentFile
{
public:
    CRVNXMLDocument();
    ~CRVNXMLDocument() override;

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // New nodes come back detached, with one reference owned by the caller, and take over the
    // document's current option byte.
    IRVNXMLNode *createElement(const QString &name) override;
    IRVNXMLNode *createNode(const QString &name, int type) override;
    bool formatted() override;
    QString xml() override;
    IRVNXMLNode *documentElement() override;
    QString encoding() override;
    QString fileName() override;
    bool writesDeclaration() override;
    quint8 options() override;
    QString version() override;
    QString rawXml() override;
    bool isEmpty() override;
    void loadFromFile(const QString &path) override;
    void loadFromStream(QIODevice *device) override;
    // Does not update fileName(); only loadFromFile() and setFileName() do.
    void saveToFile(const QString &path) override;
    void saveToStream(QIODevice *device) override;
    void setFormatted(bool formatted) override;
    void setEncoding(const QString &encoding) override;
    void setFileName(const QString &fileName) override;
    void setWritesDeclaration(bool writes) override;
    void setOptions(quint8 options) override;
    void setVersion(const QString &version) override;
    void setXml(const QString &xml) override;
    // Throws if a root exists; otherwise adds the document's own reference and returns another one
    // for the caller.
    IRVNXMLNode *setDocumentElement(IRVNXMLNode *node) override;
    IRVNXMLNode *rootElement() override;
    void saveToStreamEx(QIODevice *device, int ignored) override;
    bool loadFromBytes(const QByteArray &bytes) override;
    bool loadFromString(const QString &text) override;
    bool loadFromText(const QString &text) override;
    bool loadFromDevice(QIODevice *device) override;
    IRVNXMLNodeAttribute *createAttribute(const QString &name) override;
    IRVNXMLNode *createTextNode(const QString &text) override;
    IRVNXMLNodeList *childNodes() override;
    void reserved36() override;
    IRVNXMLNode *documentNode() override;
    // Replaces the root without asking. The document adds its own reference, and the caller keeps
    // the one it had.
    void replaceDocumentElement(IRVNXMLNode *node) override;
    QString xmlText(int ignored) override;
    int reserved40() override;
    int reserved41(int) override;
    IRVNXMLNode *documentElementNamed(const QString &name) override;
    bool hasNoDocumentElement() override;

    QString toJson() override;
    void fromJson(const QString &json) override;
    void reserved3(const QString &) override;
    void reserved4(const QString &) override;
    void reserved5(const QString &) override;
    void reserved6(const QString &) override;

    // The library's own access, without added references.
    CRVNXMLNode *documentElementRaw() const { return m_documentElement; }
    // Handed to each node created for this document, so that ownership lookups stay valid after
    // the document is gone.
    const std::shared_ptr<RVNXMLDocumentLink> &link() const { return m_link; }

protected:
    IUnknown *primaryUnknown() override;

private:
    void loadBytes(const QByteArray &bytes);
    // Common end of the loading paths; start is the index in text where the reader begins.
    void parseText(const QString &text, int start);
    QString writeToText(bool storedText);

    // Holds one counted reference; null means the document is empty.
    CRVNXMLNode *m_documentElement = nullptr;
    bool m_formatted = true;
    bool m_writesDeclaration = true;
    QString m_encoding;
    QString m_fileName;
    QString m_version;
    // Copied into a node at its creation, so a later setOptions() leaves existing nodes unchanged.
    quint8 m_options = RVNXML_DEFAULT_OPTIONS;
    // Created in the constructor and not null during the document's life.
    std::shared_ptr<RVNXMLDocumentLink> m_link;
};
