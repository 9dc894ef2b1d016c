// DNDVDTitleInfo: a title number and the name of the information file that describes it. A plain
// value record.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "platform/foundation/Object.h"

class DNDVDTitleInfo : public platform::Object {
public:
    DNDVDTitleInfo() = default;

    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t value) { index_ = value; }
    const std::string& ifoName() const { return ifoName_; }
    void setIfoName(std::string value) { ifoName_ = std::move(value); }

    std::string description() const { return fmt::format("index:{}-->lang:{}", index_, ifoName_); }

private:
    std::int32_t index_ = 0;
    std::string ifoName_;
};
