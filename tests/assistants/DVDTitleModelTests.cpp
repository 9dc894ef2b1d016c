// The DVD title model: codec ranks, the default audio choice, fitting a setting to a title's
// streams, title-setting defaults and copies, and subtitle files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DVDTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "model/DNDVDTitle.h"
#include "model/DNNodeSetting.h"
#include "support/TestEnvironment.h"

using dvd_testing::Audio;
using dvd_testing::makeTitle;

namespace {

TEST(DVDTitleModel, CodecPriorityRanksByCodecText) {
    // Case and the hyphen in AC-3 do not matter, but the whole text must match: mpeg2x ranks 0
    // like any unknown codec. Only lpcm is negative, so it ranks even below an unknown one.
    const std::pair<const char*, int> cases[] = {
        {"ac3", 100}, {"AC-3", 100},        {"dts", 100}, {"mpeg2", 99}, {"MPEG1", 98},
        {"lpcm", -1}, {"unknown codec", 0}, {"", 0},      {"mpeg2x", 0},
    };
    for (const auto& [codec, priority] : cases) {
        DNDVDTAudio audio;
        audio.setAudioCodec(codec);
        EXPECT_EQ(audio.audioCodecPriority(), priority) << codec;
    }
}

// The choice depends on the LANGUAGE variable and on the shared settings, both of which outlive a
// test. The fixture saves them before each test and puts them back afterwards, so the order of
// tests does not matter.
class DefaultAudio : public ::testing::Test {
protected:
    void SetUp() override {
        const char* language = std::getenv("LANGUAGE");
        // The text is copied because a later setenv may invalidate the pointer from getenv. An
        // unset variable is kept apart from an empty one, so that it is unset again afterwards.
        savedLanguage_ = language ? std::optional<std::string>(language) : std::nullopt;
        savedPreferred_ = DNSetting::shareSetting()->appSetting()->audioLanguage();
        DNSetting::shareSetting()->appSetting()->setAudioLanguage("English");
    }
    void TearDown() override {
        if (savedLanguage_)
            setenv("LANGUAGE", savedLanguage_->c_str(), 1);
        else
            unsetenv("LANGUAGE");
        DNSetting::shareSetting()->appSetting()->setAudioLanguage(savedPreferred_);
    }
    // Runs the default choice on a new title and returns the index it left in the title's setting.
    static std::int32_t chosen(const std::vector<Audio>& audio) {
        auto title = makeTitle(0, 60, {720, 576}, audio);
        title->initializeTracksIndexOnDidLoadDVDTitleInfo();
        return title->setting()->audioIndex();
    }

private:
    std::optional<std::string> savedLanguage_;
    std::string savedPreferred_;
};

TEST_F(DefaultAudio, PrefersLanguageThenChannelsWithoutLosingCodecRank) {
    // Gives German as the system language, which is tried after the preferred one.
    setenv("LANGUAGE", "de", 1);
    struct Case {
        const char* what;
        std::vector<Audio> audio;
        std::int32_t expected;
        const char* preferred = "English";  // as the settings store it
    };
    // Language decides first: ENGLISH mpeg2 with 2 channels beats French ac3 with 6. Within the
    // language, more channels win only if the codec ranks no lower, so 6 channels of lpcm (-1)
    // lose to ac3 (100), while ac3 wins over mpeg1 (98). If neither language is found the result
    // is 0, even when a later stream has more channels; -1 means that there is no audio.
    const Case cases[] = {
        {"no audio", {}, -1},
        {"identifiers 0 are never chosen", {{"English", "ac3", 2, 0}, {"English", "ac3", 6, 0}}, 0},
        {"more channels but lower rank", {{"English", "ac3", 2}, {"English", "lpcm", 6}}, 0},
        {"more channels and higher rank", {{"English", "mpeg1", 2}, {"English", "ac3", 6}}, 1},
        {"equal channels keep the first",
         {{"French", "ac3", 2}, {"English", "ac3", 2}, {"English", "ac3", 2}},
         1},
        {"language compared without case", {{"French", "ac3", 6}, {"ENGLISH", "mpeg2", 2}}, 1},
        {"system language second", {{"French", "ac3", 2}, {"German", "ac3", 2}}, 1},
        {"neither language", {{"French", "ac3", 2}, {"Italian", "ac3", 6}}, 0},
        {"the preference by its own name", {{"English", "ac3", 2}, {"French", "ac3", 2}}, 1, "Francais"},
        {"the preference by its own name", {{"English", "ac3", 2}, {"Italian", "ac3", 2}}, 1, "Italiano"},
    };
    for (const auto& c : cases) {
        DNSetting::shareSetting()->appSetting()->setAudioLanguage(c.preferred);
        EXPECT_EQ(chosen(c.audio), c.expected) << c.what << ", " << c.preferred;
    }
}

TEST_F(DefaultAudio, SystemLanguageIsCutToTwoLetters) {
    setenv("LANGUAGE", "zh_TW", 1);  // "zh-Hant", looked up as "zh"
    // No stream has this language, so the system language alone decides. Chinese stands second
    // because index 0 would also be the answer if nothing matched.
    DNSetting::shareSetting()->appSetting()->setAudioLanguage("Klingon");
    EXPECT_EQ(chosen({{"English", "ac3", 2}, {"Chinese", "ac3", 2}}), 1);
}

TEST(DVDTitleModel, SetSettingKeepsStreamChoicesTheTitleLacks) {
    // The title has two audio and two subpicture streams, so the valid indexes are 0 and 1; the 3
    // and 5 set below are out of range.
    auto title = makeTitle(0, 60, {720, 576}, {{"English", "ac3"}, {"German", "ac3"}}, {"English", "French"});
    title->setting()->setAudioIndex(1);
    title->setting()->setSubtitleIndex(0);
    title->setting()->setSubtitleEnable(true);

    DNDVDTitleSetting other;
    other.setAudioIndex(3);
    other.setSubtitleIndex(5);
    other.setSubtitleEnable(false);
    other.setVolume(150);
    title->setSetting(std::make_shared<DNDVDTitleSetting>(other));
    EXPECT_EQ(title->setting()->audioIndex(), 1);
    EXPECT_EQ(title->setting()->subtitleIndex(), 0);
    // The subtitle switch goes with the subtitle index: as index 5 was refused, the switch that
    // came with it is refused too. The volume belongs to no stream and is taken over.
    EXPECT_TRUE(title->setting()->subtitleEnable());
    EXPECT_EQ(title->setting()->volume(), 150u);

    // -1 means no stream and is accepted whatever the title holds. With the subtitle index
    // accepted, its switch is taken as well and turns off.
    other.setAudioIndex(-1);
    other.setSubtitleIndex(-1);
    other.setVideoIndex(-2);
    title->setSetting(std::make_shared<DNDVDTitleSetting>(other));
    EXPECT_EQ(title->setting()->audioIndex(), -1);
    EXPECT_EQ(title->setting()->subtitleIndex(), -1);
    EXPECT_FALSE(title->setting()->subtitleEnable());
    EXPECT_EQ(title->setting()->videoIndex(), 0) << "an index below -1 never stands";

    // The stored setting is a copy, not the caller's object.
    auto given = std::make_shared<DNDVDTitleSetting>();
    title->setSetting(given);
    given->setVolume(7);
    // The volume stays at its initial 100 if the title holds its own copy.
    EXPECT_NE(title->setting()->volume(), 7u);
}

TEST(DVDTitleModel, SetSettingFromAFileNodeTakesItsEditsOnly) {
    auto title = makeTitle(0, 60, {720, 576}, {{"English", "ac3"}, {"German", "ac3"}});
    title->setting()->setAudioIndex(1);
    DNNodeSetting fileSetting;
    // Index 0 is a stream the title has, so a range check alone would accept it. It is ignored
    // because the setting is not a title setting and its index says nothing about this title's
    // streams.
    fileSetting.setAudioIndex(0);
    fileSetting.setRotationAngle(90);
    title->setSetting(std::make_shared<DNNodeSetting>(fileSetting));
    EXPECT_EQ(title->setting()->audioIndex(), 1);
    EXPECT_EQ(title->setting()->rotationAngle(), 90);
}

TEST(DVDTitleModel, NewSettingValuesAndResetsLeaveSwitches) {
    DNDVDTitleSetting setting;
    // A new setting plays the first video and audio stream without subtitles. Trim limits and
    // rectangles are fractions of the whole, so 0 to 1 and {0, 0, 1, 1} mean nothing is cut off.
    EXPECT_EQ(setting.videoIndex(), 0);
    EXPECT_EQ(setting.audioIndex(), 0);
    EXPECT_EQ(setting.subtitleIndex(), -1);
    EXPECT_EQ(setting.volume(), 100u);
    EXPECT_EQ(setting.position(), 100u);
    EXPECT_EQ(setting.trimStartPercent(), 0.0f);
    EXPECT_EQ(setting.trimEndPercent(), 1.0f);
    EXPECT_EQ(setting.indexOfCropAspect(), 1u);
    EXPECT_EQ(setting.cropRectPercent(), (DNRect{0, 0, 1, 1}));
    EXPECT_EQ(setting.indexOfEffect(), 0u);
    EXPECT_EQ(setting.watermarkType(), 1u);
    EXPECT_EQ(setting.watermarkRectPercent(), (DNRect{0.3f, 0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(setting.watermarkTransparency(), 50u);
    EXPECT_FALSE(setting.watermarkFont().has_value());

    setting.setTrimEnable(true);
    setting.setCropEnable(true);
    setting.setEffectEnable(true);
    setting.setWatermarkEnable(true);
    // This switch is off while the others are on, so a reset that forced the switches to one
    // common value would show.
    setting.setGeneralEnable(false);
    setting.setTrimStartPercent(0.5f);
    setting.setIndexOfEffect(3);
    setting.resetGeneralEdit();
    setting.resetTrimEdit();
    setting.resetCropEdit();
    setting.resetEffectEdit();
    setting.resetWatermarkEdit();
    EXPECT_TRUE(setting.trimEnable());
    EXPECT_TRUE(setting.cropEnable());
    EXPECT_TRUE(setting.effectEnable());
    EXPECT_TRUE(setting.watermarkEnable());
    EXPECT_FALSE(setting.generalEnable());
    EXPECT_EQ(setting.trimStartPercent(), 0.0f);
    EXPECT_EQ(setting.indexOfEffect(), 0u);
}

TEST(DVDTitleModel, CopyCarriesStreamsForcedSubtitlesAndWatermarkLook) {
    DNDVDTitleSetting setting;
    setting.setVideoIndex(1);
    setting.setAudioIndex(2);
    setting.setSubtitleIndex(3);
    setting.setForceSubOnly(true);
    setting.setWatermarkFont(DNFont{"Serif", 40});
    setting.setWatermarkColor(DNColor{0, 0, 1, 1});
    // The cast gives null if copy() returns a plainer setting type, in which case the stream
    // choices would be lost. The values set above differ from a new setting's, so a field left out
    // of the copy shows.
    auto copy = std::dynamic_pointer_cast<DNDVDTitleSetting>(setting.copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->videoIndex(), 1);
    EXPECT_EQ(copy->audioIndex(), 2);
    EXPECT_EQ(copy->subtitleIndex(), 3);
    EXPECT_TRUE(copy->forceSubOnly());
    EXPECT_EQ(copy->watermarkFont(), (DNFont{"Serif", 40}));
    EXPECT_EQ(copy->watermarkColor(), (DNColor{0, 0, 1, 1}));
}

TEST(DVDTitleModel, SubtitleFileDetectsItsCharacterSetAgainWhenReplaced) {
    std::string folder = vantrel::testing::makeTempFolder("subtitles");
    // The literal is split after some escapes because a hex escape takes in every hex digit that
    // follows: in one piece, \x9c and the "b" of "ber" would be read as a single number.
    std::string utf8 = vantrel::testing::writeFile(folder + "/Film.en.srt",
                                                   "1\n00:00:01,000 --> 00:00:02,000\n\xc3\x9c"
                                                   "ber die Stra\xc3\x9f"
                                                   "e "
                                                   "\xe2\x80\x94 gr\xc3\xbc\xc3\x9f"
                                                   "e aus K\xc3\xb6ln\n\n");
    std::string utf16 = folder + "/Film.de.srt";
    {
        std::string text =
            "1\n00:00:01,000 --> 00:00:02,000\nGr\xfc\xdf"
            "e aus K\xf6ln und M\xfcnchen\n\n";
        // FF FE is the byte order mark of little-endian UTF-16. The text is Latin-1, whose codes
        // equal the first 256 of Unicode, so a zero after each byte completes the unit: FC becomes
        // FC 00, the letter ü.
        std::string bytes = "\xff\xfe";
        for (char c : text) {
            bytes += c;
            bytes += '\0';
        }
        vantrel::testing::writeFile(utf16, bytes);
    }
    auto subtitle = DNDVDTExtSubtitle::dvdExtraSubtitleWithFile(utf8);
    // Only the last extension is dropped from the name.
    EXPECT_EQ(subtitle->subtitleName(), "Film.en");
    EXPECT_EQ(subtitle->codePage(), "UTF-8");
    EXPECT_EQ(subtitle->language(), "en");
    EXPECT_EQ(subtitle->fontSize(), 12u);

    subtitle->setFontSize(20);
    // A new path has its character set detected again, but the name and the font size set before
    // stay.
    subtitle->setPath(utf16);
    EXPECT_EQ(subtitle->codePage(), "UTF-16");
    EXPECT_EQ(subtitle->subtitleName(), "Film.en");
    EXPECT_EQ(subtitle->fontSize(), 20u);

    subtitle->setLanguage("de");
    // The reset puts back fixed values without looking at the file: the language is en although
    // the file is Film.de.srt, and the code page is UTF-8 although the file is UTF-16. The path
    // itself stays.
    subtitle->resetSubtitleTrackAtt();
    EXPECT_EQ(subtitle->fontSize(), 12u);
    EXPECT_EQ(subtitle->language(), "en");
    EXPECT_EQ(subtitle->codePage(), "UTF-8");
    EXPECT_EQ(subtitle->path(), utf16);

    // A file that cannot be read still gives a subtitle object, with the code page at its default.
    auto missing = DNDVDTExtSubtitle::dvdExtraSubtitleWithFile(folder + "/gone.srt");
    EXPECT_EQ(missing->codePage(), "UTF-8");
}

}  // namespace
