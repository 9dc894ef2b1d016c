// NXMainSettingController: the Preferences sheet on the main window (output and snapshot folders,
// what happens when a batch ends, the preferred audio language, how often to look for a new
// version), and, through its class-level operations, the place where the rest of the program reads
// the end-of-batch choices and asks whether the launch-time update check is due. Every value but
// the audio language is written to the shared settings the moment a control changes it; the audio
// language is written by Done. The interface file "MainSetting" builds it for its owner, the main
// window controller, which keeps it for the whole run. Main thread only, except the class-level
// reads, which are safe on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Value.h"
#include "platform/kit/Forward.h"
#include "platform/kit/Nib.h"

// The user-defaults key of the last launch-time update check.
inline constexpr const char* kGlobalCheckUpdateTimeKey = "global_check_update_time";

// What the sheet asks of the main window when the output folder changed.
class NXMainSettingDelegate {
public:
    virtual ~NXMainSettingDelegate() = default;
    virtual void resetMainAppViewVideoOutputFolder() {}
};

class NXMainSettingController : public platform::ObservableObject,
                                public std::enable_shared_from_this<NXMainSettingController> {
public:
    enum UpdateCheckMode : std::int32_t {
        CheckAtEveryLaunch = 0,
        CheckDaily = 1,
        CheckWeekly = 2,
        CheckMonthly = 3,
        CheckNever = 4,
    };

    // --- class-level: read by the progress sheet and the application delegate
    static bool shutdownWhenConvert();
    static bool openFolderWithConvert();
    // The stored mode; a value outside 0...4 (a damaged or newer setting) counts as 0.
    static std::int32_t checkUpdateModeValue();
    // The stored date, or 10 s after 1 January 1970 UTC when none (or no date) is stored.
    static platform::Date lastCheckUpdateTime();
    static void setLastCheckUpdateTime(platform::Date date);
    static void updateCheckUpdateTime();
    // Whether a launch-time check is due now, in the user's locale and time zone.
    static bool needToCheckUpdate();
    // The same rule for a given moment, locale ("de_DE") and time zone ("Europe/Berlin"; empty for
    // the local one). Weekly checks compare the week-numbering year with the week, so the same
    // week a year on is due.
    static bool needToCheckUpdate(std::int32_t mode, platform::Date last, platform::Date now,
                                  const std::string& localeIdentifier, const std::string& timeZone);

    // The twelve stored audio-language values and the names the sheet shows, in the same order.
    static const std::vector<std::string>& audioLanguageValues();
    const std::vector<std::string>& defaultAudioLangValus() const;

    // --- the sheet
    // Reads the stored audio language (an unknown one is kept and shown as it is) and shows the
    // sheet on the window, on its own without one.
    void showSettingPanelAttench2Window(const std::shared_ptr<platform::Window>& window);
    void settingDone(platform::Control* sender);
    // Stores the chosen audio language; with none of the twelve chosen the stored one stays.
    void onAppSettingDone();
    void settingSheetDidEnd();
    bool isShown() const { return shown_; }

    // The folder choosers, as sheets on the sheet, and opening the folders.
    void setVideoOutputFolder(platform::Control* sender);
    void setSnapshotOutputFolder(platform::Control* sender);
    void chooseVideoFolderDidEnd(int returnCode, const std::string& path);
    void chooseSnapshotFolderDidEnd(int returnCode, const std::string& path);
    void openVideoOutputFolder(platform::Control* sender);
    void openSnapshotOutputFolder(platform::Control* sender);

    // The bindable values, each read from and written to the settings at once.
    std::string videoOutputFolderPath() const;
    std::string snapshotOutputFolderPath() const;
    bool isShutdownWhenDone() const;
    void setIsShutdownWhenDone(bool on);
    bool isOpenFolderWhenDone() const;
    void setIsOpenFolderWhenDone(bool on);
    bool isAdd2iTunesLib() const;
    void setIsAdd2iTunesLib(bool on);
    std::int32_t checkUpdateMode() const;
    void setCheckUpdateMode(std::int32_t mode);
    // The chosen row of the language menu: 0...11, or -1 while an unknown stored language shows.
    std::int32_t audioIndex() const { return audioIndex_; }
    void setAudioIndex(std::int32_t index);
    // The stored language that none of the twelve rows stands for, shown after them; else empty.
    const std::string& unknownAudioLanguage() const { return unknownAudioLanguage_; }
    platform::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const platform::Value& value, const std::string& key) override;

    NXMainSettingDelegate* delegate() const { return mainAppController; }
    void setDelegate(NXMainSettingDelegate* delegate) { mainAppController = delegate; }
    const std::shared_ptr<platform::Panel>& settingPanel() const { return settingPanel_; }
    void setSettingPanel(std::shared_ptr<platform::Panel> panel) { settingPanel_ = std::move(panel); }

    // Outlets and bindings, set by the interface file.
    std::shared_ptr<platform::PopUpButton> audioLanguagePopUp;
    std::vector<std::shared_ptr<platform::Binding>> bindings;

private:
    // A folder panel titled `title`, opening in `current`.
    void chooseFolder(const char* title, const std::string& current,
                      void (NXMainSettingController::*done)(int, const std::string&));
    void storeFolder(const std::string& key, const std::string& path);
    // Opens the folder in the file manager; a folder that is gone is told on the sheet.
    void openFolder(const std::string& path);
    void refreshLanguageMenu();

    std::shared_ptr<platform::Panel> settingPanel_;
    NXMainSettingDelegate* mainAppController = nullptr;
    std::int32_t audioIndex_ = 0;
    std::string unknownAudioLanguage_;
    std::weak_ptr<platform::Window> attachWindow_;
    bool shown_ = false;
};

// Who loads "MainSetting": it gets the controller.
class NXMainSettingOwner : public platform::NibOwner {
public:
    std::shared_ptr<NXMainSettingController> controller;
};

// Registers the interface file "MainSetting"; once is enough.
void NXRegisterMainSettingNib();
