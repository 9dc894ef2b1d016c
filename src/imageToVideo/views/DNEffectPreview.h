// DNEffectPreview: the panel in which the user chooses the transitions a slideshow may use. It
// shows the 18 transitions as tiles in pages, each playing its transition between two demo photos
// over a check box; every change of a check box hands the full list of ticked codes to the
// delegate. Pages turn with the two arrow buttons or by dragging the strip of tiles sideways; only
// the tiles on the visible page play. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageFilter.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/View.h"

class EffectPreviewWrapper;

class DNEffectPreviewDelegate {
public:
    virtual ~DNEffectPreviewDelegate() = default;
    // The codes whose check boxes are on, in code order.
    virtual void onEffectsSelectionChanged(const std::vector<std::int32_t>& codes) = 0;
};

class DNEffectPreview : public platform::View {
public:
    static constexpr int kPreviousPageTag = 888;
    static constexpr int kNextPageTag = 889;
    // Tiles are laid out in groups of this many slots of kSlotWidth points.
    static constexpr int kTilesPerGroup = 5;
    static constexpr double kSlotWidth = 104;
    static constexpr double kTileGap = 6;
    static constexpr double kArrowWidth = 20;
    // After a page turn the visible tiles are checked again this much later.
    static constexpr double kPageCheckDelay = 0.4;

    // DNEffectPreview.cpp: the strip of tiles, their filters and the selection
    // A panel at `origin`, as large as its background picture "P2VThumbnail.png"; a missing
    // picture throws std::logic_error.
    explicit DNEffectPreview(platform::Point origin);
    ~DNEffectPreview() override;

    // Builds the strip with one tile per filter (in code order), ticks the codes in `selected`,
    // and adds the arrow buttons.
    void setPrevieFilters(const std::vector<std::shared_ptr<platform::ImageFilter>>& filters,
                          const std::vector<std::int32_t>& selected);
    // The first and the last image become every tile's source and target.
    void setDemoImages(const std::vector<platform::Image>& images);
    const std::vector<platform::Image>& demoImages() const { return demoImages_; }
    void startPreview() { checkAnimatedByPosition(); }
    // Stops every tile and discards the strip; the filters must be set again before a start.
    void stopPreview();

    void setDelegate(std::weak_ptr<DNEffectPreviewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::weak_ptr<DNEffectPreviewDelegate>& delegate() const { return delegate_; }
    // From a tile whose check box changed.
    void onEffectsSelectChanged(EffectPreviewWrapper& tile);

    // The tuning of a chooser's filter for its code inside a tile's preview.
    static void configureFilter(platform::ImageFilter& filter, std::int32_t code,
                                const platform::FilterImage& shadingImage);
    // The demo picture a tile plays, fitted to the preview.
    static platform::FilterImage demoPicture(const platform::Image& image);

    const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
    std::vector<std::shared_ptr<EffectPreviewWrapper>> tiles() const;
    const std::shared_ptr<platform::Button>& leftButton() const { return leftButton_; }
    const std::shared_ptr<platform::Button>& rightButton() const { return rightButton_; }

    // DNEffectPreview+Paging.cpp: the arrow buttons, dragging the strip and turning pages
    void onSwitchPage(platform::Control* sender);
    void switchEffectPreviewPage(bool next);
    void checkAnimatedByPosition();
    bool hasPageAtDirection(int tag) const;
    // The page shown now, 0 for the first.
    long currentPage() const;

    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;

private:
    // DNEffectPreview+Paging.cpp
    void createLeftAndRightControl();
    std::shared_ptr<platform::Button> makeArrowButton(const platform::Rect& frame, const char* picture,
                                                      int tag);
    // Moves the strip to `x` through the animator and checks the visible tiles after the delay.
    void scrollStripTo(double x);

    std::weak_ptr<DNEffectPreviewDelegate> delegate_;
    std::shared_ptr<platform::ImageView> backgroundView_;
    std::shared_ptr<platform::View> contentView_;
    std::vector<platform::Image> demoImages_;
    platform::Point dragStart_;
    int direction_ = 0;
    std::shared_ptr<platform::Button> leftButton_;
    std::shared_ptr<platform::Button> rightButton_;
};
