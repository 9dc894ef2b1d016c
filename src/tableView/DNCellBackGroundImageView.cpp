/*
 * Lays a stretched picture beneath a row's other views, disabled where the shared system check
 * says so.
 */
#include "tableView/DNCellBackGroundImageView.h"

DNCellBackGroundImageView::DNCellBackGroundImageView(const platform::Rect& frame) : ImageView(frame) {
    if (DNCellImageViewsDisabledOnThisSystem()) setEnabled(false);
}

std::shared_ptr<DNCellBackGroundImageView> DNCellBackGroundImageView::addToRow(
    platform::View& row, const platform::Image& picture) {
    using namespace platform;
    const Rect b = row.bounds();
    // A row of 600 x 115 gets a picture of 600 x 111 starting at y 2.
    auto background = std::make_shared<DNCellBackGroundImageView>(Rect(0, 2, b.width(), b.height() - 4));
    background->setImageScaling(ImageScaling::AxesIndependently);
    background->setImageFrameStyle(ImageFrameStyle::None);
    background->setImage(picture);
    background->setAutoresizingMask(ViewMinXMargin | ViewWidthSizable | ViewMaxXMargin | ViewHeightSizable);
    // With no sibling given, Below puts the picture beneath all subviews the row has so far.
    row.addSubview(background, WindowOrderingMode::Below, nullptr);
    return background;
}
