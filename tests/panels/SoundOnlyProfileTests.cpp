// Which shipped profiles write sound alone, and which sources can take them: a file, a group and
// a slideshow with and without sound, given a sound-only profile and a video profile together.
#include <gtest/gtest.h>

#include "ChooserSheetSupport.h"
#include "SettingsPanelSupport.h"
#include "model/DNFileGroupNode.h"
#include "model/DNGraphicsAudio.h"
#include "panels/NXSoundOnlyProfileRefusal.h"

using choosertest::shippedVideoProfile;
using settingstest::dvdEntry;
using settingstest::fileEntry;
using settingstest::slideshowEntry;

namespace {

// The table mixes plain sound formats with video containers, some of which share a name part:
// MP4_MP3_profile has MP3 sound but also writes pictures, so a test by name would get it wrong.
TEST(SoundOnlyProfile, TheShippedAudioProfilesAloneWriteSoundOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"MP3_profile", true},      {"M4A_profile", true},      {"WAV_profile", true},
        {"M4R_profile", true},      {"RA_profile", true},       {"MP4_H264_profile", false},
        {"MP4_MP3_profile", false}, {"DVD_PAL_profile", false}, {"ProRes_422_profile", false},
        {"DV_PAL_profile", false},  {"SWF_profile", false},     {"MKV_profile", false},
    };
    for (const auto& [name, soundOnly] : cases) {
        auto profile = shippedVideoProfile(name);
        // Asserting the title catches a misspelt name or an empty profile, which could otherwise
        // pass as "not sound only".
        ASSERT_TRUE(profile && !profile->title().empty()) << name;
        EXPECT_EQ(NXProfileWritesSoundOnly(*profile), soundOnly) << name;
    }
}

TEST(SoundOnlyProfile, OnlySourcesWithSoundTakeItAndTheRestKeepTheirProfile) {
    const auto video = shippedVideoProfile("MP4_H264_profile");
    const auto sound = shippedVideoProfile("MP3_profile");

    // Each number is the channel count of one member, and 0 makes a silent one: group({0, 2, 0})
    // has a single member with sound between two silent ones, which is enough for the whole group.
    auto group = [&](std::initializer_list<int> memberChannels) {
        auto made = std::make_shared<DNFileGroupNode>();
        made->setProfile(video);
        for (int channels : memberChannels) made->children().push_back(fileEntry(320, 240, channels, video));
        return made;
    };
    auto slideshow = [&](bool music) {
        auto made = slideshowEntry(video);
        // One track is enough to count as music; nothing is set on it.
        if (music) made->audioTracks().push_back(std::make_shared<DNGraphicsAudio>());
        return made;
    };
    struct Case {
        const char* what;
        std::shared_ptr<NXBasicMediaNode> node;
        bool hasSound;
    };
    // The empty group gets no profile at all, unlike the others. The disc has no sound track set
    // up here and still counts as having sound.
    const std::vector<Case> cases = {
        {"file with sound", fileEntry(320, 240, 2, video), true},
        {"file without sound", fileEntry(320, 240, 0, video), false},
        {"group whose members all sound", group({2, 2}), true},
        // The join fills the silent member with silence.
        {"group with a silent member", group({0, 2, 0}), true},
        {"group whose members are all silent", group({0, 0}), false},
        {"empty group", std::make_shared<DNFileGroupNode>(), false},
        {"slideshow with music", slideshow(true), true},
        {"slideshow without music", slideshow(false), false},
        {"disc", dvdEntry(video), true},
    };
    std::vector<std::shared_ptr<NXBasicMediaNode>> nodes;
    std::vector<std::shared_ptr<NXBasicMediaNode>> silent;
    for (const Case& c : cases) {
        EXPECT_EQ(NXNodeHasSound(*c.node), c.hasSound) << c.what;
        EXPECT_TRUE(NXNodeAcceptsProfile(*c.node, *video)) << c.what;
        nodes.push_back(c.node);
        // The silent nodes are collected in the order of the cases, because the refused list is
        // compared as a whole, order included.
        if (!c.hasSound) silent.push_back(c.node);
    }

    // Identity is compared by the profile's ID and not by pointer, so it does not matter whether a
    // node stores a copy. A node without a profile, such as the empty group, gives 0.
    const auto globalIDOf = [](const std::shared_ptr<NXBasicMediaNode>& node) {
        auto profile = std::dynamic_pointer_cast<DNProfileProtocol>(node)->curProfileOfSelectTrack();
        return profile ? profile->GlobalID() : 0;
    };
    std::vector<std::int32_t> before;
    for (const auto& node : nodes) before.push_back(globalIDOf(node));
    // All nodes are given the profile in one call: the refused ones come back and must not stop
    // the others from receiving it.
    EXPECT_EQ(NXGiveProfileToNodes(sound, nodes), silent);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Nodes with sound now carry the sound profile, and the refused ones still have the ID
        // noted before the call.
        EXPECT_EQ(globalIDOf(nodes[i]), cases[i].hasSound ? sound->GlobalID() : before[i]) << cases[i].what;
    }
    // This runs last because it changes the profile of every node, which would spoil the
    // comparison with the IDs noted before.
    EXPECT_TRUE(NXGiveProfileToNodes(video, nodes).empty()) << "a video profile is refused nowhere";
}

}  // namespace
