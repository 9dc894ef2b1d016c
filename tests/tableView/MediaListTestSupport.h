// Helpers of the media list's tests: a row that writes down what the list and the pointer tell
// it, a delegate that makes such rows with heights by media type, in-memory nodes, and a shown
// window holding a list.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Window.h"
#include "tableView/NXMediaTableView.h"

namespace medialisttest {

class RecordingCell : public DNCell {
public:
    using DNCell::DNCell;
    int displayRequests = 0;
    int contentUpdates = 0;
    int doubleClicks = 0;
    // Each hover report: true entered, false exited; and whether it came with an event.
    std::vector<std::pair<bool, bool>> hoverReports;

    void setNeedsDisplay(bool flag = true) override {
        ++displayRequests;
        DNCell::setNeedsDisplay(flag);
    }
    int groupIconUpdates = 0;
    std::vector<bool> openupReports;  // what setIsOpenup was told, in order

    void updateCellContent() override { ++contentUpdates; }
    void updateGroupIcons() override { ++groupIconUpdates; }
    void setIsOpenup(bool open) override { openupReports.push_back(open); }
    void mouseDoubleClick(const platform::Event&) override { ++doubleClicks; }
    void hoverEntered(const platform::Event* event) override {
        hoverReports.emplace_back(true, event != nullptr);
        DNCell::hoverEntered(event);
    }
    void hoverExited(const platform::Event* event) override {
        hoverReports.emplace_back(false, event != nullptr);
        DNCell::hoverExited(event);
    }
};

// Heights: 115 for a top-level source, 85 for a grouped file, 30 for a DVD title.
class ScriptedDelegate : public NXMediaTableViewDelegate {
public:
    std::weak_ptr<NXMediaTableView> list;
    std::vector<std::int32_t> cellRequests;    // node numbers, in order asked
    std::vector<std::int32_t> heightRequests;  // node numbers, in order asked

    std::shared_ptr<DNCell> needNodeCellForNode(const std::shared_ptr<NXBasicMediaNode>& node) override;
    double cellHeightForNodePath(const std::shared_ptr<NXBasicMediaNode>& node) override;
    static double heightFor(const NXBasicMediaNode& node);
};

std::shared_ptr<DNFileNode> fileNode();
std::shared_ptr<DNGraphicsNode> photoNode();
std::shared_ptr<DNFileGroupNode> groupNode(int members);
std::shared_ptr<DNDVDNode> dvdNode(int titles);

std::shared_ptr<RecordingCell> cellOf(const std::shared_ptr<NXBasicMediaNode>& node);

// A list of 600 x 300 in a shown window, with a scripted delegate and an empty node array.
struct ShownList {
    ShownList();
    ~ShownList();
    // Adds the nodes to the array, gives them rows and lays the list out without animation.
    void add(const std::vector<std::shared_ptr<NXBasicMediaNode>>& nodes);

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<NXMediaTableView> list;
    std::shared_ptr<ScriptedDelegate> delegate = std::make_shared<ScriptedDelegate>();
    std::shared_ptr<NXMediaTableView::NodeArray> nodes = std::make_shared<NXMediaTableView::NodeArray>();
};

// Writes down the notifications of one name, with their objects.
class NotificationLog {
public:
    explicit NotificationLog(std::string name);
    ~NotificationLog();
    std::vector<platform::Notification> seen;
    // The bool objects, in order.
    std::vector<bool> flags() const;

private:
    platform::ObserverToken token_;
};

}  // namespace medialisttest
