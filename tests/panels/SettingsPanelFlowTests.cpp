// The settings panel's flow: the custom resolution, OK, Cancel, restore default, Apply to all and
// the chooser opened from the panel or on its own.
#include <gtest/gtest.h>

#include "PanelsTestSupport.h"
#include "SettingsPanelSupport.h"
#include "controls/NXCustomizeButton.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"

using settingstest::SettingsPanel;

namespace {

// A profile without a current resolution reads as an empty text, so a comparison fails instead of
// throwing.
std::string resolutionOf(const DNProfileProtocol& entry) {
    return entry.curProfileOfSelectTrack()->videoResolution()->currentValue().value_or("");
}

// Only the current value changes; the list keeps its three entries. A size such as 1000x500 is
// therefore outside the list, while 1280x720 is in it.
std::shared_ptr<DNProfile> profileWithResolution(const std::string& resolution) {
    settingstest::ProfileFile file;
    file.resolution = resolution;
    return settingstest::profileFromFile(file);
}

// The pop-up of the panel's content whose items end in " fps".
std::shared_ptr<platform::PopUpButton> frameRatePopUp(const platform::View& view) {
    // The search goes depth first and returns the first match. It looks for the item texts because
    // the pop-up is reached here without an outlet of its own. The length test keeps the
    // subtraction from wrapping on short titles and demands something in front of the four
    // characters of " fps".
    for (const auto& subview : view.subviews()) {
        if (auto popup = std::dynamic_pointer_cast<platform::PopUpButton>(subview)) {
            for (const std::string& title : popup->itemTitles())
                if (title.size() > 4 && title.compare(title.size() - 4, 4, " fps") == 0) return popup;
        }
        if (auto found = frameRatePopUp(*subview)) return found;
    }
    return nullptr;
}

}  // namespace

// The rates read as the interface language writes numbers, on any system; the chosen one reaches
// the entry as the profile lists it.
TEST(ProfileSettingsFrameRate, PopUpShowsTheInterfaceLanguagesMarkAndTheEntryGetsThePoint) {
    const struct {
        const char* language;
        const char* shown;
    } cases[] = {{"en", "29.97 fps"}, {"de", "29,97 fps"}, {"fr", "29,97 fps"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before the panel is built, so that the pop-up is filled with that
        // language's decimal mark.
        platform::LocalizedStrings::setPreferredLanguages({c.language});
        SettingsPanel s;
        auto entry = settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile());
        s.open(entry);
        const auto popup = frameRatePopUp(*s.panel().settingPanel->contentView());
        ASSERT_NE(popup, nullptr);
        const std::vector<std::string> titles = popup->itemTitles();
        // The first item stands for "keep origin", whose wording depends on the language, so the
        // comparison starts at the second. Skipping one is possible because the search above only
        // returns a pop-up that has a matching title.
        EXPECT_EQ(std::vector<std::string>(titles.begin() + 1, titles.end()),
                  (std::vector<std::string>{"25 fps", c.shown}));
        EXPECT_EQ(popup->titleOfSelectedItem(), "25 fps");

        popup->selectItemWithTitle(c.shown);
        // Selecting an item changes just the pop-up; sending its action hands the choice to the
        // panel, as a click of the user would.
        popup->sendAction();
        EXPECT_EQ(popup->titleOfSelectedItem(), c.shown);
        s.panel().OKClick(nullptr);
        // The profile must keep its own spelling with a point even where the pop-up showed "29,97
        // fps"; otherwise the stored rate would depend on the interface language.
        EXPECT_EQ(entry->curProfileOfSelectTrack()->videoFrameRate()->currentValue(), std::string("29.97"));
    }
    // The preference belongs to the whole process, so it is cleared lest later tests run in the
    // last language of the loop.
    platform::LocalizedStrings::setPreferredLanguages({});
}

TEST(ProfileSettingsResolution, ValueOutsideTheListOpensTheCustomFields) {
    SettingsPanel s;
    // 1000x500 is not among the listed sizes, so the panel has to switch to the two fields by
    // itself or the size could not be shown.
    s.open(settingstest::fileEntry(1920, 1080, 2, profileWithResolution("1000x500")));
    EXPECT_TRUE(s.panel().customed());
    EXPECT_TRUE(s.panel().popupResolution->isHidden());
    EXPECT_FALSE(s.panel().resolutionInputContainer->isHidden());
    // The button's state is 0 while the custom fields show and 1 while the list does.
    EXPECT_EQ(s.panel().makeCstmButton->state(), 0);
    EXPECT_EQ(s.panel().inputWidth->stringValue(), "1000");
    EXPECT_EQ(s.panel().inputHeight->stringValue(), "500");

    // Back to the list: the toggle shows the pop-up, and a listed value takes the track's size.
    s.panel().makeResolutionCustomer(nullptr);
    EXPECT_FALSE(s.panel().customed());
    EXPECT_FALSE(s.panel().popupResolution->isHidden());
    s.panel().setMediaNode(settingstest::fileEntry(1920, 1080, 2, profileWithResolution("1280x720")));
    EXPECT_EQ(s.panel().makeCstmButton->state(), 1);
    // With a listed resolution the width behind the custom field is the video track's 1920, not
    // the 1280 of the profile and not the 1000 left from the entry before.
    EXPECT_EQ(s.panel().newWidth(), 1920);
}

// Both ends of the range are allowed, as 9999x1 shows. One side out of range discards the whole
// size: with "0" x "720" the entry keeps the 640x480 it had, and the valid 720 is not taken on its
// own.
TEST(ProfileSettingsResolution, OkWritesACustomSizeOnlyWithinOneTo9999) {
    const struct {
        const char* width;
        const char* height;
        const char* written;
    } cases[] = {{"1280", "720", "1280x720"},
                 {"0", "720", "640x480"},
                 {"1280", "10000", "640x480"},
                 {"9999", "1", "9999x1"}};
    for (const auto& c : cases) {
        SettingsPanel s;
        auto entry = settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile());
        s.open(entry);
        s.panel().makeResolutionCustomer(nullptr);  // starts from the listed 640 x 480
        EXPECT_EQ(s.panel().inputWidth->stringValue(), "640");
        // Each side is set through its key, the way a bound text field delivers it.
        s.panel().setValueForKey(c.width, "resolutionWidthChange");
        s.panel().setValueForKey(c.height, "resolutionHeightChange");
        s.panel().OKClick(nullptr);
        EXPECT_EQ(resolutionOf(*entry), c.written) << c.width << "x" << c.height;
        // A refused size does not hold the sheet open; OK closes it either way.
        EXPECT_FALSE(s.sheetShown());
    }
}

// The panel object is reused, so the width and height typed for one entry outlive it. The
// slideshow has no video track that could supply a fresh size, and its 800x600 is not in the list.
// If the fields were not filled from its own profile, OK would write the 1000x500 of the entry
// before.
TEST(ProfileSettingsResolution, SlideshowKeepsItsOwnCustomSizeNotTheEntryEditedBefore) {
    SettingsPanel s;
    s.open(settingstest::fileEntry(1920, 1080, 2, profileWithResolution("1000x500")));
    s.panel().CanelClick(nullptr);
    auto slideshow = settingstest::slideshowEntry(profileWithResolution("800x600"));
    s.open(slideshow);
    s.panel().OKClick(nullptr);
    EXPECT_EQ(resolutionOf(*slideshow), "800x600");
}

TEST(ProfileSettingsSheet, OkHandsTheEditsToTheEntryAndRefreshesTheListLater) {
    SettingsPanel s;
    settingstest::NotificationLog refresh(NXMediaTableViewRefreshAllCells);
    auto entry = settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile());
    s.open(entry);
    s.panel().setValueForKey(true, "enableTwopassEncode");
    s.panel().setValueForKey("2600K", "bitrateValue");
    s.panel().setValueForKey("mpeg4", "valueOfVideoCodec");
    s.panel().OKClick(nullptr);

    // The profile is fetched again after OK, so the test does not depend on whether the entry
    // keeps its old object or receives the edited one.
    auto profile = entry->curProfileOfSelectTrack();
    EXPECT_TRUE(profile->userEnableTwopassCode());
    EXPECT_EQ(profile->videoQuality()->currentValue(), "2600");
    EXPECT_EQ(profile->videoCodec()->currentValue(), "mpeg4");
    // Closing the sheet lets go of the entry and the edited profile, so nothing of them can leak
    // into the next use of the panel.
    EXPECT_EQ(s.panel().mediaNode(), nullptr);
    EXPECT_EQ(s.panel().parser(), nullptr);
    EXPECT_TRUE(s.panel().bitrateLists().empty());
    // The clock is virtual, so the delay costs no real time. Nothing may be posted by 0.2 s, and
    // by 0.3 s there must be exactly one notification, however many values were edited.
    s.clock.advance(0.2);
    EXPECT_TRUE(refresh.objects.empty());
    s.clock.advance(0.1);
    EXPECT_EQ(refresh.objects.size(), 1u);
}

TEST(ProfileSettingsSheet, CancelLeavesTheEntrysProfileExactlyAsItWas) {
    SettingsPanel s;
    auto entry = settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile());
    // The archived dictionary is compared as a whole, so a change that leaks through any archived
    // setting is noticed, not just the three edited below.
    const platform::Value before = entry->curProfileOfSelectTrack()->archive2Dictionary();
    s.open(entry);
    s.panel().setValueForKey(true, "enableTwopassEncode");
    s.panel().setValueForKey("2600K", "bitrateValue");
    s.panel().setValueForKey("48000", "valueOfAudioSRate");
    s.panel().CanelClick(nullptr);
    // This holds only if the panel edits a copy of the profile: the edits were made before Cancel
    // and there is no step that takes them back.
    EXPECT_EQ(entry->curProfileOfSelectTrack()->archive2Dictionary(), before);
    EXPECT_FALSE(entry->curProfileOfSelectTrack()->userEnableTwopassCode());
    EXPECT_FALSE(s.sheetShown());
}

TEST(ProfileSettingsSheet, RestoreDefaultReloadsTheFileAndReturnsToTheList) {
    SettingsPanel s;
    s.open(settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile()));
    s.panel().setValueForKey("mpeg4", "valueOfVideoCodec");
    s.panel().setValueForKey("2600K", "bitrateValue");
    // The custom fields are opened first, so that restoring has to bring back the list as well as
    // the values.
    s.panel().makeResolutionCustomer(nullptr);
    s.panel().restoreDefaultClick(nullptr);
    EXPECT_EQ(s.value("valueOfVideoCodec"), "h264");
    // The value comes from the profile file again; it is the file's own bitrate, not an advice
    // computed for the 1920 x 1080 track.
    EXPECT_EQ(s.value("bitrateValue"), "1800K");
    EXPECT_FALSE(s.panel().customed());
    EXPECT_FALSE(s.panel().popupResolution->isHidden());
    EXPECT_EQ(s.panel().makeCstmButton->state(), 1);
}

TEST(ProfileSettingsSheet, ApplyToAllPostsTheEditedProfileAndStaysOpen) {
    SettingsPanel s;
    settingstest::NotificationLog applied(DNNotificationApplytoAllProfileSetting);
    auto entry = settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile());
    s.open(entry);
    s.panel().setValueForKey("mpeg4", "valueOfVideoCodec");
    s.panel().Apply2AllClick(nullptr);
    // The count is asserted because the next line takes the first element.
    ASSERT_EQ(applied.objects.size(), 1u);
    // The cast throws unless the notification carries exactly a shared pointer to DNProfile, so
    // this also fixes the type that receivers have to expect.
    auto posted = std::any_cast<std::shared_ptr<DNProfile>>(applied.objects[0]);
    EXPECT_EQ(posted->videoCodec()->currentValue(), "mpeg4");
    // Posting does not write to the entry in the panel either; that still waits for OK.
    EXPECT_EQ(entry->curProfileOfSelectTrack()->videoCodec()->currentValue(), "h264");
    EXPECT_TRUE(s.sheetShown());
    EXPECT_EQ(s.panel().mediaNode(), entry);
}

TEST(ProfileSettingsChooser, DoneOnItsOwnGivesTheEntryTheProfileAndRecordsIt) {
    SettingsPanel s;
    settingstest::NotificationLog refresh(NXMediaTableViewRefreshAllCells);
    // A custom size typed for an earlier entry stays with that entry.
    s.open(settingstest::fileEntry(1920, 1080, 2, profileWithResolution("1000x500")));
    s.panel().CanelClick(nullptr);

    auto entry = settingstest::dvdEntry(settingstest::profileFromFile());
    s.panel().setMediaNode(entry);
    // The chooser is presented without opening the settings sheet first. It then hangs on the
    // window itself, and its answer has to go straight to the entry because there is no OK to
    // follow.
    s.panel().presentProfileChooseAttectToWindow(*s.window);
    EXPECT_TRUE(s.panel().onlyPresentChooser());
    EXPECT_EQ(s.panel().profileChooseController()->profileType(), DNProfileTypeDVD);
    EXPECT_EQ(s.window->attachedSheet(), s.panel().profileChooseController()->choosePanel.get());

    auto chosen = profileWithResolution("1280x720");
    chosen->videoCodec()->setCurrentValue("mpeg4");
    // This is the call the chooser makes when the user is done; the test makes it directly instead
    // of working through the chooser's controls.
    s.panel().medioProfileDidChooseAndExit(chosen);
    EXPECT_EQ(entry->curProfileOfSelectTrack()->videoCodec()->currentValue(), "mpeg4");
    EXPECT_EQ(resolutionOf(*entry), "1280x720");
    // The profile is recorded under the type of the entry, here DVD, and is checked for null
    // before it is used.
    ASSERT_NE(s.manager.lastProfileOfType(DNProfileTypeDVD), nullptr);
    EXPECT_EQ(s.manager.lastProfileOfType(DNProfileTypeDVD)->videoCodec()->currentValue(), "mpeg4");
    // The list refresh comes with the same short delay as after OK, and just once.
    s.clock.advance(0.3);
    EXPECT_EQ(refresh.objects.size(), 1u);
}

TEST(ProfileSettingsChooser, DoneFromThePanelReplacesTheEditedProfileAndKeepsTheList) {
    SettingsPanel s;
    auto entry = settingstest::fileEntry(1920, 1080, 2, profileWithResolution("1000x500"));
    s.open(entry);
    // The list is saved before the change because the chosen profile below has other phases; a
    // list rebuilt from 3000, 4000 and 5000 would differ.
    const auto listBefore = s.panel().bitrateLists();
    s.panel().profileButtonClick(nullptr);
    EXPECT_FALSE(s.panel().onlyPresentChooser());
    // Opened from the panel, the chooser is a sheet on the settings sheet, not on the window.
    EXPECT_EQ(s.panel().settingPanel->attachedSheet(),
              s.panel().profileChooseController()->choosePanel.get());
    EXPECT_EQ(s.panel().profileChooseController()->profileType(), DNProfileTypeVideo);

    settingstest::ProfileFile other;
    other.phases = {"3000", "4000", "5000"};
    auto chosen = settingstest::profileFromFile(other);
    s.panel().medioProfileDidChooseAndExit(chosen);
    // The panel works on a copy, so further edits do not reach the profile object that the chooser
    // handed over.
    EXPECT_NE(s.panel().parser(), chosen);
    // The chosen profile uses the listed 640x480, so the custom fields opened for 1000x500 have to
    // give way to the list.
    EXPECT_FALSE(s.panel().customed());
    EXPECT_FALSE(s.panel().popupResolution->isHidden());
    EXPECT_EQ(s.panel().bitrateLists(), listBefore);
    EXPECT_TRUE(s.sheetShown());
    // The entry keeps its old profile until OK, even though the panel already shows the chosen
    // one.
    EXPECT_EQ(resolutionOf(*entry), "1000x500");
}

TEST(ProfileSettingsResolution, PopUpShowsTheTranslatedListAndWritesTheChoiceBack) {
    // The language is in place before the panel is built, because the item titles are translated
    // when the list is filled.
    panelstest::TestLanguage language;
    SettingsPanel s;
    s.open(settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile()));
    platform::PopUpButton& popup = *s.panel().popupResolution;
    EXPECT_EQ(popup.itemTitles(), (std::vector<std::string>{"wie Quelle", "640x480", "1280x720"}));
    EXPECT_EQ(popup.titleOfSelectedItem(), "640x480");

    popup.selectItemAtIndex(0);
    popup.sendAction();
    // The item reads "wie Quelle", yet the profile must receive its own keyword; the translated
    // text would match no resolution in the list.
    EXPECT_EQ(s.value("valueOfVideoRsltion"), "keep origin");
}
