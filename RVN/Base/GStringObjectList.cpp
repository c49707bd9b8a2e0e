/*
 * Holds strings paired with an object value as separately allocated items, deleting them when the
 * list owns them. The add calls ask findInsertPosition for a place, which is the end of an
 * unsorted list or the position found by binary search in a sorted one, and then meet in
 * insertItem. While m_sorted is set, insert, setString, swap and the append calls raise an
 * exception, because find relies on ascending compareStrings order. Text loading decodes GBK,
 * splits it into lines and adds each; saving joins the items with the line break and encodes them
 * again.
 */
#include "GStringObjectList.h"

#include "RVNBaseUtils.h"
#include "RVNException.h"
#include "YDKAtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>

namespace {
// Bits of m_flags: set once a caller has chosen the value, so that even an empty line break counts
// as a choice and the getters stop restoring their default.
constexpr quint16 LineBreakSet = 0x800;
constexpr quint16 SeparatorSet = 0x400;
const char indexOutOfBounds[] = QT_TRANSLATE_NOOP("RVN", "List index out of bounds (%d)");
const char sortedNotAllowed[] = QT_TRANSLATE_NOOP("RVN", "Operation not allowed on sorted list");
const char noDuplicates[] = QT_TRANSLATE_NOOP("RVN", "String list does not allow duplicates");
} // namespace

CSortCompareEvent::~CSortCompareEvent() = default;

int GStringObjectListCompareEvent::compare(const QString &a, const QString &b)
{
    const int c = m_list->compareStrings(a, b);
    // Reduced to -1, 0 or 1 so that quickSort can negate it for a descending sort without
    // overflow.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Holds the update count raised while a bulk operation runs, also when it throws.
class GStringObjectList::UpdateGuard
{
public:
    explicit UpdateGuard(GStringObjectList *list)
        : m_list(list)
    {
        m_list->beginUpdate();
    }
    ~UpdateGuard() { m_list->endUpdate(); }

private:
    GStringObjectList *m_list;
};

GStringObjectList::GStringObjectList() = default;

GStringObjectList::~GStringObjectList()
{
    if (m_ownsItems) {
        for (GStringObjectItem *item : m_items)
            delete item;
    }
}

void GStringObjectList::beginUpdate()
{
    // Calls nest: of nested pairs only the outermost runs changing() and changed(), so every
    // beginUpdate needs its endUpdate.
    if (m_updateCount++ == 0)
        changing();
}

void GStringObjectList::endUpdate()
{
    if (--m_updateCount == 0)
        changed();
}

void GStringObjectList::checkIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        raiseRVNException(formatText(trRVN(indexOutOfBounds), QString::number(index), QStringLiteral("%d")), -1);
}

void GStringObjectList::checkNotSorted() const
{
    if (m_sorted)
        raiseRVNException(trRVN(sortedNotAllowed), 0);
}

int GStringObjectList::findInsertPosition(const QString &string, GStringObject object) const
{
    Q_UNUSED(object)
    if (!m_sorted)
        return count();
    int index = 0;
    if (find(string, index) && m_duplicates == DupError)
        raiseRVNException(trRVN(noDuplicates), 0);
    return index;
}

int GStringObjectList::addItem(GStringObjectItem *item)
{
    const int position = findInsertPosition(item->string, item->object);
    return insertItem(position, item);
}

int GStringObjectList::add(const QString &string)
{
    return addObject(string, 0);
}

int GStringObjectList::addObject(const QString &string, GStringObject object)
{
    const int position = findInsertPosition(string, object);
    return insertObjectAt(position, string, object);
}

int GStringObjectList::addStrings(const GStringObjectList &other)
{
    UpdateGuard guard(this);
    // Snapshot first: adding a list to itself must not see its own new items.
    std::vector<GStringObjectItem> copies;
    copies.reserve(other.m_items.size());
    for (const GStringObjectItem *item : other.m_items)
        copies.push_back(*item);
    // Each pair goes through addObject, so a sorted target places it in order and the two lists
    // share no item.
    for (const GStringObjectItem &item : copies)
        addObject(item.string, item.object);
    return count();
}

void GStringObjectList::insert(int index, const QString &string)
{
    insertObject(index, string, 0);
}

void GStringObjectList::insertObject(int index, const QString &string, GStringObject object)
{
    checkNotSorted();
    // An index outside the list is moved to the nearest end: with 3 items, -5 inserts at 0 and 99
    // appends at 3.
    insertObjectAt(qBound(0, index, count()), string, object);
}

bool GStringObjectList::find(const QString &string, int &index) const
{
    // Binary search, valid only while the items are in ascending compareStrings order. Without a
    // match, low ends at the first greater item, the place to insert. With DupAccept a match keeps
    // the search going left to the first equal item: in A, B, B, B, C a search for B tries 2, then
    // 0, then 1 and gives 1.
    int low = 0;
    int high = count() - 1;
    bool found = false;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = compareStrings(m_items[middle]->string, string);
        if (c < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (c == 0) {
                found = true;
                // Ends the loop at once, since high is already middle - 1; in the same example the
                // result is 2.
                if (m_duplicates != DupAccept)
                    low = middle;
            }
        }
    }
    index = low;
    return found;
}

int GStringObjectList::indexOfObject(GStringObject object) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->object == object)
            return static_cast<int>(i);
    }
    return -1;
}

int GStringObjectList::indexOf(const QString &string) const
{
    // Exact comparison, item by item: case counts here whatever m_caseSensitive says, unlike in
    // find and indexOfName.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->string == string)
            return static_cast<int>(i);
    }
    return -1;
}

void GStringObjectList::setString(int index, const QString &string)
{
    // A new string could leave its item out of order, so a sorted list refuses; setObject has no
    // such check because objects play no part in the order.
    checkNotSorted();
    checkIndex(index);
    changing();
    m_items[index]->string = string;
    changed();
}

void GStringObjectList::putString(int index, const QString &string)
{
    setString(index, string);
}

GStringObject GStringObjectList::object(int index) const
{
    checkIndex(index);
    return m_items[index]->object;
}

void GStringObjectList::setObject(int index, GStringObject object)
{
    checkIndex(index);
    changing();
    m_items[index]->object = object;
    changed();
}

void GStringObjectList::clear()
{
    changing();
    if (m_ownsItems) {
        for (GStringObjectItem *item : m_items)
            delete item;
    }
    m_items.clear();
    changed();
}

int GStringObjectList::count() const
{
    return static_cast<int>(m_items.size());
}

int GStringObjectList::size() const
{
    return count();
}

void GStringObjectList::appendItem(GStringObjectItem *item)
{
    checkNotSorted();
    changing();
    m_items.push_back(item);
    changed();
}

void GStringObjectList::appendItems(const std::vector<GStringObjectItem *> &items)
{
    checkNotSorted();
    changing();
    m_items.insert(m_items.end(), items.begin(), items.end());
    changed();
}

void GStringObjectList::pushItem(GStringObjectItem *item)
{
    appendItem(item);
}

void GStringObjectList::removeAt(int index)
{
    changing();
    removeItem(index);
    changed();
}

void GStringObjectList::removeItem(int index)
{
    checkIndex(index);
    if (m_ownsItems)
        delete m_items[index];
    m_items.erase(m_items.begin() + index);
}

void GStringObjectList::exchange(int first, int second)
{
    swap(first, second);
}

void GStringObjectList::swap(int first, int second)
{
    checkNotSorted();
    checkIndex(first);
    checkIndex(second);
    changing();
    std::swap(m_items[first], m_items[second]);
    changed();
}

void GStringObjectList::sort(bool ascending)
{
    GStringObjectListCompareEvent event(this);
    customSort(&event, ascending);
}

int GStringObjectList::customSort(CSortCompareEvent *event, bool ascending)
{
    // m_sorted is neither tested nor changed: on a sorted list any order other than ascending
    // compareStrings would mislead find.
    if (m_items.size() < 2 || !event)
        return count();
    changing();
    quickSort(event, ascending, 0, count() - 1);
    changed();
    return count();
}

// Partitions around the middle item's string, recurses into the left part and loops for the right
// one. With c, a, b the pivot a gives a, c, b; the loop then takes positions 1 and 2 with pivot c
// and gives a, b, c. Equal strings may change places.
void GStringObjectList::quickSort(CSortCompareEvent *event, bool ascending, int left, int right)
{
    const auto compare = [&](const QString &a, const QString &b) {
        const int c = event->compare(a, b);
        return ascending ? c : -c;
    };
    int i = left;
    do {
        i = left;
        int j = right;
        const QString pivot = m_items[(left + right) / 2]->string;
        do {
            // These scans have no bounds test: they stop at an item equal to the pivot or at one
            // already swapped, so the event must compare consistently.
            while (compare(m_items[i]->string, pivot) < 0)
                ++i;
            while (compare(m_items[j]->string, pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(m_items[i], m_items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j)
            quickSort(event, ascending, left, j);
        left = i;
    } while (i < right);
}

int GStringObjectList::indexOfName(const QString &name) const
{
    const QChar separator = nameValueSeparator();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const QString &s = m_items[i]->string;
        const int at = s.indexOf(separator);
        // Items without a separator are skipped, and the name ends at the first one: a=b=c has the
        // name a.
        if (at >= 0 && compareStrings(s.left(at), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int GStringObjectList::compareStrings(const QString &a, const QString &b) const
{
    if (m_caseSensitive)
        return QString::localeAwareCompare(a, b);
    // Upper-casing both sides makes a and A compare equal, also for find and for names.
    return QString::localeAwareCompare(a.toUpper(), b.toUpper());
}

int GStringObjectList::setText(const QString &text)
{
    UpdateGuard guard(this);
    clear();
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    // CR, LF and CR LF each end one line, so a, CR LF, CR LF, b gives a, an empty string and b. A
    // break at the very end adds no further item.
    while (p < end) {
        const QChar *start = p;
        while (p < end && *p != QLatin1Char('\r') && *p != QLatin1Char('\n') && *p != QChar(0))
            ++p;
        add(QString(start, static_cast<int>(p - start)));
        // A NUL may come from a damaged file: it ends the line and is passed over, so the
        // scan always moves on.
        if (p < end && *p == QChar(0)) {
            ++p;
            continue;
        }
        if (p < end && *p == QLatin1Char('\r'))
            ++p;
        if (p < end && *p == QLatin1Char('\n'))
            ++p;
    }
    return count();
}

void GStringObjectList::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    file.seek(0);
    loadFromStream(&file); // QFile closes itself, also when this throws
}

int GStringObjectList::loadFromStream(QIODevice *device)
{
    UpdateGuard guard(this);
    // Reads from the current position to the end; qMax keeps a position past the end from giving a
    // negative length.
    const QByteArray bytes = device->read(qMax<qint64>(0, device->size() - device->pos()));
    return setText(gbkToString(bytes.constData(), bytes.size()));
}

bool GStringObjectList::saveToFile(const QString &path)
{
    // The lists are the user's own (settings, work lists): a full or read-only disk must not
    // leave them cut short, so the bytes go through the atomic writer. A file that is there
    // keeps its permissions.
    const QFileInfo info(path);
    // A file made read-only stays so, as an open for writing would refuse it.
    if (info.exists() && !info.isWritable()) {
        YDKAtomicFile::noteFailure(path, EACCES);
        return false;
    }
    const auto permissions = info.exists() ? info.permissions() : YDKAtomicFile::kNewFilePermissions;
    YDKAtomicFile::Writer writer(path);
    if (!writer.isOpen())
        return false;
    saveToStream(writer.device());
    return writer.commit(permissions) == YDKAtomicFile::Result::Written;
}

void GStringObjectList::saveToStream(QIODevice *device)
{
    // GBK rather than the local encoding, so that what loadFromStream reads back is what was
    // written on any system.
    device->write(stringToGbk(text()));
}

void GStringObjectList::changed() { }

int GStringObjectList::insertItem(int index, GStringObjectItem *item)
{
    changing();
    // Any index outside the items appends, which is how count() from findInsertPosition works on
    // an unsorted list; the real position is returned.
    if (index < 0 || index >= count()) {
        m_items.push_back(item);
        index = count() - 1;
    } else {
        m_items.insert(m_items.begin() + index, item);
    }
    changed();
    return index;
}

int GStringObjectList::insertObjectAt(int index, const QString &string, GStringObject object)
{
    return insertItem(index, new GStringObjectItem {string, object});
}

void GStringObjectList::changing() { }

void GStringObjectList::setSorted(bool sorted)
{
    // Sorts only when switching on; switching off keeps the present order.
    if (sorted && !m_sorted)
        sort(true);
    m_sorted = sorted;
}

QString GStringObjectList::lineBreak() const
{
    if (!(m_flags & LineBreakSet))
        m_lineBreak = QStringLiteral("\r\n");
    return m_lineBreak;
}

void GStringObjectList::setLineBreak(const QString &lineBreak)
{
    m_lineBreak = lineBreak;
    m_flags |= LineBreakSet;
}

QChar GStringObjectList::nameValueSeparator() const
{
    if (!(m_flags & SeparatorSet))
        m_nameValueSeparator = QLatin1Char('=');
    return m_nameValueSeparator;
}

void GStringObjectList::setNameValueSeparator(QChar separator)
{
    m_nameValueSeparator = separator;
    m_flags |= SeparatorSet;
}

QString GStringObjectList::string(int index) const
{
    checkIndex(index);
    return m_items[index]->string;
}

GStringObjectItem *GStringObjectList::item(int index) const
{
    checkIndex(index);
    return m_items[index];
}

QString GStringObjectList::text() const
{
    const QString lb = lineBreak();
    QString result;
    // Each item gets a break, the last too: with the default break, one empty string becomes a
    // single CR LF, which setText reads back as one empty item, while an empty list gives empty
    // text.
    for (const GStringObjectItem *item : m_items)
        result += item->string + lb;
    return result;
}
