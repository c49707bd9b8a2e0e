/*
 * Holds an element's attributes as plain name and value pairs, and turns a pair into a
 * reference-counted attribute object only when a caller asks for one. From then on the object
 * carries the name and value, and the store owns one reference to it. The collection is a thin
 * interface over a store, either its own or one borrowed from a node, so both see the same
 * attributes. Reading start tag text replaces the whole content, while lookups by name go through
 * the list in order.
 */
#include "CRVNXMLNodeAttributes.h"

#include "CRVNXMLNodeAttribute.h"
#include "RVNXMLText.h"

#include <QSet>

#include <algorithm>
#include <iterator>

RVNXMLAttributeStore::~RVNXMLAttributeStore()
{
    releaseAll(m_entries);
}

RVNXMLAttributeStore::RVNXMLAttributeStore(RVNXMLAttributeStore &&other) noexcept
    : m_entries(std::move(other.m_entries))
{
    // The source must end up empty, or both destructors would release the same objects.
    other.m_entries.clear();
}

RVNXMLAttributeStore &RVNXMLAttributeStore::operator=(RVNXMLAttributeStore &&other) noexcept
{
    if (this != &other) {
        // The old entries are set aside first and released last, when this store already holds its
        // new content and the other one is empty.
        std::vector<Entry> old;
        old.swap(m_entries);
        m_entries.swap(other.m_entries);
        releaseAll(old);
    }
    return *this;
}

// From the last attribute to the first, after the collection was emptied.
void RVNXMLAttributeStore::releaseAll(std::vector<Entry> &entries)
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->object)
            it->object->Release();
    }
    entries.clear();
}

namespace {

// Names are short and mostly differ in length.
inline bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && sameXmlChars(a.constData(), b.constData(), a.size());
}

} // namespace

int RVNXMLAttributeStore::indexOf(const QString &name) const
{
    for (int i = 0; i < size(); ++i) {
        if (sameText(nameAt(i), name))
            return i;
    }
    return -1;
}

// Answers a valid index in every case; a missing name is added at the end with an empty value.
int RVNXMLAttributeStore::findOrAppend(const QString &name)
{
    const int index = indexOf(name);
    if (index >= 0)
        return index;
    append(name, QString());
    return size() - 1;
}

// The index must be in range. Once an object exists it holds the value, so writing to the entry
// would be lost.
void RVNXMLAttributeStore::setValueAt(int index, const QString &value)
{
    Entry &entry = m_entries[size_t(index)];
    if (entry.object)
        entry.object->setRawValue(value);
    else
        entry.value = value;
}

void RVNXMLAttributeStore::append(const QString &name, const QString &value)
{
    m_entries.push_back({name, value, nullptr});
}

void RVNXMLAttributeStore::removeAt(int index)
{
    if (index < 0 || index >= size())
        return;
    // Erasing the entry does not release the object, so the pointer is fetched first and released
    // after the list is consistent again.
    CRVNXMLNodeAttribute *object = m_entries[size_t(index)].object;
    m_entries.erase(m_entries.begin() + index);
    if (object)
        object->Release();
}

void RVNXMLAttributeStore::clear()
{
    if (m_entries.empty())
        return;
    // Swapping the list out first means that the store is already empty while the objects are
    // released.
    std::vector<Entry> entries;
    entries.swap(m_entries);
    releaseAll(entries);
}

// Makes the object on first use and answers the same one afterwards; the options matter only at
// that first call. The index must be in range. The returned pointer carries no added reference, so
// callers that hand it out add one.
CRVNXMLNodeAttribute *RVNXMLAttributeStore::objectAt(int index, quint8 options)
{
    Entry &entry = m_entries[size_t(index)];
    if (!entry.object) {
        entry.object = new CRVNXMLNodeAttribute(entry.name, options);
        entry.object->setRawValue(entry.value);
        // This is the store's own reference, given back by removeAt or releaseAll.
        entry.object->AddRef();
        // The object now has both strings; the emptied entry keeps no second copy that could go
        // stale.
        entry.name = QString();
        entry.value = QString();
    }
    return entry.object;
}

// Replaces all attributes with those read from text[begin, end). Reading stops quietly at the
// first pair that lacks an equals sign or a quotation mark, and the pairs before it are kept. The
// old attributes are gone even if nothing is read.
void RVNXMLAttributeStore::setXmlRange(const QString &text, int begin, int end)
{
    while (end > begin) {
        const ushort c = text.at(end - 1).unicode();
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            break;
        --end;
    }
    clear();

    // Read into a scratch list first, so that the attributes take one allocation of the size
    // they need instead of growing one by one.
    thread_local std::vector<Entry> scratch;
    // The scratch list outlives the call, one per thread, so its memory is reused by the next tag.
    scratch.clear();
    // The first of a name wins. A tag's few attributes are searched; foreign text may carry any
    // number of them, and past a handful the names taken go into a hash so that reading stays
    // linear in the text.
    constexpr size_t kSearched = 16;
    QSet<QString> taken;
    const auto known = [&taken](const QString &name) {
        if (scratch.size() <= kSearched) {
            return std::any_of(
                scratch.begin(), scratch.end(), [&](const Entry &entry) { return sameText(entry.name, name); });
        }
        // The set is filled once, when a name is checked with 17 entries already held; until then
        // it stays empty.
        if (taken.isEmpty()) {
            taken.reserve(int(scratch.size()) * 2);
            for (const Entry &entry : scratch)
                taken.insert(entry.name);
        }
        return taken.contains(name);
    };
    RVNXMLSharedTexts &names = RVNXMLSharedTexts::names();
    RVNXMLSharedTexts &values = RVNXMLSharedTexts::values();
    int pos = begin;
    // Take a="1" b='x"y': the first equals sign is at 1, the quotes at 2 and 4, so the value is 1
    // and pos becomes 5. The second name is trimmed to b, its quotes are at 8 and 12, and x"y is
    // stored as x&quot;y.
    for (;;) {
        const int eq = findEqualsOutsideQuotes(text, pos, end);
        // Covers both no equals sign (-1) and one at the very start, which leaves no room for a
        // name.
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

        QString name = names.take(text, nameBegin, nameEnd - nameBegin);
        // A nameless or repeated pair is skipped but still stepped over: a="1" a="2" keeps 1.
        if (!name.isEmpty() && !known(name)) {
            QString value = values.take(text, open + 1, close - open - 1);
            // Stored values are written back between double quotes.
            if (quote == QLatin1Char('\''))
                value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
            // Once in use, the set must follow each addition, and before the name is moved away
            // below.
            if (!taken.isEmpty())
                taken.insert(name);
            scratch.push_back({std::move(name), std::move(value), nullptr});
        }
        pos = close + 1;
    }
    m_entries.assign(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end()));
    scratch.clear();
}

QString RVNXMLAttributeStore::xml() const
{
    QString result;
    for (int i = 0; i < size(); ++i) {
        if (i > 0)
            result += QLatin1Char(' ');
        // Values go out as stored, already in the form that belongs between double quotes.
        result += nameAt(i) + QLatin1String("=\"") + valueAt(i) + QLatin1Char('"');
    }
    return result;
}

CRVNXMLNodeAttributes::CRVNXMLNodeAttributes(quint8 options)
    : m_store(&m_own)
    , m_options(options)
{
}

// Works directly on the node's store, which must stay alive until takeOverStore is called or this
// collection is gone.
CRVNXMLNodeAttributes::CRVNXMLNodeAttributes(RVNXMLAttributeStore *nodeStore, quint8 options)
    : m_store(nodeStore)
    , m_options(options)
{
}

CRVNXMLNodeAttributes::~CRVNXMLNodeAttributes() = default;

// Moves the attributes into the collection's own store, so that it can outlive the borrowed one;
// that one is left empty. It must run while the borrowed store still exists, and a second call
// does nothing.
void CRVNXMLNodeAttributes::takeOverStore()
{
    if (m_store == &m_own)
        return;
    m_own = std::move(*m_store);
    m_store = &m_own;
}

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

// Asking for a missing name adds it with an empty value, so this never answers null. The caller
// owns the added reference. Use contains or indexOf to test for a name without changing the
// element.
IRVNXMLNodeAttribute *CRVNXMLNodeAttributes::attribute(const QString &name)
{
    CRVNXMLNodeAttribute *attribute = m_store->objectAt(m_store->findOrAppend(name), m_options);
    attribute->AddRef();
    return attribute;
}

int CRVNXMLNodeAttributes::indexOf(const QString &name)
{
    return m_store->indexOf(name);
}

void CRVNXMLNodeAttributes::clear()
{
    m_store->clear();
}

void CRVNXMLNodeAttributes::removeAt(int index)
{
    m_store->removeAt(index);
}

int CRVNXMLNodeAttributes::count()
{
    return m_store->size();
}

IRVNXMLNodeAttribute *CRVNXMLNodeAttributes::item(int index)
{
    // Out of range gives null, as the child list does, rather than a foreign exception.
    if (index < 0 || index >= m_store->size())
        return nullptr;
    CRVNXMLNodeAttribute *attribute = m_store->objectAt(index, m_options);
    attribute->AddRef();
    return attribute;
}

// Adds a missing name just as attribute does, and so does attributeNode, which comes through here.
IRVNXMLNodeAttribute *CRVNXMLNodeAttributes::namedItem(const QString &name)
{
    return attribute(name);
}

void CRVNXMLNodeAttributes::setXml(const QString &text)
{
    m_store->setXmlRange(text, 0, text.size());
}

QString CRVNXMLNodeAttributes::xml()
{
    return m_store->xml();
}

bool CRVNXMLNodeAttributes::contains(const QString &name)
{
    return m_store->indexOf(name) != -1;
}

IRVNXMLNodeAttribute *CRVNXMLNodeAttributes::attributeNode(const QString &name)
{
    return namedItem(name);
}
