/*
 * Builds the key and value trees that the information window shows, one builder for media files
 * and one for DVDs. Each tree is a list of headings with facts under them; the small helpers above
 * the builders make the nodes and format the values. Tracks that are null are skipped before they
 * are numbered, so the numbers on screen run without gaps. A tree is a snapshot of texts: it keeps
 * no link to the node it was read from and must be built again after a change.
 */
#include "app/mediaInfo/NXMediaInfoTree.h"

#include <fmt/core.h>

#include "Utilities/Utilities.h"
#include "controls/DNShownLanguageName.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTAudio.h"
#include "model/DNDVDTSubtitle.h"
#include "model/DNDVDTVideo.h"
#include "model/DNDVDTitle.h"
#include "model/DNDVDTitleSetting.h"
#include "model/DNFileNode.h"
#include "model/DNTAudio.h"
#include "model/DNTSubtitle.h"
#include "model/DNTVideo.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/kit/LocalizedStrings.h"

namespace {

using platform::localizedString;

// A one-letter code or an empty text tells the user nothing.
std::string knownOrUnknown(const std::string& text) {
    std::size_t characters = 0;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only first bytes are counted.
        // "é" has two bytes but counts as 1 and becomes the unknown text, while "en" and "中文"
        // count as 2 and are kept.
        if ((c & 0xC0) != 0x80) ++characters;
    }
    return characters >= 2 ? text : localizedString("Unknown");
}

// The key is used as given, unlike in fact, so a caller that wants it translated does that first.
// The value is never set and stays empty.
std::shared_ptr<NXObjKV> heading(const std::string& key, NXObjKV::Children children) {
    auto node = NXObjKV::kv();
    node->setKey(key);
    node->setChildren(std::move(children));
    return node;
}

std::shared_ptr<NXObjKV> fact(const std::string& key, std::string value) {
    return NXObjKV::kvWithKey_Value(localizedString(key), std::move(value));
}

std::string numbered(const char* format, std::size_t n) {
    // The format is translated before the number is filled in, so a translation decides where the
    // number stands.
    return DNFilledFormat(localizedString(format), {std::to_string(n)});
}

std::string kbps(double bitsPerSecond) {
    // Uses 1000 bits to the kilobit and no decimals: 1411200 gives "1411 Kbps".
    return fmt::format("{:.0f} Kbps", bitsPerSecond / 1000.0);
}

// A ratio as the file names it ("16:9", "2.40:1"), its decimals in the interface language's mark.
std::string shownAspectRatio(const std::string& ratio) {
    const std::size_t colon = ratio.find(':');
    if (colon == std::string::npos) return platform::localizedDecimalText(ratio);
    // Each side is converted by itself and the colon is put back unchanged: with a decimal comma
    // "2.40:1" becomes "2,40:1".
    return platform::localizedDecimalText(ratio.substr(0, colon)) + ":" +
           platform::localizedDecimalText(ratio.substr(colon + 1));
}

// Describes one DVD title: the video stream its setting picks, the duration, then a heading for
// each audio stream and each subtitle of the disc. A title without a setting uses its first video
// stream.
std::shared_ptr<NXObjKV> titleNode(const DNDVDTitle& title) {
    NXObjKV::Children facts;
    const auto& videos = title.videoTracks();
    const std::int32_t videoIndex = title.setting() ? title.setting()->videoIndex() : 0;
    // A setting can name a stream the title lacks; nothing past the list is read then.
    if (videoIndex >= 0 && static_cast<std::size_t>(videoIndex) < videos.size() && videos[videoIndex]) {
        const auto& video = *videos[videoIndex];
        facts.push_back(NXObjKV::kvWithKey_Value("Codec", video.videoCodec()));
        facts.push_back(NXObjKV::kvWithKey_Value(
            "Resolution",
            fmt::format("{:.0f}x{:.0f}", video.videoResolution().width, video.videoResolution().height)));
    } else {
        // Both rows are still added, so each title lists the same facts in the same order.
        facts.push_back(NXObjKV::kvWithKey_Value("Codec", localizedString("Unknown")));
        facts.push_back(NXObjKV::kvWithKey_Value("Resolution", localizedString("Unknown")));
    }
    facts.push_back(NXObjKV::kvWithKey_Value("Duration", DNTimeStringFromSeconds(title.length())));
    std::size_t n = 0;
    for (const auto& audio : title.audioTracks()) {
        if (!audio) continue;
        facts.push_back(heading(
            fmt::format("Audio {}", ++n),
            {NXObjKV::kvWithKey_Value("Codec", audio->audioCodec()),
             NXObjKV::kvWithKey_Value("Channels", std::to_string(audio->channel())),
             NXObjKV::kvWithKey_Value("Language", knownOrUnknown(DNShownLanguageName(audio->audioLang())))}));
    }
    // Subtitles are numbered from 1 again, apart from the audio streams.
    n = 0;
    for (const auto& subtitle : title.subtitleTracks()) {
        // Subtitle files added by the user are not facts of the disc.
        if (!subtitle || typeid(*subtitle) != typeid(DNDVDTSubtitle)) continue;
        facts.push_back(heading(fmt::format("Subtitle {}", ++n),
                                {NXObjKV::kvWithKey_Value("Index", std::to_string(subtitle->index())),
                                 NXObjKV::kvWithKey_Value("Language", knownOrUnknown(DNShownLanguageName(
                                                                          subtitle->subtitleName())))}));
    }
    // Title indexes start at 0 but are shown from 1, so index 0 becomes "Title 1".
    return heading(numbered("Title %d", static_cast<std::size_t>(title.index()) + 1), std::move(facts));
}

}  // namespace

// The order of the result is the order on screen: the general facts, then video, audio and
// subtitle streams, each in the file's own order.
NXObjKV::Children NXMediaInfoTreeOfFile(const DNFileNode& file) {
    const auto& videos = file.videoTracks();
    const auto& audios = file.audioTracks();
    const auto& subtitles = file.subtitleTracks();
    NXObjKV::Children tree;
    tree.push_back(
        heading(localizedString("General"),
                {fact("Total Video Streams", std::to_string(videos.size())),
                 fact("Total Audio Streams", std::to_string(audios.size())),
                 fact("Total Subtitle Streams", std::to_string(subtitles.size())),
                 fact("Duration",
                      !videos.empty() && videos.front() ? videos.front()->durationString()
                                                        : localizedString("Unknown"))}));
    std::size_t n = 0;
    for (const auto& video : videos) {
        if (!video) continue;
        tree.push_back(heading(numbered("Video %d", ++n),
                               {fact("Video Codec", video->codec()),
                                fact("Stream BitRate", kbps(video->bitRate() > 0 ? video->bitRate() : 0)),
                                // As the picture is shown, upright: a portrait phone clip is 1080x1920, 9:16.
                                fact("Frame Size", DNFilledFormat(localizedString("%dx%d pixels"),
                                                                  {std::to_string(video->uprightWidth()),
                                                                   std::to_string(video->uprightHeight())})),
                                fact("Aspect Ratio", shownAspectRatio(video->uprightAspectRatio())),
                                fact("Frame Rate", platform::localizedDecimal(video->fps(), 2) + " fps")}));
    }
    n = 0;
    for (const auto& audio : audios) {
        if (!audio) continue;
        tree.push_back(
            heading(numbered("Audio %d", ++n),
                    {fact("Audio Codec", audio->codec()), fact("Channels", std::to_string(audio->channel())),
                     fact("Stream BitRate", kbps(audio->bitRate())),
                     fact("Language", knownOrUnknown(DNShownLanguageName(audio->language())))}));
    }
    n = 0;
    for (const auto& subtitle : subtitles) {
        if (!subtitle) continue;
        // A stream and a subtitle file of one language are named alike, as the editor and the list
        // name them.
        const std::string language = knownOrUnknown(DNShownLanguageName(subtitle->language()));
        tree.push_back(
            heading(numbered("Subtitle %d", ++n),
                    {fact("Format", knownOrUnknown(subtitle->format())), fact("Language", language)}));
    }
    return tree;
}

// Lists only the selected titles, while the "Titles" fact counts the whole list.
NXObjKV::Children NXMediaInfoTreeOfDVD(const DNDVDNode& dvd) {
    const auto titles = dvd.titles();
    std::int32_t mainTitle = 0;
    NXObjKV::Children tree;
    for (const auto& title : titles) {
        if (!title) continue;
        // Noted for unselected titles too, so the main title is named even when it is not among
        // those listed.
        if (title->isMainTitle()) mainTitle = title->index();
        if (title->isSelected()) tree.push_back(titleNode(*title));
    }
    const std::string source = dvd.sourceInfo() ? dvd.sourceInfo()->path() : std::string();
    // Goes in front only after the loop, because the loop is what finds the main title. An index
    // of 2 is shown as "3".
    tree.insert(tree.begin(),
                heading("General", {NXObjKV::kvWithKey_Value("Source", source),
                                    NXObjKV::kvWithKey_Value("Titles", std::to_string(titles.size())),
                                    NXObjKV::kvWithKey_Value("MainTitle", std::to_string(mainTitle + 1))}));
    return tree;
}
