/*
 * Checks what the video, audio and subtitle records report, first with nothing set, then once
 * codec names or a file path are given. The external subtitle test writes real files, since the
 * code page comes from a file's content. It carries one track through creation, a change of path
 * and a reset, so its steps build on each other and must keep their order.
 */
#include <gtest/gtest.h>

#include "model/DNTExtAudio.h"
#include "model/DNTExtSubtitle.h"
#include "model/DNTVideo.h"
#include "support/TestEnvironment.h"

namespace {

using vantrel::testing::makeTempFolder;
using vantrel::testing::writeFile;

// The unset bit rates differ, -1 for video but 0 for audio, so one test for an unknown rate cannot
// serve both.
TEST(TrackRecordTest, FreshRecordsHoldTheirCreationValues) {
    DNTVideo video;
    EXPECT_EQ(video.vid(), -1);
    EXPECT_EQ(video.bitRate(), -1);
    EXPECT_EQ(video.width(), 0);
    DNTAudio audio;
    EXPECT_EQ(audio.aid(), -1);
    EXPECT_EQ(audio.bitRate(), 0);
    DNTSubtitle subtitle;
    EXPECT_EQ(subtitle.sid(), -1);
}

// The kinds as the inspection names them in each container (Matroska, MP4, QuickTime, MPEG).
TEST(TrackRecordTest, ASubtitleIsTextPictureOrUnreadableWhateverItsContainerCallsIt) {
    constexpr auto Text = DNSubtitleNature::Text;
    constexpr auto Picture = DNSubtitleNature::Picture;
    constexpr auto Unreadable = DNSubtitleNature::Unreadable;
    struct Case {
        const char* codecID;
        const char* format;
        DNSubtitleNature nature;
        const char* codec;
    } cases[] = {
        {"S_TEXT/UTF8", "UTF-8", Text, "subrip"},
        {"S_TEXT/ASS", "ASS", Text, "ass"},
        {"S_TEXT/SSA", "SSA", Text, "ass"},
        {"S_TEXT/WEBVTT", "WebVTT", Text, "webvtt"},
        {"D_WEBVTT/SUBTITLES", "D_WEBVTT/SUBTITLES", Text, "webvtt"},
        {"wvtt", "WebVTT", Text, "webvtt"},
        {"tx3g", "Timed Text", Text, "mov_text"},
        {"text", "Timed Text", Text, "mov_text"},
        {"S_VOBSUB", "VobSub", Picture, "dvd_subtitle"},
        {"mp4s-E0", "VobSub", Picture, "dvd_subtitle"},
        {"", "RLE", Picture, "dvd_subtitle"},
        {"S_HDMV/PGS", "PGS", Picture, "hdmv_pgs_subtitle"},
        {"144", "PGS", Picture, "hdmv_pgs_subtitle"},
        {"S_DVBSUB", "DVB Subtitle", Picture, "dvb_subtitle"},
        {"stpp", "stpp", Unreadable, ""},
        {"S_KATE", "Kate", Unreadable, ""},
        {"S_TEXT/USF", "USF", Unreadable, ""},
        {"", " ", Unreadable, ""},
        {"s_text/utf8", "", Unreadable, ""},
    };
    // A new record for each case keeps one codec ID or format from carrying over to the next. A
    // shared prefix is not enough for a match: S_TEXT/UTF8 with UTF-8 gives subrip, while
    // S_TEXT/USF with USF is unreadable.
    for (const auto& c : cases) {
        DNTSubtitle subtitle;
        subtitle.setCodecID(c.codecID);
        subtitle.setFormat(c.format);
        SCOPED_TRACE(std::string(c.codecID) + " / " + c.format);
        EXPECT_EQ(subtitle.kind().nature, c.nature);
        EXPECT_EQ(subtitle.kind().codec, c.codec);
        EXPECT_EQ(subtitle.isTextformat(), c.nature == Text);
    }
}

// The language takes the last path component, extension included, while the path is kept whole.
TEST(TrackRecordTest, ExternalAudioIsNamedAfterItsFile) {
    auto track = DNTExtAudio::extAudioTrack("/music/takes/commentary.m4a");
    EXPECT_EQ(track->path(), "/music/takes/commentary.m4a");
    EXPECT_EQ(track->language(), "commentary.m4a");
    EXPECT_EQ(track->aid(), -1);
    EXPECT_EQ(track->channel(), 0);
}

TEST(TrackRecordTest, ExternalSubtitleDetectsItsCodePageOnEveryPathButKeepsItsFontSize) {
    std::string folder = makeTempFolder("subtitles");
    // Too little text to decide on: the default code page.
    std::string undecided = writeFile(folder + "/tiny.srt", "");
    // GB18030 text: a few lines of Chinese.
    std::string chinese;
    const unsigned char gb[] = {0xC4, 0xE3, 0xBA, 0xC3, 0xA3, 0xAC, 0xCA, 0xC0, 0xBD, 0xE7, 0xA1,
                                0xA3, 0xCE, 0xD2, 0xC3, 0xC7, 0xD2, 0xBB, 0xC6, 0xF0, 0xBF, 0xB4,
                                0xB5, 0xE7, 0xD3, 0xB0, 0xB0, 0xC9, 0xA3, 0xAC, 0xBD, 0xF1, 0xCC,
                                0xEC, 0xCC, 0xEC, 0xC6, 0xF8, 0xBA, 0xDC, 0xBA, 0xC3, 0xA1, 0xA3};
    // The remainder keeps the seconds to one digit, so each time stays two digits wide: block 10
    // runs from 00:00:00,000 to 00:00:00,900.
    for (int i = 1; i <= 12; ++i) {
        chinese += std::to_string(i) + "\n00:00:0" + std::to_string(i % 10) + ",000 --> 00:00:0" +
                   std::to_string(i % 10) + ",900\n";
        // The array has no closing zero, so its length must be passed.
        chinese.append(reinterpret_cast<const char*>(gb), sizeof gb);
        chinese += "\n\n";
    }
    std::string gbFile = writeFile(folder + "/chinese.srt", chinese);

    auto subtitle = DNTExtSubtitle::extSubtitleTrack(undecided);
    EXPECT_EQ(subtitle->codePage(), "UTF-8");
    EXPECT_EQ(subtitle->fontSize(), 12u);
    EXPECT_EQ(subtitle->language(), "en") << "the language a file has until it is given another";
    EXPECT_EQ(subtitle->sid(), -1);
    EXPECT_FALSE(subtitle->isTextformat());

    // The size leaves its default of 12 before the path changes; otherwise a path change that
    // reset it would go unnoticed.
    subtitle->setFontSize(20);
    subtitle->setPath(gbFile);
    EXPECT_EQ(subtitle->codePage(), "GB18030");
    EXPECT_EQ(subtitle->fontSize(), 20u);

    // The Chinese file was the last path set, so UTF-8 after this shows that its detected code
    // page does not outlive the reset.
    subtitle->resetSubtitleTrackAtt();
    EXPECT_EQ(subtitle->fontSize(), 12u);
    EXPECT_EQ(subtitle->codePage(), "UTF-8");
}

}  // namespace
