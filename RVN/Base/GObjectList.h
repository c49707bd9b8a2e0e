// A list of record pointers that deletes its records when it owns them (the default): on
// clear() and when the list itself goes. Service operations hand lists of records out in it,
// usually behind a shared pointer.
#pragma once

#include <QtGlobal>
#include <utility>
#include <vector>

template<typename T> class GObjectList
{
public:
    explicit GObjectList(bool ownsObjects = true)
        : m_ownsObjects(ownsObjects)
    {
    }
    ~GObjectList() { clear(); }
    GObjectList(const GObjectList &) = delete;
    GObjectList &operator=(const GObjectList &) = delete;

    bool ownsObjects() const { return m_ownsObjects; }
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    T *at(int index) const { return m_items.at(std::size_t(index)); }
    T *operator[](int index) const { return at(index); }
    void append(T *item) { m_items.push_back(item); }
    // Inserts before the item at the index (0..count()).
    void insert(int index, T *item) { m_items.insert(m_items.begin() + index, item); }
    void swap(int i, int j) { std::swap(m_items[std::size_t(i)], m_items[std::size_t(j)]); }
    // Removes the pointer at the index without deleting the record.
    void erase(int index) { m_items.erase(m_items.begin() + index); }
    void clear()
    {
        if (m_ownsObjects) {
            for (T *item : m_items)
                delete item;
        }
        m_items.clear();
    }

    typename std::vector<T *>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T *>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<T *> m_items;
    bool m_ownsObjects;
};
