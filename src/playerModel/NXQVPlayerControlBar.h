// NXQVPlayerControlBar: the strip along the bottom of the full-screen preview: pause or continue,
// leave full screen, the position slider and the volume slider. Its controls act through the
// playback view that made it. Main thread only.
#pragma once

#include <memory>

#include "platform/kit/View.h"

class DNButton;
class NXQVPlayerView;
class NXSlider;

class NXQVPlayerControlBar : public platform::View {
public:
    explicit NXQVPlayerControlBar(const platform::Rect& frame);

    // Builds the controls for `target`, which outlives the bar's use.
    void initControlSence(const std::shared_ptr<NXQVPlayerView>& target);
    NXSlider* durationSlider() const { return durationSlider_.get(); }
    NXSlider* volumeSlider() const { return volumeSlider_.get(); }
    DNButton* pauseButton() const { return pauseButton_.get(); }
    DNButton* exitButton() const { return exitButton_.get(); }
    // Shows continue while paused and pause while playing.
    void setPaused(bool paused);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    std::shared_ptr<NXSlider> durationSlider_;
    std::shared_ptr<NXSlider> volumeSlider_;
    std::shared_ptr<DNButton> pauseButton_;
    std::shared_ptr<DNButton> exitButton_;
};
