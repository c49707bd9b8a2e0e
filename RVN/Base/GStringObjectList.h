// The library's list of strings, each paired with an object value that the list never
// interprets (the data-engine cache keeps pointers in it, so it is pointer-sized). It can stay
// sorted under a replaceable comparison, refuse duplicates, look strings up by binary search
// and read or write itself as lines of GBK text. Misuse throws RVNException.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

using GStringObject = std::intptr_t;

struct GStringObjectItem
{
    QString string;
    GStringObject object = 0;
};

class CSortCompareEvent
{
public:
    virtual ~CSortCompareEvent();
    virtual int compare(const QString &a, const QString &b) = 0;
};

class GStringObjectList
{
public:
    // Values of duplicates(): 2 refuses a duplicate in a sorted list; 0 and 1 accept it and
    // differ in which of several equal strings find() reports (1: the first).
    enum Duplicates { DupIgnore = 0, DupAccept = 1, DupError = 2 };

    GStringObjectList();
    GStringObjectList(const GStringObjectList &) = delete;
    GStringObjectList &operator=(const GStringObjectList &) = delete;
    virtual ~GStringObjectList();

    // Adding returns the position of the new item: the end of an unsorted list, the place
    // find() gives in a sorted one (before an equal string).
    virtual int addItem(GStringObjectItem *item);
    virtual int add(const QString &string);
    virtual int addObject(const QString &string, GStringObject object);
    virtual int addStrings(const GStringObjectList &other);
    // Not allowed on a sorted list; the index is clamped to 0 .. count().
    virtual void insert(int index, const QString &string);
    virtual void insertObject(int index, const QString &string, GStringObject object);
    // Binary search with compareStrings(); index receives the match or the insertion point.
    virtual bool find(const QString &string, int &index) const;
    virtual int indexOfObject(GStringObject object) const;
    // Exact, linear: ignores sortedness and case sensitivity.
    virtual int indexOf(const QString &string) const;
    virtual void setString(int index, const QString &string);
    virtual void putString(int index, const QString &string);
    virtual GStringObject object(int index) const;
    virtual void setObject(int index, GStringObject object);
    virtual void clear();
    virtual int count() const;
    virtual int size() const;
    // The list takes ownership of appended items; not allowed on a sorted list.
    virtual void appendItem(GStringObjectItem *item);
    virtual void appendItems(const std::vector<GStringObjectItem *> &items);
    virtual void pushItem(GStringObjectItem *item);
    virtual void removeAt(int index);
    virtual void removeItem(int index);
    virtual void exchange(int first, int second);
    virtual void swap(int first, int second);
    virtual void sort(bool ascending = true);
    // Quicksort; the order of equal strings is not kept. Returns count().
    virtual int customSort(CSortCompareEvent *event, bool ascending);
    // First "name<separator>value" entry whose name compares equal with compareStrings().
    virtual int indexOfName(const QString &name) const;
    // Locale-aware; upper-cased first unless the list is case sensitive.
    virtual int compareStrings(const QString &a, const QString &b) const;
    // Replaces the items with the lines of text: "\r\n", "\r" and "\n" end a line, a final
    // line break adds no empty line, and a NUL ends its line and is skipped.
    // Returns the new count.
    virtual int setText(const QString &text);
    // Files that cannot be opened leave the list (or the file) unchanged.
    virtual void loadFromFile(const QString &path);
    // Reads from the device's position to its end as GBK text; returns the new count.
    virtual int loadFromStream(QIODevice *device);
    // Replaces the file with saveToStream()'s bytes whole, or leaves it as it was: false when
    // it could not be written (YDKAtomicFile::lastFailure() says why).
    virtual bool saveToFile(const QString &path);
    // Writes text() encoded as GBK, the encoding loading expects.
    virtual void saveToStream(QIODevice *device);
    virtual void changed();
    // A negative index appends.
    virtual int insertItem(int index, GStringObjectItem *item);
    virtual int insertObjectAt(int index, const QString &string, GStringObject object);
    virtual void changing();

    bool sorted() const { return m_sorted; }
    // Turning sorting on sorts the list ascending first.
    void setSorted(bool sorted);
    bool caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }
    int duplicates() const { return m_duplicates; }
    void setDuplicates(int duplicates) { m_duplicates = duplicates; }
    bool ownsItems() const { return m_ownsItems; }
    void setOwnsItems(bool owns) { m_ownsItems = owns; }
    QString lineBreak() const;
    void setLineBreak(const QString &lineBreak);
    QChar nameValueSeparator() const;
    void setNameValueSeparator(QChar separator);

    QString string(int index) const;
    GStringObjectItem *item(int index) const;
    // Every string followed by lineBreak(), the last one included.
    QString text() const;
    int findInsertPosition(const QString &string, GStringObject object) const;

protected:
    void beginUpdate();
    void endUpdate();
    void checkIndex(int index) const;
    void checkNotSorted() const;

private:
    class UpdateGuard;
    void quickSort(CSortCompareEvent *event, bool ascending, int left, int right);

    bool m_caseSensitive = false;
    bool m_sorted = false;
    int m_duplicates = DupIgnore;
    quint16 m_flags = 0;
    mutable QString m_lineBreak;
    mutable QChar m_nameValueSeparator;
    std::vector<GStringObjectItem *> m_items;
    bool m_ownsItems = true;
    int m_updateCount = 0;
};

// Compares with the list's compareStrings(), reduced to -1, 0 or 1.
class GStringObjectListCompareEvent : public CSortCompareEvent
{
public:
    explicit GStringObjectListCompareEvent(const GStringObjectList *list)
        : m_list(list)
    {
    }
    int compare(const QString &a, const QString &b) override;

private:
    const GStringObjectList *m_list;
};
