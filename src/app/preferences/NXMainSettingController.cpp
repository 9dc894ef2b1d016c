/*
 * Connects the settings panel with the stored preferences and answers class-level questions about
 * them, such as whether an update check is due. Most getters and setters pass straight through to
 * the shared DNAppSetting, so those changes take effect while the panel is still open. The audio
 * language is the exception: it is held as audioIndex_ and stored by onAppSettingDone when the
 * panel is confirmed. Controls bound by key read through valueForKey and write through
 * setValueForKey, which announces the change to observers. From opening until settingSheetDidEnd,
 * shown_ blocks a second opening.
 */
#include "app/preferences/NXMainSettingController.h"

#include <algorithm>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/Utilities.h"
#include "controls/DNFolderAlerts.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/Window.h"

namespace {

// Stands for "never checked": every dated mode is due against it.
constexpr double kNeverCheckedSeconds = 10;

// Asked for anew on each use instead of being kept, so callers work on whatever settings object
// DNSetting holds at that moment.
std::shared_ptr<DNAppSetting> appSetting() {
    return DNSetting::shareSetting()->appSetting();
}

// The names the menu shows. They pair by position with audioLanguageValues, so "한국어" at index 6 is
// stored as "Korean". Adding, removing or moving an entry must be done in both lists alike.
const std::vector<std::string>& shownAudioLanguages() {
    static const std::vector<std::string> names = {
        "中文",   "Deutsch", "English",   "Espanol", "française", "italiana",
        "한국어", "Latin",   "Português", "Русский", "ภาษาไทย",   "日本語",
    };
    return names;
}

}  // namespace

// --- class-level

bool NXMainSettingController::shutdownWhenConvert() {
    return appSetting()->isShutdowWhenDone();
}

bool NXMainSettingController::openFolderWithConvert() {
    return appSetting()->isOpenFolderWhenDone();
}

std::int32_t NXMainSettingController::checkUpdateModeValue() {
    const std::int32_t mode = appSetting()->updateCheckMode();
    // A stored number outside the known modes counts as a check at every launch. The range test
    // relies on CheckAtEveryLaunch being the lowest mode and CheckNever the highest.
    return mode >= CheckAtEveryLaunch && mode <= CheckNever ? mode : CheckAtEveryLaunch;
}

platform::Date NXMainSettingController::lastCheckUpdateTime() {
    const platform::Value stored = platform::UserDefaults::standard().objectForKey(kGlobalCheckUpdateTimeKey);
    // A missing entry and an entry of another type are treated alike, as if no check had been
    // made.
    if (stored.isDate()) return stored.date();
    return platform::Date{kNeverCheckedSeconds};
}

void NXMainSettingController::setLastCheckUpdateTime(platform::Date date) {
    platform::UserDefaults::standard().setObject(platform::Value(date), kGlobalCheckUpdateTimeKey);
    platform::UserDefaults::standard().synchronize();
}

void NXMainSettingController::updateCheckUpdateTime() {
    setLastCheckUpdateTime(platform::Date::now());
}

bool NXMainSettingController::needToCheckUpdate() {
    // The empty time zone leaves the formatter on its own default.
    return needToCheckUpdate(checkUpdateModeValue(), lastCheckUpdateTime(), platform::Date::now(),
                             platform::Locale::currentLocaleIdentifier(), {});
}

// Decides by calendar period, not by elapsed time: both dates are written with a pattern that
// keeps only the day, week or month, and a check is due when the texts differ. With daily checks,
// a last check at 23:59 makes one due at 00:01, two minutes later, while 00:01 and 23:59 of one
// day count as the same. All inputs are parameters, so the result does not depend on the clock or
// the stored settings.
bool NXMainSettingController::needToCheckUpdate(std::int32_t mode, platform::Date last, platform::Date now,
                                                const std::string& localeIdentifier,
                                                const std::string& timeZone) {
    const char* pattern = nullptr;
    switch (mode) {
        case CheckNever:
            return false;
        case CheckDaily:
            pattern = "yyyy-MM-dd";
            break;
        case CheckWeekly:
            // YYYY is the year the week belongs to and must go with ww. By ISO weeks 30 December
            // 2024 lies in week 1 of 2025; with yyyy it would read "2024-01", the same as the
            // first week of January 2024.
            pattern = "YYYY-ww";
            break;
        case CheckMonthly:
            pattern = "yyyy-MM";
            break;
        default:
            // Reached for CheckAtEveryLaunch and for any number that is not a known mode.
            return true;
    }
    platform::DateFormatter formatter(pattern, localeIdentifier);
    if (!timeZone.empty()) formatter.setTimeZone(timeZone);
    // Compares for difference, not for order, so a last check dated in a later period than now
    // also makes a check due.
    return formatter.stringFromDate(last) != formatter.stringFromDate(now);
}

// The names as they are stored in the settings, independent of the interface language. audioIndex_
// is a position in this list.
const std::vector<std::string>& NXMainSettingController::audioLanguageValues() {
    static const std::vector<std::string> values = {
        "Chinese", "Deutsch", "English",   "Espanol", "Francais", "Italiano",
        "Korean",  "Latin",   "Portugues", "Russian", "Thai",     "Japanese",
    };
    return values;
}

const std::vector<std::string>& NXMainSettingController::defaultAudioLangValus() const {
    return shownAudioLanguages();
}

// --- the sheet

void NXMainSettingController::showSettingPanelAttench2Window(
    const std::shared_ptr<platform::Window>& window) {
    // A second request while the panel is open is dropped, as is one made before the panel exists.
    if (shown_ || !settingPanel_) return;
    const std::string stored = appSetting()->audioLanguage();
    const auto& values = audioLanguageValues();
    const auto found = std::find(values.begin(), values.end(), stored);
    // "Korean" is found at position 6 and selects that entry. A name that is not in the list is
    // remembered as it is, so the menu can show it and confirming the panel does not replace it.
    if (found != values.end()) {
        unknownAudioLanguage_.clear();
        setAudioIndex(static_cast<std::int32_t>(found - values.begin()));
    } else {
        // Must be set before setAudioIndex(-1), which refuses a negative index while this text is
        // empty and rebuilds the menu from it.
        unknownAudioLanguage_ = stored;
        setAudioIndex(-1);
    }
    // Has the bound controls read their values again, so they show the settings as they are at
    // this opening.
    for (const auto& binding : bindings) binding->refresh();
    shown_ = true;
    attachWindow_ = window;
    if (window) {
        // A weak reference, so an open sheet does not keep the controller alive.
        std::weak_ptr<NXMainSettingController> weak = weak_from_this();
        window->beginSheet(settingPanel_, [weak](platform::ModalResponse) {
            if (auto self = weak.lock()) self->settingSheetDidEnd();
        });
    } else {
        // Without a parent window the panel opens by itself, and settingDone then closes it
        // without a sheet to end.
        settingPanel_->center();
        settingPanel_->makeKeyAndOrderFront();
    }
}

// Stores the audio language first and then closes the panel in the way it was opened.
void NXMainSettingController::settingDone(platform::Control*) {
    onAppSettingDone();
    if (platform::Window* parent = settingPanel_->sheetParent()) {
        parent->endSheet(settingPanel_.get());
        // Returns here because the handler given to beginSheet calls settingSheetDidEnd; going on
        // would run it a second time.
        return;
    }
    settingSheetDidEnd();
}

// An index of -1 stands for a stored name outside the list, and that name is then left untouched
// in the settings.
void NXMainSettingController::onAppSettingDone() {
    const auto& values = audioLanguageValues();
    if (audioIndex_ >= 0 && static_cast<std::size_t>(audioIndex_) < values.size())
        appSetting()->setAudioLanguage(values[static_cast<std::size_t>(audioIndex_)]);
}

// Both ways of closing end here. Clearing shown_ is what lets the panel be opened again.
void NXMainSettingController::settingSheetDidEnd() {
    shown_ = false;
    settingPanel_->orderOut();
}

void NXMainSettingController::setAudioIndex(std::int32_t index) {
    const auto count = static_cast<std::int32_t>(audioLanguageValues().size());
    // Refused calls change nothing and notify nobody. A negative index is accepted only while
    // there is an unlisted language for it to stand for.
    if (index >= count || (index < 0 && unknownAudioLanguage_.empty())) return;
    willChangeValueForKey("audioIndex");
    // Every negative index is kept as -1.
    audioIndex_ = index < 0 ? -1 : index;
    didChangeValueForKey("audioIndex");
    refreshLanguageMenu();
}

// Rebuilds the whole menu: the 12 known names take positions 0 to 11, and an unlisted language
// follows at 12. That is why an audioIndex_ of -1 selects the item at the size of the list.
void NXMainSettingController::refreshLanguageMenu() {
    if (!audioLanguagePopUp) return;
    audioLanguagePopUp->removeAllItems();
    audioLanguagePopUp->addItemsWithTitles(defaultAudioLangValus());
    if (!unknownAudioLanguage_.empty()) audioLanguagePopUp->addItemWithTitle(unknownAudioLanguage_);
    audioLanguagePopUp->selectItemAtIndex(audioIndex_ >= 0 ? audioIndex_
                                                           : static_cast<int>(audioLanguageValues().size()));
}

// --- folders

void NXMainSettingController::setVideoOutputFolder(platform::Control*) {
    chooseFolder("Choose Output Folder", videoOutputFolderPath(), &NXMainSettingController::chooseVideoFolderDidEnd);
}

void NXMainSettingController::setSnapshotOutputFolder(platform::Control*) {
    chooseFolder("Choose Snapshot Folder", snapshotOutputFolderPath(),
                 &NXMainSettingController::chooseSnapshotFolderDidEnd);
}

// Shared by both folder buttons. It returns while the panel is still open; the choice arrives
// later through the method passed as done, with 1 for OK and 0 for anything else.
void NXMainSettingController::chooseFolder(const char* title, const std::string& current,
                                           void (NXMainSettingController::*done)(int, const std::string&)) {
    auto panel = platform::OpenPanel::openPanel();
    panel->setTitle(platform::localizedString(title));
    panel->setDirectory(current);
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setCanCreateDirectories(true);
    panel->setAllowsMultipleSelection(false);
    std::weak_ptr<NXMainSettingController> weak = weak_from_this();
    panel->beginSheetModalForWindow(
        settingPanel_.get(), [weak, panel, done](platform::ModalResponse response) {
            auto self = weak.lock();
            if (!self) return;
            ((*self).*done)(response == platform::ModalResponseOK ? 1 : 0, panel->path());
        });
}

// Stores the folder only after an OK with a path that is not refused; in every other case the
// earlier folder stays.
void NXMainSettingController::chooseVideoFolderDidEnd(int returnCode, const std::string& path) {
    if (returnCode != 1 || path.empty()) return;
    if (DNRefuseUnwritableOutputFolder(path, settingPanel_.get())) return;
    storeFolder("videoOutputFolderPath", path);
    DNLog("Output folder: %s", path.c_str());
    if (!mainAppController) return;
    std::weak_ptr<NXMainSettingController> weak = weak_from_this();
    // Runs from the main run loop after this handler has returned, not inside it. The controller
    // may be gone by then, so it and mainAppController are looked up again.
    platform::RunLoop::main().performAfterDelay(0, [weak] {
        auto self = weak.lock();
        if (self && self->mainAppController) self->mainAppController->resetMainAppViewVideoOutputFolder();
    });
}

void NXMainSettingController::chooseSnapshotFolderDidEnd(int returnCode, const std::string& path) {
    if (returnCode != 1 || path.empty()) return;
    if (DNRefuseUnwritableOutputFolder(path, settingPanel_.get())) return;
    storeFolder("snapshotOutputFolderPath", path);
}

// The only place here that writes the two folders. The key serves both to choose the setting and
// to name the change to observers, so it has to match the names valueForKey knows. Any key but the
// video one writes the snapshot folder.
void NXMainSettingController::storeFolder(const std::string& key, const std::string& path) {
    willChangeValueForKey(key);
    if (key == "videoOutputFolderPath")
        appSetting()->setVideoOutputDirectory(path);
    else
        appSetting()->setSnapshotDirectory(path);
    didChangeValueForKey(key);
}

void NXMainSettingController::openVideoOutputFolder(platform::Control*) {
    openFolder(videoOutputFolderPath());
}

void NXMainSettingController::openSnapshotOutputFolder(platform::Control*) {
    openFolder(snapshotOutputFolderPath());
}

void NXMainSettingController::openFolder(const std::string& path) {
    // Looked up at the moment of the click, since a folder can be moved or deleted after it was
    // chosen.
    if (platform::FileManager::isDirectory(path)) {
        DNOpenFolderOrShowItsPath(path, settingPanel_);
        return;
    }
    DNLog("The folder to open is gone: %s", path.c_str());
    auto alert = platform::Alert::alertWithMessageText(
        platform::localizedString("The folder does not exist."), platform::localizedString("OK"), {}, {},
        DNFilledFormat(platform::localizedString("%@ was moved or removed. Choose another folder."), {path}));
    // The empty handler captures the alert to hold it while the sheet is open, as the local
    // pointer ends with this function.
    alert->beginSheetModalForWindow(settingPanel_.get(), [alert](platform::ModalResponse) {});
}

// --- bindable values

std::string NXMainSettingController::videoOutputFolderPath() const {
    return appSetting()->videoOutputDirectory();
}
std::string NXMainSettingController::snapshotOutputFolderPath() const {
    return appSetting()->snapshotDirectory();
}
bool NXMainSettingController::isShutdownWhenDone() const {
    return appSetting()->isShutdowWhenDone();
}
void NXMainSettingController::setIsShutdownWhenDone(bool on) {
    appSetting()->setIsShutdowWhenDone(on);
}
bool NXMainSettingController::isOpenFolderWhenDone() const {
    return appSetting()->isOpenFolderWhenDone();
}
void NXMainSettingController::setIsOpenFolderWhenDone(bool on) {
    appSetting()->setIsOpenFolderWhenDone(on);
}
bool NXMainSettingController::isAdd2iTunesLib() const {
    return appSetting()->isAdd2iTunesLib();
}
void NXMainSettingController::setIsAdd2iTunesLib(bool on) {
    appSetting()->setIsAdd2iTunesLib(on);
}
std::int32_t NXMainSettingController::checkUpdateMode() const {
    return checkUpdateModeValue();
}
void NXMainSettingController::setCheckUpdateMode(std::int32_t mode) {
    // An unknown mode is ignored and the stored one stays, so this setter does not write a number
    // that checkUpdateModeValue would have to replace.
    if (mode < CheckAtEveryLaunch || mode > CheckNever) return;
    appSetting()->setUpdateCheckMode(mode);
}

// Names the values that controls can bind to; each goes through its getter, so bindings see what
// is stored now. Other keys go to the base class. A new bindable setting needs a branch here and,
// if controls may change it, one in setValueForKey.
platform::Value NXMainSettingController::valueForKey(const std::string& key) const {
    if (key == "videoOutputFolderPath") return videoOutputFolderPath();
    if (key == "snapshotOutputFolderPath") return snapshotOutputFolderPath();
    if (key == "isShutdownWhenDone") return isShutdownWhenDone();
    if (key == "isOpenFolderWhenDone") return isOpenFolderWhenDone();
    if (key == "isAdd2iTunesLib") return isAdd2iTunesLib();
    if (key == "checkUpdateMode") return checkUpdateMode();
    if (key == "audioIndex") return audioIndex();
    return ObservableObject::valueForKey(key);
}

void NXMainSettingController::setValueForKey(const platform::Value& value, const std::string& key) {
    // Handled apart because setAudioIndex sends its own change notices and sends none when it
    // refuses the index. Passing through the pair below would announce the change twice.
    if (key == "audioIndex") {
        setAudioIndex(static_cast<std::int32_t>(value.toInteger()));
        return;
    }
    // The setters called below do not notify by themselves, so the notices are sent around them
    // here. Calling such a setter directly changes the setting without telling observers.
    willChangeValueForKey(key);
    if (key == "isShutdownWhenDone")
        setIsShutdownWhenDone(value.toBool());
    else if (key == "isOpenFolderWhenDone")
        setIsOpenFolderWhenDone(value.toBool());
    else if (key == "isAdd2iTunesLib")
        setIsAdd2iTunesLib(value.toBool());
    else if (key == "checkUpdateMode")
        setCheckUpdateMode(static_cast<std::int32_t>(value.toInteger()));
    else
        ObservableObject::setValueForKey(value, key);
    didChangeValueForKey(key);
}
