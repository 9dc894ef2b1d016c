// DNDVDTVideo: one video stream of a DVD title as the structure reader describes it. A plain
// record, owned by its title.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "Utilities/Utilities.h"
#include "platform/foundation/Object.h"

class DNDVDTVideo : public platform::Object {
public:
    DNDVDTVideo() = default;

    // "mpeg2", "mpeg1" or "unknown codec".
    const std::string& videoCodec() const { return videoCodec_; }
    void setVideoCodec(std::string value) { videoCodec_ = std::move(value); }
    // "pal", "ntsc" or "unknown standard".
    const std::string& videoStandard() const { return videoStandard_; }
    void setVideoStandard(std::string value) { videoStandard_ = std::move(value); }
    // The display aspect as a size: 4 x 3, 16 x 9, or 1 x 1 when the disc gives another code.
    DNSize videoAspect() const { return videoAspect_; }
    void setVideoAspect(DNSize value) { videoAspect_ = value; }
    // Picture size in pixels; zero when the standard or the size code is unknown.
    DNSize videoResolution() const { return videoResolution_; }
    void setVideoResolution(DNSize value) { videoResolution_ = value; }
    // Counted from 1.
    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t value) { index_ = value; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool value) { isSelected_ = value; }

    std::string description() const { return fmt::format("index:{}-->codec:{}", index_, videoCodec_); }

private:
    std::string videoCodec_;
    std::string videoStandard_;
    DNSize videoAspect_;
    DNSize videoResolution_;
    std::int32_t index_ = 0;
    bool isSelected_ = false;
};
