// Counted pointer to an XML document, with the shortcuts the configuration code uses.
#pragma once

#include "GInterfacePtr.h"
#include "IRVNXML.h"
#include "IRVNXMLNodePtr.h"

class QByteArray;

class IRVNXMLDocumentPtr : public GInterfacePtr<IRVNXMLDocument>
{
public:
    using GInterfacePtr::GInterfacePtr;

    // Holds a new empty document (formatted, with declaration), releasing any previous one.
    void createXMLDocument();
    // Creates a document first when null; false when the bytes do not parse.
    bool loadXMLFromBytes(const QByteArray &bytes);
    // Null when the pointer or the document element is null.
    IRVNXMLNodePtr documentElement() const;
    // The document as UTF-8 text with stored texts; empty when null.
    QString xmlText(int ignored = 0) const;
};
