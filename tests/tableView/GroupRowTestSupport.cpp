/*
 * Puts a list under test whose delegate answers a group node with a group row and passes other
 * nodes on to RealRowDelegate. The fixture's constructor installs that delegate before a test adds
 * nodes, and tests then look rows up by node. The builders chain: colourThumbnail feeds members,
 * whose files groupOf joins into a group. stripMembers and memberIDs reduce a strip and a list of
 * files to the same kind of number list, so the two compare directly, order included.
 */
#include "GroupRowTestSupport.h"

#include <QTest>

#include "KitTestSupport.h"

using namespace platform;

namespace medialisttest {

std::shared_ptr<DNCell> GroupRowDelegate::needNodeCellForNode(const std::shared_ptr<NXBasicMediaNode>& node) {
    if (node->mediaType() != NXMediaTypeFileGroup) return RealRowDelegate::needNodeCellForNode(node);
    auto row = DNGroupCell::cellNormal();
    row->setHostTable(list);
    row->setData(node);
    return row;
}

GroupRowFixture::GroupRowFixture() {
    f.s.delegate = std::make_shared<GroupRowDelegate>(f.log);
    // needNodeCellForNode hands this list to a group row as its host table, so it is set before
    // the list can ask for a row.
    f.s.delegate->list = f.s.list;
    f.s.list->setDelegate(f.s.delegate);
}

std::shared_ptr<DNGroupCell> GroupRowFixture::groupRow(const std::shared_ptr<NXBasicMediaNode>& group) const {
    return std::dynamic_pointer_cast<DNGroupCell>(DNCell::cellOfNode(group.get()));
}

void GroupRowFixture::typeGroupOutputName(DNGroupCell& row, const std::string& text) {
    row.trackName_output()->selectText();
    kittest::pump();
    // Typed characters replace the selected name, but an empty text types nothing, so Backspace
    // deletes the selection instead.
    if (text.empty()) kittest::keyClick(*f.s.window, Qt::Key_Backspace);
    for (char c : text) QTest::keyClick(kittest::qtWindow(*f.s.window), c);
    kittest::keyClick(*f.s.window, Qt::Key_Return);
}

std::shared_ptr<DNImage> colourThumbnail(Color top, std::optional<Color> bottom) {
    const Image picture = Image::drawn(Size(160, 120), [&](GraphicsContext& g) {
        // The y axis points up, so the rectangle from y 0 to 60 is the lower half.
        g.fillRect(Rect(0, 0, 160, 60), bottom.value_or(top));
        g.fillRect(Rect(0, 60, 160, 60), top);
    });
    return std::make_shared<DNImage>(picture, Size(160, 120));
}

std::vector<std::shared_ptr<DNFileNode>> members(const std::vector<bool>& withThumbnail) {
    std::vector<std::shared_ptr<DNFileNode>> files;
    for (std::size_t i = 0; i < withThumbnail.size(); ++i) {
        auto file = clipNode();
        file->setPath("/media/holiday/member" + std::to_string(i) + ".avi");
        if (withThumbnail[i])
            file->setThumbnail(colourThumbnail(Color::rgb(0.1 * static_cast<double>(i), 0.5, 0.8)));
        files.push_back(file);
    }
    return files;
}

std::shared_ptr<DNFileGroupNode> groupOf(const std::vector<std::shared_ptr<DNFileNode>>& files) {
    auto group = DNFileGroupNode::fileGroupNodeWithNodes(files);
    group->setProfile(profileWithSuffix("MP4 Video", "mp4"));
    group->nodeInfo()->setOutputName("member0");
    return group;
}

std::vector<std::int32_t> stripMembers(const DNGroupCell& row) {
    std::vector<std::int32_t> ids;
    // An item without a memberID reads as -1 and fails the comparison instead of being skipped.
    for (const auto& item : row.iconsContainer()->content())
        ids.push_back(static_cast<std::int32_t>(item.representedObject["memberID"].toInteger(-1)));
    return ids;
}

std::vector<std::int32_t> memberIDs(const std::vector<std::shared_ptr<DNFileNode>>& files) {
    std::vector<std::int32_t> ids;
    for (const auto& file : files) ids.push_back(file->nodeID());
    return ids;
}

std::size_t timersLeftAfterAWhile(VirtualClock& clock) {
    clock.advance(5);
    return clock.pendingTimers();
}

}  // namespace medialisttest
