// DNAreaSelectView: the crop rectangle of the video editor, an area selector over the editor's
// preview of the unedited picture. It can lock the rectangle to an aspect ratio and applies the
// crop presets of the bundle resource configFiles/cropConfigure.plist: an array of dictionaries
// with "NXCropCfgCode" (what the preset does), "NXCropCfgWidth" and "NXCropCfgHeight" (the ratio
// for codes 0 and 1) and "NXCropCfgName" (key of its localized name). Codes:
//    0  lock to width : height (0 : 0 unlocks); the rectangle stays until the next drag step
//    1  lock to width : height and select the largest centred rectangle of that ratio
//    2  lock to the rectangle's own ratio          3  lock to the view's ratio, select the view
//                                                     (a view without area keeps both)
//  100  unlock and select the largest centred rectangle of the picture without its black
//       borders, when the delegate can tell         other  only the selected index changes
// The editor reads the selection as fractions of the view (selectionAreaPercentage), measured
// from the lower-left corner. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Utilities/AreaSelect/DNAreaSelector.h"
#include "platform/foundation/Value.h"

class DNAreaSelectView : public DNAreaSelector {
public:
    // Reads the presets from the main bundle.
    explicit DNAreaSelectView(const platform::Rect& frame = {});
    // With a preset list of the owner's (null for none).
    DNAreaSelectView(const platform::Rect& frame, platform::Value cropConfigItems);
    ~DNAreaSelectView() override;

    // The preset list in a file: null when it is missing, unreadable or not an array.
    static platform::Value cropConfigItemsAtPath(const std::string& path);

    // Applies the preset at `index`. The same index again does nothing, except index 1, which is
    // applied anew each time; an index outside the list is ignored.
    void setSelectedAspect(int index);
    int selectedAspect() const { return selectedAspect_; }
    platform::Size aspect() const { return aspect_; }
    void setAspect(platform::Size aspect) { aspect_ = aspect; }
    const platform::Value& cropConfigItems() const { return cropConfigItems_; }

    // (x / width, y / height, width / width, height / height) of the part of the selection inside
    // the bounds, so each lies in 0..1. A view without area keeps answering the fractions it
    // last had (the whole picture before it ever had an area).
    platform::Rect selectionAreaPercentage() const;

    platform::Rect constraintForSelectArea(const platform::Rect& proposed) override;
    // A view that shrinks moves the rectangle back inside, cutting it where it is larger, and
    // tells the delegate.
    void setFrameSize(platform::Size size) override;
    // Stores and places the cells; the delegate is not told.
    void setSelectionArea(const platform::Rect& area) override;

private:
    // The largest rectangle of ratio w : h centred in the bounds; false when the bounds or the
    // ratio have no area.
    bool centredRectForRatio(double w, double h, platform::Rect* rect) const;

    platform::Size aspect_;
    int selectedAspect_ = 0;
    platform::Value cropConfigItems_;
    mutable platform::Rect lastPercentage_{0, 0, 1, 1};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
