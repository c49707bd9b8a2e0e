/*
 * Stores zero-terminated wide text either in the object itself or in a malloc block, with m_pstr
 * pointing at whichever is in use. Nearly every change of content goes through Assign or Append,
 * which pick the storage, cope with source text that lies inside this string, and keep the old
 * text when memory runs out. The length is not stored but counted on demand. Since a change can
 * free or move the block, a pointer from GetData holds only until the next one.
 */
#include "UIString.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace DuiLib {
namespace {
constexpr int kInlineLimit = 62;

int textLength(const wchar_t *text)
{
    return text ? int(std::wcslen(text)) : 0;
}
} // namespace

CUIString::CUIString()
    : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = L'\0';
}

CUIString::CUIString(wchar_t ch)
    : CUIString()
{
    m_szBuffer[0] = ch;
    m_szBuffer[1] = L'\0';
}

CUIString::CUIString(const wchar_t *text, int length)
    : CUIString()
{
    Assign(text, length);
}

// Starts as an empty inline string because Assign reads m_pstr to decide what to free. A plain
// member copy would leave m_pstr aimed at the other object's buffer.
CUIString::CUIString(const CUIString &other)
    : CUIString()
{
    Assign(other.m_pstr);
}

CUIString::~CUIString()
{
    if (onHeap())
        std::free(m_pstr);
}

int CUIString::GetLength() const
{
    return int(std::wcslen(m_pstr));
}

bool CUIString::IsEmpty() const
{
    return m_pstr[0] == L'\0';
}

void CUIString::Empty()
{
    if (onHeap())
        std::free(m_pstr);
    m_pstr = m_szBuffer;
    m_szBuffer[0] = L'\0';
}

wchar_t CUIString::GetAt(int index) const
{
    return m_pstr[index];
}

void CUIString::SetAt(int index, wchar_t ch)
{
    m_pstr[index] = ch;
}

const wchar_t *CUIString::GetData() const
{
    return m_pstr;
}

CUIString::operator const wchar_t *() const
{
    return m_pstr;
}

void CUIString::Assign(const wchar_t *text, int length)
{
    if (!text)
        text = L"";
    const int available = textLength(text);
    // Clamping to the real length keeps the copies below from reading past the source's
    // terminator.
    if (length < 0 || length > available)
        length = available;
    if (length <= kInlineLimit) {
        // The source may be our own heap block: copy before freeing it.
        wchar_t copy[kInlineLimit + 1];
        std::wmemcpy(copy, text, size_t(length));
        if (onHeap()) {
            std::free(m_pstr);
            m_pstr = m_szBuffer;
        }
        std::wmemcpy(m_szBuffer, copy, size_t(length));
    } else {
        // The block's capacity is not recorded, so the current length is the only size known to
        // fit. A block made for 100 characters and then given 80 is reused, but a following 90
        // allocates anew because the length now reads 80.
        if (!onHeap() || GetLength() < length) {
            auto *block = static_cast<wchar_t *>(std::malloc(sizeof(wchar_t) * size_t(length + 1)));
            if (!block)
                return;
            // Copied before the old block is freed, as the source may lie in it.
            std::wmemcpy(block, text, size_t(length));
            if (onHeap())
                std::free(m_pstr);
            m_pstr = block;
        } else {
            // The source may overlap the destination, for example a tail of this same text, hence
            // wmemmove.
            std::wmemmove(m_pstr, text, size_t(length));
        }
    }
    m_pstr[length] = L'\0';
}

void CUIString::Append(const wchar_t *text)
{
    if (!text)
        return;
    const int oldLength = GetLength();
    const int added = textLength(text);
    const int newLength = oldLength + added;
    // Up to 62 characters stay where they are: 60 + 2 needs no allocation, 60 + 3 moves to the
    // heap.
    if (newLength > kInlineLimit) {
        wchar_t *block;
        if (onHeap()) {
            // The appended text may lie inside our own block, which realloc can move.
            if (text >= m_pstr && text <= m_pstr + oldLength) {
                // The copy has its own storage, so the nested call does not take this branch
                // again.
                CUIString copy(text);
                Append(copy.m_pstr);
                return;
            }
            block = static_cast<wchar_t *>(std::realloc(m_pstr, sizeof(wchar_t) * size_t(newLength + 1)));
            if (!block)
                return;
        } else {
            block = static_cast<wchar_t *>(std::malloc(sizeof(wchar_t) * size_t(newLength + 1)));
            if (!block)
                return;
            // The inline buffer is left intact here, so a source inside it can still be read by
            // the wmemmove below.
            std::wmemcpy(block, m_szBuffer, size_t(oldLength));
        }
        m_pstr = block;
    }
    std::wmemmove(m_pstr + oldLength, text, size_t(added));
    m_pstr[newLength] = L'\0';
}

CUIString &CUIString::operator=(const CUIString &other)
{
    if (this != &other)
        Assign(other.m_pstr);
    return *this;
}

CUIString &CUIString::operator=(const wchar_t *text)
{
    if (!text)
        Empty();
    else
        Assign(text);
    return *this;
}

CUIString &CUIString::operator=(wchar_t ch)
{
    const wchar_t text[2] = {ch, L'\0'};
    Assign(text);
    return *this;
}

CUIString &CUIString::operator+=(const CUIString &other)
{
    if (this == &other) {
        const CUIString copy(other);
        Append(copy.m_pstr);
    } else {
        Append(other.m_pstr);
    }
    return *this;
}

CUIString &CUIString::operator+=(const wchar_t *text)
{
    Append(text);
    return *this;
}

CUIString &CUIString::operator+=(wchar_t ch)
{
    // Appending a zero character adds nothing, since it reads as an empty text.
    const wchar_t text[2] = {ch, L'\0'};
    Append(text);
    return *this;
}

CUIString CUIString::operator+(const CUIString &other) const
{
    CUIString result(*this);
    result.Append(other.m_pstr);
    return result;
}

CUIString CUIString::operator+(const wchar_t *text) const
{
    CUIString result(*this);
    result.Append(text);
    return result;
}

int CUIString::Compare(const wchar_t *text) const
{
    // Null compares as empty text, so == with a null pointer is true for an empty string.
    return std::wcscmp(m_pstr, text ? text : L"");
}

int CUIString::CompareNoCase(const wchar_t *text) const
{
    if (!text)
        text = L"";
    const wchar_t *a = m_pstr;
    for (;; ++a, ++text) {
        const wint_t ca = std::towlower(wint_t(*a));
        const wint_t cb = std::towlower(wint_t(*text));
        // The terminator is the smallest value, so a prefix sorts first: "ab" against "ABC" gives
        // -1.
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

bool CUIString::operator==(const wchar_t *text) const
{
    return Compare(text) == 0;
}

bool CUIString::operator!=(const wchar_t *text) const
{
    return Compare(text) != 0;
}

bool CUIString::operator<(const wchar_t *text) const
{
    return Compare(text) < 0;
}

void CUIString::MakeLower()
{
    for (wchar_t *p = m_pstr; *p; ++p)
        *p = wchar_t(std::towlower(wint_t(*p)));
}

void CUIString::MakeUpper()
{
    for (wchar_t *p = m_pstr; *p; ++p)
        *p = wchar_t(std::towupper(wint_t(*p)));
}

int CUIString::Find(wchar_t ch, int start) const
{
    const int length = GetLength();
    // Start 0 is let through even for an empty text; otherwise the start must lie on a character.
    if (start != 0 && (start < 0 || start >= length))
        return -1;
    const wchar_t *found = std::wcschr(m_pstr + start, ch);
    // wcschr finds the terminator when asked for it; that is no character of the text.
    if (!found || (ch == L'\0'))
        return -1;
    return int(found - m_pstr);
}

int CUIString::Find(const wchar_t *text, int start) const
{
    const int length = GetLength();
    // Unlike the search for one character, a start equal to the length is accepted. Replace relies
    // on it after changing the very end of the text.
    if (!text || (start != 0 && (start < 0 || start > length)))
        return -1;
    const wchar_t *found = std::wcsstr(m_pstr + start, text);
    return found ? int(found - m_pstr) : -1;
}

int CUIString::ReverseFind(wchar_t ch) const
{
    const wchar_t *found = std::wcsrchr(m_pstr, ch);
    return found && ch != L'\0' ? int(found - m_pstr) : -1;
}

CUIString CUIString::Left(int length) const
{
    const int total = GetLength();
    // A negative length must become 0 here, because the constructor would take it as the whole
    // text.
    if (length < 0)
        length = 0;
    if (length > total)
        length = total;
    return CUIString(m_pstr, length);
}

CUIString CUIString::Mid(int start, int length) const
{
    const int total = GetLength();
    // A negative start moves to 0 without shortening the length: Mid(-2, 3) gives the first three
    // characters.
    if (start < 0)
        start = 0;
    if (start >= total)
        return CUIString();
    // A length that reaches past the end is cut: Mid(4, 5) of "abcdef" gives "ef".
    if (length < 0 || start + length > total)
        length = total - start;
    if (length <= 0)
        return CUIString();
    return CUIString(m_pstr + start, length);
}

CUIString CUIString::Right(int length) const
{
    const int total = GetLength();
    if (length < 0)
        length = 0;
    if (length > total)
        length = total;
    // Clamping first keeps the start inside the text; length 0 points at the terminator and gives
    // an empty string.
    return CUIString(m_pstr + total - length, length);
}

int CUIString::Replace(const wchar_t *from, const wchar_t *to)
{
    // An empty pattern would match at each position without advancing, so it is refused.
    if (!from || !*from)
        return 0;
    if (!to)
        to = L"";
    const int fromLength = textLength(from);
    const int toLength = textLength(to);
    int count = 0;
    int index = Find(from, 0);
    while (index >= 0) {
        CUIString rebuilt = Left(index);
        rebuilt.Append(to);
        rebuilt.Append(Mid(index + fromLength).m_pstr);
        Assign(rebuilt.m_pstr);
        ++count;
        // The search resumes after the inserted text, so a replacement containing the pattern is
        // not replaced again: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
        index = Find(from, index + toLength);
    }
    return count;
}

int CUIString::Format(const wchar_t *pattern, ...)
{
    wchar_t buffer[MAX_LOCAL_STRING_LEN + 1];
    std::va_list args;
    va_start(args, pattern);
    // vswprintf fails outright (rather than cutting) on overflow; fill the cut copy ourselves.
    int written = std::vswprintf(buffer, MAX_LOCAL_STRING_LEN + 1, pattern, args);
    va_end(args);
    if (written < 0) {
        wchar_t large[4096];
        // The first vswprintf has used up the argument list, so it has to be started again.
        va_start(args, pattern);
        written = std::vswprintf(large, 4096, pattern, args);
        va_end(args);
        // When the larger buffer fails too, the result is an empty text.
        if (written < 0)
            large[0] = L'\0';
        std::wmemcpy(buffer, large, MAX_LOCAL_STRING_LEN);
        buffer[MAX_LOCAL_STRING_LEN] = L'\0';
    }
    // This string is untouched until here, so the pattern and arguments may point into it. The
    // returned length is that of the stored, possibly cut, text.
    Assign(buffer);
    return GetLength();
}

} // namespace DuiLib
