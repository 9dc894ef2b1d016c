// The settings panel laid out in every language: every label, pop-up and button shows its whole
// text inside the sheet and nothing overlaps, with the resolution list and with the custom size
// fields (pictures of both are left in the pictures folder).
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "SettingsPanelSupport.h"
#include "controls/NXCustomizeButton.h"
#include "panels/NXNumberComboBox.h"

namespace {

class SettingsPanelLayoutTest : public layout_checks::LanguageTest {};

TEST_P(SettingsPanelLayoutTest, EveryTextShowsWholeInBothResolutionModes) {
    const std::string language = GetParam();
    ASSERT_TRUE(useLanguage());
    settingstest::SettingsPanel s;
    s.open(settingstest::fileEntry(1920, 1080, 2, settingstest::profileFromFile()));
    platform::View& content = *s.panel().settingPanel->contentView();
    {
        SCOPED_TRACE("resolution list");
        layout_checks::expectCleanLayout(content);
    }
    EXPECT_TRUE(s.panel().settingPanel->imageOfWindow(2).savePNG(kittest::picturesFolder() +
                                                                 "/settings-panel-" + language + ".png"));
    s.panel().makeCstmButton->performClick();
    EXPECT_EQ(s.panel().makeCstmButton->state(), 0);
    {
        SCOPED_TRACE("custom size");
        layout_checks::expectCleanLayout(content);
    }
    EXPECT_TRUE(s.panel().settingPanel->imageOfWindow(2).savePNG(
        kittest::picturesFolder() + "/settings-panel-custom-" + language + ".png"));
    s.panel().CanelClick(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsPanelLayoutTest,
                         ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
