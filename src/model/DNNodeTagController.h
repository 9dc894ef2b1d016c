// DNNodeTagController: the logic of the tag sheet, which edits the output name and tags of one
// node and can apply the tags to every node of the list. The five texts stand for the sheet's
// text fields; the sheet itself (panel, buttons, first responder) is the interface's, which shows
// `fields()` and calls the three button handlers. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "model/DNNodeInfo.h"
#include "model/NXBasicMediaNode.h"
#include "platform/foundation/Object.h"

inline constexpr const char* DNNotificationApplytoAllNodeInfo = "DNNotificationApplytoAllNodeInfo";
inline constexpr const char* NXMediaTableViewRefreshAllCells = "NXMediaTableViewRefreshAllCells 0.0";

class DNNodeTagController : public platform::Object {
public:
    struct Fields {
        std::string outputname;
        std::string name;
        std::string artist;
        std::string comments;
        std::string genre;
    };

    // The node being edited: any node with tags and a profile. Not retained.
    std::shared_ptr<NXBasicMediaNode> mediaNode() const { return mediaNode_.lock(); }
    void setMediaNode(const std::shared_ptr<NXBasicMediaNode>& node) { mediaNode_ = node; }
    // The node's tags; null without a node.
    std::shared_ptr<DNNodeInfo> nodeInfo() const;

    Fields& fields() { return fields_; }
    const Fields& fields() const { return fields_; }

    // Fills the fields: the output name with the profile's suffix in place of its own extension,
    // the tags as they are (empty when absent).
    void configTextFieldWithNodeInfo();
    // Writes the fields back: the suffix is added to the output name unless it ends in it already
    // (in any letter case); the tags are taken as typed.
    void updateNodeInfo();

    // Done: writes the fields and asks the list to redraw every cell.
    void onDone();
    // Cancel: writes nothing.
    void onCancel() {}
    // Apply to all: writes the fields, then posts DNNotificationApplytoAllNodeInfo with the tags as
    // object; the list then gives every node these tags but not this output name.
    void onApple2All();

private:
    std::string profileSuffix() const;

    std::weak_ptr<NXBasicMediaNode> mediaNode_;
    Fields fields_;
};
