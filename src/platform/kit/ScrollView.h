// platform::ScrollView: shows part of a larger document view through a clip view, with scrollers
// that follow the scroll position. The vertical scroller can be replaced, per scroll view or for
// every scroll view made afterwards. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/kit/ClipView.h"
#include "platform/kit/Forward.h"

namespace platform {

enum class BorderType { NoBorder = 0, LineBorder = 1, BezelBorder = 2, GrooveBorder = 3 };

class ScrollView : public View {
public:
    using ScrollerFactory = std::function<std::shared_ptr<Scroller>(const Rect& frame)>;

    explicit ScrollView(const Rect& frame = {});

    // What new scroll views make for their vertical scroller; null goes back to Scroller.
    static void setDefaultVerticalScrollerFactory(ScrollerFactory factory);

    const std::shared_ptr<ClipView>& contentView() const { return clipView_; }
    const std::shared_ptr<View>& documentView() const { return clipView_->documentView(); }
    void setDocumentView(std::shared_ptr<View> view) { clipView_->setDocumentView(std::move(view)); }
    Rect documentVisibleRect() const { return clipView_->documentVisibleRect(); }
    // The clip view's size.
    Size contentSize() const { return clipView_->frame().size; }

    bool hasVerticalScroller() const { return hasVertical_; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return hasHorizontal_; }
    void setHasHorizontalScroller(bool has);
    // Scrollers with nothing to scroll are hidden and give their room to the clip view.
    bool autohidesScrollers() const { return autohides_; }
    void setAutohidesScrollers(bool autohides);
    const std::shared_ptr<Scroller>& verticalScroller() const { return vertical_; }
    void setVerticalScroller(std::shared_ptr<Scroller> scroller);
    const std::shared_ptr<Scroller>& horizontalScroller() const { return horizontal_; }
    void setHorizontalScroller(std::shared_ptr<Scroller> scroller);

    BorderType borderType() const { return borderType_; }
    void setBorderType(BorderType type);
    bool drawsBackground() const { return clipView_->drawsBackground(); }
    void setDrawsBackground(bool draws) { clipView_->setDrawsBackground(draws); }
    Color backgroundColor() const { return clipView_->backgroundColor(); }
    void setBackgroundColor(Color color) { clipView_->setBackgroundColor(color); }
    double verticalLineScroll() const { return lineScroll_; }
    void setVerticalLineScroll(double points) { lineScroll_ = points; }

    // Lays out the clip view and the scrollers.
    virtual void tile();
    // Brings the scrollers in line with the clip view's scroll position.
    virtual void reflectScrolledClipView(ClipView& clip);

    void setFrameSize(Size size) override;
    void scrollWheel(const Event& event) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    void installScroller(std::shared_ptr<Scroller>& slot, std::shared_ptr<Scroller> scroller, bool vertical);
    void scrollerMoved(Control* scroller);
    double borderWidth() const;
    bool showsVertical() const;
    bool showsHorizontal() const;

    std::shared_ptr<ClipView> clipView_;
    std::shared_ptr<Scroller> vertical_;
    std::shared_ptr<Scroller> horizontal_;
    bool hasVertical_ = false;
    bool hasHorizontal_ = false;
    bool autohides_ = false;
    BorderType borderType_ = BorderType::NoBorder;
    double lineScroll_ = 10;
    bool tiling_ = false;
    // Keeps the scrollers' actions alive for as long as the scroll view.
    std::shared_ptr<int> actionAnchor_ = std::make_shared<int>(0);
};

}  // namespace platform
