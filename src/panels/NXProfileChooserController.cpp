// The chooser's set-up, its sheet and its buttons.
#include "panels/NXProfileChooserController.h"

#include "Utilities/DNLogger.h"
#include "Utilities/NXAction.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/kit/Window.h"

// Runs the chooser sheet from wiring to hand-over. awakeFromNib connects the lists' selection
// changes to the handlers, and showing the sheet refreshes the major list before the panel opens.
// Done and Cancel both close through endSheet, which ends in chooseSheetDidEnd, where the left
// side returns to its top level. The strip's selected profile is the state the buttons share: Done
// passes it on after closing, Apply to all posts it with the sheet still open.
NXProfileChooserController::NXProfileChooserController(DNProfileManager& manager) : manager_(manager) {}

NXProfileChooserController::~NXProfileChooserController() {
    platform::NotificationCenter::defaultCenter().removeObserver(stripToken_);
}

void NXProfileChooserController::awakeFromNib() {
    navigationBar->setTarget(weak_from_this());
    navigationBar->setSelector(
        static_cast<NXNavigationBar::Selector>(&NXProfileChooserController::back2MajorCategory));

    // The handlers hold a weak pointer because this object owns the lists that store them; a
    // shared one would form a cycle and keep the chooser alive. weak_from_this also needs a
    // shared_ptr to own the chooser already, so this cannot run from the constructor.
    std::weak_ptr<NXProfileChooserController> weak = weak_from_this();
    majorTableController->setSelectionDidChange([weak](controls::TableView& table) {
        if (auto self = weak.lock()) self->onMajorTableViewSelectionDidChange(table);
    });
    secondaryTableController->setSelectionDidChange([weak](controls::TableView& table) {
        if (auto self = weak.lock()) self->onSecondTableViewSelectionDidChange(table);
    });
    // Dropping the earlier token first keeps a repeated call from leaving two observers on the
    // strip.
    platform::NotificationCenter::defaultCenter().removeObserver(stripToken_);
    stripToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        NXTableViewSelectionDidChangedNotification, detaileProfileTableController->tableView().get(),
        [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->onThirdTableViewSelectionDidChange();
        });
    NXPFlag.isPushedEnd = true;
    profileType_ = 1;
}

void NXProfileChooserController::setProfileType(std::int32_t type) {
    if (type == profileType_) return;
    willChangeValueForKey("profileType");
    majorTableController->setMedioType(type);
    majorTableController->tableView()->reloadData();
    // The type must be stored before resetDefault, which reads it to look up the recent profiles,
    // and after the comparison at the top. Observers hear of the change once the default row is
    // selected.
    profileType_ = type;
    resetDefault();
    didChangeValueForKey("profileType");
}

platform::Value NXProfileChooserController::valueForKey(const std::string& key) const {
    if (key == "profileType") return platform::Value(static_cast<std::int64_t>(profileType_));
    return ObservableObject::valueForKey(key);
}

// --- the sheet

void NXProfileChooserController::showProfileChooseListAtWindow(platform::Window& window) {
    onProfileChooseDidEnter();
    updatePanelFootbarMessage();
    std::weak_ptr<NXProfileChooserController> weak = weak_from_this();
    window.beginSheet(choosePanel, [weak](platform::ModalResponse code) {
        if (auto self = weak.lock()) self->chooseSheetDidEnd(code);
    });
}

void NXProfileChooserController::onProfileChooseDidEnter() {
    doneButton->setKeyEquivalent("\r");  // Return presses Done
    // The container joins the left box on the first showing; later showings find it in place.
    if (!leftContainerView->superview()) leftBox->addSubview(leftContainerView);
    majorTableController->setMedioType(profileType_);
    majorTableController->tableView()->reloadData();
    doneButton->setEnabled(false);
    // The strip may still hold a selected profile from an earlier showing, in which case Done
    // comes on again at once.
    checkDetailTableIsSelected();
}

void NXProfileChooserController::endSheet() {
    if (platform::Window* parent = choosePanel->sheetParent()) {
        parent->endSheet(choosePanel.get());
    } else {
        chooseSheetDidEnd(platform::ModalResponseStop);
    }
}

// Deselecting the major row reaches the selection handler with row -1, which leaves the strip
// alone. doneClick depends on that, since it reads the selected profile after closing.
void NXProfileChooserController::chooseSheetDidEnd(platform::ModalResponse) {
    choosePanel->orderOut();
    returnToTopLevelAtOnce();
    auto table = majorTableController->tableView();
    table->deselectRow(table->selectedRow());
}

void NXProfileChooserController::returnToTopLevelAtOnce() {
    if (!isShowingSecondaryLevel()) return;
    navigationBar->pop();
    // Set directly rather than through the animator, so the next showing starts at the major list
    // without a slide.
    leftContainerView->setFrameOrigin({0, 0});
}

bool NXProfileChooserController::isShowingSecondaryLevel() const {
    return leftContainerView->frame().origin.x < 0;
}

// --- buttons

void NXProfileChooserController::doneClick(platform::Control*) {
    DNLog("-->profile:%s", footbar_msg->stringValue().c_str());
    endSheet();
    auto profile = detaileProfileTableController->selectedProfile();
    // Done is enabled only with a selected profile; nothing is handed out without one.
    if (!profile) return;
    if (doneAction_) doneAction_->exeWithObject(profile);
    if (auto d = delegate()) d->medioProfileDidChooseAndExit(profile);
}

void NXProfileChooserController::cancelClick(platform::Control*) {
    endSheet();
}

void NXProfileChooserController::makeApply2AllClick(platform::Control*) {
    auto profile = detaileProfileTableController->selectedProfile();
    if (!profile) return;
    platform::NotificationCenter::defaultCenter().post(DNNotificationApplytoAllProfileSetting, this, profile);
}

void NXProfileChooserController::setCancelButtonHidden(bool hidden) {
    cancelButton->setHidden(hidden);
    apply2AllButton->setHidden(hidden);
    const double panelWidth = choosePanel->frame().size.width;
    const platform::Rect done = doneButton->frame();
    // With a panel 820 wide, Done 90 and Apply to all 100, Done starts at 820 - 90 - 20 = 710 when
    // the others are hidden and at 610 when they show. The footbar is laid out last because it
    // reads these frames and hidden states.
    double x = panelWidth - done.size.width - kDoneButtonMargin;
    if (!hidden) x -= apply2AllButton->frame().size.width;
    doneButton->setFrameOrigin({x, done.origin.y});
    layoutFootbar();
}

DNProfileManager& NXProfileChooserOwner::chooserProfileManager() {
    return DNProfileManager::profileManager();
}
