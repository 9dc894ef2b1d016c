/*
 * Builds a disc node in memory, one title for each length, with fixed video and audio tracks, so
 * that no disc has to be read for its titles. Each title is filled and its track indexes
 * initialised before it joins the node; the source, profile and output name are set on the node
 * last. An empty list of lengths gives a node without titles.
 */
#include "support/DVDNodes.h"

#include <cstdint>

#include "model/DNDVDTAudio.h"
#include "model/DNDVDTVideo.h"
#include "model/NXDVDSourceInfo.h"

namespace vantrel::testing {

std::shared_ptr<DNDVDNode> dvdNodeOf(const std::vector<int>& titleLengths,
                                     const std::shared_ptr<DNProfile>& profile, const std::string& outputName,
                                     const std::string& source) {
    auto node = std::make_shared<DNDVDNode>();
    for (std::size_t i = 0; i < titleLengths.size(); ++i) {
        auto title = std::make_shared<DNDVDTitle>();
        // Titles count from 0, so lengths {60, 90} become titles 0 and 1, while the video track's
        // index is 1 in both.
        title->setIndex(static_cast<std::int32_t>(i));
        title->setLength(titleLengths[i]);
        title->setFps(25);
        auto video = std::make_shared<DNDVDTVideo>();
        video->setIndex(1);
        video->setVideoResolution({720, 576});
        title->videoTracks().push_back(video);
        auto audio = std::make_shared<DNDVDTAudio>();
        audio->setAudioLang("en");
        audio->setAudioCodec("ac3");
        audio->setChannel(2);
        audio->setAudioID(0x80);
        title->audioTracks().push_back(audio);
        title->initializeTracksIndexOnDidLoadDVDTitleInfo();
        title->setIsSelected(true);
        node->appendTitle(title);
        title->setParent(node);
    }
    node->setSourceInfo(NXDVDSourceInfo::sourceInfoWithPath(source));
    node->setProfile(profile);
    node->nodeInfo()->setOutputName(outputName);
    return node;
}

}  // namespace vantrel::testing
