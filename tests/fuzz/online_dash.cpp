// The online engine's DASH reader on manifests as a server sends them: the input is the manifest;
// every segment it names answers 404, so a stream the manifest does not describe is refused.
#include <cstdint>

#include "FuzzSupport.h"
#include "OnlineVideoFuzzSupport.h"

namespace vantrel::fuzz {

void writeSeeds(const std::string& folder) {
    // Times here are in thousandths of a second. r="2" repeats the first segment twice more,
    // giving starts 0, 2000 and 4000; the second S has no t and follows on at 6000, ending at
    // 7500. Numbering from 3 makes these segments 3 to 6, and %05d writes the first as 00003. The
    // audio set has its template inside the Representation, and its id holds an escaped ampersand.
    addSeed(
        folder, "timeline.mpd",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- made by hand -->\n"
        "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
        "mediaPresentationDuration=\"PT1H2M3.5S\">"
        "<BaseURL>media/</BaseURL><Period id=\"0\"><AdaptationSet contentType=\"video\" "
        "mimeType=\"video/mp4\">"
        "<SegmentTemplate timescale=\"1000\" initialization=\"init-$RepresentationID$.m4s\" "
        "media=\"chunk-$RepresentationID$-$Number%05d$-$Time$-$Bandwidth$.m4s\" startNumber=\"3\">"
        "<SegmentTimeline><S t=\"0\" d=\"2000\" r=\"2\"/><S d=\"1500\"/></SegmentTimeline></SegmentTemplate>"
        "<Representation id=\"v1\" bandwidth=\"800000\" codecs=\"avc1.64001f\" width=\"640\" height=\"360\"/>"
        "<Representation id=\"v2\" bandwidth=\"1600000\" codecs=\"avc1.640028\" height=\"720\"/>"
        "</AdaptationSet><AdaptationSet mimeType=\"audio/mp4\" codecs=\"mp4a.40.2\">"
        "<Representation id=\"a&amp;1\" bandwidth=\"128000\"><SegmentTemplate duration=\"4\" "
        "media=\"$RepresentationID$/$Number$.m4s\" initialization=\"$RepresentationID$/init.m4s\"/>"
        "</Representation></AdaptationSet>"
        "<AdaptationSet mimeType=\"text/vtt\"><Representation id=\"s\"/></AdaptationSet></Period></MPD>\n");
    // Covers explicit segment lists and single-quoted attributes. Against the address analysed
    // below, /init.webm resolves to the server's root and ../b.webm to one folder above /a/. The
    // second Representation overrides the inherited height of 240 with 480 and names one whole
    // file instead of a list.
    addSeed(
        folder, "list.mpd",
        "<MPD type='static' mediaPresentationDuration='PT10S'><Period><AdaptationSet mimeType='video/webm' "
        "codecs='vp09.00.10.08' height='240'><Representation id='1' bandwidth='300000'><SegmentList>"
        "<Initialization sourceURL='/init.webm'/><SegmentURL media='a.webm'/><SegmentURL media='../b.webm'/>"
        "</SegmentList></Representation><Representation id='2' "
        "height='480'><BaseURL>http://cdn.test/whole.webm"
        "</BaseURL></Representation></AdaptationSet></Period></MPD>");
    // Puts several unusual traits in one small input: a dynamic type, two empty periods, an
    // adaptation set outside them and a content protection element.
    addSeed(
        folder, "refused.mpd",
        "<MPD type=\"dynamic\"><Period/><Period/><AdaptationSet><ContentProtection/></AdaptationSet></MPD>");
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    const std::string text(bytesOf(data, size));
    // Set before the analysis, since the analyser may fetch as soon as it runs. The callback
    // captures nothing, so it may stay installed after this call returns.
    online::answerFetches([](const std::string&) { return std::nullopt; });
    online::checkAnalysis([&] { return onlinevideo::analyseDASH("http://fuzz.test/a/manifest.mpd", text); });
    return 0;
}
