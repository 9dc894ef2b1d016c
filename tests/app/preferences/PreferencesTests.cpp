// The update-check schedule in fixed locales and a fixed zone (the same week a year on is due),
// and the interface file "MainSetting" on the offscreen platform: what each control writes, the
// folder choosers with the main window following the output folder, the audio language with an
// unknown stored value, settings damaged or from a newer version, and the sheet's layout in every
// language (its pictures are left in the pictures folder).

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "ControllerTestSupport.h"
#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "app/preferences/NXMainSettingController.h"
#include "controls/DNCheckBox.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"
#include "support/MountedFolder.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

using Controller = NXMainSettingController;

namespace {

// The tm fields count years from 1900 and months from zero, so utc(2015, 3, 10) fills in 115 and
// 2. timegm reads them as UTC, where mktime would shift the result by the zone of the machine
// running the tests.
platform::Date utc(int year, int month, int day, int hour = 12) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    return platform::Date{static_cast<double>(timegm(&parts))};
}

// Each row passes its own locale and the fixed zone UTC, so the machine's own settings don't
// decide a result. A row that is due has the two dates falling in different days, weeks or months,
// however few hours lie between them: 23:00 to 01:00 the next day is due for daily.
TEST(UpdateSchedule, DueWhenTheModesDateTextDiffers) {
    struct Case {
        const char* what;
        // A plain integer, so that a row can hold 99, which stands for a mode the controller
        // doesn't know.
        std::int32_t mode;
        platform::Date last, now;
        const char* locale;
        bool due;
    };
    // Ten seconds after the epoch is the date lastCheckUpdateTime gives when no date is stored, as
    // the next test shows, so these rows cover a first start.
    const platform::Date never{10};
    // The weekly rows depend on where the locale starts its week. 4 January 2015 is a Sunday: in
    // en_US it opens the week that also holds Monday the 5th, so nothing is due, while in de_DE it
    // closes the week before and Monday is due. 31 December 2014 and 2 January 2015 share one week
    // although the year differs, so comparing the calendar year with the week number would be
    // wrong there.
    const Case cases[] = {
        {"every launch, a minute ago", Controller::CheckAtEveryLaunch, utc(2015, 3, 10), utc(2015, 3, 10),
         "en_US", true},
        {"unknown mode counts as every launch", 99, utc(2015, 3, 10), utc(2015, 3, 10), "en_US", true},
        {"never, a year ago", Controller::CheckNever, utc(2014, 3, 10), utc(2015, 3, 10), "en_US", false},
        {"daily, earlier the same day", Controller::CheckDaily, utc(2015, 3, 10, 1), utc(2015, 3, 10, 23),
         "en_US", false},
        {"daily, the day before", Controller::CheckDaily, utc(2015, 3, 9, 23), utc(2015, 3, 10, 1), "en_US",
         true},
        {"daily, the same day of another month", Controller::CheckDaily, utc(2015, 2, 10), utc(2015, 3, 10),
         "en_US", true},
        {"weekly, Monday to Thursday", Controller::CheckWeekly, utc(2015, 3, 16), utc(2015, 3, 19), "en_US",
         false},
        {"weekly, week 12 to week 13", Controller::CheckWeekly, utc(2015, 3, 19), utc(2015, 3, 26), "en_US",
         true},
        {"weekly, week 12 to week 12 a year on", Controller::CheckWeekly, utc(2015, 3, 19), utc(2016, 3, 17),
         "en_US", true},
        {"weekly, one week across new year", Controller::CheckWeekly, utc(2014, 12, 31), utc(2015, 1, 2),
         "en_US", false},
        {"weekly, Sunday to Monday in the US", Controller::CheckWeekly, utc(2015, 1, 4), utc(2015, 1, 5),
         "en_US", false},
        {"weekly, Sunday to Monday in Germany", Controller::CheckWeekly, utc(2015, 1, 4), utc(2015, 1, 5),
         "de_DE", true},
        {"monthly, earlier the same month", Controller::CheckMonthly, utc(2015, 3, 1), utc(2015, 3, 31),
         "en_US", false},
        {"monthly, March to March a year on", Controller::CheckMonthly, utc(2015, 3, 10), utc(2016, 3, 10),
         "en_US", true},
        {"daily, never checked", Controller::CheckDaily, never, utc(2015, 3, 10), "en_US", true},
        {"weekly, never checked", Controller::CheckWeekly, never, utc(2015, 3, 10), "en_US", true},
        {"monthly, never checked", Controller::CheckMonthly, never, utc(2015, 3, 10), "en_US", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Controller::needToCheckUpdate(c.mode, c.last, c.now, c.locale, "UTC"), c.due);
    }
    // The zone decides the day: 23:30 and 00:30 UTC are the same day in New York.
    EXPECT_FALSE(Controller::needToCheckUpdate(Controller::CheckDaily, utc(2015, 3, 10, 23),
                                               utc(2015, 3, 11, 0), "en_US", "America/New_York"));
}

// The key lives in the standard defaults, which other tests share, so it is removed at the start
// and again at the end.
TEST(UpdateSchedule, TheLastCheckIsAStoredDateAndAnythingElseIsNeverChecked) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(kGlobalCheckUpdateTimeKey);
    EXPECT_EQ(Controller::lastCheckUpdateTime().secondsSince1970, 10);
    // A value of the wrong type under the key reads as never checked, just like a missing one.
    defaults.setString("yesterday", kGlobalCheckUpdateTimeKey);
    EXPECT_EQ(Controller::lastCheckUpdateTime().secondsSince1970, 10);
    Controller::setLastCheckUpdateTime(utc(2020, 5, 1));
    EXPECT_EQ(Controller::lastCheckUpdateTime(), utc(2020, 5, 1));
    defaults.removeObjectForKey(kGlobalCheckUpdateTimeKey);
}

// Every test starts with the sheet already open on the main window. The controls are filled when
// the sheet opens, so a test that needs other starting values closes it with settingDone, changes
// the settings and calls controller->setting again. The settings object is shared by the whole
// process, which is why values are saved here and put back.
class PreferencesSheetTest : public apptest::ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // Registered before controller->setting below, which opens the sheet.
        NXRegisterMainSettingNib();
        setting = DNSetting::shareSetting()->appSetting();
        // TearDown reads these by position: 0 is the output folder, 1 the snapshot folder, 2 the
        // audio language.
        saved = {setting->videoOutputDirectory(), setting->snapshotDirectory(), setting->audioLanguage()};
        savedMode = setting->updateCheckMode();
        controller->setting(nullptr);
        sheet = controller->mainSettingController;
        ASSERT_TRUE(sheet);
    }
    void TearDown() override {
        // The sheet is closed before anything is restored, because Done stores the language
        // selected in the menu and would otherwise overwrite the restored one.
        if (sheet->isShown()) sheet->settingDone(nullptr);
        setting->setVideoOutputDirectory(saved[0]);
        setting->setSnapshotDirectory(saved[1]);
        setting->setAudioLanguage(saved[2]);
        setting->setUpdateCheckMode(savedMode);
        setting->setIsAdd2iTunesLib(false);
        ControllerTest::TearDown();
    }
    // The controls of the sheet of a type, top to bottom.
    template <class T>
    std::vector<T*> controls() const {
        // The order on the sheet is what the helpers below index by, so moving or adding a control
        // changes which one they return.
        return layout_checks::viewsOfType<T>(*sheet->settingPanel()->contentView());
    }
    // The second pop-up from the top. The language menu is reached through
    // sheet->audioLanguagePopUp instead.
    platform::PopUpButton& updateMenu() const { return *controls<platform::PopUpButton>().at(1); }
    // Row 0 is shutting down when done, 1 opening the folder when done, 2 the media library. at()
    // throws for a missing row, which fails the test instead of reading past the end.
    DNCheckBox& checkBox(std::size_t row) const { return *controls<DNCheckBox>().at(row); }
    // The folder fields are told from the labels by being cut in the middle. Row 0 is the output
    // folder, row 1 the snapshot folder. Another text field with that line break mode would shift
    // the rows.
    platform::TextField& folderField(std::size_t row) const {
        std::vector<platform::TextField*> fields;
        for (auto* field : controls<platform::TextField>())
            if (field->lineBreakMode() == platform::LineBreakMode::TruncateMiddle) fields.push_back(field);
        return *fields.at(row);
    }

    std::shared_ptr<DNAppSetting> setting;
    std::vector<std::string> saved;
    std::int32_t savedMode = 0;
    std::shared_ptr<NXMainSettingController> sheet;
    // Answers are queued here before a chooser is opened, and each panel asked for is recorded in
    // shown.
    platform::fakes::ScopedFilePanelPresenter filePanels;
};

TEST_F(PreferencesSheetTest, EachControlWritesTheSettingsAtOnce) {
    EXPECT_EQ(window->attachedSheet(), static_cast<platform::Window*>(sheet->settingPanel().get()));
    sheet->settingDone(nullptr);
    setting->setIsShutdowWhenDone(false);
    setting->setIsOpenFolderWhenDone(true);
    controller->setting(nullptr);
    EXPECT_EQ(checkBox(0).state(), platform::OffState);
    EXPECT_EQ(checkBox(1).state(), platform::OnState);
    checkBox(0).performClick();
    EXPECT_TRUE(setting->isShutdowWhenDone());
    EXPECT_TRUE(Controller::shutdownWhenConvert());
    checkBox(1).performClick();
    EXPECT_FALSE(Controller::openFolderWithConvert());

    // Found by tag, since the position and the title of an item may change while its tag is the
    // mode that gets stored.
    const int weekly = updateMenu().indexOfItemWithTag(Controller::CheckWeekly);
    updateMenu().selectItemAtIndex(weekly);
    // Selecting an item from code doesn't run the menu's action, so it is sent by hand to stand
    // for the user's pick.
    updateMenu().sendAction();
    EXPECT_EQ(setting->updateCheckMode(), Controller::CheckWeekly);
}

TEST_F(PreferencesSheetTest, TheMediaLibrarySwitchKeepsItsValueAndIsDisabled) {
    sheet->settingDone(nullptr);
    setting->setIsAdd2iTunesLib(true);
    controller->setting(nullptr);
    DNCheckBox& library = checkBox(2);
    EXPECT_FALSE(library.isEnabled());
    EXPECT_EQ(library.state(), platform::OnState);
    // Done must not clear the value just because the box is disabled.
    sheet->settingDone(nullptr);
    EXPECT_TRUE(setting->isAdd2iTunesLib());
}

TEST_F(PreferencesSheetTest, AChosenOutputFolderShowsInTheMainWindowOnTheNextTurn) {
    const std::string chosen = vantrel::testing::makeTempFolder("Converted");
    const std::string before = controller->outputFolderField->stringValue();
    // An answer of false with no paths is a cancelled chooser.
    filePanels->answers.push_back({false, {}});
    sheet->setVideoOutputFolder(nullptr);
    ASSERT_EQ(filePanels->shown.size(), 1u);
    EXPECT_EQ(filePanels->shown[0].sheetParent,
              static_cast<const platform::Window*>(sheet->settingPanel().get()));
    // Runs what is queued for the next turn without moving the time on. Without it the check below
    // would pass even if a change were still waiting.
    clock->advance(0);
    EXPECT_EQ(controller->outputFolderField->stringValue(), before) << "cancelling changes nothing";

    filePanels->answers.push_back({true, {chosen}});
    sheet->setVideoOutputFolder(nullptr);
    EXPECT_EQ(setting->videoOutputDirectory(), chosen);
    EXPECT_EQ(folderField(0).stringValue(), chosen);
    EXPECT_EQ(controller->outputFolderField->stringValue(), before) << "the window follows on the next turn";
    clock->advance(0);
    EXPECT_EQ(controller->outputFolderField->stringValue(), chosen);

    const std::string pictures = vantrel::testing::makeTempFolder("Shots");
    filePanels->answers.push_back({true, {pictures}});
    sheet->setSnapshotOutputFolder(nullptr);
    EXPECT_EQ(setting->snapshotDirectory(), pictures);
    EXPECT_EQ(folderField(1).stringValue(), pictures);
    // Choosing the snapshot folder leaves the output folder alone.
    EXPECT_EQ(setting->videoOutputDirectory(), chosen);

    // Emptied so that the count below covers only the folder opened next.
    launches.clear();
    sheet->openVideoOutputFolder(nullptr);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_NE(launches[0].back().find("Converted"), std::string::npos);

    // A folder removed since is told, and kept as the setting.
    std::filesystem::remove_all(pictures);
    sheet->openSnapshotOutputFolder(nullptr);
    // Still the one launch from before: the missing folder is not handed on to be opened.
    EXPECT_EQ(launches.size(), 1u);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText, "The folder does not exist.");
    EXPECT_NE(alerts->shown[0].informativeText.find(pictures), std::string::npos);
    EXPECT_EQ(alerts->shown[0].sheetParent,
              static_cast<const platform::Window*>(sheet->settingPanel().get()));
    // The alert is answered before the last check, so dismissing it is shown not to reset the
    // folder either.
    alerts->respondToSheet({});
    EXPECT_EQ(setting->snapshotDirectory(), pictures);
}

TEST_F(PreferencesSheetTest, AnOutputFolderThatTakesNoFilesIsRefusedWhenChosen) {
    const std::string before = setting->videoOutputDirectory();
    const auto readOnly = vantrel::testing::MountedFolder::readOnly(vantrel::testing::makeTempFolder("read-only"));
    // Not every machine can provide a read-only folder, so the test is skipped with the reason
    // instead of failing.
    if (!readOnly.whyNot().empty()) GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
    vantrel::testing::noteWeakerForm(readOnly.weakerForm());
    filePanels->answers.push_back({true, {readOnly.path()}});
    sheet->setVideoOutputFolder(nullptr);
    // The folder is refused before it is stored, so the earlier one stays in use.
    EXPECT_EQ(setting->videoOutputDirectory(), before);
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText, "The output folder cannot be written to.");
    EXPECT_EQ(alerts->shown[0].sheetParent,
              static_cast<const platform::Window*>(sheet->settingPanel().get()));
}

// The menu has twelve known languages at 0 to 11. An unknown stored one is added as a thirteenth
// item at 12 and selected, so Done without a pick writes it back unchanged. With "Klingon" stored,
// picking item 1 and pressing Done stores "Deutsch".
TEST_F(PreferencesSheetTest, DoneStoresThePickedLanguageAndKeepsAnUnknownOne) {
    struct Case {
        const char* stored;
        int shownIndex;  // the selected row of the menu
        int picked;      // -1: nothing picked
        const char* storedAfterDone;
    };
    const Case cases[] = {
        {"English", 2, -1, "English"}, {"Japanese", 11, -1, "Japanese"}, {"Klingon", 12, -1, "Klingon"},
        {"Klingon", 12, 1, "Deutsch"}, {"English", 2, 0, "Chinese"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " picked " + std::to_string(c.picked));
        // Closes the sheet SetUp opened. It comes before setAudioLanguage because Done would
        // replace the value set for this case.
        sheet->settingDone(nullptr);
        setting->setAudioLanguage(c.stored);
        controller->setting(nullptr);
        auto& menu = *sheet->audioLanguagePopUp;
        EXPECT_EQ(menu.indexOfSelectedItem(), c.shownIndex);
        EXPECT_EQ(menu.numberOfItems(), c.shownIndex == 12 ? 13 : 12);
        if (c.shownIndex == 12) {
            EXPECT_EQ(menu.titleOfSelectedItem(), c.stored);
        }
        if (c.picked >= 0) {
            menu.selectItemAtIndex(c.picked);
            // Unlike the update menu, this one writes nothing when its action is sent.
            menu.sendAction();
        }
        EXPECT_EQ(setting->audioLanguage(), c.stored) << "only Done stores the language";
        sheet->settingDone(nullptr);
        EXPECT_EQ(setting->audioLanguage(), c.storedAfterDone);
        EXPECT_FALSE(sheet->isShown());
        EXPECT_EQ(window->attachedSheet(), nullptr);
    }
}

TEST_F(PreferencesSheetTest, AnUpdateModeOutOfRangeShowsEveryLaunchAndLosesNothing) {
    sheet->settingDone(nullptr);
    const std::string folder = vantrel::testing::makeTempFolder("Kept");
    setting->setVideoOutputDirectory(folder);
    setting->setUpdateCheckMode(99);
    controller->setting(nullptr);
    // The mode is replaced only on reading; the stored 99 is untouched.
    EXPECT_EQ(Controller::checkUpdateModeValue(), Controller::CheckAtEveryLaunch);
    EXPECT_EQ(updateMenu().selectedItem()->tag(), Controller::CheckAtEveryLaunch);
    // Done must not write back the mode the menu shows, or a value from a newer version would be
    // lost just by opening the sheet.
    sheet->settingDone(nullptr);
    EXPECT_EQ(setting->updateCheckMode(), 99) << "kept until the user picks another";
    EXPECT_EQ(setting->videoOutputDirectory(), folder);
    // Sets the mode by key, past the menu, with another number that is no known mode.
    sheet->setValueForKey(platform::Value(7), "checkUpdateMode");
    EXPECT_EQ(setting->updateCheckMode(), 99) << "an unknown mode is never written";
}

// Runs once for each language, with the language as the test's parameter.
class PreferencesLayoutTest : public layout_checks::LanguageTest {};

TEST_P(PreferencesLayoutTest, EveryRowShowsItsWholeText) {
    const std::string language = GetParam();
    // The language is set before the interface file is loaded, so that the sheet is built with its
    // texts.
    ASSERT_TRUE(useLanguage());
    NXRegisterMainSettingNib();
    // A long folder is cut in its middle, with the whole path in its tool tip; short ones show
    // whole, so the rest of the layout can be checked.
    auto setting = DNSetting::shareSetting()->appSetting();
    const std::string output = setting->videoOutputDirectory(), snapshots = setting->snapshotDirectory();
    setting->setVideoOutputDirectory("/srv/out");
    setting->setSnapshotDirectory("/srv/pic");
    // Loads the sheet on its own, without the main window; loading fills in owner.controller.
    NXMainSettingOwner owner;
    ASSERT_TRUE(platform::Nib::loadNibNamed("MainSetting", owner));
    auto& sheet = *owner.controller;
    layout_checks::expectCleanLayout(*sheet.settingPanel()->contentView());
    // The stored folders go back once the layout is checked, before the sheet is shown for its
    // picture.
    setting->setVideoOutputDirectory(output);
    setting->setSnapshotDirectory(snapshots);
    sheet.showSettingPanelAttench2Window(nullptr);
    // The language is part of the file name, so the runs don't overwrite each other's pictures.
    EXPECT_TRUE(sheet.settingPanel()->imageOfWindow(2).savePNG(kittest::picturesFolder() + "/preferences-" +
                                                               language + ".png"));
    sheet.settingDone(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, PreferencesLayoutTest,
                         ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
