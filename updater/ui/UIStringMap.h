// A hash map from text keys to untyped pointers: named controls, option groups, custom
// attributes. Owns its nodes and keys, never the values. Chains keep the newest (or most
// recently found) node first.
#pragma once

#include "UIString.h"

namespace DuiLib {

class CUIStringMap
{
public:
    // At least 16 buckets.
    explicit CUIStringMap(int size = 83);
    CUIStringMap(const CUIStringMap &) = delete;
    CUIStringMap &operator=(const CUIStringMap &) = delete;
    ~CUIStringMap();

    // Frees every node and makes `size` empty buckets (none when 0 or less).
    void Resize(int size = 83);
    void *Find(const wchar_t *key, bool optimize = true) const;
    // False when the key exists or there are no buckets.
    bool Insert(const wchar_t *key, void *data);
    // Replaces the value of an existing key and returns the old one; otherwise inserts, null.
    void *Set(const wchar_t *key, void *data);
    bool Remove(const wchar_t *key);
    int GetSize() const;
    // The key of the index-th node in enumeration order; null out of range.
    const wchar_t *GetAt(int index) const;
    const wchar_t *operator[](int index) const { return GetAt(index); }

private:
    struct Item
    {
        CUIString Key;
        void *Data;
        Item *pPrev;
        Item *pNext;
    };
    static unsigned hash(const wchar_t *key);
    void freeAll();

    Item **m_aT = nullptr;
    int m_nBuckets = 0;
    int m_nCount = 0;
};

} // namespace DuiLib
