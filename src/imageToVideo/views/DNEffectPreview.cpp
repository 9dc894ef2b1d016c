/*
 * Builds a strip of tiles that each demonstrate one transition filter, and reports which of them
 * are switched on. setPrevieFilters replaces the strip, configures the filters and gives each tile
 * its filter, index and demo pictures; playing starts only when checkAnimatedByPosition finds a
 * tile in view. Tiles are not stored separately: tiles() reads them from contentView_, so their
 * order there is what ties a tile to its filter code. A tile's change comes back through
 * onEffectsSelectChanged and goes on to the delegate as a list of codes.
 */
#include "imageToVideo/views/DNEffectPreview.h"

#include <algorithm>
#include <stdexcept>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "imageToVideo/views/EffectPreviewTile.h"
#include "imageToVideo/views/TransitionFilterSetup.h"
#include "platform/graphics/PixelImage.h"
#include "shared/slideshowRender/NXEffectManager.h"

using platform::FilterImage;
using platform::Image;
using platform::Rect;

namespace {

constexpr const char* kBackgroundPicture = "P2VThumbnail.png";
constexpr int kLastSystemWithoutBackground = 0x105F;
constexpr double kPreviewWidth = 98;
constexpr double kPreviewHeight = 75;

}  // namespace

// The caller chooses only the origin, as the background picture sets the panel's size. A missing
// picture throws, since there would be no size to lay anything out by.
DNEffectPreview::DNEffectPreview(platform::Point origin) {
    const Image background = Image::imageNamed(kBackgroundPicture);
    if (!background)
        throw std::logic_error("imageToVideo/DNEffectPreview: can not find source named P2VThumbnail.png");
    setFrame(Rect(origin, background.size()));
    backgroundView_ = std::make_shared<platform::ImageView>(Rect({0, 0}, background.size()));
    backgroundView_->setImage(background);
    if (DNSystemVersion() <= kLastSystemWithoutBackground) backgroundView_->setEnabled(false);
    addSubview(backgroundView_);
}

DNEffectPreview::~DNEffectPreview() {
    for (const auto& tile : tiles()) tile->stopPreview();
}

std::vector<std::shared_ptr<EffectPreviewWrapper>> DNEffectPreview::tiles() const {
    std::vector<std::shared_ptr<EffectPreviewWrapper>> found;
    if (!contentView_) return found;
    for (const auto& view : contentView_->subviews()) {
        if (auto tile = std::dynamic_pointer_cast<EffectPreviewWrapper>(view))
            found.push_back(std::move(tile));
    }
    return found;
}

// Scales to 98 by 75, the same area configureFilter gives the filters, so picture and effect cover
// each other. An unreadable image gives null.
FilterImage DNEffectPreview::demoPicture(const Image& image) {
    platform::PixelImage picture = platform::PixelImage::fromImage(image);
    if (picture.isEmpty()) return nullptr;
    return std::make_shared<const platform::PixelImage>(
        picture.scaled(static_cast<int>(kPreviewWidth), static_cast<int>(kPreviewHeight)));
}

void DNEffectPreview::setPrevieFilters(const std::vector<std::shared_ptr<platform::ImageFilter>>& filters,
                                       const std::vector<std::int32_t>& selected) {
    // Stops the old tiles and removes their strip; otherwise the new strip would be laid over it.
    if (contentView_) stopPreview();
    const auto count = static_cast<int>(filters.size());
    // Rounds up to whole groups so that the last page has full width: with groups of 4, 10 filters
    // take 8 + 4 = 12 slots and 8 filters take 8.
    const int slots =
        kTilesPerGroup * (count / kTilesPerGroup) + (count % kTilesPerGroup ? kTilesPerGroup : 0);
    contentView_ = std::make_shared<platform::View>(
        Rect(0, 0, kSlotWidth * slots, backgroundView_->frame().size.height));
    addSubview(contentView_);

    FilterImage source, target;
    // With fewer than two demo pictures the tiles start with null for both; setDemoImages can
    // supply them later.
    if (demoImages_.size() >= 2) {
        source = demoPicture(demoImages_.front());
        target = demoPicture(demoImages_.back());
    }
    const FilterImage shading = NXEffectManager::shadingImage();
    const auto self = std::static_pointer_cast<DNEffectPreview>(shared_from_this());
    for (int i = 0; i < count; ++i) {
        auto tile =
            EffectPreviewWrapper::make(Rect(kTileGap * (i + 1) + EffectPreviewWrapper::kWidth * i, 0,
                                            EffectPreviewWrapper::kWidth, EffectPreviewWrapper::kHeight));
        // A null filter is not configured but still gets a tile, so the tiles after it keep their
        // indexes.
        if (filters[i]) configureFilter(*filters[i], i, shading);
        tile->setHost(self);
        tile->setFilterIndex(i);
        tile->setPreviewFilter(filters[i]);
        tile->setDemoSourceImage(source, target);
        if (std::find(selected.begin(), selected.end(), i) != selected.end())
            tile->setState(platform::OnState);
        contentView_->addSubview(std::move(tile));
    }
    createLeftAndRightControl();
}

void DNEffectPreview::configureFilter(platform::ImageFilter& filter, std::int32_t code,
                                      const FilterImage& shadingImage) {
    configureTransitionFilter(filter, code, Rect(0, 0, kPreviewWidth, kPreviewHeight), shadingImage);
    if (code == 5) DNLog("mod filter:%s", filter.name().c_str());
}

void DNEffectPreview::setDemoImages(const std::vector<Image>& images) {
    demoImages_ = images;
    // An empty list leaves the tiles with the pictures they have. A single image serves as both
    // source and target.
    if (images.empty()) return;
    const FilterImage source = demoPicture(images.front());
    const FilterImage target = demoPicture(images.back());
    for (const auto& tile : tiles()) tile->setDemoSourceImage(source, target);
}

void DNEffectPreview::stopPreview() {
    // Must come before the strip is released, because tiles() finds nothing once contentView_ is
    // empty.
    for (const auto& tile : tiles()) tile->stopPreview();
    if (contentView_) contentView_->removeFromSuperview();
    contentView_.reset();
}

// Collects the whole selection again instead of tracking the tile that changed. With the first and
// fourth tiles on the delegate gets 0 and 3, and with none on it gets an empty list.
void DNEffectPreview::onEffectsSelectChanged(EffectPreviewWrapper&) {
    const auto delegate = delegate_.lock();
    if (!delegate) return;
    std::vector<std::int32_t> codes;
    const auto all = tiles();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]->state() == platform::OnState) codes.push_back(static_cast<std::int32_t>(i));
    }
    delegate->onEffectsSelectionChanged(codes);
}
