/*
 * Joins the ticked titles of a DVD node into one new node, which shares the source, cover and tags
 * with the first node.
 */
#include "model/DNDVDGroupTitle.h"

DNDVDGroupTitle::DNDVDGroupTitle() {
    // Runs after the base constructor, which has set the plain DVD type, so this value replaces
    // it.
    setMediaType(NXMediaTypeDVDGroupTitle);
}

std::shared_ptr<DNDVDGroupTitle> DNDVDGroupTitle::dvdGroupTitleWithDVDNode(
    const std::shared_ptr<DNDVDNode>& node) {
    if (!node || !node->mergeIntoOne()) return nullptr;
    auto merged = std::make_shared<DNDVDGroupTitle>();
    merged->setThumbnail(node->thumbnail());
    merged->setTitleSelected(node->titleSelected());
    merged->setSourceInfo(node->sourceInfo());
    merged->setProfile(node->profile());
    merged->setNodeInfo(node->nodeInfo());
    merged->setMergeIntoOne(true);
    merged->setOriginalDVDNode(node);
    for (const auto& title : node->titles()) {
        if (title->isSelected()) merged->appendTitle(title);
    }
    return merged;
}
