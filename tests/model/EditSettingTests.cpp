/*
 * Checks the edit settings of a node and of their base class: the values they start with, what
 * each reset restores and what a copy carries over. The two classes differ on purpose in the
 * tests: a fresh base setting has volume 0 and no watermark font or colour, while a fresh node
 * setting starts from usable defaults. Copies must have the class of their source and must not
 * share state with it. The tests build their settings directly, without a node or a media file.
 */
#include <gtest/gtest.h>

#include "model/DNNodeSetting.h"

namespace {

const DNColor kBlue{0, 0, 1, 1};
const DNFont kSerif{"Serif", 48};

// The base class leaves the watermark font and colour without a value, so code reading them has to
// allow for their absence.
TEST(EditSettingTest, FreshBaseSettingIsOffExceptTheGeneralSwitchAndPosition) {
    DNBaseEditSetting setting;
    EXPECT_TRUE(setting.generalEnable());
    EXPECT_EQ(setting.position(), 100u);
    EXPECT_EQ(setting.volume(), 0u);
    EXPECT_FALSE(setting.trimEnable());
    EXPECT_FALSE(setting.watermarkFont().has_value());
    EXPECT_FALSE(setting.watermarkColor().has_value());
}

TEST(EditSettingTest, FreshNodeSettingHasEveryReset) {
    DNNodeSetting setting;
    EXPECT_EQ(setting.videoIndex(), 0);
    EXPECT_EQ(setting.audioIndex(), 0);
    // Index -1 means that no subtitle is chosen, whereas video and audio start at their first
    // track.
    EXPECT_EQ(setting.subtitleIndex(), -1);
    EXPECT_EQ(setting.volume(), 100u);
    EXPECT_EQ(setting.position(), 100u);
    EXPECT_TRUE(setting.generalEnable());
    EXPECT_FALSE(setting.trimEnable());
    EXPECT_EQ(setting.trimStartPercent(), 0.0f);
    // Trim points are fractions of the length, so 0 to 1 spans the whole file; the crop rectangle
    // below likewise covers the whole frame.
    EXPECT_EQ(setting.trimEndPercent(), 1.0f);
    EXPECT_FALSE(setting.cropEnable());
    EXPECT_FALSE(setting.cropLetterboxAuto());
    EXPECT_EQ(setting.indexOfCropAspect(), 1u);
    EXPECT_EQ(setting.cropRectPercent(), (DNRect{0, 0, 1, 1}));
    EXPECT_FALSE(setting.effectEnable());
    EXPECT_EQ(setting.indexOfEffect(), 0u);
    EXPECT_FALSE(setting.watermarkEnable());
    EXPECT_EQ(setting.watermarkType(), 1u);
    EXPECT_EQ(setting.watermarkRectPercent(), (DNRect{0.3f, 0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(setting.watermarkTransparency(), 30u);
    EXPECT_EQ(setting.watermarkFont(), DNFont::systemFontOfSize(120));
    EXPECT_EQ(setting.watermarkColor(), DNColor::redColor());
    EXPECT_TRUE(setting.watermarkText().empty());
    EXPECT_TRUE(setting.watermarkImagePath().empty());
}

TEST(EditSettingTest, ResetsTouchOnlyTheirOwnFields) {
    DNNodeSetting setting;
    setting.setRotationAngle(90);
    setting.setMirror(true);
    setting.setVolume(150);
    setting.setTrimEnable(true);
    setting.setTrimStartPercent(0.2f);
    setting.setCropEnable(true);
    setting.setCropRectPercent(DNRect{0.1f, 0.1f, 0.5f, 0.5f});

    // The general reset brings the volume from 150 back to 100 but leaves rotation and mirror
    // alone. After each reset a value of a group not yet reset is read, to show that it survived.
    setting.resetGeneralEdit();
    EXPECT_EQ(setting.rotationAngle(), 90);
    EXPECT_TRUE(setting.mirror());
    EXPECT_EQ(setting.volume(), 100u);
    EXPECT_TRUE(setting.trimEnable());

    setting.resetTrimEdit();
    EXPECT_FALSE(setting.trimEnable());
    EXPECT_EQ(setting.trimStartPercent(), 0.0f);
    EXPECT_TRUE(setting.cropEnable());

    setting.resetCropEdit();
    EXPECT_FALSE(setting.cropEnable());
    EXPECT_EQ(setting.cropRectPercent(), (DNRect{0, 0, 1, 1}));
}

TEST(EditSettingTest, NodeSettingCopyCarriesTrackChoiceEditsFontAndColour) {
    DNNodeSetting setting;
    setting.setSubtitleIndex(2);
    setting.setAudioIndex(1);
    setting.setVolume(150);
    setting.setForceSubOnly(true);
    setting.setWatermarkText("mine");
    setting.setWatermarkColor(kBlue);
    setting.setWatermarkFont(kSerif);

    // copy() hands back a base pointer; the cast succeeds only if the object made is really a node
    // setting.
    auto copy = std::dynamic_pointer_cast<DNNodeSetting>(setting.copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->subtitleIndex(), 2);
    EXPECT_EQ(copy->audioIndex(), 1);
    EXPECT_EQ(copy->volume(), 150u);
    EXPECT_EQ(copy->watermarkText(), "mine");
    EXPECT_EQ(copy->watermarkColor(), kBlue);
    EXPECT_EQ(copy->watermarkFont(), kSerif);
    // No file builder reads it, so a node's copy starts without it.
    EXPECT_FALSE(copy->forceSubOnly());

    // Changing the copy must leave the source at 150, which fails if the two share their fields.
    copy->setVolume(80);
    EXPECT_EQ(setting.volume(), 150u);
}

TEST(EditSettingTest, BaseSettingCopyIsOfTheBaseClassAndKeepsEverything) {
    DNBaseEditSetting setting;
    setting.setForceSubOnly(true);
    setting.setWatermarkColor(kBlue);
    setting.setCropRectPercent(DNRect{0.25f, 0, 0.5f, 1});
    auto copy = setting.copy();
    EXPECT_EQ(dynamic_cast<DNNodeSetting*>(copy.get()), nullptr);
    // Unlike the node setting's copy above, the base copy keeps this switch.
    EXPECT_TRUE(copy->forceSubOnly());
    EXPECT_EQ(copy->watermarkColor(), kBlue);
    // A font that was not set stays unset in the copy instead of turning into a default.
    EXPECT_FALSE(copy->watermarkFont().has_value());
    EXPECT_EQ(copy->cropRectPercent(), (DNRect{0.25f, 0, 0.5f, 1}));
}

}  // namespace
