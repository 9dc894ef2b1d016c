// DNDVDGroupTitle: the ticked titles of one DVD, joined into a single output during a batch. The
// batch driver makes one on the conversion thread for a DVD node whose merge switch is on; it
// lists the very title objects of that node (their parent stays the node) and shares its tags,
// while the profile is its own copy. It is never shown in the media list and must not outlive
// the node it was made from.
#pragma once

#include <memory>
#include <string>

#include "model/DNDVDNode.h"

class DNDVDGroupTitle : public DNDVDNode {
public:
    // Media type 4.
    DNDVDGroupTitle();

    // Null when the node's merge switch is off.
    static std::shared_ptr<DNDVDGroupTitle> dvdGroupTitleWithDVDNode(const std::shared_ptr<DNDVDNode>& node);

    // The node this one was made from; not held.
    std::shared_ptr<DNDVDNode> originalDVDNode() const { return originalDVDNode_.lock(); }
    void setOriginalDVDNode(const std::shared_ptr<DNDVDNode>& node) { originalDVDNode_ = node; }
    // The joined file's name, set by the merge builders.
    const std::string& outputName() const { return outputName_; }
    void setOutputName(std::string name) { outputName_ = std::move(name); }

private:
    std::weak_ptr<DNDVDNode> originalDVDNode_;
    std::string outputName_;
};
