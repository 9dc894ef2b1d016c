// DNYoutubeParser: turns an address into a DNYoutubeLinkNode through the online-video analysis
// library, and picks the default choice from the user's preferred format and resolution.
// Stateless: every analysis loads, uses and closes the library on the calling thread (an analysis
// thread, never the main thread: the library fetches synchronously).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "youtube/DNYoutubeLinkNode.h"

class NXVideoDownloadSetting;
namespace platform {
class UserDefaults;
struct Date;
}  // namespace platform

class DNYoutubeParser {
public:
    // The analysed link, or null: then *failure (when given) says why in words for the user, and
    // *tryAgain becomes true when the library asked to be asked again later.
    static DNYoutubeLinkNodePtr analysisYoutubeWebSource(const std::string& address,
                                                         const std::string& dylibPath, bool* tryAgain,
                                                         std::string* failure = nullptr);
    static DNYoutubeLinkNodePtr analysisYoutubeWebSource(const std::string& address,
                                                         const std::string& dylibPath, bool* tryAgain,
                                                         std::string* failure,
                                                         const NXVideoDownloadSetting& setting);
    // The index of the default choice among segments (which must not be empty), by the settings'
    // favFormat and favResolution.
    static std::size_t foundBestOneForApplePlatform(const std::vector<DNYoutubeVideoSegmentPtr>& segments);
    static std::size_t foundBestOneForApplePlatform(const std::vector<DNYoutubeVideoSegmentPtr>& segments,
                                                    const std::string& favFormat,
                                                    const std::string& favResolution);
    // The once-a-day test whether a newer library is needed, noted under "youtube_dylib_check_date"
    // in the defaults: asks for a newer library and, when one came, whether it is newer than this
    // program reads. A second call on the same day does nothing and answers false.
    static bool needUpdateYoutubeDownloader();
    // The same with the request for a newer library given: true when one was kept as the user's
    // copy (the program asks downloadLatestYoutubeParseLib, which has no source to fetch from).
    static bool needUpdateYoutubeDownloader(platform::UserDefaults& defaults, const platform::Date& today,
                                            const std::function<bool()>& fetchNewerLibrary);
    // Whether the library at the path lays out its records in a newer way than this program reads.
    static bool needUpdateYoutubeDownloaderForLib(const std::string& dylibPath);
};

class DNYoutubeParseController {
public:
    // The bundled library, or (with useBundled false) the user's copy when there is one.
    static std::string youtubeParseDylibPath(bool useBundled);
    // Whether the analysis takes the address: any http or https address.
    static bool isURLInvalied(const std::string& address);
    // Fetches a newer library from the address and keeps it as the user's copy. No source of newer
    // libraries is set up: an empty address answers false without fetching.
    static bool downloadLatestYoutubeParseLib(const std::string& address);
};
