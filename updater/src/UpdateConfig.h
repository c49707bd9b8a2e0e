// The update description "config.xml" the update service hands out: where to fetch it, how it
// is read, and whether the release it names is newer than the installed one.
#pragma once

#include "UpdateParams.h"

#include <string>

class TiXmlElement;

namespace hopvane {

struct PackFile
{
    std::wstring version;
    std::wstring localName; // for a zip: the file inside it to run; may be empty
    std::wstring webName;
    std::wstring zipMd5;
    std::wstring fileMd5;
};

struct UpdateConfig
{
    int downloadType = 1; // 0 for "pack"
    int compareStrategy = 2; // 0 "normal", 1 "all"
    std::wstring productVersion;
    std::wstring productMainFile;
    std::wstring uri; // address prefix of the package
    std::wstring downloadPath; // folder of the package, ending in the version
    PackFile pack;
};

// Service form: serverUrl "/" areaId "/" version with "-" for "." "?jsonstr=" encoded userInfo.
std::wstring buildConfigUrl(const UpdateParams &params);
// Plain form: serverUrl "/" version "/config.xml".
std::wstring buildPlainConfigUrl(const UpdateParams &params);
// `text` is the GBK body. False for malformed XML, a root other than "AutoUpdate" (any case),
// a missing required element (two warning entries each), no "PackFile", or a version (the
// download folder's last part) that is no plain name. "zipmd5" may be left
// out: the worker then checks the unpacked file to run against "filemd5".
bool parseConfigXml(const std::string &text, UpdateConfig &config, const UpdateParams &params);
// The text of the first child element `name`; empty when missing. A required one that is
// missing or empty writes two warning entries and throws std::runtime_error.
std::string getChildElementText(const TiXmlElement *element, const char *name, bool required);
// True when `remote` is newer than `local`: dotted numbers compared part by part, numerically.
bool compareVersion(const std::wstring &local, const std::wstring &remote);

} // namespace hopvane
