// NXCoverFlowScroller: the cover flow's horizontal scroller, a dark glossy bar with an arrow
// button at each end (round outside, notched inside), a slot between them and a capsule knob that
// moves in whole steps, one per item. Its integer value is the selected item's index and its
// number of increments is the item count less one. It draws and hit-tests itself; the kit's
// scroller keeps the hit part and the value. Arrows send the action on press and repeat while
// held; dragging the knob sends it at each new step. Made and owned by the cover-flow view.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Gradient.h"
#include "platform/kit/Scroller.h"

class NXCoverFlowScroller : public platform::Scroller {
public:
    // The platform's arrow numbers.
    enum Arrow { IncrementArrow = 0, DecrementArrow = 1 };

    // One column of the colour table: normal (window is key), inactive, or a pressed arrow.
    struct Palette {
        platform::Color outline;
        platform::Gradient body;
        platform::Gradient gloss;
        platform::Color slotFill;
        platform::Color slotOutline;
        platform::Color slotShadow;
    };
    static const Palette& normalPalette();
    static const Palette& inactivePalette();
    static const Palette& pressedArrowPalette();

    explicit NXCoverFlowScroller(const platform::Rect& frame = {});
    ~NXCoverFlowScroller() override;

    std::uint32_t numberOfIncrements() const { return numberOfIncrements_; }
    // Sets the knob proportion to 1 / (n + 1), and 1 for no increments.
    void setNumberOfIncrements(std::uint32_t increments);
    // 0 .. numberOfIncrements; 0 without increments.
    int integerValue() const;
    // Out-of-range values land on the nearer end.
    void setIntegerValue(int value);
    int intValue() const override { return integerValue(); }
    void setIntValue(int value) override { setIntegerValue(value); }

    platform::Rect rectForPart(platform::ScrollerPart part) const override;
    // Only the arrows and the knob are ever hit; a press in an arrow's notch is not on the arrow.
    platform::ScrollerPart testPart(platform::Point point) const override;
    // The outlines of the arrow buttons, for an arrow rectangle (even-odd).
    static platform::BezierPath leftArrowPath(const platform::Rect& rect);
    static platform::BezierPath rightArrowPath(const platform::Rect& rect);

    void setNeedsDisplayInRect(const platform::Rect& rect) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void drawKnobSlotInRect(platform::GraphicsContext& context, const platform::Rect& slotRect,
                            bool highlight) override;
    void drawArrow(platform::GraphicsContext& context, Arrow arrow, bool highlight);
    void drawKnob(platform::GraphicsContext& context) override;

    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void viewDidMoveToWindow() override;

    // Until the first repeat, then between repeats, while an arrow is held.
    static constexpr double arrowRepeatDelay = 0.5;
    static constexpr double arrowRepeatInterval = 0.1;

private:
    const Palette& paletteForKeyState() const;
    platform::BezierPath shapeOfArrow(platform::ScrollerPart arrow) const;
    bool arrowContains(platform::ScrollerPart arrow, platform::Point point) const;
    void repeatArrowAction();
    void stopRepeating();
    void stopObservingWindow();

    std::uint32_t numberOfIncrements_ = 0;
    // The arrow held down and still under the pointer; NoPart otherwise.
    platform::ScrollerPart pressedArrow_ = platform::ScrollerPart::NoPart;
    platform::ScrollerPart heldArrow_ = platform::ScrollerPart::NoPart;
    double grabOffset_ = 0;  // from the knob's left edge to where the drag began
    platform::TimerId repeatTimer_ = 0;
    platform::ObserverToken becameKeyObserver_ = 0;
    platform::ObserverToken resignedKeyObserver_ = 0;
};
