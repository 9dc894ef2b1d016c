// DNCellBackGroundImageView: the picture under everything else in a row; the row chooses one of
// DNCell's class-wide backgrounds for its selection and hover. Main thread only.
#pragma once

#include "Utilities/Utilities.h"
#include "platform/kit/ImageView.h"

// Systems up to 0x105F had the row backgrounds and thumbnail pictures disabled.
inline bool DNCellImageViewsDisabledOnThisSystem() {
    return DNSystemVersion() <= 0x105F;
}

class DNCellBackGroundImageView : public platform::ImageView {
public:
    explicit DNCellBackGroundImageView(const platform::Rect& frame);

    // The background of a row: the picture stretched over the row less 2 points at the top and
    // the bottom, growing with the row, put under the row's other views.
    static std::shared_ptr<DNCellBackGroundImageView> addToRow(platform::View& row,
                                                               const platform::Image& picture);
};
