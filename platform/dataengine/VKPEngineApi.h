// The data engine's interfaces, as the program and the engine library share them. The library
// exports the C entry _GetVKPEngine; everything else is reached through these reference-counted
// interfaces. Texts cross as BSTRs (null = empty), numbers are 32-bit.
#pragma once

#include "ComBase.h"
#include "OleString.h"

// A failing result code of the engine: the file exists but is not an intact engine file.
constexpr HRESULT VKP_E_BADFILE = static_cast<HRESULT>(0x80041001u);
// The result code of a file that does not exist (as the system reports it).
constexpr HRESULT VKP_E_FILENOTFOUND = static_cast<HRESULT>(0x80070002u);

// {27EABF20-F899-4203-8A06-EF2F7DE5F16B}
inline constexpr IID IID_IVKPEngine = {0x27EABF20, 0xF899, 0x4203, {0x8A, 0x06, 0xEF, 0x2F, 0x7D, 0xE5, 0xF1, 0x6B}};
// {27CAC0FD-C97D-4205-81A4-10212409C0C1}
inline constexpr IID IID_IVKPModel = {0x27CAC0FD, 0xC97D, 0x4205, {0x81, 0xA4, 0x10, 0x21, 0x24, 0x09, 0xC0, 0xC1}};
// {FA3A3526-7C5B-B05D-6F71-C10E6CA1FCF9}
inline constexpr IID IID_IVKPPersistFile
    = {0xFA3A3526, 0x7C5B, 0xB05D, {0x6F, 0x71, 0xC1, 0x0E, 0x6C, 0xA1, 0xFC, 0xF9}};
// {EA053548-5D9B-4918-84F9-C328C9E42F0F}
inline constexpr IID IID_IVKPTable = {0xEA053548, 0x5D9B, 0x4918, {0x84, 0xF9, 0xC3, 0x28, 0xC9, 0xE4, 0x2F, 0x0F}};
// {37BC22B0-4597-433E-9C24-EA1A0F77D9F1}
inline constexpr IID IID_IVKPRecord = {0x37BC22B0, 0x4597, 0x433E, {0x9C, 0x24, 0xEA, 0x1A, 0x0F, 0x77, 0xD9, 0xF1}};

class IVKPRecord;
class IVKPTable;
class IVKPModel;

class IVKPEngine : public IUnknown
{
public:
    // A new, empty model. kind and outer are reserved: pass 0 and null.
    virtual HRESULT CreateModel(int kind, IUnknown *outer, IVKPModel **model) = 0;

protected:
    ~IVKPEngine() = default;
};

class IVKPModel : public IUnknown
{
public:
    // The table of that database and name; a table the model does not hold yet is created,
    // empty, so a fresh model offers every table its callers ask for.
    virtual HRESULT FindTable(const BSTR database, const BSTR table, IVKPTable **result) = 0;

protected:
    ~IVKPModel() = default;
};

// The model's file interface, asked for with IID_IVKPPersistFile.
class IVKPPersistFile : public IUnknown
{
public:
    // Replaces the model's content with the file's. On failure the model is unchanged and the
    // thread's error information says why: VKP_E_FILENOTFOUND, VKP_E_BADFILE (damaged or
    // truncated), E_FAIL (unreadable). reserved and flags are accepted and ignored.
    virtual HRESULT LoadFromFile(const BSTR path, void *reserved, int flags) = 0;
    // Writes the whole model to a temporary file beside the target and renames it over the
    // target, so an interrupted save leaves the previous file intact. The two flags are
    // accepted and ignored. E_FAIL with error information when the file cannot be written.
    virtual HRESULT SaveToFile(const BSTR path, int flag1, int flag2) = 0;

protected:
    ~IVKPPersistFile() = default;
};

class IVKPTable : public IUnknown
{
public:
    // A new record that belongs to no table yet.
    virtual HRESULT NewRecord(IVKPRecord **record) = 0;
    // Appends a record made by NewRecord that is in no table; E_INVALIDARG otherwise.
    virtual HRESULT AppendRecord(IVKPRecord *record) = 0;
    virtual HRESULT RecordCount(int *count) = 0;
    // E_INVALIDARG for an index outside 0 .. count - 1.
    virtual HRESULT RecordAt(int index, IVKPRecord **record) = 0;

protected:
    ~IVKPTable() = default;
};

// Fields are named (exact names) and typed by the last value set; a field never set reads as
// an empty text, 0 or false. A field read as another type is converted: integers and booleans
// as their decimal text, texts as their integer value (0 when not a number).
class IVKPRecord : public IUnknown
{
public:
    virtual HRESULT GetText(const BSTR field, BSTR *value) = 0;
    virtual HRESULT SetText(const BSTR field, const BSTR value) = 0;
    virtual HRESULT GetInteger(const BSTR field, int *value) = 0;
    virtual HRESULT SetInteger(const BSTR field, int value) = 0;
    virtual HRESULT GetBoolean(const BSTR field, bool *value) = 0;
    virtual HRESULT SetBoolean(const BSTR field, bool value) = 0;

protected:
    ~IVKPRecord() = default;
};

// The library's entry: stores a new engine carrying one reference for the caller.
extern "C" {
using GetVKPEngineFunction = HRESULT (*)(IVKPEngine **engine);
}
