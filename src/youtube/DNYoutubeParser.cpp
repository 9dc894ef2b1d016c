/*
 * Loads the analysis library from a path, has it examine an address and turns its record into a
 * link node with picture segments and one separate sound. The calls keep a fixed order:
 * initialize, fetch function and proxy, the query, copying the result, then uninstall. Other parts
 * pick the segment that best fits the user's favourite format and resolution, decide which copy of
 * the library to load, and replace the user's copy with a downloaded one, checking at most once a
 * day whether its record layout is newer than the program knows.
 */
#include "youtube/DNYoutubeParser.h"

#include <cmath>
#include <cstring>

#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "http/NXHTTPRequest.h"
#include "onlinevideo.h"
#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URL.h"
#include "youtube/DNYoutubeFetch.h"
#include "youtube/DNYoutubeJobThreads.h"

namespace {

// A fixed field of the record, read no further than its end.
std::string fieldText(const char* field, std::size_t capacity) {
    // A field filled to its last byte has no terminating zero; strnlen then gives the full
    // capacity.
    return std::string(field, strnlen(field, capacity));
}

// The leading decimal digits as a number; 0 when there are none.
int leadingNumber(const std::string& text) {
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Stops long before the number could overflow: "1080p60" gives 1080, "audio" gives 0, and
        // "1234567" ends as 123456.
        if (value > 100000) break;
    }
    return int(value);
}

// The user's copy of the library, kept beside the program's other data.
std::string userLibraryPath() {
    return platform::StandardFolders::dataHome() + "/Quillora/Vantrel/onlinevideo.so";
}

// Copies everything out of the library's record, so that the link stays valid after uninstall.
// Sound streams are only candidates for the link's single separate sound; the others become
// segments in the order of the record.
DNYoutubeLinkNodePtr linkFromRecord(const DNOnlineVideoInfo& info, const std::string& address,
                                    bool* tooManyParts) {
    auto link = DNYoutubeLinkNode::linkNode();
    link->setSourceURL(address);
    link->setTitle(fieldText(info.title, sizeof info.title));
    DNLog("Parse Youtube Video Title: %s", link->title().c_str());
    link->setCovers({fieldText(info.cover1, sizeof info.cover1), fieldText(info.cover2, sizeof info.cover2)});
    link->setDuration(std::max(0, info.duration));
    std::vector<DNYoutubeVideoSegmentPtr> segments;
    double bestAudioSize = 0;
    const auto streamCount =
        std::min<std::uint32_t>(std::uint32_t(info.streamCount), DNOnlineVideoMaxStreams);
    for (std::uint32_t i = 0; info.streams != nullptr && i < streamCount; ++i) {
        const DNOnlineVideoStream* stream = info.streams[i];
        // The negated comparison also drops a size that is not a number, since such a comparison
        // is false.
        if (stream == nullptr || !(stream->size >= 1.0)) continue;
        const std::string codec = fieldText(stream->codec, sizeof stream->codec);
        if (platform::equalsIgnoringASCIICase(codec, "vp9")) continue;
        std::vector<std::string> urls;
        // A stream with more parts than a record may carry is passed over: read in part, it
        // would download short.
        const auto urlCount = std::uint32_t(stream->urlCount);
        if (urlCount > DNOnlineVideoMaxURLs) {
            *tooManyParts = true;
            continue;
        }
        for (std::uint32_t k = 0; stream->urls != nullptr && k < urlCount; ++k)
            if (stream->urls[k] != nullptr) urls.emplace_back(stream->urls[k]);
        if (urls.empty()) continue;
        const std::string quality = fieldText(stream->quality, sizeof stream->quality);
        if (quality == "audio") {
            // Only AAC sound is considered, and the largest wins. Of two equal sizes the first
            // stays, because the comparison is strict.
            if (platform::equalsIgnoringASCIICase(codec, "aac") && stream->size > bestAudioSize) {
                bestAudioSize = stream->size;
                link->setBiggestSizeOfAudioStream(urls);
                link->setAudioStreamSize(stream->size);
            }
            continue;
        }
        auto segment = std::make_shared<DNYoutubeVideoSegment>();
        segment->setResolution(leadingNumber(quality));
        segment->setVideoSize(stream->size);
        segment->setContainerFormat(fieldText(stream->container, sizeof stream->container));
        segment->setVideoFormat(codec);
        segment->setVideoURLs(std::move(urls));
        segments.push_back(std::move(segment));
    }
    // Done after the loop, because the best sound may come later in the record than a picture. A
    // picture of 80000000 bytes with sound of 5000000 is then shown as 85000000, the total that
    // the job downloads.
    for (auto& segment : segments) segment->setVideoSize(segment->videoSize() + link->audioStreamSize());
    link->setVideosSegments(std::move(segments));
    return link;
}

}  // namespace

DNYoutubeLinkNodePtr DNYoutubeParser::analysisYoutubeWebSource(const std::string& address,
                                                               const std::string& dylibPath, bool* tryAgain,
                                                               std::string* failure) {
    return analysisYoutubeWebSource(address, dylibPath, tryAgain, failure,
                                    *DNSetting::shareSetting()->downloadSetting());
}

// Returns null on failure, with the reason in failure. Both out-pointers may be null. tryAgain is
// only ever set to true, so the caller has to clear it before the call.
DNYoutubeLinkNodePtr DNYoutubeParser::analysisYoutubeWebSource(const std::string& address,
                                                               const std::string& dylibPath, bool* tryAgain,
                                                               std::string* failure,
                                                               const NXVideoDownloadSetting& setting) {
    auto fail = [failure](const std::string& reason) -> DNYoutubeLinkNodePtr {
        if (failure != nullptr) *failure = reason;
        return nullptr;
    };
    if (address.empty()) return fail("No address was given.");
    DNLog("dy path:%s", dylibPath.c_str());
    // Has to outlive every use of the function pointers taken from it below.
    platform::DynamicLibrary library(dylibPath);
    if (!library.isOpen()) {
        DNLog("open dylib failed: %s", library.errorString().c_str());
        return fail("The video analysis is missing or cannot be loaded.");
    }
    auto getVersion = library.function<DNOnlineVideoGetVersionFunction>("GetVersion");
    auto initialize = library.function<DNOnlineVideoInitializeFunction>("initialize");
    auto getInfo = library.function<DNOnlineVideoGetInfoFunction>("get_online_video_info_20120922");
    auto freeInfo = library.function<DNOnlineVideoFreeInfoFunction>("free_online_video_info_20120922");
    auto uninstall = library.function<DNOnlineVideoUninstallFunction>("uninstall");
    // These five are required. The fetch, proxy and last-error functions are looked up one by one
    // later and skipped when the library does not have them.
    if (!getVersion || !initialize || !getInfo || !freeInfo || !uninstall) {
        DNLog("get function address failed");
        return fail("The video analysis is damaged.");
    }
    const char* version = getVersion();
    DNLog("Youtube Parser library Version: %s", version != nullptr ? version : "(none)");
    if (initialize() == 0) return fail("The video analysis cannot start.");
    // Set before the query, so that the library's requests go through the program's HTTP client
    // and end when the job is cancelled.
    if (auto setFetch = library.function<DNOnlineVideoSetFetchFunction>("SetFetchFunction"))
        setFetch(DNYoutubeFetch, nullptr);
    if (auto setProxy = library.function<DNOnlineVideoSetProxyFunction>("SetProxy")) {
        // The proxy is set for every analysis, so that one made after the option was turned off
        // goes direct again.
        const bool proxied = setting.isProxyEnabled() && !setting.proxyAddress().empty();
        // An empty string stands for a direct connection. The address "proxyhost" with port "8080"
        // becomes "proxyhost:8080".
        const std::string proxy = proxied ? setting.proxyAddress() + ":" + setting.proxyPort() : "";
        setProxy(proxy.c_str());
    }
    const DNOnlineVideoInfo* info = getInfo(address.c_str());
    if (info == nullptr) {
        std::string reason;
        if (auto lastError = library.function<DNOnlineVideoGetLastErrorFunction>("GetLastError")) {
            const char* text = lastError();
            // The text belongs to the library, so it is copied before uninstall, and no more than
            // 4096 bytes of it.
            if (text != nullptr) reason.assign(text, strnlen(text, 4096));
        }
        uninstall();
        DNLog("analysis of %s failed: %s", address.c_str(), reason.c_str());
        return fail(reason.empty() ? "There is no video at this address." : reason);
    }
    // The status is read while the record is still the library's to give; after uninstall nothing
    // may touch info.
    if (info->status == DNOnlineVideoStatusTryAgain) {
        uninstall();
        if (tryAgain != nullptr) *tryAgain = true;
        return fail("The video analysis asks to be tried again later.");
    }
    bool tooManyParts = false;
    auto link = linkFromRecord(*info, address, &tooManyParts);
    uninstall();
    // A record with sound alone also ends here, since sound makes no segment. Streams passed over
    // for too many parts matter only when no other picture is left.
    if (link->videosSegments().empty())
        return fail(tooManyParts ? "The video has more parts than can be downloaded."
                                 : "There is no video at this address.");
    return link;
}

std::size_t DNYoutubeParser::foundBestOneForApplePlatform(
    const std::vector<DNYoutubeVideoSegmentPtr>& segments) {
    const auto setting = DNSetting::shareSetting()->downloadSetting();
    return foundBestOneForApplePlatform(segments, setting->favFormat(), setting->favResolution());
}

// Returns an index into segments. The container counts before the resolution: among segments of
// the favourite container the nearest resolution wins, and only when there are none does an equal
// resolution in another container count. Everything else gives 0, and so does an empty list, so
// the caller must check for that before using the index.
std::size_t DNYoutubeParser::foundBestOneForApplePlatform(
    const std::vector<DNYoutubeVideoSegmentPtr>& segments, const std::string& favFormat,
    const std::string& favResolution) {
    if (segments.empty()) {
        DNLog("nodes is empty");
        return 0;
    }
    const bool highest = favResolution == "Highest Definition";
    // The last character is taken off as the unit: "720p" gives 720. An empty favourite gives 0,
    // so the lowest resolution is then the nearest.
    const float target =
        favResolution.empty()
            ? 0.0f
            : std::strtof(favResolution.substr(0, favResolution.size() - 1).c_str(), nullptr);
    auto distance = [target](const DNYoutubeVideoSegmentPtr& segment) {
        return std::fabs(float(segment->resolution()) - target);
    };
    std::vector<std::size_t> matching;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Only the segment's side is lowered, so favFormat has to come in lower case to match.
        const std::string container = platform::lowercaseASCII(segments[i]->containerFormat());
        if (container == favFormat) matching.push_back(i);
    }
    // Answered by position, without comparing resolutions: the first segment of the favourite
    // container, or else the first of all.
    if (highest) return matching.empty() ? 0 : matching.front();
    if (!matching.empty()) {
        std::size_t best = 0;
        float bestDistance = 1000000.0f;
        for (std::size_t index : matching) {
            const float d = distance(segments[index]);
            if (d < 1.0f) return index;
            // For a target of 720, resolutions 1080 and 480 lie 360 and 240 away, so 480 is taken.
            // At equal distance the earlier segment stays.
            if (d < bestDistance) bestDistance = d, best = index;
        }
        return best;
    }
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (distance(segments[i]) < 1.0f) return i;
    return 0;
}

bool DNYoutubeParser::needUpdateYoutubeDownloader() {
    return needUpdateYoutubeDownloader(platform::UserDefaults::standard(), platform::Date::now(), [] {
        return DNYoutubeParseController::downloadLatestYoutubeParseLib("");
    });
}

// Fetches at most once per calendar day, and answers true only when a library was fetched and its
// record layout calls for a newer program.
bool DNYoutubeParser::needUpdateYoutubeDownloader(platform::UserDefaults& defaults,
                                                  const platform::Date& today,
                                                  const std::function<bool()>& fetchNewerLibrary) {
    constexpr const char* kCheckDateKey = "youtube_dylib_check_date";
    const std::string day = platform::DateFormatter("yyyy-MM-dd").stringFromDate(today);
    if (defaults.stringForKey(kCheckDateKey) == day) return false;
    bool needed = false;
    // Asks for the path again after the fetch, because the user's copy may exist only since then.
    if (fetchNewerLibrary())
        needed = needUpdateYoutubeDownloaderForLib(DNYoutubeParseController::youtubeParseDylibPath(false));
    // Noted even when the fetch failed, so the next attempt waits until the date changes.
    defaults.setString(day, kCheckDateKey);
    defaults.synchronize();
    return needed;
}

bool DNYoutubeParser::needUpdateYoutubeDownloaderForLib(const std::string& dylibPath) {
    platform::DynamicLibrary library(dylibPath);
    if (!library.isOpen()) {
        DNLog("open dylib failed");
        return false;
    }
    auto structVersion = library.function<DNOnlineVideoGetStructVersionFunction>("GetStructVersion");
    // A library that loads but cannot name its record layout counts as needing an update, while
    // one that does not load at all gives false.
    if (!structVersion) {
        DNLog("can not get struct version of dylib");
        return true;
    }
    // Only a higher number counts: if the program knows layout 3, a library with 4 gives true, and
    // one with 3 or 2 gives false.
    return structVersion() > DNOnlineVideoStructVersion;
}

// The user's copy goes before the bundled one whenever the file exists. useBundled passes over it,
// and the bundled path is returned without a check that the file is there.
std::string DNYoutubeParseController::youtubeParseDylibPath(bool useBundled) {
    const std::string bundled = platform::FileManager::appendingPathComponent(
        platform::Bundle::main().frameworksPath(), "onlinevideo.so");
    if (useBundled) return bundled;
    const std::string user = userLibraryPath();
    if (platform::FileManager::fileExists(user)) {
        DNLog("User DIR Dylib: %s", user.c_str());
        return user;
    }
    DNLog("Application fws Dylib: %s", bundled.c_str());
    return bundled;
}

bool DNYoutubeParseController::downloadLatestYoutubeParseLib(const std::string& address) {
    const auto url = platform::net::URL::URLWithString(address);
    // An empty address or a scheme other than http and https ends here, before any request is
    // made.
    if (address.empty() || !url || (url->scheme() != "http" && url->scheme() != "https")) return false;
    auto request = NXHTTPRequest::requestWithURL(*url);
    if (!DNYoutubeJobThreads::runRequest(request)) return false;
    const auto body = request->responseData();
    // The user's copy is touched only after a 200 answer with a body. An error, another status or
    // an empty body leaves the present copy in place.
    if (request->error() || request->responseStatusCode() != 200 || !body || body->empty()) return false;
    // On a first download the folder may not exist yet. Its result is not looked at, since the
    // write that follows reports the failure.
    platform::FileManager::createDirectory(
        platform::FileManager::deletingLastPathComponent(userLibraryPath()));
    return platform::FileManager::writeAtomically(userLibraryPath(), *body);
}

// True means that the address parses, has the scheme http or https and names a host; anything else
// gives false.
bool DNYoutubeParseController::isURLInvalied(const std::string& address) {
    const auto url = platform::net::URL::URLWithString(address);
    return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}
