// The live preview and the transition chooser. The preview steps every interval + 1 seconds, the
// photo's time and the transition's second, as the movie does; the chooser lies under the
// preview while it is open.
#include <algorithm>

#include "imageToVideo/editor/DNImageEditor.h"
#include "imageToVideo/editor/SlideshowEditRules.h"
#include "imageToVideo/views/SlideshowView.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/PhotoThumbnailCache.h"
#include "shared/slideshowRender/NXEffectManager.h"

namespace {

// One filter is made for each code from 0 to 17, so a filter's place in the list given to the
// chooser equals its code.
constexpr std::int32_t kChooserTransitionCount = 18;

// Decoded straight at the reduced size: the sheet opens and steps without reading whole photos.
platform::Image thumbnailOf(const std::string& path, double width, double height) {
    // The longer side sets the size: 600 for the 600 by 400 preview, 100 for a 100 by 80
    // demonstration picture.
    return platform::PhotoThumbnailCache::makeThumbnail(path, static_cast<int>(std::max(width, height)));
}

std::vector<std::int32_t> transitionsOf(const DNGraphicsNode& node) {
    // A missing setting or list counts as no transitions; otherwise the caller gets its own copy.
    if (!node.setting() || !node.setting()->transitions()) return std::vector<std::int32_t>{};
    return *node.setting()->transitions();
}

}  // namespace

void DNImageEditor::onPlay(platform::Control*) {
    if (slideshowTimer_)
        stopSlideshowTimer();
    else
        startSlideshowTimer();
    refreshPreviewButton();
}

void DNImageEditor::startSlideshowTimer() {
    // A second start keeps the running timer, and the negated comparison refuses an interval that
    // is no number as well as one of zero or less.
    if (slideshowTimer_ || !graphicsNode_ || !(slideshowInterval() > 0)) return;
    if (slideshowViewer) slideshowViewer->setAllowTransitionStyles(transitionsOf(*graphicsNode_));
    // The step is fixed when the timer starts: 2 s for the photo and 1 s for the transition make 3
    // s. A new interval takes effect only after a stop and a start, as in setValueOfDuration.
    previewStep_ = slideshowInterval() + kTransitionSeconds;
    std::weak_ptr<DNImageEditor> weak = weak_from_this();
    slideshowTimer_ = platform::RunLoop::main().scheduleRepeatingTimer(previewStep_, [weak] {
        if (auto self = weak.lock()) self->advanceSlideshow();
    });
}

void DNImageEditor::stopSlideshowTimer() {
    if (slideshowTimer_) platform::RunLoop::main().cancel(slideshowTimer_);
    // Zero stands for no timer; onPlay, the button's picture and previewStepSeconds read the state
    // from it.
    slideshowTimer_ = 0;
}

void DNImageEditor::advanceSlideshow() {
    const auto photos = flatPhotoList();
    slideshow_edit::PreviewStart start;
    // The photo is remembered as a node, not as a number, so it is found again after a sort or a
    // move: if B of A, B, C goes to the front, the position becomes 0 instead of 1. A node that
    // was removed is reported as left.
    if (slideshowCurrentAsset_) {
        const auto found = std::find(photos.begin(), photos.end(), slideshowCurrentAsset_);
        if (found == photos.end())
            start.rememberedLeft = true;
        else
            start.position = static_cast<std::size_t>(found - photos.begin());
    }
    const std::optional<std::size_t> next = slideshow_edit::nextPreviewPosition(photos.size(), start);
    if (!next) return;
    // Remembered before the picture is read, so an unreadable photo counts as visited and does not
    // hold the preview up at every step.
    slideshowCurrentAsset_ = photos[*next];
    const std::string& path = slideshowCurrentAsset_->path();
    const platform::Image picture = thumbnailOf(path, kPreviewWidth, kPreviewHeight);
    if (!picture.isValid()) {
        // The file went away or was spoiled while the sheet is open: the preview keeps the photo
        // it shows and goes on with the next one at the next step.
        setStatus(platform::localizedString("The photo cannot be read any more:") + " " + path);
        return;
    }
    setStatus({});
    if (slideshowViewer) slideshowViewer->transitionToImage(picture);
}

void DNImageEditor::showFirstPhoto() {
    if (!slideshowViewer) return;
    slideshowViewer->clear();
    const auto photos = flatPhotoList();
    // The path is kept even when the picture cannot be read, so followPhotoOrder tries again only
    // once another photo comes first.
    previewFirstPath_ = photos.empty() ? std::string() : photos.front()->path();
    if (photos.empty()) return;
    const platform::Image picture = thumbnailOf(photos.front()->path(), kPreviewWidth, kPreviewHeight);
    if (picture.isValid())
        slideshowViewer->displayDefaultImage(picture);
    else
        setStatus(platform::localizedString("The photo cannot be read any more:") + " " +
                  photos.front()->path());
}

void DNImageEditor::refreshPreviewButton() {
    if (!previewButton) return;
    const char* picture = slideshowTimer_ ? "P2VStopView.png" : "P2VPreview.png";
    previewButton->setImage(platform::Image::imageNamed(picture));
}

// ----- the transition chooser

void DNImageEditor::onTransitionPressed(platform::Control*) {
    if (effectsView_)
        closeTransitionChooser();
    else
        openTransitionChooser();
}

void DNImageEditor::openTransitionChooser() {
    // The chooser is placed beside the preview in the same holder, so it cannot open before the
    // preview lies in a view.
    if (effectsView_ || !graphicsNode_ || !slideshowViewer || !slideshowViewer->superview()) return;
    auto chooser = std::make_shared<DNEffectPreview>(platform::Point{0, 0});
    chooser->setDelegate(std::static_pointer_cast<DNEffectPreviewDelegate>(shared_from_this()));
    std::vector<std::shared_ptr<platform::ImageFilter>> filters;
    for (std::int32_t code = 0; code < kChooserTransitionCount; ++code)
        filters.push_back(NXEffectManager::independentFilterWithType(code));
    chooser->setPrevieFilters(filters, transitionsOf(*graphicsNode_));
    showChooserDemos(*chooser);
    platform::View* holder = slideshowViewer->superview();
    holder->addSubview(chooser);
    if (!previewMovedForChooser_) {
        // The preview gives the chooser its lower part, once; later openings find room there.
        previewMovedForChooser_ = true;
        // A preview 400 high at y 0 and a chooser 150 high give a preview at y 150, 250 high; its
        // upper edge stays at 400. Doing this at each opening would shrink it again.
        const platform::Rect frame = slideshowViewer->frame();
        const double height = chooser->frame().height();
        slideshowViewer->setFrame(
            platform::Rect(frame.minX(), frame.minY() + height, frame.width(), frame.height() - height));
    }
    chooser->setFrameOrigin({0, 0});
    chooser->startPreview();
    effectsView_ = std::move(chooser);
}

void DNImageEditor::showChooserDemos(DNEffectPreview& chooser) {
    const auto photos = flatPhotoList();
    // Emptied first: when one of the two pictures cannot be read it stays empty, and
    // followPhotoOrder tries again after the next change.
    chooserDemoPaths_.clear();
    if (photos.size() < 2) return;
    std::vector<platform::Image> demos;
    for (std::size_t i = 0; i < 2; ++i) {
        platform::Image demo = thumbnailOf(photos[i]->path(), kDemoWidth, kDemoHeight);
        if (demo.isValid()) demos.push_back(demo);
    }
    if (demos.size() != 2) return;
    chooser.setDemoImages(demos);
    chooserDemoPaths_ = {photos[0]->path(), photos[1]->path()};
}

void DNImageEditor::followPhotoOrder() {
    if (!graphicsNode_) return;
    graphicsNode_->followFirstPhoto();
    const auto photos = flatPhotoList();
    // A preview that has not stepped yet stands on the first photo, whichever that is now.
    const std::string first = photos.empty() ? std::string() : photos.front()->path();
    if (!slideshowCurrentAsset_ && first != previewFirstPath_) showFirstPhoto();
    // Comparing the paths spares the decoding when a change leaves the first two photos in place.
    if (effectsView_ && photos.size() > 1 &&
        chooserDemoPaths_ != std::vector<std::string>{photos[0]->path(), photos[1]->path()})
        showChooserDemos(*effectsView_);
}

void DNImageEditor::closeTransitionChooser() {
    if (!effectsView_) return;
    effectsView_->stopPreview();
    effectsView_->removeFromSuperview();
    // The empty pointer is what marks the chooser as closed for onTransitionPressed and
    // openTransitionChooser.
    effectsView_.reset();
}

void DNImageEditor::onEffectsSelectionChanged(const std::vector<std::int32_t>& codes) {
    if (slideshowViewer) slideshowViewer->setAllowTransitionStyles(codes);
    // The setting gets a new list instead of a changed one, so whoever still holds the former list
    // keeps it unaltered.
    if (graphicsNode_ && graphicsNode_->setting())
        graphicsNode_->setting()->setTransitions(std::make_shared<const std::vector<std::int32_t>>(codes));
}
