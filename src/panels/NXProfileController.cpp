// The settings panel's life: the entry it edits, the sheet with OK, Cancel, Apply to all and
// restore default, the customize toggle, and the chooser opened from the panel or on its own.
#include "panels/NXProfileController.h"

#include <algorithm>
#include <typeinfo>

#include "Utilities/NXAction.h"
#include "controls/NXCustomizeButton.h"
#include "controls/NXDigitalNumberFormater.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNDVDNode.h"
#include "model/DNFileNode.h"
#include "model/DNProfileProtocol.h"
#include "model/DNVideoEditProtocol.h"
#include "panels/NXProfileResolutionText.h"
#include "panels/NXSoundOnlyProfileRefusal.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Nib.h"

NXProfileController::NXProfileController(DNProfileManager& manager) : manager_(manager) {}

NXProfileController::~NXProfileController() {
    // The notification centre outlives the panel, so the observers go first. A later notification
    // must not reach a controller that is gone.
    for (platform::ObserverToken token : panelObservers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    mediaNode_.reset();
    parser_.reset();
}

void NXProfileController::awakeFromNib() {
    if (inputWidth) inputWidth->setFormatter(NXDigitalNumberFormater::formater());
    if (inputHeight) inputHeight->setFormatter(NXDigitalNumberFormater::formater());
}

// Works on a copy so that edits reach the entry only on OK. It announces nothing itself, so a
// caller with an open panel wraps it in a change of the main affecting key.
void NXProfileController::setParser(const std::shared_ptr<DNProfile>& profile) {
    parser_ = profile ? profile->copy() : nullptr;
}

// --- the entry

void NXProfileController::setMediaNode(std::shared_ptr<NXBasicMediaNode> node) {
    const NXBasicMediaNode* raw = node.get();
    // typeid matches the exact class only, so a class derived from DNDVDNode does not count here.
    // The null test comes first because raw is dereferenced.
    flags_.isDVD = raw && typeid(*raw) == typeid(DNDVDNode);
    flags_.isMovies = raw && typeid(*raw) == typeid(DNFileNode);

    // The flags above are already set, so observers that read again on this announcement see those
    // of the new entry.
    willChangeValueForKey(kProfileMainAffectingKey);
    mediaNode_ = std::move(node);
    auto* holder = dynamic_cast<DNProfileProtocol*>(mediaNode_.get());
    // A null entry, or one without the profile protocol, leaves the panel with no profile.
    setParser(holder ? holder->curProfileOfSelectTrack() : nullptr);
    didChangeValueForKey(kProfileMainAffectingKey);

    // Detaching ends here, and the custom flag and size keep their last values. That is why
    // medioProfileDidChooseAndExit resets the custom mode before it takes a pick.
    if (!parser_ || !parser_->videoResolution()) return;
    const auto& resolution = parser_->videoResolution();
    if (!resolution->currentValue()) return;
    const std::string& value = *resolution->currentValue();
    const auto& list = resolution->values();
    // A resolution missing from the option's own list must have been typed, so the panel opens
    // with the custom fields instead of the pop-up.
    flags_.customed = std::find(list.begin(), list.end(), value) == list.end();
    showCustomFields(flags_.customed);
    if (wainning) wainning->setHidden(true);
    if (makeCstmButton) makeCstmButton->setState(flags_.customed ? 0 : 1);
    // The size fields show the new numbers, not those read when the profile changed.
    willChangeValueForKey("resolutionWidthChange");
    willChangeValueForKey("resolutionHeightChange");
    // Needs flags_.customed, which was set above, to decide which size wins.
    takeResolutionOfEntry(value);
    didChangeValueForKey("resolutionHeightChange");
    didChangeValueForKey("resolutionWidthChange");
}

void NXProfileController::takeResolutionOfEntry(const std::string& value) {
    // Every entry starts from its own track size (none for a slideshow), so that the size of the
    // entry edited before never passes to this one.
    DNSize size;
    if (auto* video = dynamic_cast<DNVideoEditProtocol*>(mediaNode_.get())) {
        size = video->resolutionOfSelectedVideoTrack();
    }
    flags_.newWidth = static_cast<std::int32_t>(size.width);
    flags_.newHeight = static_cast<std::int32_t>(size.height);
    // The track size stands unless the resolution is custom. With a 1920 by 1080 track and a
    // custom value that parses to 640 and 480, the fields show 640 and 480. If the text does not
    // parse, the track size stays.
    if (!flags_.customed) return;
    if (auto parts = NXResolutionParts(value)) {
        flags_.newWidth = parts->first;
        flags_.newHeight = parts->second;
    }
}

// The pop-up and the custom fields swap places, so just one of them is visible.
void NXProfileController::showCustomFields(bool custom) {
    if (popupResolution) popupResolution->setHidden(custom);
    if (resolutionInputContainer) resolutionInputContainer->setHidden(!custom);
}

// Leaves the typed numbers and the profile's resolution alone. Clearing the custom flag is what
// stops OK from writing those numbers.
void NXProfileController::returnToResolutionList() {
    willChangeValueForKey("canCustomizeResolution");
    if (makeCstmButton) makeCstmButton->setState(1);
    showCustomFields(false);
    flags_.customed = false;
    didChangeValueForKey("canCustomizeResolution");
}

// --- the sheet

void NXProfileController::beginSheetAtWindow(platform::Window& window) {
    // Prepares the bitrate choices before the sheet appears.
    onProfileConfigureEnter();
    // The handler holds the controller weakly, so an open sheet does not prolong its life. This
    // needs the controller to be owned by a shared_ptr.
    std::weak_ptr<NXProfileController> weak = weak_from_this();
    window.beginSheet(settingPanel, [weak](platform::ModalResponse) {
        if (auto self = weak.lock()) self->settingPanel->orderOut();
    });
}

void NXProfileController::onProfileConfigureEnter() {
    if (!parser_ || !parser_->videoQuality()) return;
    // The rebuild sets the recommendation; the profile's own bitrate survives the opening.
    const std::string ownBitrate = parser_->videoQuality()->currentValue().value_or("");
    rebuildBitrateChoooseList();
    // Has to follow the rebuild, which overwrites the bitrate. It takes effect only under the
    // constant model.
    setBitrateValue(ownBitrate);
}

void NXProfileController::endSettingSheet() {
    if (!settingPanel) return;
    // As a sheet the panel is ended through its parent, and the handler given to beginSheet hides
    // it. Shown without a parent, it is hidden directly.
    if (platform::Window* parent = settingPanel->sheetParent()) {
        parent->endSheet(settingPanel.get());
    } else {
        settingPanel->orderOut();
    }
}

void NXProfileController::OKClick(platform::Control*) {
    // A field still being typed in gives its text first.
    if (settingPanel) settingPanel->makeFirstResponder(nullptr);
    onProfileConfigureExit();
    endSettingSheet();
}

void NXProfileController::CanelClick(platform::Control*) {
    onProfileConfigureCancel();
    endSettingSheet();
}

// Finishes an edit in a fixed order: record the profile, add the custom size, give the profile to
// the entry, then detach. Detaching clears parser_, so it cannot come earlier.
void NXProfileController::onProfileConfigureExit() {
    // Tests chooser_ directly rather than calling loadChooser, so that pressing OK does not load
    // the chooser's interface only to learn its type.
    if (parser_ && chooser_) manager_.recordCurrentUsingProfile(parser_, chooser_->profileType());
    // Both sides must lie between 1 and 9999. A size of 0 by 720 fails, and the profile keeps the
    // resolution it had.
    const bool sizeFits = flags_.newWidth >= 1 && flags_.newWidth <= kMaxCustomDimension &&
                          flags_.newHeight >= 1 && flags_.newHeight <= kMaxCustomDimension;
    if (parser_ && flags_.customed && sizeFits) {
        // Goes through the key so that updateFlag and the announcements run as they do for a pick
        // in the pop-up.
        setValueForKey(platform::Value(NXResolutionText(flags_.newWidth, flags_.newHeight)),
                       "valueOfVideoRsltion");
    }
    if (auto* holder = dynamic_cast<DNProfileProtocol*>(mediaNode_.get()); holder && parser_) {
        holder->setCurProfileOfSelectTrack(parser_);
    }
    setMediaNode(nullptr);
    sendNotification();
    bitrateLists_.clear();
}

void NXProfileController::onProfileConfigureCancel() {
    // Detaching drops the edited copy, and the entry's own profile was never touched.
    setMediaNode(nullptr);
}

void NXProfileController::sendNotification() {
    // The block captures nothing, so the refresh is still posted if the controller is destroyed
    // during the delay.
    platform::RunLoop::main().performAfterDelay(kRefreshDelay, [] {
        platform::NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells, nullptr);
    });
}

void NXProfileController::Apply2AllClick(platform::Control*) {
    if (!parser_) return;
    // Each receiver keeps a copy; later edits in the panel do not reach what was handed out.
    platform::NotificationCenter::defaultCenter().post(DNNotificationApplytoAllProfileSetting, this,
                                                       parser_->copy());
}

void NXProfileController::restoreDefaultClick(platform::Control*) {
    // Leaves custom mode first. Otherwise a later OK would write the typed size over the restored
    // resolution.
    returnToResolutionList();
    willChangeValueForKey(kProfileMainAffectingKey);
    if (parser_) {
        parser_->resetValue();
        // The flags follow from the option values, so they are worked out again after the reset.
        parser_->updateFlag();
    }
    didChangeValueForKey(kProfileMainAffectingKey);
}

// Switches between list and custom fields. On the way in, the fields start from the current
// resolution, or keep their earlier numbers if its text does not parse. On the way out, the
// numbers stay but are no longer used.
void NXProfileController::makeResolutionCustomer(platform::Control*) {
    if (flags_.customed) {
        showCustomFields(false);
    } else {
        willChangeValueForKey("resolutionWidthChange");
        willChangeValueForKey("resolutionHeightChange");
        const platform::Value value = valueForKey("valueOfVideoRsltion");
        if (auto parts = NXResolutionParts(value.toString())) {
            flags_.newWidth = parts->first;
            flags_.newHeight = parts->second;
        }
        showCustomFields(true);
        didChangeValueForKey("resolutionHeightChange");
        didChangeValueForKey("resolutionWidthChange");
    }
    flags_.customed = !flags_.customed;
}

// --- the chooser

NXProfileChooserController* NXProfileController::loadChooser() {
    if (!chooser_) {
        // The interface has to be registered before it can be loaded by name.
        NXRegisterProfileChooserNib();
        platform::Nib::loadNibNamed("profileChooserPanel", *this);
    }
    // May still be null after the load, so callers test the result.
    return chooser_.get();
}

void NXProfileController::setProfileChooser(std::shared_ptr<NXProfileChooserController> chooser) {
    chooser_ = std::move(chooser);
    // The chooser reports its Done to this object. The chooser passed in must not be null, and
    // shared_from_this needs the controller to be held by a shared_ptr.
    chooser_->setDelegate(std::static_pointer_cast<NXProfileDelegate>(shared_from_this()));
}

std::int32_t NXProfileController::profileTypeOfEntry() const {
    // Unlike the exact test in setMediaNode, this accepts classes derived from DNDVDNode. No entry
    // counts as video.
    return dynamic_cast<const DNDVDNode*>(mediaNode_.get()) ? DNProfileTypeDVD : DNProfileTypeVideo;
}

void NXProfileController::setChooserShowType(std::int32_t type) {
    if (auto* chooser = loadChooser()) chooser->setProfileType(type);
}

void NXProfileController::setChooserDoneAction(std::shared_ptr<NXAction> action) {
    if (auto* chooser = loadChooser()) chooser->setDoneAction(std::move(action));
}

void NXProfileController::setCancelButtonHidden(bool hidden) {
    if (auto* chooser = loadChooser()) chooser->setCancelButtonHidden(hidden);
}

void NXProfileController::profileButtonClick(platform::Control*) {
    auto* chooser = loadChooser();
    if (!chooser || !settingPanel) return;
    chooser->setProfileType(profileTypeOfEntry());
    chooser->resetDefault();
    chooser->setCancelButtonHidden(false);
    chooser->showProfileChooseListAtWindow(*settingPanel);
    chooserWindow_ = settingPanel;
    // Done then only changes the panel's copy, and the user still has to confirm with OK.
    onlyPresentChooser_ = false;
}

void NXProfileController::presentProfileChooseAttectToWindow(platform::Window& window) {
    auto* chooser = loadChooser();
    if (!chooser) return;
    // Without an entry the chooser keeps the type given earlier through setChooserShowType.
    if (mediaNode_) chooser->setProfileType(profileTypeOfEntry());
    chooser->showProfileChooseListAtWindow(window);
    chooser->resetDefault();
    chooserWindow_ = window.weak_from_this();
    // There is no settings sheet to confirm in this mode, so Done itself completes the edit.
    onlyPresentChooser_ = true;
}

// Has three outcomes: a refused pick changes no profile, a pick from the chooser on its own goes
// straight to the entry, and a pick made from the panel replaces the edited copy. A null profile
// skips the acceptance test.
void NXProfileController::medioProfileDidChooseAndExit(const std::shared_ptr<DNProfile>& profile) {
    if (profile && mediaNode_ && !NXNodeAcceptsProfile(*mediaNode_, *profile)) {
        // The entry keeps its profile, and the panel (if open) keeps showing it.
        NXShowSoundOnlyRefusal({mediaNode_}, chooserWindow_.lock().get());
        // On its own the chooser has no panel to return to, so the entry is let go. With the panel
        // open it stays attached.
        if (onlyPresentChooser_) setMediaNode(nullptr);
        return;
    }
    if (onlyPresentChooser_) {
        // A custom size typed for an entry edited earlier belongs to that entry, not to this pick.
        returnToResolutionList();
        setParser(profile);
        // Gives the pick to the entry, detaches and schedules the list refresh, just as OK does.
        onProfileConfigureExit();
        return;
    }
    // The reset and the new copy sit inside one change of the main key, so bound controls read the
    // new profile once both are in place.
    willChangeValueForKey(kProfileMainAffectingKey);
    returnToResolutionList();
    setParser(profile);
    didChangeValueForKey(kProfileMainAffectingKey);
}
