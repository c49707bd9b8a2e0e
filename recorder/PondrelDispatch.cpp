/*
 * Converts text between UTF-16 BSTRs and UTF-8, and does the shared work of a late-bound call. A
 * caller's names first become dispatch ids through a member table. The frame of the call itself
 * must then pass checkInvoke before the argument readers run, because they index rgvarg without
 * testing its bounds. String arguments are handed out as borrowed pointers, interface arguments
 * with a reference the caller must release. Nothing here keeps state between calls.
 */
#include "PondrelDispatch.h"

namespace {
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC. Surrogates would be encoded
        // here as well, so BstrToMultiByte replaces them before it calls.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// One code point from UTF-8 at p (end excluded); 0xFFFD and one byte for a bad sequence.
char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t c;
    // Leads C0 and C1 could only start overlong forms of ASCII, and leads above F4 only values
    // past U+10FFFF, so both fall through to the bad-sequence case.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    // Reads ahead on a copy, so a broken sequence consumes its lead byte alone and the following
    // bytes are decoded afresh: E2 82 41 gives U+FFFD, U+FFFD, "A".
    const unsigned char *q = p;
    for (int i = 0; i < extra; ++i, ++q) {
        if (q == end || (*q & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (*q & 0x3F);
    }
    // The smallest value that needs this many bytes. E0 80 80 would decode to 0, which is below
    // 0x800, and is refused as overlong.
    const char32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    p = q;
    return c;
}

bool sameName(const OLECHAR *given, const char *name)
{
    for (; *given && *name; ++given, ++name) {
        const auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        // The cast keeps a table byte above 0x7F from being sign-extended where char is signed.
        if (lower(*given) != lower(static_cast<unsigned char>(*name)))
            return false;
    }
    // Both must end together, or a mere prefix of a member name would match.
    return *given == 0 && *name == 0;
}

const VARIANT *argumentAt(const DISPPARAMS *params, UINT index)
{
    // With three arguments, index 0 reads rgvarg[2]. The index must be below cArgs, since the
    // unsigned subtraction would otherwise wrap.
    return &params->rgvarg[params->cArgs - 1 - index];
}
} // namespace

bool BstrToMultiByte(BSTR text, std::string *out)
{
    if (!text)
        return false;
    // Cleared only after the null test: for a null BSTR the caller's string keeps its old content.
    out->clear();
    const std::uint32_t length = SysStringLen(text);
    for (std::uint32_t i = 0; i < length && text[i]; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step of i skips
            // the low half, which would otherwise be read again as unpaired.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(*out, c);
    }
    return true;
}

BSTR Utf8ToBstr(const char *text)
{
    if (!text || !*text)
        return nullptr;
    std::u16string wide;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = p + std::char_traits<char>::length(text);
    while (p < end) {
        const char32_t c = nextCodePoint(p, end);
        if (c >= 0x10000) {
            // The reverse split: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D
            // and whose lower ten bits 0x200 give DE00.
            wide += char16_t(0xD800 + ((c - 0x10000) >> 10));
            wide += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += char16_t(c);
        }
    }
    // The caller owns the result and frees it with SysFreeString. A failed allocation also gives
    // null, so it looks the same as empty text.
    return SysAllocStringLen(wide.data(), std::uint32_t(wide.size()));
}

HRESULT dispatchIdsOfNames(
    const DispatchMember *members, int memberCount, REFIID riid, LPOLESTR *names, UINT count, DISPID *ids)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        // Set before the search so that the test after it can tell a miss. The loop goes on after
        // a miss, which leaves no entry of ids unset.
        ids[i] = DISPID_UNKNOWN;
        // Beyond the member name come parameter names, which these objects do not take by name.
        if (i > 0 || !names[i]) {
            hr = DISP_E_UNKNOWNNAME;
            continue;
        }
        for (int m = 0; m < memberCount; ++m) {
            if (sameName(names[i], members[m].name)) {
                ids[i] = members[m].id;
                break;
            }
        }
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT noTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT noTypeInfo(ITypeInfo **info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT checkInvoke(REFIID riid, WORD flags, const DISPPARAMS *params, UINT arguments)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    // Tests the one bit rather than equality, so a call that also carries the property-get flag is
    // accepted.
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    if (!params)
        return E_INVALIDARG;
    if (params->cNamedArgs > 0)
        return DISP_E_NONAMEDARGS;
    if (params->cArgs != arguments || (arguments > 0 && !params->rgvarg))
        return DISP_E_BADPARAMCOUNT;
    return S_OK;
}

HRESULT bstrArgument(const DISPPARAMS *params, UINT index, BSTR *out, UINT *argumentError)
{
    const VARIANT *v = argumentAt(params, index);
    if (v->vt == VT_BSTR) {
        *out = v->bstrVal;
        return S_OK;
    }
    if (v->vt == VT_EMPTY) {
        *out = nullptr;
        return S_OK;
    }
    // Reported as the index into rgvarg: argument 1 of 7 is position 5.
    if (argumentError)
        *argumentError = params->cArgs - 1 - index;
    return DISP_E_TYPEMISMATCH;
}

HRESULT interfaceArgument(const DISPPARAMS *params, UINT index, REFIID iid, void **out, UINT *argumentError)
{
    const VARIANT *v = argumentAt(params, index);
    *out = nullptr;
    if (v->vt == VT_EMPTY)
        return S_OK;
    // A successful query adds a reference that the caller must release. An object without the
    // wanted interface falls through to the type mismatch, while a null pointer is accepted below
    // as no object.
    if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal && SUCCEEDED(v->punkVal->QueryInterface(iid, out)))
        return S_OK;
    if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && !v->punkVal)
        return S_OK;
    if (argumentError)
        *argumentError = params->cArgs - 1 - index;
    return DISP_E_TYPEMISMATCH;
}

void setLongResult(VARIANT *result, long value)
{
    if (!result)
        return;
    // Frees what the variant held before, which means the caller must have initialised it.
    VariantClear(result);
    result->vt = VT_I4;
    // VT_I4 holds 32 bits, while long may be wider on this platform.
    result->lVal = std::int32_t(value);
}
