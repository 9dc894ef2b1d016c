// NXCameraRecorderSetting: the camera recorder options (preview volume, recordings folder, what to
// do with a finished recording). Owned by DNSetting and archived inside it under "cameraSetting".
// Safe to read on any thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "Utilities/DNSettingField.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Object.h"

class NXCameraRecorderSetting : public platform::Object, public platform::Coding {
public:
    // Fresh options: volume 0.5, recordings into the library folder and opened when finished.
    // Makes the library folder when it is missing.
    NXCameraRecorderSetting();

    float volume() const { return volume_; }
    void setVolume(float value) { volume_ = value; }
    bool isAutoAdd2ConvertList() const { return isAutoAdd2ConvertList_; }
    void setIsAutoAdd2ConvertList(bool value) { isAutoAdd2ConvertList_ = value; }
    std::string defaultTargetPlace() const { return defaultTargetPlace_.get(); }
    void setDefaultTargetPlace(std::string value) { defaultTargetPlace_.set(std::move(value)); }
    bool isFinishedOpenIt() const { return isFinishedOpenIt_; }
    void setIsFinishedOpenIt(bool value) { isFinishedOpenIt_ = value; }
    bool isShowInFinder() const { return isShowInFinder_; }
    void setIsShowInFinder(bool value) { isShowInFinder_ = value; }

    std::string archiveClassName() const override { return "NXCameraRecorderSetting"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // Absent keys give 0, NO and an empty folder.
    static std::shared_ptr<NXCameraRecorderSetting> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    std::atomic<float> volume_{0.5f};
    std::atomic<bool> isAutoAdd2ConvertList_{false};
    DNSettingText defaultTargetPlace_;
    std::atomic<bool> isFinishedOpenIt_{true};
    std::atomic<bool> isShowInFinder_{false};
};
