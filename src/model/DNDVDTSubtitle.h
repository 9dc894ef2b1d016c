// DNDVDTSubtitle: one subpicture stream of a DVD title as the structure reader describes it. A
// plain record, owned by its title.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "platform/foundation/Object.h"

class DNDVDTSubtitle : public platform::Object {
public:
    DNDVDTSubtitle() = default;

    // English name of the stream's language, or "??"; for a subtitle file, its name without
    // extension.
    const std::string& subtitleName() const { return subtitleName_; }
    void setSubtitleName(std::string value) { subtitleName_ = std::move(value); }
    // Position among the title's subpicture streams, from 0 (0 for a subtitle file).
    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t value) { index_ = value; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool value) { isSelected_ = value; }

    std::string description() const { return fmt::format("index:{}-->lang:{}", index_, subtitleName_); }

private:
    std::string subtitleName_;
    std::int32_t index_ = 0;
    bool isSelected_ = false;
};
