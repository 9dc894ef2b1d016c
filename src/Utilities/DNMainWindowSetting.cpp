/*
 * Sets the default options and carries them through a keyed archive. Writer and reader must spell
 * the four keys alike, "deinterlacing001" included.
 */
#include "Utilities/DNMainWindowSetting.h"

#include "Utilities/Utilities.h"

DNMainWindowSetting::DNMainWindowSetting() : cpuCore_(DNCPUCoreCount()) {}

void DNMainWindowSetting::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeBool(highQuality(), "highQuality");
    coder.encodeBool(deinterlacing(), "deinterlacing001");
    coder.encodeBool(safemode(), "safemode");
    coder.encodeInt32(cpuCore(), "cpuCore");
}

std::shared_ptr<DNMainWindowSetting> DNMainWindowSetting::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto setting = std::make_shared<DNMainWindowSetting>();
    setting->setHighQuality(coder.decodeBoolForKey("highQuality"));
    setting->setDeinterlacing(coder.decodeBoolForKey("deinterlacing001"));
    setting->setSafemode(coder.decodeBoolForKey("safemode"));
    std::int32_t cores = coder.decodeInt32ForKey("cpuCore");
    // The processors are counted when the archive is read, not when it was written; a stored 4
    // stays 4.
    setting->setCpuCore(cores == 0 ? DNCPUCoreCount() : cores);
    return setting;
}
