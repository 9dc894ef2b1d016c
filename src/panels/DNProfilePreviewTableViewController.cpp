// The strip's controller: one preview cell per profile, the quality sliders written back into the
// profiles, and the selection told to the chooser.
#include "panels/NXProfileChooserLists.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr std::int32_t kDVDProfileClass = 1;
constexpr std::int32_t kMusicProfileClass = 13;

// Picks the cell class from the profile's major class; any value other than the two constants gets
// the plain cell. The rectangle is only a starting value, the same for all three.
std::shared_ptr<NXProfilePreviewCell> makeCellForProfile(const DNProfile& profile) {
    const platform::Rect zero;
    switch (profile.majorClassID()) {
        case kMusicProfileClass:
            return std::make_shared<NXMusicProfilePreviewCell>(zero);
        case kDVDProfileClass:
            return std::make_shared<NXDVDProfilePreviewCell>(zero);
        default:
            return std::make_shared<NXProfilePreviewCell>(zero);
    }
}

}  // namespace

void DNProfilePreviewTableViewController::setTableView(std::shared_ptr<NXDetailProfileScrollView> strip) {
    strip_ = std::move(strip);
    // The controller owns the strip, so the strip gets a weak pointer back; an owning one would
    // keep both alive for good. The controller must already be held by a shared_ptr here, or the
    // weak pointer is empty.
    if (strip_) strip_->setDelegate(weak_from_this());
}

std::shared_ptr<NXProfilePreviewCell> DNProfilePreviewTableViewController::dataCellForIndex(int index) {
    if (index < 0 || index >= profilesCounts()) return nullptr;
    const DNProfile& profile = *dataSource_[index];
    auto cell = makeCellForProfile(profile);
    cell->setProfileTitle(profile.title());
    cell->setDescribe(profile.deviceDescription());
    cell->setConvert_model(profile.qualityPhase());
    cell->setRecommend(profile.isRecommend());
    cell->setTarget(shared_from_this(), &DNProfilePreviewTableViewController::qualityModelChanged);
    // qualityModelChanged finds the profile again through this index, so it must be the profile's
    // position in dataSource_.
    cell->setIndex(index);
    cell->setBottomOtherInfomationText(profile.profileSummary());
    return cell;
}

// The index is not passed on; selectedProfile asks the strip for the current selection instead.
void DNProfilePreviewTableViewController::dataCellSelectedAtIndex(int) {
    postSelectionChanged();
}

// Writes the slider's value into the profile that the cell was made for. The range check drops a
// cell left over from a longer list: with three profiles, index 3 is ignored.
void DNProfilePreviewTableViewController::qualityModelChanged(NXProfilePreviewCell* cell) {
    const int index = cell ? cell->index() : -1;
    if (index < 0 || index >= profilesCounts()) return;
    dataSource_[index]->setQualityPhase(cell->convert_model());
}

// The strip holds the selection, not the controller; no strip, no selection or an index past the
// list gives null.
std::shared_ptr<DNProfile> DNProfilePreviewTableViewController::selectedProfile() const {
    const int index = strip_ ? strip_->selectedCellIndex() : -1;
    return index >= 0 && index < static_cast<int>(dataSource_.size()) ? dataSource_[index] : nullptr;
}

void DNProfilePreviewTableViewController::reloadData() {
    // The strip reloads first, so that observers told afterwards read the selection as it stands
    // after the reload.
    if (strip_) strip_->reloadData();
    postSelectionChanged();
}

std::optional<std::string> DNProfilePreviewTableViewController::notificationMessage() const {
    auto profile = selectedProfile();
    if (!profile) return std::nullopt;
    return NXLocalizedFormat("%@ Profile Selected", profile->title());
}

void DNProfilePreviewTableViewController::postSelectionChanged() {
    // The sender is the strip, not this controller, so an observer that filters by sender has to
    // name the strip; it is null when none is set.
    platform::NotificationCenter::defaultCenter().post(NXTableViewSelectionDidChangedNotification,
                                                       strip_.get());
}
