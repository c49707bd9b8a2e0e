/*
 * Creates, fills and queries a counted XML document, answering empty results while none is held.
 */
#include "IRVNXMLDocumentPtr.h"

#include "CRVNXMLDocument.h"

#include <QByteArray>

void IRVNXMLDocumentPtr::createXMLDocument()
{
    auto *document = new CRVNXMLDocument;
    document->setFormatted(true);
    document->setWritesDeclaration(true);
    *this = IRVNXMLDocumentPtr(document);
}

bool IRVNXMLDocumentPtr::loadXMLFromBytes(const QByteArray &bytes)
{
    // A held document is loaded in place, so other pointers to the same document see the change
    // too.
    if (isNull())
        createXMLDocument();
    return get()->loadFromBytes(bytes);
}

IRVNXMLNodePtr IRVNXMLDocumentPtr::documentElement() const
{
    return isNull() ? IRVNXMLNodePtr() : IRVNXMLNodePtr(get()->documentNode(), false);
}

QString IRVNXMLDocumentPtr::xmlText(int ignored) const
{
    return isNull() ? QString() : get()->xmlText(ignored);
}
