/*
 * Fills, archives and restores the screen recorder options. Encoding writes each option under its
 * own key; decoding builds a fresh object and then overwrites every field from the same keys, so
 * the two lists must stay in step.
 */
#include "Utilities/DNScreenRecorderSetting.h"

#include <algorithm>
#include <limits>

#include "Utilities/DNSetting.h"

namespace {

// A damaged archive may hold any number; the field keeps what fits.
std::uint32_t decodeUInt32(const platform::KeyedUnarchiver& coder, std::string_view key) {
    // The number is clamped at 64 bits before it is narrowed: -5 gives 0, and 4294967296 gives
    // 4294967295 where a bare cast would wrap to 0.
    std::int64_t value = coder.decodeIntegerForKey(key);
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

DNScreenRecorderSetting::DNScreenRecorderSetting() : targetFolder_(DNSetting::libraryFolder()) {
    DNSetting::createLibraryFolderIfNeeded();
}

void DNScreenRecorderSetting::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInteger(sessionPresetIndex(), "sessionPresetIndex");
    coder.encodeInteger(maxFramerate(), "maxFramerate");
    coder.encodeInteger(countDown(), "countDown");
    coder.encodeString(targetFolder(), "targetFolder");
    coder.encodeBool(captureMouse(), "captureMouse");
    coder.encodeBool(openRecordMovie(), "openRecordMovie");
    coder.encodeBool(addToConvertList(), "addToConvertList");
}

std::shared_ptr<DNScreenRecorderSetting> DNScreenRecorderSetting::initWithCoder(
    platform::KeyedUnarchiver& coder) {
    // This runs the constructor, so decoding also makes a missing library folder, even when the
    // archive names another target.
    auto setting = std::make_shared<DNScreenRecorderSetting>();
    setting->setSessionPresetIndex(decodeUInt32(coder, "sessionPresetIndex"));
    setting->setMaxFramerate(decodeUInt32(coder, "maxFramerate"));
    setting->setCountDown(decodeUInt32(coder, "countDown"));
    setting->setTargetFolder(DNSetting::decodeFolder(coder, "targetFolder"));
    setting->setCaptureMouse(coder.decodeBoolForKey("captureMouse"));
    setting->setOpenRecordMovie(coder.decodeBoolForKey("openRecordMovie"));
    setting->setAddToConvertList(coder.decodeBoolForKey("addToConvertList"));
    return setting;
}
