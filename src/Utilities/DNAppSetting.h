// DNAppSetting: the application preferences (conversion output folder, preferred audio language,
// snapshot folder, what to do when a batch is done, update-check schedule). Owned by DNSetting
// and archived inside it under "appSetting". The conversion thread reads the output folder while
// the interface may change it; every accessor is safe on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Utilities/DNSettingField.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Object.h"

class DNAppSetting : public platform::Object, public platform::Coding {
public:
    // Fresh preferences: output into the library folder, audio language "English", snapshots in
    // the Pictures folder, open the output folder when done, check for updates at every launch.
    DNAppSetting();

    std::string videoOutputDirectory() const { return videoOutputDirectory_.get(); }
    void setVideoOutputDirectory(std::string value) { videoOutputDirectory_.set(std::move(value)); }
    // The name of the preferred audio-track language, matched against track language names.
    std::string audioLanguage() const { return audioLanguage_.get(); }
    void setAudioLanguage(std::string value) { audioLanguage_.set(std::move(value)); }
    std::string snapshotDirectory() const { return snapshotDirectory_.get(); }
    void setSnapshotDirectory(std::string value) { snapshotDirectory_.set(std::move(value)); }
    bool isShutdowWhenDone() const { return isShutdowWhenDone_; }
    void setIsShutdowWhenDone(bool value) { isShutdowWhenDone_ = value; }
    bool isOpenFolderWhenDone() const { return isOpenFolderWhenDone_; }
    void setIsOpenFolderWhenDone(bool value) { isOpenFolderWhenDone_ = value; }
    bool isAdd2iTunesLib() const { return isAdd2iTunesLib_; }
    void setIsAdd2iTunesLib(bool value) { isAdd2iTunesLib_ = value; }
    // 0 at every launch, 1 once a day, 2 once a week, 3 once a month, 4 never.
    std::int32_t updateCheckMode() const { return updateCheckMode_; }
    void setUpdateCheckMode(std::int32_t value) { updateCheckMode_ = value; }

    std::string archiveClassName() const override { return "DNAppSetting"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // Absent flags and numbers give NO and 0. An absent output folder is the library folder (the
    // conversion needs one), an absent audio language "English", and an absent or vanished
    // snapshot folder the Pictures folder.
    static std::shared_ptr<DNAppSetting> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    DNSettingText videoOutputDirectory_;
    DNSettingText audioLanguage_;
    DNSettingText snapshotDirectory_;
    std::atomic<bool> isShutdowWhenDone_{false};
    std::atomic<bool> isOpenFolderWhenDone_{true};
    std::atomic<bool> isAdd2iTunesLib_{false};
    std::atomic<std::int32_t> updateCheckMode_{0};
};
