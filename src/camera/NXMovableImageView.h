// NXMovableImageView: the camera recorder's live picture, by which its window is dragged about.
// Main thread only.
#pragma once

#include "screenrecord/DNCapturePreviewView.h"

class NXMovableImageView : public DNCapturePreviewView {
public:
    using DNCapturePreviewView::DNCapturePreviewView;
    bool mouseDownCanMoveWindow() const override { return true; }
};
