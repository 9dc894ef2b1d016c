// The DVD node: naming, the main title for display, player arguments, the editor's unit
// conversions and subtitle choice on the selected title, tags, and merged titles.
#include <gtest/gtest.h>

#include "DVDTestSupport.h"
#include "model/DNDVDGroupTitle.h"
#include "model/DNDVDNode.h"
#include "support/TestEnvironment.h"

using dvd_testing::makeNode;
using dvd_testing::makeTitle;

namespace {

// The name is the last part of the path without its extension, /discs/MOVIE.iso giving MOVIE, and
// serves both as output name and as display name. Genre and artist get fixed defaults.
TEST(DVDNode, NamedAfterItsSource) {
    auto node = makeNode({makeTitle(0, 10)});
    node->setSourceInfo(NXDVDSourceInfo::sourceInfoWithPath("/discs/MOVIE.iso"));
    node->initializeConfigOnDidLoadDVDInfo();
    EXPECT_EQ(node->nodeInfo()->outputName(), "MOVIE");
    EXPECT_EQ(node->nodeInfo()->displayName(), "MOVIE");
    EXPECT_EQ(node->nodeInfo()->genre(), "Movie");
    EXPECT_EQ(node->nodeInfo()->artist(), "Vantrel");
    EXPECT_EQ(node->mediaType(), NXMediaTypeDVD);
    EXPECT_EQ(node->titles().front()->mediaType(), NXMediaTypeDVDTitle);
}

TEST(DVDNode, IndexOfMainTitleIsTheFirstLongest) {
    // A title must be longer than the longest so far, starting from zero. So 100, 300, 300, 50
    // gives index 1, the first of the two equal ones, while 0, 0 and an empty list give -1.
    const std::pair<std::vector<int>, int> cases[] = {
        {{100, 300, 300, 50}, 1}, {{0, 0}, -1}, {{}, -1}, {{5}, 0}, {{-3, 2}, 1},
    };
    for (const auto& [lengths, expected] : cases) {
        std::vector<std::shared_ptr<DNDVDTitle>> titles;
        for (std::size_t i = 0; i < lengths.size(); ++i)
            titles.push_back(makeTitle(static_cast<int>(i), lengths[i]));
        EXPECT_EQ(makeNode(titles)->indexOfMainTitle(), expected) << ::testing::PrintToString(lengths);
    }
}

TEST(DVDNode, PlayerArgumentsNameTheSelectedTitleAndDevice) {
    auto node = makeNode({makeTitle(0, 1), makeTitle(1, 1), makeTitle(2, 1)});
    auto source = NXDVDSourceInfo::sourceInfoWithPath("/x/Film");
    node->setSourceInfo(source);
    node->setTitleSelected(2);
    EXPECT_EQ(node->NXQVPlayerPlaybackParameters(),
              (std::vector<std::string>{"dvdnav://3", "-dvd-device", "/x/Film/VIDEO_TS", "-identify",
                                        "-slave", "-nosub", "-vf", "yadif=0"}));
    EXPECT_FALSE(node->NXQVPlayerPlaybackRequestNewUpdateCommands().has_value());
}

TEST(DVDNode, TrimTimesAreFractionsOfTheTitle) {
    struct Case {
        int length;
        int start;
        unsigned end;
        float startFraction;
        float endFraction;
    };
    // In the first row 30 and 60 of 120 seconds are stored as 0.25 and 0.5. Times outside the
    // title, or a title of length 0, leave the full range 0 to 1. Both limits are accepted, even
    // with the start after the end, as the last row shows.
    const Case cases[] = {
        {120, 30, 60, 0.25f, 0.5f}, {120, 200, 200, 0.0f, 1.0f}, {0, 30, 30, 0.0f, 1.0f},
        {120, -5, 120, 0.0f, 1.0f}, {120, 120, 0, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        auto node = makeNode({makeTitle(0, c.length)});
        node->setTrimStartTime(c.start);
        node->setTrimEndTime(c.end);
        auto setting = node->selectedTitle()->setting();
        EXPECT_FLOAT_EQ(setting->trimStartPercent(), c.startFraction) << c.length << " " << c.start;
        EXPECT_FLOAT_EQ(setting->trimEndPercent(), c.endFraction) << c.length << " " << c.end;
    }
    auto node = makeNode({makeTitle(0, 120)});
    node->setTrimStartTime(30);
    EXPECT_EQ(node->trimStartTime(), 30u);
    // The stored fraction stays 30 / 120 = 0.25, so with the new length the start reads as 0.25 *
    // 240 = 60.
    node->setCurrentVideoTrackDuration(240);
    EXPECT_EQ(node->currentVideoTrackDuration(), 240);
    EXPECT_EQ(node->trimStartTime(), 60u) << "the stored fraction follows the new length";
}

TEST(DVDNode, RectanglesAreFractionsOfThePictureAndNeverDivideByZero) {
    auto node = makeNode({makeTitle(0, 60, {720, 480})});
    // Each side is divided by the matching side of the picture: 72 / 720 and 48 / 480 give 0.1,
    // 576 / 720 and 384 / 480 give 0.8.
    node->setCropRect(DNRect{72, 48, 576, 384});
    const DNRect stored = node->selectedTitle()->setting()->cropRectPercent();
    EXPECT_FLOAT_EQ(stored.x, 0.1f);
    EXPECT_FLOAT_EQ(stored.y, 0.1f);
    EXPECT_FLOAT_EQ(stored.width, 0.8f);
    EXPECT_FLOAT_EQ(stored.height, 0.8f);
    node->setResolutionOfSelectedVideoTrack(DNSize{360, 240});
    // Reading multiplies the stored fractions by the present size, so at half the resolution each
    // value is halved.
    EXPECT_EQ(node->cropRect(), (DNRect{36, 24, 288, 192}));

    // Measured against the size just set, 360 by 240, and not the title's first one: 360 / 360 = 1
    // and 120 / 240 = 0.5.
    node->setWatermarkRect(DNRect{0, 0, 360, 120});
    EXPECT_EQ(node->selectedTitle()->setting()->watermarkRectPercent(), (DNRect{0, 0, 1, 0.5f}));

    // A stream of unknown standard has no picture size: the stored rectangles stay finite.
    auto unknown = makeNode({makeTitle(0, 60, {0, 0})});
    unknown->setCropRect(DNRect{72, 48, 576, 384});
    unknown->setWatermarkRect(DNRect{1, 1, 1, 1});
    EXPECT_EQ(unknown->selectedTitle()->setting()->cropRectPercent(), (DNRect{0, 0, 1, 1}));
    EXPECT_EQ(unknown->selectedTitle()->setting()->watermarkRectPercent(), (DNRect{0.3f, 0.3f, 0.3f, 0.3f}));
    // Reading back multiplies by a size of zero, so the rectangle is empty although the stored one
    // covers the whole picture.
    EXPECT_EQ(unknown->cropRect(), (DNRect{}));
}

class DVDNodeSubtitles : public ::testing::Test {
protected:
    // Two embedded streams, at index 0 and 1, so the first position after them is 2. GoogleTest
    // makes the fixture anew for each test, so no choice carries over.
    std::shared_ptr<DNDVDNode> node = makeNode({makeTitle(0, 60, {720, 576}, {}, {"English", "French"})});
    std::shared_ptr<DNDVDTitleSetting> setting() { return node->selectedTitle()->setting(); }
    std::string subtitleFile(const std::string& name, const std::string& text) {
        return vantrel::testing::writeFile(vantrel::testing::makeTempFolder("srt") + "/" + name, text);
    }
};

TEST_F(DVDNodeSubtitles, ForcedSubtitleFollowsTheEmbeddedStreams) {
    EXPECT_EQ(node->innerSubtitlesName(),
              (std::vector<std::string>{"Track1 [English]", "Track2 [French]", "Forced Subtitle"}));
    // The count includes the Forced Subtitle entry: two streams and one more.
    EXPECT_EQ(node->_countOfInnerSubtitle(), 3);
    node->setEnableSubtitleEdit(true);

    // An ordinary stream is stored by its index with the forced flag off. Type 0 stands for the
    // embedded list, 1 for the subtitle file.
    node->selectSubtitleAtIndex_extraSubtitle(1, false);
    EXPECT_EQ(setting()->subtitleIndex(), 1);
    EXPECT_FALSE(setting()->forceSubOnly());
    EXPECT_EQ(node->indexOfSubtitleType(), 0u);
    EXPECT_EQ(node->indexOfInnerSubtitle(), 1u);

    // Position 2 is no stream: it is stored as index -1 with the forced flag set, and the node
    // turns that pair back into position 2 when asked.
    node->selectSubtitleAtIndex_extraSubtitle(2, false);
    EXPECT_EQ(setting()->subtitleIndex(), -1);
    EXPECT_TRUE(setting()->forceSubOnly());
    EXPECT_EQ(node->indexOfInnerSubtitle(), 2u);
    EXPECT_EQ(node->indexOfSubtitleType(), 0u);

    // Asking for the subtitle file of a title without one chooses nothing, not an embedded stream.
    node->selectSubtitleAtIndex_extraSubtitle(0, true);
    // Index -1 alone means no subtitle; it is the flag that tells this state from the forced
    // choice.
    EXPECT_EQ(setting()->subtitleIndex(), -1);
    EXPECT_FALSE(setting()->forceSubOnly());
}

TEST_F(DVDNodeSubtitles, ForcedSubtitleAndTheFileNeverShareAPosition) {
    // The file becomes the third track, index 2, the same number as the list position of Forced
    // Subtitle. The second argument of the selection keeps the two apart.
    node->addExtraSubtitle(subtitleFile("Film.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n"));
    node->setEnableSubtitleEdit(true);
    EXPECT_EQ(node->innerSubtitlesName().back(), "Forced Subtitle");

    node->selectSubtitleAtIndex_extraSubtitle(2, false);
    EXPECT_EQ(setting()->subtitleIndex(), -1) << "Forced Subtitle is not the subtitle file";
    EXPECT_TRUE(setting()->forceSubOnly());
    EXPECT_EQ(node->indexOfSubtitleType(), 0u);
    EXPECT_EQ(node->indexOfInnerSubtitle(), 2u);

    // Position 0 among the external files is stored as track index 2, after the two embedded
    // streams, and is reported as position 0 of type 1 again.
    node->selectSubtitleAtIndex_extraSubtitle(0, true);
    EXPECT_EQ(setting()->subtitleIndex(), 2);
    EXPECT_FALSE(setting()->forceSubOnly());
    EXPECT_EQ(node->indexOfSubtitleType(), 1u) << "the file is reported as the external choice";
    EXPECT_EQ(node->indexOfInnerSubtitle(), 0u);

    node->setEnableSubtitleEdit(false);
    setting()->setForceSubOnly(true);
    // With editing off, asking for stream 0 stores -1 instead of 0. The flag was set by hand just
    // before, so that a change to it would show.
    node->selectSubtitleAtIndex_extraSubtitle(0, false);
    EXPECT_EQ(setting()->subtitleIndex(), -1);
    EXPECT_TRUE(setting()->forceSubOnly()) << "with subtitles off only the index changes";
}

// Without embedded streams there is no Forced Subtitle entry either, so the list is empty and the
// type falls to the file side even though no file was added.
TEST_F(DVDNodeSubtitles, TitleWithoutSubpicturesShowsTheFileChoice) {
    auto bare = makeNode({makeTitle(0, 60)});
    EXPECT_TRUE(bare->innerSubtitlesName().empty());
    EXPECT_EQ(bare->_countOfInnerSubtitle(), 0);
    EXPECT_EQ(bare->indexOfSubtitleType(), 1u);
}

TEST_F(DVDNodeSubtitles, FileAccessorsAnswerDefaultsWithoutAFile) {
    EXPECT_EQ(node->extraSubtitlePath(), "");
    EXPECT_EQ(node->extraSubtitleLanguage(), "en");
    EXPECT_EQ(node->extraSubtitleCodePage(), "UTF-8");
    EXPECT_EQ(node->extraSubtitleFontSize(), 12u);
    // Without a file there is nothing to hold these values: the setters do nothing, the getters
    // keep answering the defaults, and no third track appears.
    node->setExtraSubtitleLanguage("fr");
    node->setExtraSubtitleFontSize(30);
    EXPECT_EQ(node->extraSubtitleLanguage(), "en");
    EXPECT_EQ(node->extraSubtitleFontSize(), 12u);
    EXPECT_EQ(node->selectedTitle()->subtitleTracks().size(), 2u);
}

TEST_F(DVDNodeSubtitles, ReplacingTheFileRedetectsItsCharacterSet) {
    std::string first = subtitleFile("a.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello there\n\n");
    // The bytes are accented letters in a one-byte character set and are not valid UTF-8. The
    // literal is split after some escapes because a hexadecimal escape takes in every hexadecimal
    // digit that follows: \xdf and e written together would be read as one number.
    std::string latin = subtitleFile("b.srt",
                                     "1\n00:00:01,000 --> 00:00:02,000\nGr\xfc\xdf"
                                     "e aus K\xf6ln, "
                                     "sch\xf6ne Gr\xfc\xdf"
                                     "e und \xe4rger \xfc"
                                     "ber M\xfc"
                                     "nchen\n\n");
    node->addExtraSubtitle(first);
    // The language is a choice made by hand and must survive the replacement, unlike the character
    // set, which belongs to the content of the file.
    node->setExtraSubtitleLanguage("de");
    std::string before = node->extraSubtitleCodePage();
    node->addExtraSubtitle(latin);
    // Two embedded streams and one file, both before and after the replacement.
    EXPECT_EQ(node->selectedTitle()->subtitleTracks().size(), 3u) << "the file entry is replaced, not added";
    EXPECT_EQ(node->extraSubtitlePath(), latin);
    EXPECT_EQ(node->extraSubtitleLanguage(), "de");
    EXPECT_NE(node->extraSubtitleCodePage(), "UTF-8");
    EXPECT_NE(node->extraSubtitleCodePage(), before);
}

TEST(DVDNode, NodeWithoutTitlesAnswersNeutrallyAndChangesNothing) {
    auto node = makeNode({});
    // Each setter needs a selected title to work on; with none they must return without effect,
    // and the getters below must answer without reaching for a title.
    node->setTitleSelected(0);
    node->setMirror(true);
    node->setTrimStartTime(10);
    node->setCropRect(DNRect{1, 1, 1, 1});
    node->selectSubtitleAtIndex_extraSubtitle(0, false);
    node->addExtraSubtitle("/nowhere.srt");
    node->setEditSetting(std::make_shared<DNDVDTitleSetting>());
    EXPECT_FALSE(node->isMirror());
    // The neutral answers are not all zero: the volume stays at 100, while the times, the size and
    // the duration are zero and the setting is null.
    EXPECT_EQ(node->generalVolume(), 100u);
    EXPECT_EQ(node->trimEndTime(), 0u);
    EXPECT_EQ(node->resolutionOfSelectedVideoTrack(), (DNSize{}));
    EXPECT_EQ(node->editSetting(), nullptr);
    EXPECT_EQ(node->currentVideoTrackDuration(), 0);
}

TEST(DVDNode, TagsAndProfileAreTheNodesOwn) {
    auto node = makeNode({makeTitle(0, 10)});
    // The output name is set first to show that it is left out when the tags are taken over; the
    // display name, artist, genre and comments do pass on.
    node->nodeInfo()->setOutputName("kept");
    auto tags = std::make_shared<DNNodeInfo>();
    tags->setOutputName("other");
    tags->setDisplayName("Title");
    tags->setArtist("Someone");
    tags->setGenre("Drama");
    tags->setComments("notes");
    node->setNodeInfoOfSelectTrack(tags);
    EXPECT_EQ(node->nodeInfo()->outputName(), "kept");
    EXPECT_EQ(node->nodeInfo()->displayName(), "Title");
    EXPECT_EQ(node->nodeInfo()->artist(), "Someone");
    EXPECT_EQ(node->nodeInfo()->genre(), "Drama");
    EXPECT_EQ(node->nodeInfo()->comments(), "notes");

    auto profile = std::make_shared<DNProfile>();
    profile->setFileNameSuffix("mp4");
    node->setCurProfileOfSelectTrack(profile);
    ASSERT_TRUE(node->profile());
    // The node keeps a copy of the profile: a different object with the same suffix.
    EXPECT_NE(node->profile(), profile);
    EXPECT_EQ(node->profile()->fileNameSuffix(), "mp4");
    EXPECT_EQ(node->audioChannelOfSelectTrack(), 100);
}

TEST(DVDNode, ObserversHearTheListedKeys) {
    auto title = makeTitle(0, 10);
    auto node = makeNode({title});
    std::vector<std::string> heard;
    // An empty key subscribes to every key of the node, while the title's observer names just one.
    auto token = node->addObserver("", [&](const std::string& key) { heard.push_back(key); });
    auto titleToken = title->addObserver("isSelected", [&](const std::string& key) { heard.push_back(key); });
    node->setThumbnail(dvd_testing::markerImage());
    node->setTitleSelected(0);
    node->setMergeIntoOne(true);
    title->setIsSelected(true);
    // The entry isSelected appears once, from the title's own observer: a change in a title is not
    // passed on to those who watch the node.
    EXPECT_EQ(heard, (std::vector<std::string>{"thumbnail", "titleSelected", "mergeIntoOne", "isSelected"}));
    // Both functions write to a local list, so they are removed before it goes out of scope.
    node->removeObserver(token);
    title->removeObserver(titleToken);
}

TEST(DVDGroupTitle, ListsTheTickedTitlesThemselves) {
    std::vector<std::shared_ptr<DNDVDTitle>> titles;
    for (int i = 0; i < 4; ++i) titles.push_back(makeTitle(i, 10 * (i + 1)));
    auto node = makeNode(titles);
    EXPECT_EQ(DNDVDGroupTitle::dvdGroupTitleWithDVDNode(node), nullptr) << "merge switch off";

    node->setMergeIntoOne(true);
    // With the switch on and no title ticked, the answer is an empty group and not null; null
    // means that merging is off.
    auto empty = DNDVDGroupTitle::dvdGroupTitleWithDVDNode(node);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->titles().empty());

    titles[1]->setIsSelected(true);
    titles[3]->setIsSelected(true);
    node->setSourceInfo(NXDVDSourceInfo::sourceInfoWithPath("/d/Film.iso"));
    // The title selected for editing is separate from the ticks: the group takes over index 3 as
    // it is, although it has only two titles of its own.
    node->setTitleSelected(3);
    auto profile = std::make_shared<DNProfile>();
    profile->setFileNameSuffix("mkv");
    node->setProfile(profile);
    auto merged = DNDVDGroupTitle::dvdGroupTitleWithDVDNode(node);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->mediaType(), NXMediaTypeDVDGroupTitle);
    // The comparison is by pointer, so the group must hold the node's own title objects, in the
    // order of the disc.
    EXPECT_EQ(merged->titles(), (std::vector<std::shared_ptr<DNDVDTitle>>{titles[1], titles[3]}));
    EXPECT_EQ(titles[1]->parent(), node) << "the titles stay the node's";
    EXPECT_EQ(node->titles().size(), 4u);
    EXPECT_EQ(merged->titleSelected(), 3);
    EXPECT_EQ(merged->sourceInfo(), node->sourceInfo());
    EXPECT_TRUE(merged->mergeIntoOne());
    EXPECT_EQ(merged->originalDVDNode(), node);

    // The profile is the group's own copy, so changing the suffix leaves the node's at mkv. The
    // tags are shared, so the artist set through the group shows in the node.
    merged->profile()->setFileNameSuffix("mp4");
    EXPECT_EQ(node->profile()->fileNameSuffix(), "mkv");
    merged->nodeInfo()->setArtist("Shared");
    EXPECT_EQ(node->nodeInfo()->artist(), "Shared");
}

}  // namespace
