// NXMediaTableViewDelegate: what the media list asks of and forwards to the window that shows it.
// The two questions make and size the row of every node that enters the list and must be
// answered; every request has an empty default, so a delegate that does not take one simply gets
// nothing for that row control. Paths are the requesting row's node path. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/NXBasicMediaNode.h"
#include "model/NXMediaPath.h"

class DNCell;

class NXMediaTableViewDelegate {
public:
    virtual ~NXMediaTableViewDelegate() = default;

    // A new row for the node, with its host list and node set.
    virtual std::shared_ptr<DNCell> needNodeCellForNode(const std::shared_ptr<NXBasicMediaNode>& node) = 0;
    // The height of that row, in points (asked with the node itself).
    virtual double cellHeightForNodePath(const std::shared_ptr<NXBasicMediaNode>& node) = 0;

    virtual void movieViewCellRequestPlay() {}
    virtual void movieViewCellRequestSetting(const std::shared_ptr<NXMediaPath>&) {}
    virtual void movieViewCellRequestChangeCurrnetProfile(const std::shared_ptr<NXMediaPath>&) {}
    virtual void movieViewCellRequestChangeProfile(const std::shared_ptr<NXMediaPath>&) {}
    virtual void movieViewCellRequestSetTag(const std::shared_ptr<NXMediaPath>&) {}
    virtual void movieViewCellRequestLoadSubtitle(const std::shared_ptr<NXMediaPath>&) {}
    // Tabs: 0 edit or volume, 2 trim, 3 crop.
    virtual void movieViewCellRequestEdit_tabIdx(const std::shared_ptr<NXMediaPath>&, int tabIndex) {
        (void)tabIndex;
    }
    virtual void movieViewCellUngroupBehavor() {}
    virtual void movieViewDragedFilesEntered_ofType(const std::vector<std::string>& paths, int contentType) {
        (void)paths;
        (void)contentType;
    }
    virtual void movieViewWantAddFilms() {}

    // The main window's own toolbar actions, which a file row's toolbar reaches through the list.
    virtual void editSelected() {}
    virtual void infoOfSelected() {}
};
