/*
 * Keeps nodes in an array of buckets, each the head of a doubly linked chain. Lookup, insertion
 * and removal hash the key to a bucket and walk its chain, comparing with case. With no buckets,
 * after Resize(0) or a failed allocation, lookups find nothing and insertions are refused.
 */
#include "UIStringMap.h"

#include <cwchar>
#include <new>

namespace DuiLib {

CUIStringMap::CUIStringMap(int size)
{
    Resize(size < 16 ? 16 : size);
}

CUIStringMap::~CUIStringMap()
{
    freeAll();
}

unsigned CUIStringMap::hash(const wchar_t *key)
{
    unsigned h = 0;
    // Runs from the last character to the first, wrapping on overflow: "ab" gives 98 * 33 + 97 =
    // 3331, which is bucket 11 of 83.
    for (std::size_t i = std::wcslen(key); i > 0; --i)
        h = h * 33u + unsigned(key[i - 1]);
    return h;
}

void CUIStringMap::freeAll()
{
    for (int i = 0; i < m_nBuckets; ++i) {
        Item *item = m_aT[i];
        while (item) {
            Item *next = item->pNext;
            delete item;
            item = next;
        }
    }
    delete[] m_aT;
    m_aT = nullptr;
    m_nBuckets = 0;
    m_nCount = 0;
}

void CUIStringMap::Resize(int size)
{
    // Entries are discarded, not moved to the new buckets.
    freeAll();
    if (size <= 0)
        return;
    m_aT = new (std::nothrow) Item *[size_t(size)]();
    if (m_aT)
        m_nBuckets = size;
}

void *CUIStringMap::Find(const wchar_t *key, bool optimize) const
{
    if (m_nBuckets == 0 || !key || m_nCount == 0)
        return nullptr;
    const unsigned slot = hash(key) % unsigned(m_nBuckets);
    for (Item *item = m_aT[slot]; item; item = item->pNext) {
        if (item->Key != key)
            continue;
        // Moving the hit to the front changes the order GetAt counts in, even though the method is
        // const. Pass false when looking up keys while stepping through indexes.
        if (optimize && item != m_aT[slot]) {
            item->pPrev->pNext = item->pNext;
            if (item->pNext)
                item->pNext->pPrev = item->pPrev;
            item->pPrev = nullptr;
            item->pNext = m_aT[slot];
            m_aT[slot]->pPrev = item;
            m_aT[slot] = item;
        }
        return item->Data;
    }
    return nullptr;
}

bool CUIStringMap::Insert(const wchar_t *key, void *data)
{
    if (m_nBuckets == 0 || !key)
        return false;
    const unsigned slot = hash(key) % unsigned(m_nBuckets);
    for (Item *item = m_aT[slot]; item; item = item->pNext)
        if (item->Key == key)
            return false;
    // The new node already points at the old head, which then needs its back link set.
    Item *item = new (std::nothrow) Item {CUIString(key), data, nullptr, m_aT[slot]};
    if (!item)
        return false;
    if (m_aT[slot])
        m_aT[slot]->pPrev = item;
    m_aT[slot] = item;
    ++m_nCount;
    return true;
}

void *CUIStringMap::Set(const wchar_t *key, void *data)
{
    if (m_nBuckets == 0 || !key)
        return nullptr;
    const unsigned slot = hash(key) % unsigned(m_nBuckets);
    for (Item *item = m_aT[slot]; item; item = item->pNext) {
        if (item->Key == key) {
            void *old = item->Data;
            item->Data = data;
            return old;
        }
    }
    // Null is returned for a new key, so it cannot be told from an old value that was null.
    Insert(key, data);
    return nullptr;
}

bool CUIStringMap::Remove(const wchar_t *key)
{
    if (m_nBuckets == 0 || !key)
        return false;
    const unsigned slot = hash(key) % unsigned(m_nBuckets);
    for (Item *item = m_aT[slot]; item; item = item->pNext) {
        if (item->Key != key)
            continue;
        // A node without a predecessor is the chain's head, so the bucket itself must be moved on.
        if (item->pPrev)
            item->pPrev->pNext = item->pNext;
        else
            m_aT[slot] = item->pNext;
        if (item->pNext)
            item->pNext->pPrev = item->pPrev;
        // Frees the node and its key; the value stays with the caller. The key argument may be the
        // node's own text, as it is not read after this.
        delete item;
        --m_nCount;
        return true;
    }
    return false;
}

int CUIStringMap::GetSize() const
{
    return m_nCount;
}

const wchar_t *CUIStringMap::GetAt(int index) const
{
    if (index < 0)
        return nullptr;
    int position = 0;
    // Counts nodes from the last bucket down, so the cost grows with the index. The returned
    // pointer belongs to the node and ends with it.
    for (int bucket = m_nBuckets - 1; bucket >= 0; --bucket) {
        for (Item *item = m_aT[bucket]; item; item = item->pNext) {
            if (position++ == index)
                return item->Key.GetData();
        }
    }
    return nullptr;
}

} // namespace DuiLib
