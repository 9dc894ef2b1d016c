// DNCellPhotoImageView: the thumbnail box of a photo-slideshow row: the picture stretched to the
// box, with the same spinner and no play button unless one is asked for. Main thread only.
#pragma once

#include "tableView/DNCellTrackImageView.h"

class DNCellPhotoImageView : public DNCellTrackImageView {
public:
    explicit DNCellPhotoImageView(const platform::Rect& frame) : DNCellTrackImageView(frame, true) {}
};
