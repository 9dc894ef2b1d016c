// Helpers of the group row tests: a shown list whose delegate makes the real rows of files,
// slideshows and groups, members with coloured thumbnails, and what the strip shows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileRowTestSupport.h"
#include "tableView/DNGroupCell.h"

namespace medialisttest {

// Groups get group rows, everything else what RealRowDelegate gives it.
class GroupRowDelegate : public RealRowDelegate {
public:
    using RealRowDelegate::RealRowDelegate;
    std::shared_ptr<DNCell> needNodeCellForNode(const std::shared_ptr<NXBasicMediaNode>& node) override;
};

// A shown list of real rows on the virtual clock, logging as OperationsFixture does.
struct GroupRowFixture : RowFixture {
    GroupRowFixture();
    std::shared_ptr<DNGroupCell> groupRow(const std::shared_ptr<NXBasicMediaNode>& group) const;
    // Selects the whole output name of the group row, types the text and ends with Return.
    void typeGroupOutputName(DNGroupCell& row, const std::string& text);
};

// A 160 x 120 picture, its upper half in `top` and its lower half in `bottom`.
std::shared_ptr<DNImage> colourThumbnail(platform::Color top, std::optional<platform::Color> bottom = {});
// Members named member<i>.avi, each with a thumbnail where `withThumbnail` says so.
std::vector<std::shared_ptr<DNFileNode>> members(const std::vector<bool>& withThumbnail);
// A group of the members with an MP4 profile and the output name "member0".
std::shared_ptr<DNFileGroupNode> groupOf(const std::vector<std::shared_ptr<DNFileNode>>& files);

// The member numbers of the strip's items, in order.
std::vector<std::int32_t> stripMembers(const DNGroupCell& row);
std::vector<std::int32_t> memberIDs(const std::vector<std::shared_ptr<DNFileNode>>& files);

// The main loop's timers still waiting after five seconds more: the list's and the strip's own
// run out by then, a retry that schedules itself again does not.
std::size_t timersLeftAfterAWhile(platform::VirtualClock& clock);

}  // namespace medialisttest
