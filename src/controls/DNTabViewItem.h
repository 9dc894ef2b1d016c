// DNTabViewItem: a tab whose label is preceded by an on/off picture ("tabViewItemImageon.png" or
// "tabViewItemImageoff.png"); the video editor shows with it whether each edit is switched on.
// The two pictures are loaded once per process and shared. Main thread only.
#pragma once

#include "controls/TabViewItem.h"
#include "platform/graphics/Image.h"

class DNTabViewItem : public controls::TabViewItem {
public:
    explicit DNTabViewItem(std::string identifier = {}) : TabViewItem(std::move(identifier)) {}

    bool imageState() const { return imageState_; }
    // A different state redraws the whole tab view; the same state does nothing.
    void setImageState(bool on);

    // The platform's size plus room for the picture.
    platform::Size sizeOfLabel(bool shouldTruncate) const override;
    void drawLabel(platform::GraphicsContext& context, bool shouldTruncate,
                   const platform::Rect& rect) override;

    static const platform::Image& onImage();
    static const platform::Image& offImage();

private:
    bool imageState_ = true;
};
