/*
 * Records what the media list does so that tests can compare it with expected values. Row
 * animations are copied when they start, while delegate requests and list notifications become
 * short strings in one shared log, which keeps their order relative to each other. The fixture
 * connects the delegate and the observers to that log and takes the observers off again at its
 * end. The animation observer and the merge switch are shared by the whole process, so their
 * holders put the earlier value back on destruction.
 */
#include "MediaListOperationsSupport.h"

#include "platform/foundation/UserDefaults.h"

using namespace platform;

namespace medialisttest {

RecordedAnimations::RecordedAnimations() {
    previous_ = Animation::setStartObserver([this](const Animation& animation) {
        // The observer hears of every animation that starts. The cast gives null for those that
        // are not view animations, and these are left out.
        const auto* rows = dynamic_cast<const ViewAnimation*>(&animation);
        if (!rows) return;
        runs.push_back({rows->viewAnimations(), rows->animationCurve(), rows->animationBlockingMode(),
                        rows->duration(), rows->frameRate()});
    });
}

RecordedAnimations::~RecordedAnimations() {
    Animation::setStartObserver(previous_);
}

// The result follows the order of the runs and of the entries within each run; a view that was
// animated twice appears twice.
std::vector<std::shared_ptr<View>> RecordedAnimations::targets(ViewAnimationEffect effect) const {
    std::vector<std::shared_ptr<View>> found;
    for (const auto& run : runs)
        for (const auto& entry : run.entries)
            if (entry.effect == effect) found.push_back(entry.target);
    return found;
}

// A top-level node at index 1 gives "1,-1" and its first child gives "1,0". The path must not be
// null.
std::string pathText(const std::shared_ptr<NXMediaPath>& path) {
    return std::to_string(path->mainIndex()) + "," + std::to_string(path->childIndex());
}

// The log is held by reference, so it has to outlive the delegate. Tests compare these strings
// exactly, so a changed wording breaks them.
void RequestLoggingDelegate::movieViewCellRequestPlay() {
    log_.push_back("play");
}
void RequestLoggingDelegate::movieViewCellRequestSetting(const std::shared_ptr<NXMediaPath>& path) {
    log_.push_back("setting " + pathText(path));
}
void RequestLoggingDelegate::movieViewCellRequestChangeCurrnetProfile(
    const std::shared_ptr<NXMediaPath>& path) {
    log_.push_back("current profile " + pathText(path));
}
void RequestLoggingDelegate::movieViewCellRequestChangeProfile(const std::shared_ptr<NXMediaPath>& path) {
    log_.push_back("profile " + pathText(path));
}
void RequestLoggingDelegate::movieViewCellRequestSetTag(const std::shared_ptr<NXMediaPath>& path) {
    log_.push_back("tag " + pathText(path));
}
void RequestLoggingDelegate::movieViewCellRequestLoadSubtitle(const std::shared_ptr<NXMediaPath>& path) {
    log_.push_back("subtitle " + pathText(path));
}
void RequestLoggingDelegate::movieViewCellRequestEdit_tabIdx(const std::shared_ptr<NXMediaPath>& path,
                                                             int tabIndex) {
    log_.push_back("edit " + pathText(path) + " tab " + std::to_string(tabIndex));
}
void RequestLoggingDelegate::movieViewCellUngroupBehavor() {
    log_.push_back("ungrouped");
}
void RequestLoggingDelegate::editSelected() {
    log_.push_back("edit selected");
}
void RequestLoggingDelegate::infoOfSelected() {
    log_.push_back("info of selected");
}

// The delegate that ShownList came with is replaced, so rows made from here on are asked of the
// logging one.
OperationsFixture::OperationsFixture() {
    s.delegate = std::make_shared<RequestLoggingDelegate>(log);
    s.delegate->list = s.list;
    s.list->setDelegate(s.delegate);
    const auto observe = [this](const char* name, std::string entry, bool hasFlag) {
        tokens_.push_back(NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this, entry, hasFlag](const Notification& n) {
                // The flag travels as the notification's object, and the cast throws if that is
                // not a bool. Entries registered without a flag, such as "cleared", never read it.
                log.push_back(hasFlag ? entry + (std::any_cast<bool>(n.object) ? " YES" : " NO") : entry);
            }));
    };
    observe(NXMediaTableViewSelectionDidChangedNotification, "selection", true);
    observe(NXMediaTableViewAmountDidChangedNotification, "amount", true);
    observe(NXMediaTableViewDidClearViewNotification, "cleared", false);
}

// The observers write to this object's log through a captured pointer, so they must go first.
// Members are destroyed only after this body, so the log still exists here.
OperationsFixture::~OperationsFixture() {
    for (auto token : tokens_) NotificationCenter::defaultCenter().removeObserver(token);
}

std::shared_ptr<DNCell> OperationsFixture::cell(const std::shared_ptr<NXBasicMediaNode>& node) const {
    return DNCell::cellOfNode(node.get());
}

// The initializer reads the stored value before the body overwrites it; the other order would save
// the test's own value.
MergeSwitch::MergeSwitch(bool on)
    : previous_(UserDefaults::standard().objectForKey(NXMergeExistsMediaNodeKey)) {
    UserDefaults::standard().setBool(on, NXMergeExistsMediaNodeKey);
}

MergeSwitch::~MergeSwitch() {
    UserDefaults::standard().setObject(previous_, NXMergeExistsMediaNodeKey);
}

}  // namespace medialisttest
