// The settings panel's facade: the bitrate choices and model, the channel choices the entry's
// audio allows, and which keys refresh together.
#include <gtest/gtest.h>

#include "PanelsTestSupport.h"
#include "SettingsPanelSupport.h"
#include "panels/NXNumberComboBox.h"

using settingstest::SettingsPanel;
using Strings = std::vector<std::string>;

// The expected list is the file's phases 1000, 1500 and 2000, followed by 2250, which is 2000 plus
// half of the 500 that separates the last two phases. The advice of 1500 is itself a phase, so a
// list that simply appended it would show it twice.
TEST(ProfileSettingsBitrate, ListHoldsRecommendationPhasesAndHalfStepOnceEachInOrder) {
    SettingsPanel s;
    // A DVD is advised the middle phase, 1500, which is listed once.
    s.open(settingstest::dvdEntry(settingstest::profileFromFile()));
    EXPECT_EQ(s.panel().bitrateLists(), (Strings{"1000K", "1500K", "2000K", "2250K"}));
    EXPECT_EQ(s.panel().bitrateEdit->items(), s.panel().bitrateLists());
    // The limits come from MinVideoBitrate and MaxVideoBitrate of the file written by
    // profileFromFile, while the default is the advised 1500 and not the file's own 1800.
    EXPECT_EQ(s.panel().bitrateEdit->minValue(), 500);
    EXPECT_EQ(s.panel().bitrateEdit->maxValue(), 5000);
    EXPECT_EQ(s.panel().bitrateEdit->defaultValue(), 1500);
    // The model pop-up stays hidden for this profile even though its file marks the model editable
    // and lists both VBR and CBR.
    EXPECT_TRUE(s.panel().valueForKey("hiddenCVBR").toBool());
    EXPECT_TRUE(s.panel().bitrateModelPopup->isHidden());
}

TEST(ProfileSettingsBitrate, OpeningKeepsTheProfilesOwnConstantBitrate) {
    SettingsPanel s;
    s.open(settingstest::dvdEntry(settingstest::profileFromFile()));
    // 1800 is neither a phase nor the advice, so this fails if opening the panel snaps the value
    // to the list or replaces it with 1500.
    EXPECT_EQ(s.value("bitrateValue"), "1800K");
    EXPECT_EQ(s.panel().bitrateEdit->stringValue(), "1800K");
    EXPECT_TRUE(s.sheetShown());
}

TEST(ProfileSettingsBitrate, ModelSwitchShowsSmartMatchOrTheRecommendation) {
    SettingsPanel s;
    s.open(settingstest::dvdEntry(settingstest::profileFromFile()));
    // Index 0 is the variable model and index 1 the constant one, the same order as SupportModels
    // in the profile file.
    s.panel().setValueForKey(0, "bitrateModelIndex");
    EXPECT_EQ(s.value("bitrateValue"), "Smart Match");
    EXPECT_FALSE(s.panel().valueForKey("canEditBitrate").toBool());
    EXPECT_FALSE(s.panel().bitrateEdit->isEnabled());
    s.panel().setBitrateValue("3000K");  // not taken under the variable model
    // Only the shown text changed to the smart match; the profile still holds the 1800 it was read
    // with.
    EXPECT_EQ(s.panel().parser()->videoQuality()->currentValue(), "1800");

    s.panel().setValueForKey(1, "bitrateModelIndex");
    // Going back to the constant model brings the advice for the entry, 1500, and not the 1800
    // that was in force before the variable model was chosen.
    EXPECT_EQ(s.value("bitrateValue"), "1500K");
    EXPECT_TRUE(s.panel().bitrateEdit->isEnabled());
    s.panel().setValueForKey("2600K", "bitrateValue");
    // The panel speaks in texts with a K, the profile stores the bare number: "2600K" goes in and
    // "2600" is kept.
    EXPECT_EQ(s.panel().parser()->videoQuality()->currentValue(), "2600");

    // The field names the variable model in the interface language.
    panelstest::TestLanguage language;
    // The panel was built and opened before the language changed, so the name has to be looked up
    // at the moment the model is switched.
    s.panel().setValueForKey(0, "bitrateModelIndex");
    EXPECT_EQ(s.panel().bitrateEdit->stringValue(), "Automatisch");
}

TEST(ProfileSettingsBitrate, KeepOriginResolutionAdvisesForTheTracksOwnSize) {
    SettingsPanel s;
    settingstest::ProfileFile file;
    file.resolution = "keep origin";
    // 1280 x 720 pixels at phase 1 are advised 3000 kbit/s.
    s.open(settingstest::fileEntry(1280, 720, 2, settingstest::profileFromFile(file)));
    // The profile is constant already; choosing the model again still replaces its 1800 with the
    // advice.
    s.panel().setBitrateModelIndex(1);
    EXPECT_EQ(s.value("bitrateValue"), "3000K");
    // The advice is no phase here, so it joins the list as an entry of its own, and its place
    // after 2250K keeps the list rising.
    EXPECT_EQ(s.panel().bitrateLists(), (Strings{"1000K", "1500K", "2000K", "2250K", "3000K"}));

    // While the model is constant, a resolution change follows with a new advice: the 16:9 track
    // fitted into 640 x 480 is 640 x 360, advised 800 kbit/s.
    s.panel().setValueForKey("640x480", "valueOfVideoRsltion");
    // The smaller of the two ratios, 640/1280 = 0.5 and 480/720 = 0.67, decides the fit, which
    // gives 640 x 360.
    EXPECT_EQ(s.value("bitrateValue"), "800K");
}

TEST(ProfileSettingsBitrate, ProfileWithFewerPhasesStillGetsAList) {
    SettingsPanel s;
    settingstest::ProfileFile file;
    // The quality phase stays at 1, which counts from zero and so points past this single entry.
    // The panel then has to cope with a missing phase, and the list gets 0K in front of 1200K.
    file.phases = {"1200"};
    s.open(settingstest::dvdEntry(settingstest::profileFromFile(file)));
    EXPECT_EQ(s.panel().bitrateLists(), (Strings{"0K", "1200K"}));
}

TEST(ProfileSettingsBitrate, ComboBoxDataSourceCompletesWithK) {
    SettingsPanel s;
    s.open(settingstest::dvdEntry(settingstest::profileFromFile()));
    EXPECT_EQ(s.panel().numberOfItemsInComboBox(), 4);
    EXPECT_EQ(s.panel().comboBoxObjectValueForItemAtIndex(3), "2250K");
    // Index 4 is one past the last of the four items and must be answered rather than read out of
    // range.
    EXPECT_EQ(s.panel().comboBoxObjectValueForItemAtIndex(4), "");
    EXPECT_EQ(NXProfileController::comboBoxCompletedString("1700"), "1700K");
    // A text that already ends in K is left alone, so completing twice does no harm.
    EXPECT_EQ(NXProfileController::comboBoxCompletedString("1700K"), "1700K");
}

// The profile asks for two channels; the panel offers and shows what the output gets.
TEST(ProfileSettingsKeys, ChannelChoicesStopAtTheSourceTracksChannels) {
    // The profile file allows 1, 2 and 6 channels and asks for 2. A mono track leaves only "1", so
    // the shown value drops to 1 as well; six channels allow the whole list but do not raise the
    // 2. An entry without a sound track (0) sets no limit.
    const struct {
        int channels;
        Strings offered;
        std::string shown;
    } cases[] = {{2, {"1", "2"}, "2"}, {6, {"1", "2", "6"}, "2"}, {1, {"1"}, "1"}, {0, {"1", "2", "6"}, "2"}};
    for (const auto& c : cases) {
        SettingsPanel s;
        // Setting the entry is enough to fill these keys; the sheet need not be open.
        s.panel().setMediaNode(
            settingstest::fileEntry(1920, 1080, c.channels, settingstest::profileFromFile()));
        EXPECT_EQ(settingstest::texts(s.panel().valueForKey("audioChannel")), c.offered) << c.channels;
        EXPECT_EQ(s.value("currentChannel"), c.shown) << c.channels;
    }
}

TEST(ProfileSettingsKeys, EveryKeyRefreshesWithTheEntryAndEditableFollowsTheModel) {
    SettingsPanel s;
    std::map<std::string, int> refreshes;
    for (const char* key : {"valueOfVideoCodec", "videoResolution", "audioChannel", "profileTitle",
                            "enableTwopassEncode", "bitrateValue", "canEditBitrate", "hiddenCVBR",
                            "currentSubtitleOptions", "resolutionWidthChange"}) {
        // The key is captured by value because the loop variable changes with each round, while
        // the counter map is shared by reference.
        s.panel().addObserver(key, [&refreshes, key](const std::string&) { ++refreshes[key]; });
    }
    s.panel().setMediaNode(settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile()));
    // A key enters the map at its first refresh, so ten entries mean that each of the ten observed
    // keys was refreshed at least once.
    EXPECT_EQ(refreshes.size(), 10u);
    EXPECT_EQ(s.value("profileTitle"), "Panel Sample");

    // Forgetting the refreshes caused by the entry leaves only those that the model switch sets
    // off.
    refreshes.clear();
    s.panel().setBitrateModelIndex(0);
    EXPECT_EQ(refreshes.count("canEditBitrate"), 1u);
    // The codec does not depend on the bitrate model, so its observers must stay quiet.
    EXPECT_EQ(refreshes.count("valueOfVideoCodec"), 0u);
}

TEST(ProfileSettingsKeys, CopyFlagsFollowTheChosenCodecs) {
    SettingsPanel s;
    s.panel().setMediaNode(settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile()));
    EXPECT_EQ(s.value("videoStatusString"), "");
    s.panel().setValueForKey("keep origin", "valueOfVideoCodec");
    s.panel().setValueForKey("keep origin", "valueOfAudioCodec");
    EXPECT_TRUE(s.panel().valueForKey("isVideoCopy").toBool());
    EXPECT_TRUE(s.panel().valueForKey("isAudioCopy").toBool());
    EXPECT_EQ(s.value("videoStatusString"), "Video Codec: Keep original video");
}
