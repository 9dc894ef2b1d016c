// The online engine's reader of a page's tags (video and source elements, Open Graph and the
// title) on pages as a server sends them: the input is the page, and every address it names
// answers with one small DASH manifest, so that the reading of the page is what is exercised.
#include <cstdint>

#include "FuzzSupport.h"
#include "OnlineVideoFuzzSupport.h"

namespace vantrel::fuzz {
namespace {

const std::string kManifest =
    "<MPD type=\"static\" mediaPresentationDuration=\"PT2S\"><Period><AdaptationSet mimeType=\"video/mp4\" "
    "codecs=\"avc1.42c00c\" height=\"120\"><Representation id=\"0\" bandwidth=\"300000\"><SegmentList>"
    "<SegmentURL media=\"a.m4s\"/></SegmentList></Representation></AdaptationSet></Period></MPD>";

}  // namespace

void writeSeeds(const std::string& folder) {
    addSeed(
        folder, "video.html",
        "<!DOCTYPE html>\n<html><head><title> Trip &amp; more / day&#39;s one </title></head>\n<body>"
        "<video poster=\"../cover.png\" controls src=clip.mpd><source src='../clip.mpd' type=\"video/mp4\">"
        "<SOURCE SRC=\"//cdn.test/other.mpd\"/></video></body></html>\n");
    addSeed(folder, "og.html",
            "<html><head><meta property=\"og:title\" content=\"Harbour &quot;tour&quot;\">\n"
            "<meta property=\"og:image\" content=\"/media/cover.png\"><meta name=\"og:video:url\" "
            "content=\"/media/manifest.mpd?x=1&amp;y=2\"><meta property=og:video:secure_url "
            "content=https://a.test/v.mpd>"
            "</head><body>text<img src=a.png></body></html>");
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    const std::string page(bytesOf(data, size));
    online::answerFetches([](const std::string&) -> std::optional<std::string> { return kManifest; });
    online::checkAnalysis([&] { return onlinevideo::analysePage("http://fuzz.test/watch/page.html", page); });
    return 0;
}
