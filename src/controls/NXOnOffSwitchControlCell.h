// NXOnOffSwitchControlCell: the look and the press handling of NXOnOffSwitchControl: a rounded
// track tinted on its on side, a white thumb the user can click or drag, and "ON" and "OFF" labels
// that ride with the thumb. A press is a click when it is short (under clickTimeout since the last
// movement) and stays within maxDist of where it started in both directions; a click toggles,
// otherwise the thumb's position decides the state. The cell belongs to its control, whose state
// it shows. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/kit/Button.h"

class NXOnOffSwitchControlCell {
public:
    // How the track is tinted (see onColor/offColor).
    enum Colors { CustomColors = 1, BlueOnClearOff = 2, GreenOnRedOff = 3, BlueOnRedOff = 4 };

    explicit NXOnOffSwitchControlCell(platform::Button& control);

    void furtherInit();

    bool showsOnOffLabels() const { return showsOnOffLabels_; }
    void setShowsOnOffLabels(bool shows) { showsOnOffLabels_ = shows; }
    int onOffSwitchControlColors() const { return onOffSwitchControlColors_; }
    void setOnOffSwitchControlColors(int scheme) { onOffSwitchControlColors_ = scheme; }
    void setOnOffSwitchCustomOnColor(platform::Color on, platform::Color off);
    const std::optional<platform::Color>& customOnColor() const { return customOnColor_; }
    const std::optional<platform::Color>& customOffColor() const { return customOffColor_; }
    const std::string& onSwitchLabel() const { return onSwitchLabel_; }
    void setOnSwitchLabel(std::string label) { onSwitchLabel_ = std::move(label); }
    const std::string& offSwitchLabel() const { return offSwitchLabel_; }
    void setOffSwitchLabel(std::string label) { offSwitchLabel_ = std::move(label); }
    float clickTimeout() const { return clickTimeout_; }
    void setClickTimeout(float seconds) { clickTimeout_ = seconds; }
    platform::Size maxDist() const { return maxDist_; }
    void setMaxDist(platform::Size distance) { maxDist_ = distance; }

    // The tint left and right of the thumb's centre for the scheme; nothing when it tints nothing.
    std::optional<platform::Color> onColor() const;
    std::optional<platform::Color> offColor() const;

    // --- geometry
    platform::Rect thumbRectInFrame(const platform::Rect& frame) const;
    // The thumb's centre, following the mouse while a press moves it.
    double centerXForThumbWithFrame(const platform::Rect& frame) const;

    // --- drawing
    void drawText(platform::GraphicsContext& context, const std::string& text,
                  const platform::Rect& rect) const;
    void tintBackgroundWithFrame(platform::GraphicsContext& context, const platform::Rect& frame,
                                 platform::View& view) const;
    void drawWithFrame(platform::GraphicsContext& context, const platform::Rect& frame, platform::View& view);
    void drawInteriorWithFrame(platform::GraphicsContext& context, const platform::Rect& frame,
                               platform::View& view);

    // --- the press (points in the control's coordinates)
    // Content and trackable area (5) inside the rectangle, none (0) outside.
    static int hitTestForEvent(platform::Point point, const platform::Rect& rect);
    void startTrackingAt(platform::Point point, platform::View& view);
    void continueTracking(platform::Point last, platform::Point current, platform::View& view);
    // Ends the press and leaves the control in the state before the one it should end in, so that
    // moving the control to its next state lands on it (a click thus toggles).
    void stopTracking(platform::Point last, platform::Point stop, platform::View& view, bool mouseIsUp);
    // Whether a press that ended at `stop` counts as a click.
    bool isClick(platform::Point stop) const;

    bool tracking() const { return tracking_; }
    platform::Point initialTrackingPoint() const { return initialTrackingPoint_; }
    platform::Point trackingPoint() const { return trackingPoint_; }
    double trackingThumbCenterX() const { return trackingThumbCenterX_; }
    const platform::Rect& trackingCellFrame() const { return trackingCellFrame_; }

private:
    double angleFor(const platform::View& view) const { return view.isFlipped() ? 90 : 270; }
    double labelFontSize() const;
    // The frame moved by (1, 1) and shrunk by 2, where the thumb runs.
    static platform::Rect innerFrame(const platform::Rect& frame);
    void recordThumb(const platform::Rect& frame);

    platform::Button& control_;
    bool tracking_ = false;
    platform::Point initialTrackingPoint_;
    platform::Point trackingPoint_;
    double initialTrackingTime_ = 0;
    double trackingTime_ = 0;
    platform::Rect trackingCellFrame_;
    double trackingThumbCenterX_ = 0;
    bool showsOnOffLabels_ = true;
    int onOffSwitchControlColors_ = BlueOnClearOff;
    std::optional<platform::Color> customOnColor_;
    std::optional<platform::Color> customOffColor_;
    std::string onSwitchLabel_ = "ON";
    std::string offSwitchLabel_ = "OFF";
    float clickTimeout_ = 1.0f / 3;
    platform::Size maxDist_{6, 6};
};
