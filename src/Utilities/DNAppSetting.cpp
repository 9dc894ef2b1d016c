/*
 * Supplies the starting preferences and moves them to and from an archive under fixed keys.
 * Writing and reading must use the same key strings, and changing one makes values in existing
 * archives count as absent.
 */
#include "Utilities/DNAppSetting.h"

#include "Utilities/DNSetting.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"

DNAppSetting::DNAppSetting()
    : videoOutputDirectory_(DNSetting::libraryFolder()),
      audioLanguage_("English"),
      snapshotDirectory_(platform::StandardFolders::picturesFolder()) {}

// Reads the fields one at a time through their accessors, so a change made on another thread
// meanwhile can leave old and new values side by side in the archive.
void DNAppSetting::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString(videoOutputDirectory(), "video_output_folder");
    coder.encodeString(audioLanguage(), "audioLanguage");
    coder.encodeString(snapshotDirectory(), "snapshotDirectory");
    coder.encodeBool(isShutdowWhenDone(), "shutdown_when_done");
    coder.encodeBool(isOpenFolderWhenDone(), "open_folder_when_done");
    coder.encodeBool(isAdd2iTunesLib(), "add_2_itunes_lib");
    coder.encodeInt32(updateCheckMode(), "update_check_mode");
}

// Starts from fresh preferences but overwrites every field, so constructor defaults don't survive
// a missing key: without "open_folder_when_done" the flag ends up false although a new object has
// true.
std::shared_ptr<DNAppSetting> DNAppSetting::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto setting = std::make_shared<DNAppSetting>();
    setting->setVideoOutputDirectory(DNSetting::decodeFolder(coder, "video_output_folder"));
    std::string language = coder.decodeStringForKey("audioLanguage");
    setting->setAudioLanguage(language.empty() ? "English" : language);
    std::string snapshots = coder.decodeStringForKey("snapshotDirectory");
    // The folder may have been deleted or its disk removed since the archive was written.
    if (snapshots.empty() || !platform::FileManager::fileExists(snapshots))
        snapshots = platform::StandardFolders::picturesFolder();
    setting->setSnapshotDirectory(snapshots);
    setting->setIsShutdowWhenDone(coder.decodeBoolForKey("shutdown_when_done"));
    setting->setIsOpenFolderWhenDone(coder.decodeBoolForKey("open_folder_when_done"));
    setting->setIsAdd2iTunesLib(coder.decodeBoolForKey("add_2_itunes_lib"));
    setting->setUpdateCheckMode(coder.decodeInt32ForKey("update_check_mode"));
    return setting;
}
