// DNSetting: every user setting of the program in one process-wide object, made of five parts:
// the main window's conversion options (for this run only), the download, camera recorder and
// screen recorder options and the application preferences. It is read once, on first use, from
// one keyed archive in the user defaults under "kApplicationSetting002" and written back by save()
// when the application terminates; changes in between live in memory only.
//
// The shared object is made under a lock and never released. The parts are read and changed
// through their accessors from any thread (mostly the main thread; the conversion thread reads the
// main-window options and the output folder); replacing a part is safe on any thread too.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/UserDefaults.h"

class DNMainWindowSetting;
class NXVideoDownloadSetting;
class NXCameraRecorderSetting;
class DNScreenRecorderSetting;
class DNAppSetting;

// The user-defaults key of the settings archive.
inline constexpr const char* kApplicationSetting002 = "kApplicationSetting002";

class DNSetting : public platform::Object, public platform::Coding {
public:
    // The shared settings, loaded from the standard user defaults on the first call.
    static std::shared_ptr<DNSetting> shareSetting();

    // Loads settings from the archive stored in `defaults` as shareSetting does: missing or
    // unreadable parts are made fresh; a stored value that is no readable settings archive counts
    // as none (fresh settings, firstRun YES).
    static std::shared_ptr<DNSetting> settingFromDefaults(platform::UserDefaults& defaults);

    // Fresh settings: firstRun YES and all five parts with their defaults.
    DNSetting();

    // Archives this object into the standard user defaults and writes them to disk at once.
    // NO when archiving failed (nothing is stored then) or the defaults could not be written.
    bool save();
    bool saveToDefaults(platform::UserDefaults& defaults) const;

    // YES when no settings were stored, or they were written by another version of the program.
    bool firstRun() const { return firstRun_; }

    std::shared_ptr<DNMainWindowSetting> mainWindowSetting() const;
    void setMainWindowSetting(std::shared_ptr<DNMainWindowSetting> setting);
    std::shared_ptr<NXVideoDownloadSetting> downloadSetting() const;
    void setDownloadSetting(std::shared_ptr<NXVideoDownloadSetting> setting);
    std::shared_ptr<NXCameraRecorderSetting> cameraSetting() const;
    void setCameraSetting(std::shared_ptr<NXCameraRecorderSetting> setting);
    std::shared_ptr<DNScreenRecorderSetting> screenRecordSetting() const;
    void setScreenRecordSetting(std::shared_ptr<DNScreenRecorderSetting> setting);
    std::shared_ptr<DNAppSetting> appSetting() const;
    void setAppSetting(std::shared_ptr<DNAppSetting> setting);

    std::string archiveClassName() const override { return "DNSetting"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // The stored version decides firstRun; parts that are absent or of another class stay empty
    // here and are made fresh by the load.
    static std::shared_ptr<DNSetting> initWithCoder(platform::KeyedUnarchiver& coder);

    // The default target of downloads, recordings and converted files: "Ver Odaru Rivared" in the
    // user's videos folder.
    static std::string libraryFolder();
    // Makes the library folder when no folder is there; a failure shows later, when something is
    // written into it.
    static void createLibraryFolderIfNeeded();
    // A stored folder; an absent or empty one gives the library folder, never a relative path.
    static std::string decodeFolder(const platform::KeyedUnarchiver& coder, std::string_view key);

private:
    struct Empty {};
    explicit DNSetting(Empty);
    void makeMissingParts();

    bool firstRun_ = true;
    mutable std::mutex lock_;
    std::shared_ptr<DNMainWindowSetting> mainWindowSetting_;
    std::shared_ptr<NXVideoDownloadSetting> downloadSetting_;
    std::shared_ptr<NXCameraRecorderSetting> cameraSetting_;
    std::shared_ptr<DNScreenRecorderSetting> screenRecordSetting_;
    std::shared_ptr<DNAppSetting> appSetting_;
};
