// Values derived from a profile's texts: category numbers, keep-origin tests, rate, aspect and size
// texts, the renderer's size and frame rate, and the one-line summary.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "convertAndProfile/profiles/NXProfileParser.h"

using namespace profiles_test;
using platform::Array;
using platform::Dictionary;
using platform::Value;

namespace {

NXProfileParser profileWith(const Dictionary& dictionary) {
    NXProfileParser profile;
    profile.loadValueFromDictionary(Value(dictionary));
    return profile;
}

// Builds one entry of a profile: the choices under the key that entry uses, and the current value
// under DefaultValue. Without a current value the key is left out altogether, which the cases
// below treat differently from an empty text.
Value option(const char* listKey, Array values, std::optional<std::string> current) {
    Dictionary dictionary{{listKey, Value(std::move(values))}};
    if (current) dictionary["DefaultValue"] = *current;
    return Value(dictionary);
}

}  // namespace

TEST(DerivedProfileValues, GlobalIDSplitsIntoItsCategoryNumbers) {
    struct Case {
        std::int32_t id, major, secondary, profile;
    };
    // The number is made of groups of three decimal digits: 3002005 is 3 * 1000000 + 2 * 1000 + 5.
    // The leading group may be longer than one digit, as 13007001 gives 13, 7 and 1.
    for (const Case& c :
         {Case{3002005, 3, 2, 5}, Case{1000003, 1, 0, 3}, Case{13007001, 13, 7, 1}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(c.id);
        NXProfileParser profile;
        profile.setGlobalID(c.id);
        EXPECT_EQ(profile.majorClassID(), c.major);
        EXPECT_EQ(profile.secondaryClassID(), c.secondary);
        EXPECT_EQ(profile.profileClassID(), c.profile);
    }
}

TEST(DerivedProfileValues, KeepOriginTests) {
    struct Case {
        std::optional<std::string> text;
        bool exact, orNil;
    };
    // The exact test compares the whole text, case included. The other also accepts the
    // capitalised spelling and a missing value, but an empty text is not a missing one, and a
    // trailing space defeats both.
    const Case cases[] = {
        {"keep origin", true, true}, {"Keep Origin", false, true},   {std::nullopt, false, true},
        {"", false, false},          {"keep origin ", false, false}, {"h264", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(DNIsKeepOrigin(c.text), c.exact);
        EXPECT_EQ(DNIsKeepOriginOrNil(c.text), c.orNil);
    }
}

TEST(DerivedProfileValues, AnOutputGetsNoMoreChannelsThanItsSource) {
    using Texts = std::vector<std::string>;
    // The first three fields are the profile's choices, the user's choice and the source's channel
    // count. The last two are the choices left for that source and the one the output gets.
    struct Case {
        Texts values;
        std::optional<std::string> chosen;
        std::int32_t source;
        Texts offered;
        std::optional<std::string> gets;
    };
    // Choices above the source's count are dropped, and a chosen value that was dropped gives way
    // to the largest one left: with 1, 2 and 6 offered and 4 channels in the source, 6 goes and 2
    // is used. When no number is left the source's count is used, even if the profile never listed
    // it. A missing choice stays missing. A count of 0 has to be treated as unknown, because a
    // plain comparison would drop every choice.
    const Case cases[] = {
        {{"1", "2"}, "2", 2, {"1", "2"}, "2"},
        {{"1", "2"}, "2", 6, {"1", "2"}, "2"},
        {{"1", "2"}, "2", 1, {"1"}, "1"},  // a mono source stays mono
        {{"1", "2"}, "1", 1, {"1"}, "1"},
        {{"1", "2", "6"}, "6", 2, {"1", "2"}, "2"},  // the most the source fills
        {{"1", "2", "6"}, "6", 4, {"1", "2"}, "2"},
        {{"2", "6"}, "6", 1, {}, "1"},  // none fits: the source's own count
        // "keep origin" gives the source's channels, whatever they are.
        {{"keep origin", "2"}, "keep origin", 1, {"keep origin"}, "keep origin"},
        {{"keep origin", "2"}, "2", 1, {"keep origin"}, "1"},
        {{"1", "2"}, std::nullopt, 1, {"1"}, std::nullopt},
        // Nothing limits: no count read (0), and no chosen sound (100).
        {{"1", "2", "6"}, "6", 0, {"1", "2", "6"}, "6"},
        {{"1", "2", "6"}, "6", 100, {"1", "2", "6"}, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("(none)") + " of a source with " + std::to_string(c.source));
        NXAudioChannel option;
        option.setValues(c.values);
        option.setCurrentValue(c.chosen);
        EXPECT_EQ(DNAudioChannelChoicesForSource(option, c.source), c.offered);
        EXPECT_EQ(DNAudioChannelsForSource(option, c.source), c.gets);
        EXPECT_EQ(option.currentValue(), c.chosen);  // the profile keeps the user's choice
    }
}

TEST(DerivedProfileValues, FrameRateAndAspectTexts) {
    // Only the exact "keep origin" is replaced by the source's rate, written with two decimals.
    // Other texts, the capitalised spelling among them, pass through unchanged, and a missing text
    // stays missing.
    EXPECT_EQ(DNFrameRateText("keep origin", 29.97f), "29.97");
    EXPECT_EQ(DNFrameRateText("keep origin", 25.0f), "25.00");
    EXPECT_EQ(DNFrameRateText("23.976", 25.0f), "23.976");
    EXPECT_EQ(DNFrameRateText("Keep Origin", 25.0f), "Keep Origin");
    EXPECT_EQ(DNFrameRateText(std::nullopt, 25.0f), std::nullopt);

    struct Case {
        std::optional<std::string> text;
        const char* separator;
        std::optional<std::string> result;
    };
    // Each lower-case x becomes the separator, and a closing "x1" is dropped, so 2.35x1 reads as
    // 2.35. An upper-case X is not recognised here, although the resolution texts below accept it.
    const Case cases[] = {
        {"16x9", ":", "16:9"},
        {"4x1", ":", "4"},
        {"4x3", "/", "4/3"},
        {"2.35x1", ":", "2.35"},
        {"keep origin", ":", "keep origin"},
        {"16X9", ":", "16X9"},
        {"1x2x3", ":", "1:2:3"},
        {std::nullopt, ":", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(DNAspectRatioText(c.text, c.separator), c.result);
    }
}

TEST(DerivedProfileValues, ResolutionTextsBecomeSizes) {
    const DNSize fallback{320, 200};
    struct Case {
        std::optional<std::string> text;
        DNSize size, sizeOrUnit;
    };
    // The two functions differ only when the text is missing or is not two numbers: the first then
    // returns the fallback and the second returns 1 by 1. Both use the fallback for either
    // spelling of keep origin. Digits are read up to the first other character, so 640abc counts
    // as 640, while a third part, as in 1x2x3, makes the text no size at all.
    const Case cases[] = {
        {"640x480", {640, 480}, {640, 480}},
        {"1280X720", {1280, 720}, {1280, 720}},
        {"keep origin", fallback, fallback},
        {"Keep Origin", fallback, fallback},
        {"720p", fallback, {1, 1}},
        {"1x2x3", fallback, {1, 1}},
        {"640abcx480", {640, 480}, {640, 480}},
        {std::nullopt, fallback, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(DNResolutionToSize(c.text, fallback), c.size);
        EXPECT_EQ(DNResolutionToSizeOrUnit(c.text, fallback), c.sizeOrUnit);
    }
}

TEST(DerivedProfileValues, RendererResolutionUsesTheSourceForKeepOrigin) {
    struct Case {
        const char* name;
        std::optional<std::string> resolution;
        std::optional<DNSize> source;
        DNSize size;
    };
    // The source counts only when the text is "keep origin" and the source's size is known and not
    // empty; everything else that cannot be read gives 720 by 480. A missing value is not taken as
    // keep origin here, so its known source is ignored.
    const Case cases[] = {
        {"two numbers", "640x480", std::nullopt, {640, 480}},
        {"decimal values", "640.5x360", std::nullopt, {640.5f, 360}},
        {"upper-case X", "1280X720", std::nullopt, {1280, 720}},
        {"keep origin with a known source", "keep origin", DNSize{1920, 1080}, {1920, 1080}},
        {"keep origin with an unknown source", "keep origin", std::nullopt, {720, 480}},
        {"keep origin with an empty source", "keep origin", DNSize{0, 0}, {720, 480}},
        {"a source does not override a size", "640x480", DNSize{1920, 1080}, {640, 480}},
        {"not a size", "720p", std::nullopt, {720, 480}},
        {"no current value", std::nullopt, DNSize{1920, 1080}, {720, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list holds one resolution whatever the case asks for, so the current value is used
        // without having to be among the choices.
        auto profile = profileWith({{"VideoResolution", option("Resolutions", {"640x480"}, c.resolution)}});
        EXPECT_EQ(profile.videoResultion(c.source), c.size);
    }
    // A profile that loaded nothing has no resolution entry and gets the same default, even with a
    // known source.
    EXPECT_EQ(NXProfileParser().videoResultion(DNSize{1920, 1080}), (DNSize{720, 480}));
}

TEST(DerivedProfileValues, FrameRateRoundsUpToWholeFrames) {
    struct Case {
        std::optional<std::string> rate;
        std::int32_t value;
    };
    // Fractions round up, 23.976 to 24, and whole rates stay as they are. The exact "keep origin"
    // stands for 24, while the capitalised spelling and a missing value give 0, so a caller has to
    // expect zero.
    for (const Case& c : {Case{"29.97", 30}, Case{"23.976", 24}, Case{"25", 25}, Case{"keep origin", 24},
                          Case{"Keep Origin", 0}, Case{std::nullopt, 0}}) {
        SCOPED_TRACE(c.rate.value_or("(none)"));
        auto profile = profileWith({{"VideoFrameRate", option("FrameRates", {"25"}, c.rate)}});
        EXPECT_EQ(profile.videoFrameRateIntegerValue(), c.value);
    }
    EXPECT_EQ(NXProfileParser().videoFrameRateIntegerValue(), 0);
}

TEST(DerivedProfileValues, SummaryDescribesCodecsAndSizeOrBitrate) {
    struct Case {
        const char* name;
        Dictionary dictionary;
        std::string summary;
    };
    // A video codec selects the form with a resolution, an audio codec alone the form with a bit
    // rate, and neither gives an empty text. Video codecs are all listed, joined by slashes, not
    // just the current one. The unit kbps follows only a bit rate that is a number. The translator
    // checks below pick rows 2 and 3 by index, so new rows belong at the end.
    const Case cases[] = {
        {"video",
         {{"VideoCodec", option("VideoCodecs", {"h264", "mpeg4"}, "h264")},
          {"AudioCodec", option("AudioCodecs", {"aac"}, "aac")},
          {"VideoResolution", option("Resolutions", {"640x480"}, "640x480")}},
         "Codec: h264/mpeg4+aac , Resolution: 640x480"},
        {"video keeping the sound",
         {{"VideoCodec", option("VideoCodecs", {"mpeg4"}, "mpeg4")},
          {"AudioCodec", option("AudioCodecs", {"Keep Origin"}, "Keep Origin")},
          {"VideoResolution", option("Resolutions", {"keep origin"}, "keep origin")}},
         "Codec: mpeg4+original audio , Resolution: keep origin"},
        {"audio",
         {{"AudioCodec", option("AudioCodecs", {"mp3"}, "mp3")},
          {"AudioQuality", option("AudioBitrates", {"192"}, "192")}},
         "Codec: mp3, Bit Rate: 192kbps"},
        {"audio without a bitrate figure",
         {{"AudioCodec", option("AudioCodecs", {"mp3"}, "mp3")},
          {"AudioQuality", option("AudioBitrates", {"Smart Match"}, "Smart Match")}},
         "Codec: mp3, Bit Rate: Smart Match"},
        {"neither", {{"ID", 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profileWith(c.dictionary).profileSummary(), c.summary);
    }

    // The translator receives the whole pattern with its %@ marks as well as the single texts put
    // into it, so a language can reword the sentence around the values. Texts it does not know
    // must come back unchanged, as 192 does here.
    DNSetProfileTextTranslator([](const std::string& text) {
        if (text == "Codec: %@, Bit Rate: %@kbps") return std::string("Codec %@ à %@ kbit/s");
        if (text == "Codec: %@, Bit Rate: %@") return std::string("Codec %@, débit %@");
        if (text == "mp3") return std::string("MP3");
        if (text == "Smart Match") return std::string("Automatique");
        return text;
    });
    EXPECT_EQ(profileWith(cases[2].dictionary).profileSummary(), "Codec MP3 à 192 kbit/s");
    EXPECT_EQ(profileWith(cases[3].dictionary).profileSummary(), "Codec MP3, débit Automatique");
    // The translator is shared by all profiles, so it has to be taken out again or later summaries
    // in the same run would come out translated. The last check confirms that the original wording
    // is back.
    DNSetProfileTextTranslator(nullptr);
    EXPECT_EQ(profileWith(cases[2].dictionary).profileSummary(), "Codec: mp3, Bit Rate: 192kbps");
}
