// The profile settings panel under test: built from its interface file over a profile manager with
// its own user defaults, editing entries made in memory (a file with one video and one audio
// track, a DVD, a photo slideshow) whose profile is read from a small profile file of the test's
// own, so that restoring the defaults has a file to go back to.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNDVDNode.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace settingstest {

// What the test profile file holds; each test changes what it needs.
struct ProfileFile {
    std::string resolution = "640x480";
    std::vector<std::string> resolutions{"keep origin", "640x480", "1280x720"};
    std::vector<std::string> phases{"1000", "1500", "2000"};
    std::string bitrate = "1800";
    std::string bitrateModel = "CBR";
    std::int32_t qualityPhase = 1;
};

// Writes the profile file and reads it back as a profile.
std::shared_ptr<DNProfile> profileFromFile(const ProfileFile& file = {});

// A file entry whose selected tracks have this frame size and channel count (none for 0).
std::shared_ptr<DNFileNode> fileEntry(int width, int height, int channels,
                                      const std::shared_ptr<DNProfile>& profile);
std::shared_ptr<DNDVDNode> dvdEntry(const std::shared_ptr<DNProfile>& profile);
std::shared_ptr<DNGraphicsNode> slideshowEntry(const std::shared_ptr<DNProfile>& profile);

// The texts of a value holding an array of texts.
std::vector<std::string> texts(const platform::Value& value);

// Writes down the notifications of one name.
struct NotificationLog {
    explicit NotificationLog(const std::string& name);
    ~NotificationLog();
    std::vector<std::any> objects;
    platform::ObserverToken token;
};

struct SettingsPanel {
    platform::VirtualClock clock;
    platform::UserDefaults defaults;
    DNProfileManager manager;
    std::shared_ptr<NXProfileController> controller;
    std::shared_ptr<platform::Window> window = kittest::showWindow(platform::Rect(40, 40, 900, 600));

    SettingsPanel();
    ~SettingsPanel();

    NXProfileController& panel() const { return *controller; }
    std::string value(const std::string& key) const { return controller->valueForKey(key).toString(); }
    // Sets the entry and opens the panel on the window.
    void open(const std::shared_ptr<NXBasicMediaNode>& entry);
    bool sheetShown() const { return window->attachedSheet() == controller->settingPanel.get(); }
};

}  // namespace settingstest
