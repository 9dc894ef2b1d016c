// What the DVD source row shows for its node, how it follows the node, and the rules its profile
// sets for merging and for the title rows.
#include <string>
#include <vector>

#include "Utilities/DNFileNameWithExtension.h"
#include "Utilities/Image/DNImage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNCellOutputName.h"
#include "tableView/DNCellTargetFormat.h"
#include "tableView/DNDVDMergeRefusal.h"
#include "tableView/DNDVDRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {

// The profile class (major class, profile class) that converts the whole disc.
constexpr std::int32_t DiscBackupMajorClass = 1;
constexpr std::int32_t WholeDiscProfileClass = 2;

// At most this many main titles are listed.
constexpr std::size_t MainTitlesShown = 3;
constexpr double CloseTitleRowsDelay = 0.2;

std::string joined(const std::vector<std::string>& numbers) {
    std::string text;
    for (const auto& number : numbers) text += (text.empty() ? "" : ",") + number;
    return text;
}

}  // namespace

std::shared_ptr<DNDVDNode> DNDVDRootCell::dvdNode() const {
    return std::dynamic_pointer_cast<DNDVDNode>(data());
}

void DNDVDRootCell::setData(const std::shared_ptr<NXBasicMediaNode>& node) {
    if (node != observedNode_.lock()) {
        stopObservingNode();
        if (node) {
            std::weak_ptr<DNDVDRootCell> weak = self();
            nodeObservers_.push_back(node->addObserver("thumbnail", [weak](const std::string&) {
                const auto row = weak.lock();
                const auto dvd = row ? row->dvdNode() : nullptr;
                if (!dvd) return;
                if (const auto picture = dvd->thumbnail())
                    row->thumbnailView_->setImage(*picture);
                else
                    row->thumbnailView_->setNullImage();
            }));
            nodeObservers_.push_back(node->addObserver("isPlaying", [weak](const std::string&) {
                const auto row = weak.lock();
                const auto dvd = row ? row->dvdNode() : nullptr;
                if (dvd && row->isFocused()) row->thumbnailView_->setPlayIconHidden(dvd->isPlaying());
            }));
            for (const char* key : {"titleSelected", "mergeIntoOne"})
                nodeObservers_.push_back(node->addObserver(key, [weak](const std::string&) {
                    if (const auto row = weak.lock()) row->updateCellContent();
                }));
            observedNode_ = node;
            // A row made again for a listed node opens as the list shows it.
            setIsOpenup(!node->isHiddenChildren());
        }
    }
    DNCell::setData(node);
    updateCellContent();
}

void DNDVDRootCell::stopObservingNode() {
    if (const auto node = observedNode_.lock())
        for (const auto token : nodeObservers_) node->removeObserver(token);
    nodeObservers_.clear();
    observedNode_.reset();
}

void DNDVDRootCell::removeFromSuperview() {
    stopObservingNode();
    DNCell::removeFromSuperview();
}

void DNDVDRootCell::updateCellContent() {
    const auto node = dvdNode();
    if (!node) return;
    showTitleLists(*node);
    if (const auto picture = node->thumbnail()) thumbnailView_->setImage(*picture);
    DNCellShowTargetFormat(*profileName_, *profileView_, node->profile());
    showOutputName(*node);
    mergeSwitch_->setOn(node->mergeIntoOne());
    applyProfileRules(*node);
}

void DNDVDRootCell::showTitleLists(const DNDVDNode& node) {
    std::vector<std::string> mainTitles, chosenTitles;
    for (const auto& title : node.titles()) {
        const std::string number = std::to_string(title->index() + 1);
        if (title->isMainTitle() && mainTitles.size() < MainTitlesShown) mainTitles.push_back(number);
        if (title->isSelected()) chosenTitles.push_back(number);
    }
    if (mainTitles.empty()) {
        const std::int32_t main = node.indexOfMainTitle();
        mainTitles.push_back(main >= 0 ? std::to_string(main + 1) : localizedString("None"));
    }
    mainTitle_->setStringValue(localizedString("Main title detected: ") + joined(mainTitles));

    const std::string prefix = localizedString("Titles ready to rip: ");
    if (chosenTitles.empty()) {
        titlesSelected_->setStringValue(prefix + localizedString("No Title"));
        titlesSelected_->setToolTip("");
    } else {
        titlesSelected_->setStringValue(prefix + joined(chosenTitles));
        titlesSelected_->setToolTip(titlesSelected_->stringValue());
    }
    chosenTitleCount_ = chosenTitles.size();
}

std::string DNDVDRootCell::profileSuffix() const {
    const auto node = dvdNode();
    return node && node->profile() ? node->profile()->fileNameSuffix() : std::string();
}

void DNDVDRootCell::showOutputName(const DNDVDNode& node) {
    const auto& info = node.nodeInfo();
    if (!info) return;
    // A disc without a name yet keeps it: the suffix alone would name a hidden file.
    if (DNCellIsBlankOutputName(info->outputName())) {
        trackName_output_->setStringValue(info->outputName());
        return;
    }
    const std::string name = DNFileNameWithExtension(info->outputName(), profileSuffix(), 1);
    trackName_output_->setStringValue(name);
    trackName_output_->setToolTip(name);
    info->setOutputName(name);
}

void DNDVDRootCell::onDVDOutputNameDidChanged() {
    const auto node = dvdNode();
    if (node && node->nodeInfo()) {
        DNCellCommitOutputName(*trackName_output_, *node->nodeInfo(), profileSuffix());
        trackName_output_->setToolTip(trackName_output_->stringValue());
    }
}

void DNDVDRootCell::applyProfileRules(DNDVDNode& node) {
    const auto& profile = node.profile();
    const std::int32_t major = profile ? profile->majorClassID() : 0;
    const std::int32_t profileClass = profile ? profile->profileClassID() : 0;
    const bool wholeDisc = major == DiscBackupMajorClass && profileClass == WholeDiscProfileClass;
    // The sound extractions and the backups write a file of each title (or one image of the disc):
    // they offer no merge, and the switch and its label say why.
    const std::string mergeRefusal = DNDVDMergeRefusalReason(profile.get());
    const bool forbidsMerging = !mergeRefusal.empty();

    mergeSwitch_->setEnable(!forbidsMerging && chosenTitleCount_ >= 2);
    if (forbidsMerging) mergeSwitch_->setOn(false);
    mergeSwitch_->setToolTip(mergeRefusal);
    mergeLabel_->setToolTip(mergeRefusal);
    openupButton_->setHidden(wholeDisc);
    if (wholeDisc && !convertsWholeDisc_ && isOpenup_) closeTitleRowsSoon();
    convertsWholeDisc_ = wholeDisc;
    // Last, as the node's observers (this row among them) fill again from here. A merge the user
    // asked for is not dropped without a word.
    if (forbidsMerging && node.mergeIntoOne()) {
        node.setMergeIntoOne(false);
        DNDVDTellMergeTurnedOff(node.nodeInfo() ? node.nodeInfo()->displayName() : std::string(), mergeRefusal,
                                window());
    }
}

void DNDVDRootCell::closeTitleRowsSoon() {
    std::weak_ptr<DNDVDRootCell> weak = self();
    RunLoop::main().performAfterDelay(CloseTitleRowsDelay, [weak] {
        const auto row = weak.lock();
        if (!row || !row->isOpenup_ || !row->convertsWholeDisc_) return;
        if (auto table = row->hostTable()) table->cellHiddenGroupChild(row);
    });
}
