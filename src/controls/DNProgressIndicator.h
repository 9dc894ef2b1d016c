// DNProgressIndicator: a busy spinner drawn by the program: twelve white spokes with a dimmer group
// of up to five that moves one spoke on at every drawing, 24 times a second while animating. The
// video editor shows two while its player starts. Main thread only; the timer runs on the main
// run loop.
#pragma once

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/kit/View.h"

class DNProgressIndicator : public platform::View {
public:
    static constexpr int kInitialHead = 3;

    explicit DNProgressIndicator(const platform::Rect& frame = {});
    ~DNProgressIndicator() override;

    bool isFlipped() const override { return false; }
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    // Draws the spokes for `rect`'s size and moves the dim group on by one.
    void drawIndicator(platform::GraphicsContext& context, const platform::Rect& rect);

    // Starting while animating changes nothing; stopping puts the dim group back and redraws once.
    void startAnimation(const void* sender = nullptr);
    void stopAnimation(const void* sender = nullptr);
    void updateView() { setNeedsDisplay(true); }
    bool isAnimating() const { return updateTimer_ != 0; }

    // The first spoke of the dim group.
    int head() const { return _flag; }
    // How opaque spoke j (0 to 11) is drawn with the dim group at `head`.
    static double spokeOpacity(int spoke, int head);

private:
    int _flag = kInitialHead;
    platform::TimerId updateTimer_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
