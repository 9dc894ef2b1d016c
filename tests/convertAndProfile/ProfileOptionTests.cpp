// The option objects of a profile: reading their dictionaries, writing them back with the current
// values, the bitrate model rules and independent copies.
#include <gtest/gtest.h>

#include <functional>

#include "convertAndProfile/profiles/NXProfileListOptions.h"
#include "convertAndProfile/profiles/NXVideoQuality.h"

using platform::Array;
using platform::Dictionary;
using platform::Value;

// The written dictionary is compared as a whole with the source, so an extra key, a lost key or a
// changed value type fails the test. "1" has to come back as text, not as a number or a boolean.
TEST(NXProfileInfoBase, ListOptionReadsItsDictionaryAndWritesTheSameKeysBack) {
    Value source(Dictionary{{"Customizable", "1"},
                            {"DefaultValue", "640x480"},
                            {"Resolutions", Array{"keep origin", "320x240", "640x480"}}});
    auto option = NXProfileInfoBase::objectWithDictonary<NXVideoResolution>(source);
    ASSERT_TRUE(option);
    EXPECT_TRUE(option->canCustom());
    EXPECT_EQ(option->currentValue(), "640x480");
    EXPECT_EQ(option->values(), (std::vector<std::string>{"keep origin", "320x240", "640x480"}));
    EXPECT_EQ(option->valuesIntoDictionary(), source);
}

TEST(NXProfileInfoBase, EachListOptionReadsItsOwnListKey) {
    struct Case {
        const char* key;
        // Declared with the common base as its result, so the factories of nine different classes
        // fit in one table.
        std::function<std::shared_ptr<NXOtherVideoInfoBase>(const Value&)> make;
    };
    const Case cases[] = {
        {"FrameRates", NXProfileInfoBase::objectWithDictonary<NXVideoFrameRate>},
        {"VideoCodecs", NXProfileInfoBase::objectWithDictonary<NXVideoCodec>},
        {"Resolutions", NXProfileInfoBase::objectWithDictonary<NXVideoResolution>},
        {"AspectRatios", NXProfileInfoBase::objectWithDictonary<NXVideoAspect>},
        {"AudioBitrates", NXProfileInfoBase::objectWithDictonary<NXAudioQuality>},
        {"SampleRates", NXProfileInfoBase::objectWithDictonary<NXAudioSampleRate>},
        {"AudioCodecs", NXProfileInfoBase::objectWithDictonary<NXAudioCodec>},
        {"AllowChannels", NXProfileInfoBase::objectWithDictonary<NXAudioChannel>},
        {"SubtitleBurnOptionsValue", NXProfileInfoBase::objectWithDictonary<NXSubtitleOptions>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Every list key is present, so only the class's own key may be read.
        Dictionary dictionary{{"DefaultValue", "b"}};
        // Fills each key with its own name and then overwrites the tested one, which must happen
        // after the loop because the loop sets it too. A class reading the wrong key would return,
        // say, "VideoCodecs" instead of "a", "b".
        for (const Case& other : cases) dictionary[other.key] = Array{other.key};
        dictionary[c.key] = Array{"a", "b"};
        auto option = c.make(Value(dictionary));
        ASSERT_TRUE(option);
        EXPECT_EQ(option->keyForValues(), c.key);
        EXPECT_EQ(option->values(), (std::vector<std::string>{"a", "b"}));
        EXPECT_FALSE(option->canCustom());
    }
}

// An empty dictionary and no dictionary are different: the first gives an option with defaults,
// while null or a text gives a null pointer that callers have to check for.
TEST(NXProfileInfoBase, AbsentKeysGiveTheDefaultsAndNoDictionaryGivesNoOption) {
    auto option = NXProfileInfoBase::objectWithDictonary<NXAudioCodec>(Value::dictionary());
    ASSERT_TRUE(option);
    EXPECT_FALSE(option->canCustom());
    // No current value is distinct from an empty text, and writing the option back then leaves
    // DefaultValue out.
    EXPECT_EQ(option->currentValue(), std::nullopt);
    EXPECT_TRUE(option->values().empty());
    EXPECT_FALSE(option->valuesIntoDictionary().contains("DefaultValue"));

    EXPECT_EQ(NXProfileInfoBase::objectWithDictonary<NXAudioCodec>(Value()), nullptr);
    EXPECT_EQ(NXProfileInfoBase::objectWithDictonary<NXVideoQuality>(Value("aac")), nullptr);
}

// The current model is a number, 0 for VBR and 1 for CBR, and CBR applies when nothing is given. A
// stored curBitrateModel takes precedence over the number derived from the default, but leaves the
// default text as it was.
TEST(NXVideoQuality, BitrateModelFollowsTheFile) {
    struct Case {
        const char* name;
        Dictionary dictionary;
        std::string defaultModel;
        bool editable;
        int currentModel;
        // Without a value, the file named no supported models, which is not the same as an empty
        // list.
        std::optional<std::vector<std::string>> supported;
    };
    // The expected result when a file lists CBR alone: VBR is offered as well, ahead of it.
    const std::vector<std::string> both{"VBR", "CBR"};
    const Case cases[] = {
        {"no model dictionary", {}, "CBR", false, 1, std::nullopt},
        {"VBR offering only CBR",
         {{"BitrateModel",
           Dictionary{{"DefaultValue", "VBR"}, {"Editable", "1"}, {"SupportModels", Array{"CBR"}}}}},
         "VBR",
         true,
         0,
         both},
        {"model without default is CBR and fixed",
         {{"BitrateModel", Dictionary{{"Editable", "YES"}}}},
         "CBR",
         false,
         1,
         std::nullopt},
        {"stored model wins over the default",
         {{"curBitrateModel", 0}, {"BitrateModel", Dictionary{{"DefaultValue", "CBR"}}}},
         "CBR",
         false,
         0,
         std::nullopt},
    };
    // In the third case Editable is YES but the model has no DefaultValue, so the flag does not
    // count and the model stays fixed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto option = NXProfileInfoBase::objectWithDictonary<NXVideoQuality>(Value(c.dictionary));
        ASSERT_TRUE(option);
        EXPECT_EQ(option->defaultBitrateModel(), c.defaultModel);
        EXPECT_EQ(option->canEditCVCBR(), c.editable);
        EXPECT_EQ(option->curBitrateModel(), c.currentModel);
        EXPECT_EQ(option->supportBitrateModel(), c.supported);
    }
}

// Input mixes numbers, texts and a boolean, while the limits and flags are written as text: 5000
// becomes "5000" and true becomes "1". Reading the result must give the same option again.
TEST(NXVideoQuality, WrittenOptionReadsBackEqual) {
    auto option = NXProfileInfoBase::objectWithDictonary<NXVideoQuality>(Value(Dictionary{
        {"Customizable", 1},
        {"DefaultValue", "1500"},
        {"MinVideoBitrate", "500"},
        {"MaxVideoBitrate", 5000},
        {"VideoBitratePhases", Array{"1000", 1500, "2500"}},
        {"BitrateModel",
         Dictionary{{"DefaultValue", "CBR"}, {"Editable", true}, {"SupportModels", Array{"CBR"}}}}}));
    ASSERT_TRUE(option);
    // The default CBR corresponds to 1, so reading 0 back proves that the chosen model was written
    // and not derived again.
    option->setCurBitrateModel(0);
    // The current value is written under DefaultValue, so 1800 takes the place of the 1500 given
    // at the start.
    option->setCurrentValue("1800");

    Value written = option->valuesIntoDictionary();
    EXPECT_EQ(written["MinVideoBitrate"], Value("500"));
    EXPECT_EQ(written["MaxVideoBitrate"], Value("5000"));
    EXPECT_EQ(written["Customizable"], Value("1"));
    EXPECT_EQ(written["BitrateModel"]["Editable"], Value("1"));

    auto read = NXProfileInfoBase::objectWithDictonary<NXVideoQuality>(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->currentValue(), "1800");
    EXPECT_EQ(read->curBitrateModel(), 0);
    EXPECT_EQ(read->defaultBitrateModel(), "CBR");
    EXPECT_TRUE(read->canEditCVCBR());
    EXPECT_EQ(read->supportBitrateModel(), (std::vector<std::string>{"VBR", "CBR"}));
    EXPECT_EQ(read->minVideoBitrate(), 500);
    EXPECT_EQ(read->maxVideoBitrate(), 5000);
    // The phases are kept as they came, so the number 1500 between two texts is not converted.
    EXPECT_EQ(read->videoBitratePhases(), (Value(Array{"1000", 1500, "2500"})));
    EXPECT_TRUE(read->canCustom());
}

// Optional entries that have no value are left out, but the bitrate model is written regardless,
// as 1 and "CBR", so a later read does not depend on the defaults.
TEST(NXVideoQuality, OptionWithoutCurrentValueStillWritesItsModel) {
    auto option = NXProfileInfoBase::objectWithDictonary<NXVideoQuality>(Value::dictionary());
    ASSERT_TRUE(option);
    Value written = option->valuesIntoDictionary();
    EXPECT_FALSE(written.contains("DefaultValue"));
    EXPECT_FALSE(written.contains("VideoBitratePhases"));
    EXPECT_EQ(written["curBitrateModel"], Value(1));
    EXPECT_EQ(written["BitrateModel"]["DefaultValue"], Value("CBR"));
    EXPECT_FALSE(written["BitrateModel"].contains("SupportModels"));
}

// Copies start with equal content and share nothing that can be changed through the setters. Both
// a list option and the video quality option are tested, as the latter has fields of its own.
TEST(NXProfileInfoBase, CopiesChangeIndependently) {
    auto resolution = NXProfileInfoBase::objectWithDictonary<NXVideoResolution>(Value(
        Dictionary{{"Customizable", "1"}, {"DefaultValue", "640x480"}, {"Resolutions", Array{"640x480"}}}));
    auto resolutionCopy = NXCopyOption(resolution);
    ASSERT_TRUE(resolutionCopy);
    EXPECT_NE(resolutionCopy, resolution);
    EXPECT_EQ(resolutionCopy->valuesIntoDictionary(), resolution->valuesIntoDictionary());
    resolutionCopy->setCurrentValue("1280x720");
    // Replacing the list in the copy would show up in the original if the two shared it.
    resolutionCopy->setValues({"1280x720"});
    resolutionCopy->setCanCustom(false);
    EXPECT_EQ(resolution->currentValue(), "640x480");
    EXPECT_EQ(resolution->values(), std::vector<std::string>{"640x480"});
    EXPECT_TRUE(resolution->canCustom());

    auto quality = NXProfileInfoBase::objectWithDictonary<NXVideoQuality>(Value(Dictionary{
        {"DefaultValue", "900"}, {"MaxVideoBitrate", 2000}, {"VideoBitratePhases", Array{"1", "2", "3"}}}));
    auto qualityCopy = NXCopyOption(quality);
    EXPECT_EQ(qualityCopy->valuesIntoDictionary(), quality->valuesIntoDictionary());
    qualityCopy->setCurrentValue("1000");
    // The original holds 1, the model used when the file names none, so 0 here makes a shared
    // field visible.
    qualityCopy->setCurBitrateModel(0);
    qualityCopy->setMaxVideoBitrate(9000);
    EXPECT_EQ(quality->currentValue(), "900");
    EXPECT_EQ(quality->curBitrateModel(), 1);
    EXPECT_EQ(quality->maxVideoBitrate(), 2000);

    // Copying an option that a profile does not have gives null again, so callers need no check
    // before copying.
    EXPECT_EQ(NXCopyOption(std::shared_ptr<NXAudioCodec>()), nullptr);
}

// The options made without a file offer "YES" and "NO", with "NO" selected although it is second
// in the list.
TEST(NXSubtitleOptions, DefaultOptionsOfferBurningInSwitchedOff) {
    auto options = NXSubtitleOptions::defaultOptions();
    EXPECT_FALSE(options->canCustom());
    EXPECT_EQ(options->currentValue(), "NO");
    EXPECT_EQ(options->values(), (std::vector<std::string>{"YES", "NO"}));
}
