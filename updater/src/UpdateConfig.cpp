/*
 * Builds the two forms of the description's address, reads the fetched XML into an UpdateConfig
 * and compares version numbers. parseConfigXml takes its values through getChildElementText, which
 * throws when a required element is missing; the parser catches that and answers false. The
 * command line's options decide which values come from the XML and which from the caller. The
 * configuration is filled field by field, so after a false result it may be partly written and
 * must not be used.
 */
#include "UpdateConfig.h"

#include "GLog.h"
#include "GUtil.h"
#include "PlainName.h"
#include "Util.h"

#include <tinyxml.h>

#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <vector>

namespace hopvane {
namespace {
std::wstring withSlash(std::wstring text)
{
    if (!endsWith(text, L"/", false) && !endsWith(text, L"\\", false))
        text += L'/';
    return text;
}

std::vector<std::wstring> versionParts(const std::wstring &version)
{
    // A run of dots is one separator; a leading dot gives an empty first part.
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = version.find(L'.', start);
        if (dot == std::wstring::npos) {
            if (start < version.size())
                parts.push_back(version.substr(start));
            break;
        }
        parts.push_back(version.substr(start, dot - start));
        // Skips the whole run of dots: "1..2" gives "1" and "2". A trailing dot adds no part, so
        // "1.2." splits like "1.2".
        start = version.find_first_not_of(L'.', dot);
        if (start == std::wstring::npos)
            break;
    }
    return parts;
}

// Reads up to the first non-digit: "10b" counts as 10, and an empty part or one of letters as 0.
unsigned long versionNumber(const std::wstring &part)
{
    return std::wcstoul(part.c_str(), nullptr, 10);
}
} // namespace

std::wstring buildConfigUrl(const UpdateParams &params)
{
    std::wstring version = params.version;
    replaceAll(version, L".", L"-");
    const std::wstring encoded = CUtil::URLEncode(params.userInfo);
    std::wstring url = params.serverUrl;
    if (!url.empty() && !endsWith(url, L"/", false))
        url += L'/';
    // With area 12 and version 3.1.0 the part after the server is "12/3-1-0?jsonstr=" followed by
    // the encoded user information.
    url += std::to_wstring(params.areaId) + L'/' + version + L"?jsonstr=" + encoded;
    GLOG(toNarrow(url));
    return url;
}

std::wstring buildPlainConfigUrl(const UpdateParams &params)
{
    std::wstring url = params.serverUrl;
    if (!endsWith(url, L"/", false))
        url += L'/';
    return url + params.version + L"/config.xml";
}

std::string getChildElementText(const TiXmlElement *element, const char *name, bool required)
{
    // GetText yields text only when it is the element's first child, so an element that starts
    // with a nested element counts as missing, just as an empty one does.
    const TiXmlElement *child = element->FirstChildElement(name);
    const char *text = child ? child->GetText() : nullptr;
    if (text && *text)
        return text;
    if (required) {
        // The element's address goes into the log ahead of the missing name, to tell apart parents
        // that lack the same child.
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<const void *>(element));
        GLOG_WARNING(address);
        GLOG_WARNING(name);
        throw std::runtime_error(name);
    }
    return std::string();
}

bool parseConfigXml(const std::string &text, UpdateConfig &config, const UpdateParams &params)
{
    // The text is GBK by now, whatever its declaration says; read byte by byte, a GBK trail byte
    // is never one of XML's markup characters.
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement *root = document.RootElement();
    if (document.Error() || !root)
        return false;
    std::wstring rootName = toWide(root->ValueStr());
    toLowerInPlace(rootName);
    if (rootName != L"autoupdate")
        return false;

    const auto wide
        = [root](const char *name, bool required) { return toWide(getChildElementText(root, name, required)); };
    std::wstring downloadType = wide("DownloadType", false);
    toLowerInPlace(downloadType);
    // Anything but "pack", a missing element included, gives 1; the strategy below falls back to 2
    // in the same way.
    config.downloadType = downloadType == L"pack" ? 0 : 1;
    std::wstring strategy = wide("CompareStrategy", false);
    toLowerInPlace(strategy);
    config.compareStrategy = strategy == L"normal" ? 0 : strategy == L"all" ? 1 : 2;

    // In the service form the package address and the version that names the folder come from the
    // XML; otherwise both come from the caller's options.
    const bool serviceForm = params.appId == 5;
    try {
        config.productVersion = wide("ProductVersion", true);
        config.productMainFile = wide("ProductMainFile", true);
        if (serviceForm)
            config.uri = wide("URI", true);
        else
            config.uri = withSlash(params.serverUrl) + params.version + L'/';
        // DownloadPath is required only without a save path from the command line; with one, the
        // element isn't even looked up.
        const std::wstring folder = params.savePath.empty() ? wide("DownloadPath", true) : params.savePath;
        // The version names a folder: one that could lead elsewhere ("..", a separator) makes
        // the description unusable.
        const std::wstring &version = serviceForm ? config.productVersion : params.version;
        if (!names::isPlainName(version)) {
            GLOG_WARNING("the version is no plain folder name: " << toNarrow(version));
            return false;
        }
        // Folder "/data/up" and version "2.4" give "/data/up/2.4", without a closing separator.
        config.downloadPath = withSlash(folder) + version;

        // Only the first PackFile is read. Its absence returns false without the warning entries a
        // missing required text writes.
        const TiXmlElement *pack = root->FirstChildElement("PackFile");
        if (!pack)
            return false;
        const auto packText
            = [pack](const char *name, bool required) { return toWide(getChildElementText(pack, name, required)); };
        config.pack.version = packText("Version", true);
        config.pack.webName = packText("WebName", true);
        config.pack.localName = packText("LocalName", false);
        config.pack.fileMd5 = packText("filemd5", true);
        config.pack.zipMd5 = packText("zipmd5", false);
    } catch (const std::runtime_error &) {
        return false;
    }
    return true;
}

bool compareVersion(const std::wstring &local, const std::wstring &remote)
{
    GLOG("LocalFileVersion: " << toNarrow(local));
    GLOG("RemoteFileVersion: " << toNarrow(remote));
    const std::vector<std::wstring> localParts = versionParts(local);
    const std::vector<std::wstring> remoteParts = versionParts(remote);
    for (std::size_t i = 0; i < localParts.size(); ++i) {
        if (i >= remoteParts.size())
            return false;
        const unsigned long localNumber = versionNumber(localParts[i]);
        const unsigned long remoteNumber = versionNumber(remoteParts[i]);
        if (remoteNumber < localNumber)
            return false;
        if (remoteNumber > localNumber)
            return true;
    }
    return remoteParts.size() > localParts.size();
}

} // namespace hopvane
