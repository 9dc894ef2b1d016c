/*
 * Sets up the video download options and moves them to and from a keyed archive. Both directions
 * go through the public getters and setters, and the key texts are the only link between them, so
 * a key changed on one side alone loses the stored value.
 */
#include "Utilities/NXVideoDownloadSetting.h"

#include "Utilities/DNSetting.h"

// The proxy address is not listed here and starts with its own default; the flags and the volume
// take theirs from the header.
NXVideoDownloadSetting::NXVideoDownloadSetting()
    : favFormat_("mp4"),
      favResolution_("480P"),
      downloadTarget_(DNSetting::libraryFolder()),
      proxyPort_("8080") {
    DNSetting::createLibraryFolderIfNeeded();
}

void NXVideoDownloadSetting::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString(favFormat(), "NXV_favFormat");
    coder.encodeString(favResolution(), "NXV_favResolution");
    coder.encodeString(downloadTarget(), "NXV_downloadTarget");
    coder.encodeString(proxyAddress(), "NXV_proxyAddress");
    coder.encodeString(proxyPort(), "NXV_proxyPort");
    coder.encodeBool(isFinishedOpenTarget(), "NXV_isFinishedOpenTarget");
    coder.encodeBool(isFinishedShutdown(), "NXV_isFinishedShutdown");
    coder.encodeBool(isSpeedLimited(), "NXV_isSpeedLimited");
    coder.encodeBool(isProxyEnabled(), "NXV_isProxyEnabled");
    coder.encodeBool(isAdd2ListOrCopy2iTunes(), "NXV_isAdd2ListOrCopy2iTunes");
    // This key has no "NXV_" prefix, unlike the others, and the reader below spells it the same
    // way.
    coder.encodeBool(donotShowQuitWarningAgain(), "donotShowQuitWarningAgain");
    coder.encodeFloat(volume(), "NXV_youtubeDownloadVolume");
}

std::shared_ptr<NXVideoDownloadSetting> NXVideoDownloadSetting::initWithCoder(
    platform::KeyedUnarchiver& coder) {
    // The constructor's defaults do not stand in for absent keys, since each setter below runs
    // regardless: without its key the resolution becomes empty instead of "480P", and the volume 0
    // instead of 20.
    auto setting = std::make_shared<NXVideoDownloadSetting>();
    setting->setFavFormat(coder.decodeStringForKey("NXV_favFormat"));
    setting->setFavResolution(coder.decodeStringForKey("NXV_favResolution"));
    setting->setDownloadTarget(DNSetting::decodeFolder(coder, "NXV_downloadTarget"));
    setting->setProxyAddress(coder.decodeStringForKey("NXV_proxyAddress"));
    setting->setProxyPort(coder.decodeStringForKey("NXV_proxyPort"));
    setting->setIsFinishedOpenTarget(coder.decodeBoolForKey("NXV_isFinishedOpenTarget"));
    setting->setIsFinishedShutdown(coder.decodeBoolForKey("NXV_isFinishedShutdown"));
    setting->setIsSpeedLimited(coder.decodeBoolForKey("NXV_isSpeedLimited"));
    setting->setIsProxyEnabled(coder.decodeBoolForKey("NXV_isProxyEnabled"));
    setting->setIsAdd2ListOrCopy2iTunes(coder.decodeBoolForKey("NXV_isAdd2ListOrCopy2iTunes"));
    setting->setDonotShowQuitWarningAgain(coder.decodeBoolForKey("donotShowQuitWarningAgain"));
    setting->setVolume(coder.decodeFloatForKey("NXV_youtubeDownloadVolume"));
    return setting;
}
