#include "CRVNXMLNodeAttributes.h"

#include "CRVNXMLNodeAttribute.h"
#include "RVNXMLText.h"

#include <QStringView>

namespace {

// Documents repeat the same attribute names and short values on node after node. Read ones are
// shared with the last equal text read into the same slot, so a large document does not hold
// (and free) a copy of each. GUI thread or not, each thread has its own slots.
class RecentTexts
{
public:
    QString take(const QString &text, int begin, int length)
    {
        if (length == 0 || length > MaxLength)
            return text.mid(begin, length);
        const QStringView view(text.constData() + begin, length);
        uint h = uint(length);
        for (const QChar ch : view)
            h = h * 31 + ch.unicode();
        QString &slot = m_slots[h % SlotCount];
        if (slot.size() != length || QStringView(slot) != view)
            slot = text.mid(begin, length);
        return slot;
    }

private:
    static constexpr int MaxLength = 24;
    static constexpr uint SlotCount = 128;
    QString m_slots[SlotCount];
};

thread_local RecentTexts t_names, t_values;

} // namespace

CRVNXMLNodeAttributes::CRVNXMLNodeAttributes(quint8 options)
    : m_options(options)
{
}

CRVNXMLNodeAttributes::~CRVNXMLNodeAttributes() = default;

HRESULT CRVNXMLNodeAttributes::QueryInterface(REFIID riid, void **object)
{
    return internalQueryInterface(riid, object);
}

ULONG CRVNXMLNodeAttributes::AddRef()
{
    return internalAddRef();
}

ULONG CRVNXMLNodeAttributes::Release()
{
    return internalRelease();
}

IUnknown *CRVNXMLNodeAttributes::primaryUnknown()
{
    return static_cast<IRVNXMLNodeAttributes *>(this);
}

CRVNXMLNodeAttribute *CRVNXMLNodeAttributes::findOrAdd(const QString &name)
{
    const int index = indexOf(name);
    if (index >= 0)
        return m_items.at(index);
    auto *attribute = new CRVNXMLNodeAttribute(name, m_options);
    m_items.append(attribute);
    return attribute;
}

void CRVNXMLNodeAttributes::appendRaw(const QString &name, const QString &value)
{
    auto *attribute = new CRVNXMLNodeAttribute(name, m_options);
    attribute->setRawValue(value);
    m_items.append(attribute);
}

IRVNXMLNodeAttribute *CRVNXMLNodeAttributes::attribute(const QString &name)
{
    CRVNXMLNodeAttribute *attribute = findOrAdd(name);
    attribute->AddRef();
    return attribute;
}

int CRVNXMLNodeAttributes::indexOf(const QString &name)
{
    for (int i = 0; i < m_items.count(); ++i) {
        if (m_items.at(i)->storedName() == name)
            return i;
    }
    return -1;
}

void CRVNXMLNodeAttributes::clear()
{
    m_items.clear();
}

void CRVNXMLNodeAttributes::removeAt(int index)
{
    if (index >= 0 && index < m_items.count())
        m_items.removeAt(index);
}

int CRVNXMLNodeAttributes::count()
{
    return m_items.count();
}

IRVNXMLNodeAttribute *CRVNXMLNodeAttributes::item(int index)
{
    // Out of range gives null, as the child list does, rather than a foreign exception.
    if (index < 0 || index >= m_items.count())
        return nullptr;
    CRVNXMLNodeAttribute *attribute = m_items.at(index);
    attribute->AddRef();
    return attribute;
}

IRVNXMLNodeAttribute *CRVNXMLNodeAttributes::namedItem(const QString &name)
{
    return attribute(name);
}

void CRVNXMLNodeAttributes::setXml(const QString &text)
{
    setXmlRange(text, 0, text.size());
}

void CRVNXMLNodeAttributes::setXmlRange(const QString &text, int begin, int end)
{
    while (end > begin) {
        const ushort c = text.at(end - 1).unicode();
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            break;
        --end;
    }
    m_items.clear();

    int pos = begin;
    for (;;) {
        const int eq = findEqualsOutsideQuotes(text, pos, end);
        if (eq <= begin)
            break;
        int nameBegin = pos;
        int nameEnd = eq;
        while (nameBegin < nameEnd && isXmlBlank(text.at(nameBegin)))
            ++nameBegin;
        while (nameEnd > nameBegin && isXmlBlank(text.at(nameEnd - 1)))
            --nameEnd;

        int open = eq + 1;
        while (open < end && text.at(open) != QLatin1Char('"') && text.at(open) != QLatin1Char('\''))
            ++open;
        if (open >= end)
            break;
        // A value ends at the quotation mark that opened it, so an apostrophe inside a
        // double-quoted value (or the reverse) stays part of it.
        const QChar quote = text.at(open);
        int close = open + 1;
        while (close < end && text.at(close) != quote)
            ++close;
        if (close >= end)
            break;

        const QString name = t_names.take(text, nameBegin, nameEnd - nameBegin);
        if (!name.isEmpty() && indexOf(name) < 0) {
            QString value = t_values.take(text, open + 1, close - open - 1);
            // Stored values are written back between double quotes.
            if (quote == QLatin1Char('\''))
                value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
            appendRaw(name, value);
        }
        pos = close + 1;
    }
}

QString CRVNXMLNodeAttributes::xml()
{
    QString result;
    for (int i = 0; i < m_items.count(); ++i) {
        if (i > 0)
            result += QLatin1Char(' ');
        result += m_items.at(i)->xml();
    }
    return result;
}

bool CRVNXMLNodeAttributes::contains(const QString &name)
{
    return indexOf(name) != -1;
}

IRVNXMLNodeAttribute *CRVNXMLNodeAttributes::attributeNode(const QString &name)
{
    return namedItem(name);
}
