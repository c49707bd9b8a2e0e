// The skin framework's wide-character string: short texts (up to 62 characters) live in an
// inline buffer, longer ones in a heap block sized to fit. Names, attribute texts and captions of
// every skin window are kept in it.
#pragma once

#include <cstddef>

namespace DuiLib {

class CUIString
{
public:
    enum { MAX_LOCAL_STRING_LEN = 63 };

    CUIString();
    CUIString(wchar_t ch);
    // A negative length takes the whole text.
    CUIString(const wchar_t *text, int length = -1);
    CUIString(const CUIString &other);
    ~CUIString();

    int GetLength() const;
    bool IsEmpty() const;
    void Empty();
    // No bounds check.
    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t ch);
    const wchar_t *GetData() const;
    operator const wchar_t *() const;

    // A null text counts as empty; copies at most `length` characters (negative: all).
    void Assign(const wchar_t *text, int length = -1);
    void Append(const wchar_t *text);

    CUIString &operator=(const CUIString &other);
    CUIString &operator=(const wchar_t *text);
    CUIString &operator=(wchar_t ch);
    CUIString &operator+=(const CUIString &other);
    CUIString &operator+=(const wchar_t *text);
    CUIString &operator+=(wchar_t ch);
    CUIString operator+(const CUIString &other) const;
    CUIString operator+(const wchar_t *text) const;

    bool operator==(const wchar_t *text) const;
    bool operator!=(const wchar_t *text) const;
    bool operator<(const wchar_t *text) const;
    int Compare(const wchar_t *text) const;
    int CompareNoCase(const wchar_t *text) const;

    void MakeLower();
    void MakeUpper();

    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t *text, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    CUIString Left(int length) const;
    CUIString Mid(int start, int length = -1) const;
    CUIString Right(int length) const;
    int Replace(const wchar_t *from, const wchar_t *to);

    // Formats into a 64-character buffer; output beyond 63 characters is cut.
    int Format(const wchar_t *pattern, ...);

private:
    bool onHeap() const { return m_pstr != m_szBuffer; }

    wchar_t *m_pstr;
    wchar_t m_szBuffer[MAX_LOCAL_STRING_LEN + 1];
};

} // namespace DuiLib
