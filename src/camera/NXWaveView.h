// NXWaveView: the camera recorder's sound-level meter, a row of segments lit up to the latest peak
// level (green, then yellow from -12 dB, red from -3 dB) with a falling hold mark. It is fed
// peak levels between 0 and 1; while not rendering it shows its segments unlit and takes no
// levels. Main thread only.
#pragma once

#include "platform/kit/View.h"

class NXWaveView : public platform::View {
public:
    static constexpr int kSegments = 24;

    explicit NXWaveView(const platform::Rect& frame = {});

    void startRendering();
    void stopRendering();
    bool isRendering() const { return rendering_; }
    // A peak level of the incoming sound, 0 to 1 (values outside are clamped).
    void setLevel(float peak);
    float level() const { return level_; }
    // How many segments the level lights: the level in decibels from -48 dB to 0 dB, spread
    // over the segments; silence lights none.
    static int litSegments(float peak);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    bool rendering_ = false;
    float level_ = 0;
    int hold_ = 0;
};
