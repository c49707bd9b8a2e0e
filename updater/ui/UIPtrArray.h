// An array of untyped pointers that never owns what they point to: child lists, listeners and
// delegates of the skin framework. Grows by doubling, from 11 slots.
#pragma once

namespace DuiLib {

class CUIPtrArray
{
public:
    explicit CUIPtrArray(int preallocSize = 0);
    CUIPtrArray(const CUIPtrArray &source);
    CUIPtrArray &operator=(const CUIPtrArray &) = delete;
    ~CUIPtrArray();

    void Empty();
    // Frees the storage and makes `size` zeroed slots, all counted.
    void Resize(int size);
    bool IsEmpty() const;
    int Find(void *item) const;
    // False when memory runs out; the count is then unchanged.
    bool Add(void *item);
    bool SetAt(int index, void *item);
    // `index` may be 0 .. count; false for any other index.
    bool InsertAt(int index, void *item);
    bool Remove(int index);
    int GetSize() const;
    void **GetData();
    // Null when `index` is out of range.
    void *GetAt(int index) const;
    // Reads the slot without a range test.
    void *operator[](int index) const;
    int GetCapacity() const { return m_nAllocated; }

private:
    bool grow();

    void **m_ppVoid = nullptr;
    int m_nCount = 0;
    int m_nAllocated = 0;
};

} // namespace DuiLib
