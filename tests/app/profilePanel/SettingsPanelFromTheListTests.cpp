// The profile settings panel as a user reaches it: a file row's profile button opens it on the main
// window for that row, and every control works both ways through the real panel: the facade's key
// shows in the control, and what the user does with the control reaches the key, the edited
// profile and, after OK, the row's node.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <fmt/core.h>

#include <sstream>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "EngineTestSupport.h"
#include "KitTestSupport.h"
#include "Utilities/Utilities.h"
#include "controls/NXCustomizeButton.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "model/DNTAudio.h"
#include "model/DNTVideo.h"
#include "panels/NXNumberComboBox.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/PropertyList.h"
#include "platform/kit/Button.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"
#include "support/TestEnvironment.h"
#include "tableView/DNRootCell.h"

using namespace apptest;
using platform::Value;

namespace {

// The catalogue's MP4 profile, offering two-pass encoding, read from a file of the test's own so
// that restoring the defaults goes back to it.
std::shared_ptr<DNProfile> twoPassProfile() {
    std::optional<platform::Value> root = platform::PropertyList::readFile(
        std::string(VANTREL_TEST_BUNDLE_DIR) +
        "/Contents/Resources/configFiles/Profiles/Video/MP4_H264_profile.plist");
    if (!root) throw std::runtime_error("no catalogue MP4 profile");
    root->mutableDictionary()["TwoPassEncode"] = true;
    const std::string path = vantrel::testing::makeTempFolder("profile") + "/MP4_H264_profile.plist";
    if (!platform::PropertyList::writeFile(path, *root)) throw std::runtime_error("cannot write " + path);
    return DNProfile::parserFromContentOfFile(path);
}

class SettingsPanelFromTheList : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        node = plainFileNode("beach.mov");
        auto video = std::make_shared<DNTVideo>();
        video->setWidth(1920);
        video->setHeight(1080);
        auto audio = std::make_shared<DNTAudio>();
        audio->setChannel(2);
        node->setVideoTracks({video});
        node->setAudioTracks({audio});
        node->setting()->setVideoIndex(0);
        node->setting()->setAudioIndex(0);
        node->setProfile(twoPassProfile());
        addThroughList(node);
        auto row = std::dynamic_pointer_cast<DNRootCell>(DNCell::cellOfNode(node.get()));
        ASSERT_TRUE(row);
        row->onChangeProfileType();
        ASSERT_TRUE(controller->profileController);
        panel = controller->profileController;
        ASSERT_EQ(window->attachedSheet(), panel->settingPanel.get());
        ASSERT_EQ(panel->mediaNode(), node);
    }
    void TearDown() override {
        if (window->attachedSheet()) panel->CanelClick(nullptr);
        ControllerTest::TearDown();
    }

    std::string key(const std::string& name) const { return panel->valueForKey(name).toString(); }
    // The pop-up on the row of the label.
    platform::PopUpButton& popUpOf(const std::string& label) {
        platform::View& content = *panel->settingPanel->contentView();
        for (const auto& view : content.subviews()) {
            auto* text = dynamic_cast<platform::TextField*>(view.get());
            if (!text || text->stringValue() != label) continue;
            for (const auto& other : content.subviews()) {
                auto* popup = dynamic_cast<platform::PopUpButton*>(other.get());
                if (popup && std::abs(popup->frame().midY() - text->frame().midY()) < 2) return *popup;
            }
        }
        throw std::runtime_error("no pop-up labelled " + label);
    }
    void choose(platform::PopUpButton& popup, const std::string& title) {
        ASSERT_GE(popup.indexOfItemWithTitle(title), 0) << title;
        popup.selectItemWithTitle(title);
        popup.sendAction();
    }
    void type(platform::Control& control, const std::string& text) {
        control.setStringValue(text);
        control.sendAction();
    }

    // Types as a user does, through Qt's input path, without pressing Return.
    void typeWithoutReturn(platform::Control& field, const std::string& text) {
        panel->settingPanel->makeKeyWindow();
        ASSERT_TRUE(panel->settingPanel->makeFirstResponder(&field));
        if (auto* textField = dynamic_cast<platform::TextField*>(&field)) textField->selectText();
        kittest::pump();
        // The line edit the field shows while it is being edited.
        QLineEdit* typing = nullptr;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* widget = QWidget::find(window->winId());
            if (!widget) continue;
            for (QLineEdit* edit : widget->findChildren<QLineEdit*>())
                if (edit->isVisible() && edit->text().toStdString() == field.stringValue()) typing = edit;
        }
        ASSERT_TRUE(typing) << field.stringValue();
        typing->selectAll();
        QTest::keyClicks(typing, QString::fromStdString(text));
        kittest::pump();
        EXPECT_EQ(field.stringValue(), text) << "typed into the field";
    }

    std::shared_ptr<DNFileNode> node;
    std::shared_ptr<NXProfileController> panel;
};

TEST_F(SettingsPanelFromTheList, TypedValuesCountWithoutReturn) {
    panel->makeCstmButton->performClick();
    typeWithoutReturn(*panel->inputWidth, "1280");
    typeWithoutReturn(*panel->inputHeight, "720");
    EXPECT_EQ(key("resolutionWidthChange"), "1280") << "moving on to the next field takes the typed width";
    // OK straight after typing: the text still in the field counts.
    panel->OKClick(nullptr);
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_EQ(node->curProfileOfSelectTrack()->videoResolution()->currentValue(), "1280x720");
}

TEST_F(SettingsPanelFromTheList, OptionPopUpsShowTheirKeyAndWriteTheChoiceBack) {
    const struct {
        const char* label;
        const char* key;
        const char* fromKey;  // set through the key, shown as
        const char* shown;
        const char* chosen;  // chosen in the pop-up, stored as
        const char* stored;
    } cases[] = {
        {"Resolution:", "valueOfVideoRsltion", "640x480", "640x480", "1280x720", "1280x720"},
        {"Frame Rate:", "valueOfVideoFR", "25", "25 fps", "29.97 fps", "29.97"},
        {"Aspect:", "valueOfVideoAspect", "4x3", "4x3", "keep origin", "keep origin"},
        {"Audio Bitrate:", "valueOfAudioQulity", "96", "96 Kbps", "192 Kbps", "192"},
        {"Sample Rate:", "valueOfAudioSRate", "48000", "48000", "22050", "22050"},
        {"Channels:", "currentChannel", "1", "1", "2", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform::PopUpButton& popup = popUpOf(c.label);
        panel->setValueForKey(Value(c.fromKey), c.key);
        EXPECT_EQ(popup.titleOfSelectedItem(), c.shown);
        choose(popup, c.chosen);
        EXPECT_EQ(key(c.key), c.stored);
    }
    // The source's two channels limit the list; OK hands every choice to the row's node.
    EXPECT_EQ(popUpOf("Channels:").itemTitles(), (std::vector<std::string>{"1", "2"}));
    panel->OKClick(nullptr);
    const auto profile = node->curProfileOfSelectTrack();
    EXPECT_EQ(profile->videoResolution()->currentValue(), "1280x720");
    EXPECT_EQ(profile->videoFrameRate()->currentValue(), "29.97");
    EXPECT_EQ(profile->audioQuality()->currentValue(), "192");
    EXPECT_EQ(profile->audioSampleRate()->currentValue(), "22050");
}

// A mono file under a profile that asks for two channels: the panel offers and shows one, and the
// converted file has the one channel the panel showed.
TEST_F(SettingsPanelFromTheList, AMonoSourceShowsTheOneChannelItsOutputGets) {
    panel->CanelClick(nullptr);
    const std::string folder = encoder_test::useNewOutputFolder();
    auto mono = encoder_test::fileNodeOf("mono-1s.mp4", encoder_test::catalogueProfile("MP4_H264_profile"), "mono");
    ASSERT_EQ(mono->audioTracks().size(), 1u);
    ASSERT_EQ(mono->audioTracks()[0]->channel(), 1);
    ASSERT_EQ(mono->profile()->audioChannel()->currentValue(), "2");
    addThroughList(mono);
    auto row = std::dynamic_pointer_cast<DNRootCell>(DNCell::cellOfNode(mono.get()));
    ASSERT_TRUE(row);
    row->onChangeProfileType();
    panel = controller->profileController;
    ASSERT_EQ(panel->mediaNode(), mono);

    EXPECT_EQ(popUpOf("Channels:").itemTitles(), std::vector<std::string>{"1"});
    EXPECT_EQ(popUpOf("Channels:").titleOfSelectedItem(), "1");
    panel->OKClick(nullptr);

    encoder_test::BackgroundConversion conversion(mono, 0, nullptr);
    ASSERT_TRUE(conversion.finish(60));
    ASSERT_EQ(conversion.result(), 0);
    const auto output = dazuruziv::testing::probe(folder + "/mono.mp4");
    ASSERT_TRUE(output.readable);
    const auto* sound = dazuruziv::testing::streamOf(output, "audio");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ((*sound)["channels"], "1");
}

TEST_F(SettingsPanelFromTheList, BitrateModelAndValueFollowBothWays) {
    platform::PopUpButton& model = *panel->bitrateModelPopup;
    NXNumberComboBox& combo = *panel->bitrateEdit;
    EXPECT_EQ(model.indexOfSelectedItem(), 0) << "the profile's own variable bitrate";
    EXPECT_EQ(combo.stringValue(), "Smart Match");
    EXPECT_FALSE(combo.isEnabled());

    // The user picks the constant model: the key follows and the combo offers the recommendation.
    model.selectItemAtIndex(1);
    model.sendAction();
    EXPECT_EQ(key("bitrateModelIndex"), "1");
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(combo.items(), panel->bitrateLists());
    EXPECT_EQ(combo.stringValue(), key("bitrateValue"));

    // Typed without "K", the value is completed and stored.
    type(combo, "2600");
    EXPECT_EQ(key("bitrateValue"), "2600K");
    EXPECT_EQ(panel->parser()->videoQuality()->currentValue(), "2600");
    // Set through the key, the controls follow.
    panel->setValueForKey(Value("1800K"), "bitrateValue");
    EXPECT_EQ(combo.stringValue(), "1800K");
    panel->setValueForKey(Value(0), "bitrateModelIndex");
    EXPECT_EQ(model.indexOfSelectedItem(), 0);
    EXPECT_EQ(combo.stringValue(), "Smart Match");
    EXPECT_FALSE(combo.isEnabled());

    model.selectItemAtIndex(1);
    model.sendAction();
    type(combo, "3000K");
    panel->OKClick(nullptr);
    EXPECT_EQ(node->curProfileOfSelectTrack()->videoQuality()->curBitrateModel(), 1);
    EXPECT_EQ(node->curProfileOfSelectTrack()->videoQuality()->currentValue(), "3000");
}

TEST_F(SettingsPanelFromTheList, TwoPassCheckBoxFollowsBothWays) {
    platform::Button& twoPass = *panel->twoPassCheckBox;
    EXPECT_FALSE(twoPass.isHidden());
    EXPECT_EQ(twoPass.state(), 0);
    twoPass.performClick();
    EXPECT_TRUE(panel->valueForKey("enableTwopassEncode").toBool());
    panel->setValueForKey(Value(false), "enableTwopassEncode");
    EXPECT_EQ(twoPass.state(), 0);
    twoPass.performClick();
    panel->OKClick(nullptr);
    EXPECT_TRUE(node->curProfileOfSelectTrack()->userEnableTwopassCode());
}

TEST_F(SettingsPanelFromTheList, CustomSizeFieldsFollowBothWaysAndRestoreGoesBack) {
    NXCustomizeButton& customize = *panel->makeCstmButton;
    customize.performClick();
    EXPECT_TRUE(panel->customed());
    EXPECT_TRUE(panel->popupResolution->isHidden());
    EXPECT_FALSE(panel->resolutionInputContainer->isHidden());
    EXPECT_EQ(customize.state(), 0);
    // "keep origin" starts the fields at the source's size.
    EXPECT_EQ(panel->inputWidth->stringValue(), "1920");
    EXPECT_EQ(panel->inputHeight->stringValue(), "1080");

    type(*panel->inputWidth, "1280");
    type(*panel->inputHeight, "720");
    EXPECT_EQ(key("resolutionWidthChange"), "1280");
    EXPECT_EQ(key("resolutionHeightChange"), "720");
    panel->setValueForKey(Value("1000"), "resolutionWidthChange");
    EXPECT_EQ(panel->inputWidth->stringValue(), "1000");

    // Restore Default: back to the list and the file's values.
    choose(popUpOf("Frame Rate:"), "25 fps");
    panel->restoreDefaultClick(nullptr);
    EXPECT_FALSE(panel->customed());
    EXPECT_FALSE(panel->popupResolution->isHidden());
    EXPECT_TRUE(panel->resolutionInputContainer->isHidden());
    EXPECT_EQ(customize.state(), 1);
    EXPECT_EQ(key("valueOfVideoFR"), "keep origin");

    customize.performClick();
    type(*panel->inputWidth, "1280");
    type(*panel->inputHeight, "720");
    panel->OKClick(nullptr);
    EXPECT_EQ(node->curProfileOfSelectTrack()->videoResolution()->currentValue(), "1280x720");
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

}  // namespace

namespace {

// What ffprobe reads of the first video stream: width, height and bit rate.
std::vector<std::string> probedVideo(const std::string& path) {
    const std::string out = dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height,bit_rate",
         "-of", "default=nw=1:nk=1", path});
    std::vector<std::string> values;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) values.push_back(line);
    return values;
}

TEST_F(SettingsPanelFromTheList, SizeAndConstantBitrateSetInThePanelReachTheConvertedFile) {
    panel->CanelClick(nullptr);
    const std::string folder = encoder_test::useNewOutputFolder();
    auto clip =
        encoder_test::fileNodeOf("clip.mp4", encoder_test::catalogueProfile("MP4_H264_profile"), "clip");
    addThroughList(clip);
    std::dynamic_pointer_cast<DNRootCell>(DNCell::cellOfNode(clip.get()))->onChangeProfileType();
    ASSERT_EQ(panel->mediaNode(), clip);

    panel->makeCstmButton->performClick();
    type(*panel->inputWidth, "1280");
    type(*panel->inputHeight, "720");
    panel->bitrateModelPopup->selectItemAtIndex(1);
    panel->bitrateModelPopup->sendAction();
    type(*panel->bitrateEdit, "2000");
    panel->OKClick(nullptr);

    ASSERT_EQ(DNVideoZadodededStart(clip, 0, nullptr, nullptr), 0);
    ASSERT_EQ(encoder_test::entriesOf(folder), std::vector<std::string>{"clip.mp4"});
    const auto video = probedVideo(folder + "/clip.mp4");
    ASSERT_EQ(video.size(), 3u);
    // The source keeps its proportions inside the 1280 x 720 frame the panel set.
    const auto& source = *clip->videoTracks().front();
    const DNSize fitted = DNAspectFitSize(
        {static_cast<float>(source.width()), static_cast<float>(source.height())}, {1280, 720});
    EXPECT_EQ(video[0] + "x" + video[1], fmt::format("{:.0f}x{:.0f}", fitted.width, fitted.height));
    EXPECT_TRUE(fitted.width == 1280 || fitted.height == 720) << fitted.width << "x" << fitted.height;
    // Held at the constant rate, give or take what rate control allows over three seconds.
    EXPECT_NEAR(std::stod(video[2]) / 1000, 2000, 600) << video[2];
}

}  // namespace
