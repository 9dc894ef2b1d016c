// DNGraphicsSetting: how a photo slideshow is shown: the seconds per photo, the sort order of the
// photos and the transitions it may use. Used on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/Object.h"

enum DNImageNodeSortType : std::int32_t {
    DNImageNodeSortByName = 100,
    DNImageNodeSortBySize = 101,
    DNImageNodeSortByDate = 102,
    DNImageNodeSortByGPS = 103,
};

class DNGraphicsSetting : public platform::Object {
public:
    using Transitions = std::shared_ptr<const std::vector<std::int32_t>>;

    // 2 seconds per photo, sorted by position, ascending, no transitions.
    DNGraphicsSetting();

    // A new setting with the same values; the transition list is shared, not copied.
    std::shared_ptr<DNGraphicsSetting> copy() const { return std::make_shared<DNGraphicsSetting>(*this); }

    float interval() const { return interval_; }
    void setInterval(float seconds) { interval_ = seconds; }
    std::int32_t sortby() const { return sortby_; }
    void setSortby(std::int32_t key) { sortby_ = key; }
    // 0 or less ascending, above 0 descending.
    std::int32_t ascOrDesc() const { return ascOrDesc_; }
    void setAscOrDesc(std::int32_t order) { ascOrDesc_ = order; }
    // The transition codes of the slideshow renderer.
    const Transitions& transitions() const { return transitions_; }
    void setTransitions(Transitions codes) { transitions_ = std::move(codes); }

private:
    float interval_ = 2.0f;
    std::int32_t sortby_ = DNImageNodeSortByGPS;
    std::int32_t ascOrDesc_ = -1;
    Transitions transitions_;
};
