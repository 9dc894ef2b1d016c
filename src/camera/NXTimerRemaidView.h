// NXTimerRemaidView: the camera recorder's elapsed time, hours, minutes and seconds in bold white
// over its background picture. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/kit/Control.h"

class NXTimerRemaidView : public platform::Control {
public:
    explicit NXTimerRemaidView(const platform::Rect& frame = {});

    // Loads the program's picture of that name as the background; the view takes its size.
    void setBackgroundImageName(const std::string& name);
    const platform::Image& backgroundImage() const { return backgroundImage_; }
    // Splits the seconds into hours, minutes and seconds and redraws.
    void setTimeSeconds(std::uint32_t seconds);
    std::uint32_t hours() const { return HH_; }
    std::uint32_t minutes() const { return MM_; }
    std::uint32_t seconds() const { return SS_; }
    // "05", "12", "123": a leading zero below ten.
    static std::string digits(std::uint32_t value);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    std::uint32_t HH_ = 0, MM_ = 0, SS_ = 0;
    platform::Image backgroundImage_;
};
