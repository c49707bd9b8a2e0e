/*
 * Keeps the pointers in one block from the C heap, with a count of used slots and a capacity. Add
 * and InsertAt both go through grow before they write, and Remove closes the gap, so the used
 * slots stay contiguous and in order. Only the block is ever freed, not what the pointers lead to.
 */
#include "UIPtrArray.h"

#include <cstdlib>
#include <cstring>

namespace DuiLib {

CUIPtrArray::CUIPtrArray(int preallocSize)
{
    if (preallocSize > 0) {
        m_ppVoid = static_cast<void **>(std::malloc(sizeof(void *) * size_t(preallocSize)));
        // If the allocation fails the capacity stays 0, and the first Add tries again with 11
        // slots.
        if (m_ppVoid)
            m_nAllocated = preallocSize;
    }
}

CUIPtrArray::CUIPtrArray(const CUIPtrArray &source)
{
    for (int i = 0; i < source.m_nCount; ++i)
        Add(source.m_ppVoid[i]);
}

CUIPtrArray::~CUIPtrArray()
{
    std::free(m_ppVoid);
}

void CUIPtrArray::Empty()
{
    std::free(m_ppVoid);
    m_ppVoid = nullptr;
    m_nCount = m_nAllocated = 0;
}

void CUIPtrArray::Resize(int size)
{
    Empty();
    if (size <= 0)
        return;
    // On failure the array is left empty, so a caller can tell by GetSize.
    m_ppVoid = static_cast<void **>(std::calloc(size_t(size), sizeof(void *)));
    if (m_ppVoid)
        m_nCount = m_nAllocated = size;
}

bool CUIPtrArray::IsEmpty() const
{
    return m_nCount == 0;
}

int CUIPtrArray::Find(void *item) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_ppVoid[i] == item)
            return i;
    return -1;
}

// Makes room for one more element: the capacity doubles (from 0 to 11) when the new count
// reaches it.
bool CUIPtrArray::grow()
{
    // One slot always stays spare: with a capacity of 11 the tenth item still fits, and the
    // eleventh makes the capacity 22.
    if (m_nCount + 1 < m_nAllocated)
        return true;
    const int capacity = m_nAllocated == 0 ? 11 : m_nAllocated * 2;
    // The result goes to a separate variable because a failed realloc leaves the old block valid
    // and still in use.
    auto *slots = static_cast<void **>(std::realloc(m_ppVoid, sizeof(void *) * size_t(capacity)));
    if (!slots)
        return false;
    m_ppVoid = slots;
    m_nAllocated = capacity;
    return true;
}

bool CUIPtrArray::Add(void *item)
{
    if (!grow())
        return false;
    m_ppVoid[m_nCount++] = item;
    return true;
}

bool CUIPtrArray::SetAt(int index, void *item)
{
    if (index < 0 || index >= m_nCount)
        return false;
    m_ppVoid[index] = item;
    return true;
}

bool CUIPtrArray::InsertAt(int index, void *item)
{
    if (index == m_nCount)
        return Add(item);
    if (index < 0 || index > m_nCount)
        return false;
    if (!grow())
        return false;
    // The ranges overlap, hence memmove: inserting at 1 among 4 items shifts 3 pointers up by one
    // slot.
    std::memmove(&m_ppVoid[index + 1], &m_ppVoid[index], size_t(m_nCount - index) * sizeof(void *));
    m_ppVoid[index] = item;
    ++m_nCount;
    return true;
}

bool CUIPtrArray::Remove(int index)
{
    if (index < 0 || index >= m_nCount)
        return false;
    if (index < m_nCount - 1)
        std::memmove(&m_ppVoid[index], &m_ppVoid[index + 1], size_t(m_nCount - index - 1) * sizeof(void *));
    // The capacity is kept, and the vacated last slot is simply no longer counted.
    --m_nCount;
    return true;
}

int CUIPtrArray::GetSize() const
{
    return m_nCount;
}

void **CUIPtrArray::GetData()
{
    return m_ppVoid;
}

void *CUIPtrArray::GetAt(int index) const
{
    if (index < 0 || index >= m_nCount)
        return nullptr;
    return m_ppVoid[index];
}

void *CUIPtrArray::operator[](int index) const
{
    return m_ppVoid[index];
}

} // namespace DuiLib
