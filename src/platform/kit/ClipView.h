// platform::ClipView: the window of a scroll view onto its document view. Its bounds origin is
// the scroll position, kept inside the document; its coordinates run the same way as the
// document's (flipped when the document is). Main thread only.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/kit/View.h"

namespace platform {

class ClipView : public View {
public:
    explicit ClipView(const Rect& frame = {});

    const std::shared_ptr<View>& documentView() const { return documentView_; }
    void setDocumentView(std::shared_ptr<View> view);
    bool isFlipped() const override;

    // Scrolls so that `point` (document coordinates) is at the clip's origin, kept inside the
    // document.
    void scrollToPoint(Point point);
    Point constrainScrollPoint(Point point) const;
    // The document's frame, at least as large as the clip.
    Rect documentRect() const;
    // The part of the document that shows, in the document's coordinates.
    Rect documentVisibleRect() const;

    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);

    void setFrameSize(Size size) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

protected:
    void subviewFrameDidChange(View* subview) override;

private:
    void reflect();

    std::shared_ptr<View> documentView_;
    bool drawsBackground_ = true;
    Color backgroundColor_ = Color::whiteColor();
};

}  // namespace platform
