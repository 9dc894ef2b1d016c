// The online engine's HLS reader on playlists as a server sends them. The input is the playlist at
// the address analysed, and every other playlist it names answers with the same text (a master's
// variants read it as their media playlist); segments and keys answer 404.
#include <cstdint>

#include "FuzzSupport.h"
#include "OnlineVideoFuzzSupport.h"

namespace vantrel::fuzz {

void writeSeeds(const std::string& folder) {
    addSeed(folder, "master.m3u8",
            "#EXTM3U\n"
            "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"sound\",NAME=\"English\",DEFAULT=YES,URI=\"audio.m3u8\"\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=300000,RESOLUTION=160x120,CODECS=\"avc1.42c00c,mp4a.40.2\","
            "AUDIO=\"sound\"\nv120.m3u8\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=600000,RESOLUTION=320x240,CODECS=\"hvc1.1.6.L93,ec-3\"\n"
            "../v240/index.m3u8?token=a%20b\n"
            "#EXTINF:1.0,\nsegment-0.ts\n#EXTINF:0.96,\n/root/segment-1.ts\n#EXT-X-ENDLIST\n");
    addSeed(folder, "media-fmp4.m3u8",
            "#EXTM3U\r\n#EXT-X-VERSION:7\r\n#EXT-X-TARGETDURATION:2\r\n#EXT-X-PLAYLIST-TYPE:VOD\r\n"
            "#EXT-X-MAP:URI=\"init.mp4\"\r\n#EXT-X-STREAM-INF:RESOLUTION=640x360,CODECS=\"avc1.64001f\"\r\n"
            "#EXTINF:2.002,title\r\npart-0.m4s\r\n#EXTINF:1.5,\r\nhttps://cdn.test/part-1.m4s\r\n"
            "#EXT-X-KEY:METHOD=NONE\r\n#EXT-X-ENDLIST\r\n");
    addSeed(folder, "refused.m3u8",
            "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n#EXT-X-BYTERANGE:1000@0\n"
            "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"720@0\"\n#EXTINF:1.0,\nall.ts\n");
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    const std::string text(bytesOf(data, size));
    online::answerFetches([&text](const std::string& url) -> std::optional<std::string> {
        const std::string path = url.substr(0, url.find_first_of("?#"));
        if (path.size() >= 5 && path.compare(path.size() - 5, 5, ".m3u8") == 0) return text;
        return std::nullopt;
    });
    online::checkAnalysis([&] { return onlinevideo::analyseHLS("http://fuzz.test/a/master.m3u8", text); });
    return 0;
}
