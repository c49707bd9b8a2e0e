// One attribute of an XML element: a name and a value kept in stored (escaped) form, the
// form it takes between the double quotes of a start tag.
#pragma once

#include "GInterfaceObject.h"
#include "IRVNXML.h"

class CRVNXMLNodeAttribute : public GInterfaceObject, public IRVNXMLNodeAttribute
{
public:
    // The name is taken as given (not trimmed); the value starts empty.
    CRVNXMLNodeAttribute(const QString &name, quint8 options);
    ~CRVNXMLNodeAttribute() override;

    // The name hash: letters A-Z lower-cased, each character's low byte as a signed byte
    // (0 above U+00FF), hash = (hash << 2) | ((hash >> 30, arithmetic) ^ byte).
    static int computeNameHash(const QString &name);

    HRESULT QueryInterface(REFIID riid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    bool boolValue() override;
    double floatValue() override;
    int intValue() override;
    QString text() override;
    QVariant variantValue() override;
    int nameHash() override;
    QString name() override;
    QString rawValue() override;
    QString xml() override;
    void setBoolValue(bool value) override;
    void setFloatValue(double value) override;
    void setIntValue(int value) override;
    void setText(const QString &text) override;
    void setVariantValue(const QVariant &value) override;
    void setName(const QString &name) override;
    void setRawValue(const QString &value) override;
    void setXml(const QString &text) override;
    qint64 int64Value() override;
    void setInt64Value(qint64 value) override;
    QString value() override;
    IRVNXMLNodeAttribute *self() override;
    QString nodeName() override;
    QString nodeValue() override;
    void setValue(const QString &text) override;
    IUnknown *asUnknown() override;

    // Cheap accessors for the library's own code.
    const QString &storedName() const { return m_name; }
    const QString &storedValue() const { return m_value; }

protected:
    IUnknown *primaryUnknown() override;

private:
    QString m_name;
    QString m_value;
    int m_nameHash;
    quint8 m_options;
};
