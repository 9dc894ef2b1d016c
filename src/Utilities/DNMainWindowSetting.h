// DNMainWindowSetting: the main window's conversion options (high quality, deinterlacing, safe
// mode, processor cores). They live for the current run only: the settings archive leaves them
// out and every launch starts from the defaults. Owned by DNSetting; read by the conversion thread
// while the interface may change them, hence atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Object.h"

class DNMainWindowSetting : public platform::Object, public platform::Coding {
public:
    // Fresh options: everything off, cpuCore = the processors the program may use.
    DNMainWindowSetting();

    bool highQuality() const { return highQuality_; }
    void setHighQuality(bool value) { highQuality_ = value; }
    bool deinterlacing() const { return deinterlacing_; }
    void setDeinterlacing(bool value) { deinterlacing_ = value; }
    bool safemode() const { return safemode_; }
    void setSafemode(bool value) { safemode_ = value; }
    std::int32_t cpuCore() const { return cpuCore_; }
    void setCpuCore(std::int32_t value) { cpuCore_ = value; }

    std::string archiveClassName() const override { return "DNMainWindowSetting"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // A stored cpuCore of 0 (or none) means the processors the program may use.
    static std::shared_ptr<DNMainWindowSetting> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    std::atomic<bool> highQuality_{false};
    std::atomic<bool> deinterlacing_{false};
    std::atomic<bool> safemode_{false};
    std::atomic<std::int32_t> cpuCore_{0};
};
