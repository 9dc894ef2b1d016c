// NXMediaPath: the position of a node in the media list, as a top-level row and a child index
// (-1 for the row itself). A plain value object; both indexes are -1 when it is made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

class NXMediaPath : public platform::Object {
public:
    NXMediaPath() = default;

    static std::shared_ptr<NXMediaPath> nodePathWithMainIndex_childIndex(std::int32_t mainIndex,
                                                                         std::int32_t childIndex);

    std::int32_t mainIndex() const { return mainIndex_; }
    void setMainIndex(std::int32_t index) { mainIndex_ = index; }
    std::int32_t childIndex() const { return childIndex_; }
    void setChildIndex(std::int32_t index) { childIndex_ = index; }

    // "<NXMediaPath: 0x...>, main:%d,child:%d."
    std::string description() const;

private:
    std::int32_t mainIndex_ = -1;
    std::int32_t childIndex_ = -1;
};
