// The operation recorder's automation interfaces, shared by the recorder library and the
// programs that load it: class and interface ids and both interfaces in virtual-table order.
// Free of Qt. Every method returns an HRESULT; [out] results are longs.
#pragma once

#include "Dispatch.h"

// Type library PondrelLib {315AE758-96A2-415E-8CBC-624D3FA8D3EE}, version 1.0.
constexpr GUID LIBID_PondrelLib = {0x315AE758, 0x96A2, 0x415E, {0x8C, 0xBC, 0x62, 0x4D, 0x3F, 0xA8, 0xD3, 0xEE}};
// {C24CE824-CFA1-41CA-8505-0C3D4CB3D0F2}
constexpr CLSID CLSID_RecordUserOperating
    = {0xC24CE824, 0xCFA1, 0x41CA, {0x85, 0x05, 0x0C, 0x3D, 0x4C, 0xB3, 0xD0, 0xF2}};
// {1342FDF4-E3F6-4875-808D-46DF46F1312D}
constexpr CLSID CLSID_UploadInfo = {0x1342FDF4, 0xE3F6, 0x4875, {0x80, 0x8D, 0x46, 0xDF, 0x46, 0xF1, 0x31, 0x2D}};
// {76A47AE7-4C4C-41DD-B3A7-0B6B5AAEA6B2}: registered, but no class object is served for it.
constexpr CLSID CLSID_CompReg = {0x76A47AE7, 0x4C4C, 0x41DD, {0xB3, 0xA7, 0x0B, 0x6B, 0x5A, 0xAE, 0xA6, 0xB2}};
// {607FB929-483F-490A-B033-E61E0A8EC084}
constexpr IID IID_IRecordUserOperating = {0x607FB929, 0x483F, 0x490A, {0xB0, 0x33, 0xE6, 0x1E, 0x0A, 0x8E, 0xC0, 0x84}};
// {7983E9DE-8241-4D60-98AA-4009D6755357}
constexpr IID IID_IUploadInfo = {0x7983E9DE, 0x8241, 0x4D60, {0x98, 0xAA, 0x40, 0x09, 0xD6, 0x75, 0x53, 0x57}};

class IUploadInfo : public IDispatch
{
public:
    // DISPID 1. 0 in *result when uploaded; a success returns S_FALSE.
    virtual HRESULT UploadRecord(BSTR record, long *result) = 0;
    // DISPID 2. Points the uploader at another address (one probe request on this thread).
    virtual HRESULT setUrl(BSTR url, long *result) = 0;

protected:
    ~IUploadInfo() = default;
};

class IRecordUserOperating : public IDispatch
{
public:
    // DISPID 1. 0 initialised, 1 no usable host file name, 2 initialisation failed.
    virtual HRESULT InitResources(long *result) = 0;
    // DISPID 2.
    virtual HRESULT UninitResources() = 0;
    // DISPID 3. 0 queued, 1 dropped (queue full); a null result records nothing.
    virtual HRESULT WriteRecord(BSTR loginName, BSTR functionName, BSTR functionData, BSTR remarks, BSTR pcFurtherInfo,
        BSTR targetProduct, BSTR tags, long *result)
        = 0;
    // DISPID 4 and 5.
    virtual HRESULT StartUpload() = 0;
    virtual HRESULT StopUpload() = 0;
    // DISPID 6. Uploads go through this object (one reference held) until freed or replaced.
    virtual HRESULT UploadCallBack(IUploadInfo *uploader, long *result) = 0;
    // DISPID 7.
    virtual HRESULT FreeUploadCallBack() = 0;

protected:
    ~IRecordUserOperating() = default;
};

// The library's entry the programs take by name.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID riid, void **object);
