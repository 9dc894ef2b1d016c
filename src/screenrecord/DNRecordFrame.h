// DNRecordFrame: while a region of the screen is recorded, a window over the whole main screen
// darkens everything outside the region (DNFrameViewExt) and lets every click through to the
// windows below. Where no compositing manager blends translucent windows, darkening would black
// the screen out, so the window is only a thin outline around the region. Shown when recording
// starts, hidden when it stops. Main thread only.
#pragma once

#include <memory>

#include "platform/kit/View.h"
#include "platform/kit/Window.h"

class DNFrameViewExt : public platform::View {
public:
    explicit DNFrameViewExt(const platform::Rect& frame, bool outlineOnly = false);
    const platform::Rect& clearFrame() const { return clearFrame_; }
    void setClearFrame(const platform::Rect& frame);
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    platform::Rect clearFrame_;
    bool outlineOnly_;
};

class DNRecordFrame : public platform::Window {
public:
    static constexpr double kOutlineWidth = 3;
    // `region` in points of the main screen from its own lower-left corner.
    DNRecordFrame(const platform::Rect& region, bool darkensScreen);
    explicit DNRecordFrame(const platform::Rect& region);
    // Over a main screen whose frame (screen coordinates) is `screen`.
    DNRecordFrame(const platform::Rect& region, bool darkensScreen, const platform::Rect& screen);
    void displayFrame();
    void destroyFrame();
    DNFrameViewExt* frameView() const;
};
