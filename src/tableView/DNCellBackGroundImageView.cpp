#include "tableView/DNCellBackGroundImageView.h"

DNCellBackGroundImageView::DNCellBackGroundImageView(const platform::Rect& frame) : ImageView(frame) {
    if (DNCellImageViewsDisabledOnThisSystem()) setEnabled(false);
}
