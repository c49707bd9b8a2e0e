// The owning pointer vector behind the XML child lists and attribute collections: with
// ownsItems set, inserting adds a reference and removing, clearing or destroying releases.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template<class T> class GInterfaceObjectList
{
public:
    explicit GInterfaceObjectList(bool ownsItems = true)
        : m_ownsItems(ownsItems)
    {
    }
    virtual ~GInterfaceObjectList() { clear(); }

    GInterfaceObjectList(const GInterfaceObjectList &) = delete;
    GInterfaceObjectList &operator=(const GInterfaceObjectList &) = delete;

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    // Without an added reference.
    T *at(int index) const { return m_items[size_t(index)]; }
    int indexOf(const T *item) const
    {
        const auto it = std::find(m_items.begin(), m_items.end(), item);
        return it == m_items.end() ? -1 : int(it - m_items.begin());
    }

    void append(T *item)
    {
        retain(item);
        m_items.push_back(item);
    }
    // Appends items whose references the list takes over, sized once for all of them.
    void appendTaken(T *const *items, size_t count)
    {
        m_items.reserve(m_items.size() + count);
        m_items.insert(m_items.end(), items, items + count);
    }
    void insert(int index, T *item)
    {
        retain(item);
        m_items.insert(m_items.begin() + index, item);
    }
    // Removes without releasing: the caller takes over the list's reference.
    T *takeAt(int index)
    {
        T *item = m_items[size_t(index)];
        m_items.erase(m_items.begin() + index);
        return item;
    }
    void removeAt(int index) { drop(takeAt(index)); }
    // Releases from the last item to the first. The vector is emptied before any release so
    // that a destructor running inside a release never sees half-removed items.
    void clear()
    {
        std::vector<T *> items;
        items.swap(m_items);
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            drop(*it);
    }
    // Hands every item over without releasing, leaving the list empty.
    std::vector<T *> takeAll()
    {
        std::vector<T *> items;
        items.swap(m_items);
        return items;
    }
    void move(int from, int to)
    {
        T *item = m_items[size_t(from)];
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, item);
    }
    void swap(int a, int b) { std::swap(m_items[size_t(a)], m_items[size_t(b)]); }

private:
    void retain(T *item)
    {
        if (m_ownsItems && item)
            item->AddRef();
    }
    void drop(T *item)
    {
        if (m_ownsItems && item)
            item->Release();
    }

    std::vector<T *> m_items;
    bool m_ownsItems;
};
