/*
 * Keeps one attribute as a name, a hash of that name and a single value string in stored form. The
 * typed getters and setters convert that string on each call, so no parsed number or flag has to
 * be kept in step. Only the text calls unescape and escape; the numeric, boolean, variant and raw
 * ones use the string as it stands. Code that changes the name must recompute the hash with it.
 */
#include "CRVNXMLNodeAttribute.h"

#include "RVNBaseUtils.h"
#include "RVNXMLText.h"

#include <QVariant>

CRVNXMLNodeAttribute::CRVNXMLNodeAttribute(const QString &name, quint8 options)
    : m_name(name)
    , m_nameHash(computeNameHash(name))
    , m_options(options)
{
}

CRVNXMLNodeAttribute::~CRVNXMLNodeAttribute() = default;

int CRVNXMLNodeAttribute::computeNameHash(const QString &name)
{
    // Unsigned arithmetic with the sign extensions spelled out: the same bits as the 32-bit
    // signed formula, without relying on signed overflow.
    quint32 hash = 0;
    // "AB" and "ab" hash alike: 'a' gives 97, then 97 << 2 is 388, and 388 | 98 gives 486.
    for (const QChar ch : name) {
        quint32 c = ch.unicode();
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        quint32 byte = 0;
        if (c <= 0xFF)
            byte = (c & 0x80) ? (0xFFFFFF00u | c) : c;
        // Copies the sign bit down, so a hash with its top bit set yields -2 or -1 here, not 2 or
        // 3.
        const quint32 shifted = (hash >> 30) | ((hash & 0x80000000u) ? 0xFFFFFFFCu : 0u);
        hash = (hash << 2) | (shifted ^ byte);
    }
    return int(hash);
}

HRESULT CRVNXMLNodeAttribute::QueryInterface(REFIID riid, void **object)
{
    return internalQueryInterface(riid, object);
}

ULONG CRVNXMLNodeAttribute::AddRef()
{
    return internalAddRef();
}

ULONG CRVNXMLNodeAttribute::Release()
{
    return internalRelease();
}

IUnknown *CRVNXMLNodeAttribute::primaryUnknown()
{
    return static_cast<IRVNXMLNodeAttribute *>(this);
}

bool CRVNXMLNodeAttribute::boolValue()
{
    // Only the first character counts: "true" and "T" are true, while "1", " True" and an empty
    // value are false.
    return !m_value.isEmpty() && m_value.at(0).toUpper() == QLatin1Char('T');
}

double CRVNXMLNodeAttribute::floatValue()
{
    return strToFloat(m_value);
}

int CRVNXMLNodeAttribute::intValue()
{
    return strToInt(m_value);
}

QString CRVNXMLNodeAttribute::text()
{
    return xmlUnescape(m_value, m_options & RVNXML_READ_LINEBREAK_REFS);
}

QVariant CRVNXMLNodeAttribute::variantValue()
{
    return QVariant(decodeBase64(m_value.toLatin1()));
}

int CRVNXMLNodeAttribute::nameHash()
{
    return m_nameHash;
}

QString CRVNXMLNodeAttribute::name()
{
    return m_name;
}

QString CRVNXMLNodeAttribute::rawValue()
{
    return m_value;
}

QString CRVNXMLNodeAttribute::xml()
{
    return m_name + QLatin1String("=\"") + m_value + QLatin1Char('"');
}

void CRVNXMLNodeAttribute::setBoolValue(bool value)
{
    m_value = value ? QStringLiteral("True") : QStringLiteral("False");
}

void CRVNXMLNodeAttribute::setFloatValue(double value)
{
    m_value = floatToStr(value);
}

void CRVNXMLNodeAttribute::setIntValue(int value)
{
    m_value = QString::number(value);
}

void CRVNXMLNodeAttribute::setText(const QString &text)
{
    m_value = xmlEscape(text, m_options & RVNXML_WRITE_LINEBREAK_REFS);
}

void CRVNXMLNodeAttribute::setVariantValue(const QVariant &value)
{
    // Only the bytes are kept, not the variant's type, so variantValue answers a byte array
    // whatever was set.
    m_value = QString::fromLatin1(encodeBase64(value.toByteArray()));
}

void CRVNXMLNodeAttribute::setName(const QString &name)
{
    m_name = name.trimmed();
    m_nameHash = computeNameHash(m_name);
}

void CRVNXMLNodeAttribute::setRawValue(const QString &value)
{
    m_value = value;
}

static QString trimmedOfBlanks(const QString &text, int begin, int end)
{
    while (begin < end && isXmlBlank(text.at(begin)))
        ++begin;
    while (end > begin && isXmlBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Splits at the first equals sign outside quotes and drops at most one double quote from each end
// of the value. Blanks go both outside and inside the quotes: a = " x " gives the name a and the
// value x. The value is stored as written, without escaping. Text with no equals sign becomes the
// name, untrimmed, with an empty value.
void CRVNXMLNodeAttribute::setXml(const QString &text)
{
    const int eq = findEqualsOutsideQuotes(text, 0, text.size());
    if (eq < 0) {
        m_name = text;
        m_value.clear();
    } else {
        m_name = trimmedOfBlanks(text, 0, eq);
        int begin = eq + 1;
        int end = text.size();
        while (begin < end && isXmlBlank(text.at(begin)))
            ++begin;
        if (begin < end && text.at(begin) == QLatin1Char('"'))
            ++begin;
        while (end > begin && isXmlBlank(text.at(end - 1)))
            --end;
        if (end > begin && text.at(end - 1) == QLatin1Char('"'))
            --end;
        m_value = trimmedOfBlanks(text, begin, end);
    }
    m_nameHash = computeNameHash(m_name);
}

qint64 CRVNXMLNodeAttribute::int64Value()
{
    return strToInt64(m_value);
}

void CRVNXMLNodeAttribute::setInt64Value(qint64 value)
{
    m_value = QString::number(value);
}

QString CRVNXMLNodeAttribute::value()
{
    return text();
}

IRVNXMLNodeAttribute *CRVNXMLNodeAttribute::self()
{
    // The caller gets a reference of its own and must release it.
    AddRef();
    return this;
}

QString CRVNXMLNodeAttribute::nodeName()
{
    return m_name;
}

QString CRVNXMLNodeAttribute::nodeValue()
{
    return text();
}

void CRVNXMLNodeAttribute::setValue(const QString &text)
{
    setText(text);
}

IUnknown *CRVNXMLNodeAttribute::asUnknown()
{
    AddRef();
    return primaryUnknown();
}
