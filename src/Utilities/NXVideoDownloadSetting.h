// NXVideoDownloadSetting: the online-video download options (preferred format and resolution,
// download folder, proxy, what to do when all downloads finish, preview volume). Owned by
// DNSetting and archived inside it under "downloadOption". Safe to read on any thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "Utilities/DNSettingField.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Object.h"

class NXVideoDownloadSetting : public platform::Object, public platform::Coding {
public:
    // Fresh options: "mp4", "480P", the library folder, no proxy (port "8080"), open the folder
    // when done, volume 20. Makes the library folder when it is missing.
    NXVideoDownloadSetting();

    std::string favFormat() const { return favFormat_.get(); }
    void setFavFormat(std::string value) { favFormat_.set(std::move(value)); }
    std::string favResolution() const { return favResolution_.get(); }
    void setFavResolution(std::string value) { favResolution_.set(std::move(value)); }
    std::string downloadTarget() const { return downloadTarget_.get(); }
    void setDownloadTarget(std::string value) { downloadTarget_.set(std::move(value)); }
    std::string proxyAddress() const { return proxyAddress_.get(); }
    void setProxyAddress(std::string value) { proxyAddress_.set(std::move(value)); }
    // Kept as text, as the user typed it.
    std::string proxyPort() const { return proxyPort_.get(); }
    void setProxyPort(std::string value) { proxyPort_.set(std::move(value)); }
    bool isFinishedOpenTarget() const { return isFinishedOpenTarget_; }
    void setIsFinishedOpenTarget(bool value) { isFinishedOpenTarget_ = value; }
    bool isFinishedShutdown() const { return isFinishedShutdown_; }
    void setIsFinishedShutdown(bool value) { isFinishedShutdown_ = value; }
    bool isSpeedLimited() const { return isSpeedLimited_; }
    void setIsSpeedLimited(bool value) { isSpeedLimited_ = value; }
    bool isProxyEnabled() const { return isProxyEnabled_; }
    void setIsProxyEnabled(bool value) { isProxyEnabled_ = value; }
    bool isAdd2ListOrCopy2iTunes() const { return isAdd2ListOrCopy2iTunes_; }
    void setIsAdd2ListOrCopy2iTunes(bool value) { isAdd2ListOrCopy2iTunes_ = value; }
    bool donotShowQuitWarningAgain() const { return donotShowQuitWarningAgain_; }
    void setDonotShowQuitWarningAgain(bool value) { donotShowQuitWarningAgain_ = value; }
    float volume() const { return volume_; }
    void setVolume(float value) { volume_ = value; }

    std::string archiveClassName() const override { return "NXVideoDownloadSetting"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // Absent keys give empty texts, NO and 0.
    static std::shared_ptr<NXVideoDownloadSetting> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    DNSettingText favFormat_;
    DNSettingText favResolution_;
    DNSettingText downloadTarget_;
    DNSettingText proxyAddress_;
    DNSettingText proxyPort_;
    std::atomic<bool> isFinishedOpenTarget_{true};
    std::atomic<bool> isFinishedShutdown_{false};
    std::atomic<bool> isSpeedLimited_{false};
    std::atomic<bool> isProxyEnabled_{false};
    std::atomic<bool> isAdd2ListOrCopy2iTunes_{false};
    std::atomic<bool> donotShowQuitWarningAgain_{false};
    std::atomic<float> volume_{20.0f};
};
