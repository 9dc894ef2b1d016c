/*
 * Builds what the settings panel tests work on: a profile read back from a property list on disk,
 * media entries that carry it, and a live panel with its own defaults and clock. A test changes a
 * ProfileFile where needed, turns it into a profile, wraps that in an entry and passes the entry
 * to SettingsPanel::open. NotificationLog runs beside this and collects what the panel posts.
 * Delayed posts arrive only when the test advances the panel's virtual clock, and the destructor
 * advances it once more to let pending work run out.
 */
#include "SettingsPanelSupport.h"

#include "ChooserSheetSupport.h"
#include "model/DNStreamEditSetting.h"
#include "model/DNTAudio.h"
#include "model/DNTVideo.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/kit/Nib.h"
#include "support/TestEnvironment.h"

namespace settingstest {

namespace {

platform::Value textArray(const std::vector<std::string>& values) {
    platform::Array array;
    for (const auto& value : values) array.emplace_back(value);
    return platform::Value(std::move(array));
}

// The name of the list differs from option to option, so the caller passes it as the key, while
// the other two entries are the same for each. The current value need not be in the list; the
// custom resolution tests rely on that.
platform::Value listOption(const char* key, const std::vector<std::string>& values,
                           const std::string& current) {
    return platform::Dictionary{{"Customizable", "1"}, {"DefaultValue", current}, {key, textArray(values)}};
}

}  // namespace

std::shared_ptr<DNProfile> profileFromFile(const ProfileFile& file) {
    using platform::Dictionary;
    // The values are fixed except for those taken from the ProfileFile. The tests count on several
    // of them, such as the limits 500 and 5000, the default codec h264 and the channel list 1, 2,
    // 6, so a change here moves their expected results.
    const Dictionary root{
        {"ID", 2001001},
        {"Titles", Dictionary{{"en", "Panel Sample"}}},
        {"Descriptions", "A profile for the settings panel"},
        {"FileFormat", "mp4"},
        {"FileNameSuffix", "mp4"},
        {"TwoPassEncode", true},
        {"QualityPhase", file.qualityPhase},
        {"VideoQuality",
         Dictionary{{"Customizable", true},
                    {"DefaultValue", file.bitrate},
                    {"MinVideoBitrate", 500},
                    {"MaxVideoBitrate", 5000},
                    {"VideoBitratePhases", textArray(file.phases)},
                    {"BitrateModel", Dictionary{{"DefaultValue", file.bitrateModel},
                                                {"Editable", true},
                                                {"SupportModels", textArray({"VBR", "CBR"})}}}}},
        {"VideoFrameRate", listOption("FrameRates", {"keep origin", "25", "29.97"}, "25")},
        {"VideoCodec", listOption("VideoCodecs", {"h264", "mpeg4", "keep origin"}, "h264")},
        {"VideoResolution", listOption("Resolutions", file.resolutions, file.resolution)},
        {"VideoAspect", listOption("AspectRatios", {"keep origin", "4x3", "16x9"}, "keep origin")},
        {"AudioQuality", listOption("AudioBitrates", {"128", "192"}, "128")},
        {"AudioSampleRate", listOption("SampleRates", {"44100", "48000"}, "44100")},
        {"AudioCodec", listOption("AudioCodecs", {"aac", "keep origin"}, "aac")},
        {"AudioChannel", listOption("AllowChannels", {"1", "2", "6"}, "2")},
        {"SubtitleBurnOption", listOption("SubtitleBurnOptionsValue", {"NO", "YES"}, "YES")},
    };
    // The profile goes through a real file because restoring the defaults reads it again, so the
    // file has to outlive this call. A folder made for each call keeps two profiles in one test
    // from sharing the same path.
    const std::string path = vantrel::testing::makeTempFolder("profile") + "/PanelSample.plist";
    // Throwing ends the test at the cause; a failed write would otherwise surface later as a
    // missing profile.
    if (!platform::PropertyList::writeFile(path, platform::Value(root)))
        throw std::runtime_error("cannot write " + path);
    return DNProfile::parserFromContentOfFile(path);
}

std::shared_ptr<DNFileNode> fileEntry(int width, int height, int channels,
                                      const std::shared_ptr<DNProfile>& profile) {
    auto node = std::make_shared<DNFileNode>();
    auto video = std::make_shared<DNTVideo>();
    video->setWidth(width);
    video->setHeight(height);
    node->setVideoTracks({video});
    // The tracks are in place before one is selected, and the index is the position in that list.
    node->setting()->setVideoIndex(0);
    if (channels > 0) {
        auto audio = std::make_shared<DNTAudio>();
        audio->setChannel(channels);
        node->audioTracks().push_back(audio);
        node->setting()->setAudioIndex(0);
    } else {
        // -1 selects no sound track, so an entry for 0 channels has neither a track nor a
        // selection.
        node->setting()->setAudioIndex(-1);
    }
    node->setProfile(profile);
    return node;
}

std::shared_ptr<DNDVDNode> dvdEntry(const std::shared_ptr<DNProfile>& profile) {
    auto node = std::make_shared<DNDVDNode>();
    node->setProfile(profile);
    return node;
}

std::shared_ptr<DNGraphicsNode> slideshowEntry(const std::shared_ptr<DNProfile>& profile) {
    auto node = std::make_shared<DNGraphicsNode>();
    node->setProfile(profile);
    return node;
}

std::vector<std::string> texts(const platform::Value& value) {
    std::vector<std::string> result;
    for (const auto& element : value.arrayValue()) result.push_back(element.toString());
    return result;
}

// The block captures this object's address, so a log must stay where it was built while it is
// registered. The list is declared before the token and is therefore ready before the first
// notification can arrive.
NotificationLog::NotificationLog(const std::string& name)
    : token(platform::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this](const platform::Notification& n) { objects.push_back(n.object); })) {}

// Without this the centre would go on calling a block whose log no longer exists.
NotificationLog::~NotificationLog() {
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// The members are built in the order of their declaration: the manager uses the defaults and the
// controller uses the manager. The defaults file lies in a folder of its own, so a recorded
// profile does not carry over to another test.
SettingsPanel::SettingsPanel()
    : defaults(vantrel::testing::makeTempFolder("defaults") + "/defaults.plist"),
      manager(defaults, choosertest::shippedResources()),
      controller(std::make_shared<NXProfileController>(manager)) {
    // The interface has to be registered under its name before it can be loaded; loading then
    // connects the panel and its controls to the controller.
    NXRegisterProfilePanelNib();
    if (!platform::Nib::loadNibNamed("ProfilePanel", *controller))
        throw std::runtime_error("panel not built");
}

SettingsPanel::~SettingsPanel() {
    // The second is longer than the 0.3 s within which the list refresh is posted, so delayed
    // calls run while the controller, the manager and the window still exist.
    clock.advance(1.0);
}

void SettingsPanel::open(const std::shared_ptr<NXBasicMediaNode>& entry) {
    // The entry comes first, so the sheet appears with its values already filled in.
    controller->setMediaNode(entry);
    controller->beginSheetAtWindow(*window);
}

}  // namespace settingstest
