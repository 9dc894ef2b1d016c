// DNScreenRecorderSetting: the screen recorder options (capture preset, frame rate, countdown,
// recordings folder, mouse pointer, what to do with a finished recording). Owned by DNSetting and
// archived inside it under "screenRecordSetting", each field under its own name. Safe to read on
// any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Utilities/DNSettingField.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Object.h"

class DNScreenRecorderSetting : public platform::Object, public platform::Coding {
public:
    // Fresh options: preset 2, at most 10 frames a second, a 3-second countdown, recordings into
    // the library folder with the pointer and opened when finished. Makes the library folder
    // when it is missing.
    DNScreenRecorderSetting();

    std::uint32_t sessionPresetIndex() const { return sessionPresetIndex_; }
    void setSessionPresetIndex(std::uint32_t value) { sessionPresetIndex_ = value; }
    std::uint32_t maxFramerate() const { return maxFramerate_; }
    void setMaxFramerate(std::uint32_t value) { maxFramerate_ = value; }
    // Seconds counted down before recording starts.
    std::uint32_t countDown() const { return countDown_; }
    void setCountDown(std::uint32_t value) { countDown_ = value; }
    std::string targetFolder() const { return targetFolder_.get(); }
    void setTargetFolder(std::string value) { targetFolder_.set(std::move(value)); }
    bool captureMouse() const { return captureMouse_; }
    void setCaptureMouse(bool value) { captureMouse_ = value; }
    bool openRecordMovie() const { return openRecordMovie_; }
    void setOpenRecordMovie(bool value) { openRecordMovie_ = value; }
    bool addToConvertList() const { return addToConvertList_; }
    void setAddToConvertList(bool value) { addToConvertList_ = value; }

    std::string archiveClassName() const override { return "DNScreenRecorderSetting"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // Absent keys give 0, NO and an empty folder.
    static std::shared_ptr<DNScreenRecorderSetting> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    std::atomic<std::uint32_t> sessionPresetIndex_{2};
    std::atomic<std::uint32_t> maxFramerate_{10};
    std::atomic<std::uint32_t> countDown_{3};
    DNSettingText targetFolder_;
    std::atomic<bool> captureMouse_{true};
    std::atomic<bool> openRecordMovie_{true};
    std::atomic<bool> addToConvertList_{false};
};
