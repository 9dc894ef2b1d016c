/*
 * Supplies the online-video tests with generated media, a loopback server over that media, and
 * helpers for analysis and probing. Nothing is made until it is asked for: a media URL needs the
 * server, and the server needs the folder, so the fixture script runs before the server is
 * constructed. Both live in function statics and are shared by the whole process.
 */
#include "YoutubeTestSupport.h"

#include <cstdio>
#include <thread>

#include "Utilities/NXVideoDownloadSetting.h"
#include "support/TestEnvironment.h"
#include "youtube/DNYoutubeParser.h"

namespace youtubetest {

const std::string& mediaFolder() {
    static const std::string folder = [] {
        vantrel::testing::runFixtureScript(
            std::string(VANTREL_TEST_SOURCE_DIR) + "/fixtures/make-online-video-media.sh",
            std::string("'") + ONLINE_VIDEO_FIXTURE_DIR + "'");
        return std::string(ONLINE_VIDEO_FIXTURE_DIR);
    }();
    return folder;
}

vantrel::testing::LocalServer& server() {
    // Held by a pointer that is not deleted, so no server destructor runs during static
    // destruction.
    static auto* local = new vantrel::testing::LocalServer(false, mediaFolder());
    return *local;
}

std::string mediaURL(const std::string& path) {
    return server().url("/media/" + path);
}

AnalysisOutcome analyse(const std::string& address, const NXVideoDownloadSetting* given) {
    AnalysisOutcome outcome;
    NXVideoDownloadSetting fresh;
    const NXVideoDownloadSetting& setting = given != nullptr ? *given : fresh;
    // Joined at once, so the captured references outlive the thread and the outcome is complete
    // when returned.
    std::thread([&] {
        outcome.link = DNYoutubeParser::analysisYoutubeWebSource(
            address, DNYoutubeParseController::youtubeParseDylibPath(true), &outcome.tryAgain,
            &outcome.failure, setting);
    }).join();
    return outcome;
}

std::string ffprobe(const std::string& path, const std::string& entries) {
    const std::string command =
        "ffprobe -v error -show_entries '" + entries + "' -of csv=p=0 '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

}  // namespace youtubetest
