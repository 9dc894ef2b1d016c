// What the online-video tests share: the media made once per build tree, one loopback server
// serving them under /media/, and analysis on a thread of its own as the program runs it.
#pragma once

#include <memory>
#include <string>

#include "LocalServer.h"
#include "youtube/DNYoutubeLinkNode.h"

class NXVideoDownloadSetting;

namespace youtubetest {

// The folder of fixture media (made on first use).
const std::string& mediaFolder();
// The server of this test process, started on first use.
vantrel::testing::LocalServer& server();
// "http://127.0.0.1:<port>/media/<path>"
std::string mediaURL(const std::string& path);

struct AnalysisOutcome {
    DNYoutubeLinkNodePtr link;
    std::string failure;
    bool tryAgain = false;
};
// Analyses the address with the bundled library on a separate thread, with fresh settings or
// those given.
AnalysisOutcome analyse(const std::string& address, const NXVideoDownloadSetting* setting = nullptr);

std::string ffprobe(const std::string& path, const std::string& entries);

}  // namespace youtubetest
