/*
 * Fills a slideshow's row from the DNGraphicsNode behind the cell's data. The two create methods
 * build the views and must have run before updateCellContent, which uses the thumbnail view and
 * labels without checking them. The node is looked up afresh on each call and not kept, so a
 * change of data needs no syncing here.
 */
#include "tableView/DNRootPhotoCell.h"

#include "Utilities/Utilities.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/kit/LocalizedStrings.h"
#include "tableView/DNCellPhotoImageView.h"

using namespace platform;

namespace {

constexpr std::int64_t BytesPerKb = 1024;
constexpr std::int64_t BytesPerMb = 1024 * 1024;

}  // namespace

std::shared_ptr<DNGraphicsNode> DNRootPhotoCell::graphicsNode() const {
    // The cast gives null when the data is absent or of another type, so each caller checks the
    // result first.
    return std::dynamic_pointer_cast<DNGraphicsNode>(data());
}

std::shared_ptr<DNImage> DNRootPhotoCell::nodeThumbnail() const {
    const auto node = graphicsNode();
    return node ? node->thumbnail() : nullptr;
}

void DNRootPhotoCell::createPreviewColumn() {
    thumbnailView_ = std::make_shared<DNCellPhotoImageView>(Rect(1, 33, 100, 78));
    addSubview(thumbnailView_);
}

void DNRootPhotoCell::createOrgInfoColumn() {
    secondContainer_ = std::make_shared<View>(Rect(110, 35, 220, bounds().height()));
    secondContainer_->setAutoresizingMask(ViewWidthSizable | ViewMaxXMargin);
    addSubview(secondContainer_);
    const auto addLabel = [&](double y) {
        auto label = DNCellLabel();
        label->setLineBreakMode(LineBreakMode::TruncateTail);
        label->setFrame(Rect(0, y, 200, label->frame().height()));
        label->setAutoresizingMask(ViewWidthSizable);
        secondContainer_->addSubview(label);
        return label;
    };
    // The three lines stand 23 points apart: 51, 28 and 5.
    folderNameField_ = addLabel(51);
    photoCount_ = addLabel(28);
    folderSize_ = addLabel(5);
}

std::string DNRootPhotoCell::photoCountText(std::int64_t count) {
    if (count == 1) return localizedString("1 photo");
    return DNFilledFormat(localizedString("%d photos"), {std::to_string(count)});
}

std::string DNRootPhotoCell::photoSizeText(std::int64_t bytes) {
    // The comparison is strict, so exactly 1048576 bytes still reads as "1024.0 Kb", while 1572864
    // bytes gives "1.5 Mb".
    if (bytes > BytesPerMb) return localizedDecimal(static_cast<double>(bytes) / BytesPerMb, 1) + " Mb";
    return localizedDecimal(static_cast<double>(bytes) / BytesPerKb, 1) + " Kb";
}

void DNRootPhotoCell::updateCellContent() {
    const auto node = graphicsNode();
    if (!node) return;
    // Without a thumbnail the view keeps the image it had.
    if (const auto thumbnail = node->thumbnail()) thumbnailView_->setImage(*thumbnail);

    std::string folders;
    // Only the last path component of each folder is shown, so two folders of the same name in
    // different places look alike here.
    for (const auto& folder : node->imageNodes()) {
        if (!folders.empty()) folders += ", ";
        folders += FileManager::lastPathComponent(folder->path());
    }
    folderNameField_->setStringValue(folders);
    // The label truncates its tail, so the tooltip carries the full list.
    folderNameField_->setToolTip(folders);
    photoCount_->setStringValue(photoCountText(node->countOfPhotos()));
    folderSize_->setStringValue(photoSizeText(node->sizeOfPhotos()));

    duration_output()->setStringValue(DNTimeStringFromSeconds(0) + " - " + node->videoDurationText());
    trackName_output()->setStringValue(node->nodeInfo() ? node->nodeInfo()->outputName() : std::string());
    showProfile(node->profile());
}

void DNRootPhotoCell::showRootCellDataInFinder() {
    const auto node = graphicsNode();
    const bool hasFolder = node && !node->imageNodes().empty();
    // An empty path is passed on when there is no node or no folder.
    revealInFileManager(hasFolder ? node->imageNodes().back()->path() : std::string(), "slideshow folder");
}
