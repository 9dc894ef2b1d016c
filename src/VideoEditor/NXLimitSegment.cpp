/*
 * Answers geometry questions about a pair of handles from their current frames, and moves or draws
 * the two together. No edge is cached, so a handle moved through its own cell changes the next
 * answer. Both handles must be non-null, since the methods dereference them directly.
 */
#include "VideoEditor/NXLimitSegment.h"

NXLimitSegment::NXLimitSegment(std::shared_ptr<NXImageCell> leftOne, std::shared_ptr<NXImageCell> rightOne)
    : leftOne_(std::move(leftOne)), rightOne_(std::move(rightOne)) {}

void NXLimitSegment::drawInView(platform::GraphicsContext& context) const {
    leftOne_->drawInView(context);
    rightOne_->drawInView(context);
}

void NXLimitSegment::offsetSegment(double dx) {
    leftOne_->setXPosition(leftOne_->frame().origin.x + dx);
    rightOne_->setXPosition(rightOne_->frame().origin.x + dx);
}

double NXLimitSegment::innerLeft() const {
    return leftOne_->frame().origin.x + leftOne_->frame().size.width;
}

double NXLimitSegment::segmentLength() const {
    return rightOne_->frame().origin.x - innerLeft();
}

std::shared_ptr<NXImageCell> NXLimitSegment::pointInOneControl(platform::Point p) const {
    if (leftOne_->frame().containsPoint(p)) return leftOne_;
    if (rightOne_->frame().containsPoint(p)) return rightOne_;
    return nullptr;
}

bool NXLimitSegment::pointInControlArea(platform::Point p) const {
    return innerLeft() < p.x && p.x < rightOne_->frame().origin.x;
}

// The cell is matched by address, so a pointer to neither handle gives false. Landing exactly on
// the other inner edge does not count as passed.
bool NXLimitSegment::oneControlbeyondOther_point(const NXImageCell* cell, platform::Point p) const {
    if (cell == leftOne_.get()) return p.x > rightOne_->frame().origin.x;
    if (cell == rightOne_.get()) return p.x < innerLeft();
    return false;
}

// Touching an end already counts as beyond. On a track from 14 to 414 with inner edges at 114 and
// 214, a dx of 199 is accepted and 200 is refused. A range that fills the track cannot move at
// all.
bool NXLimitSegment::beyondRect_withOffset(const platform::Rect& r, double dx) const {
    const bool inside =
        innerLeft() + dx > r.origin.x && rightOne_->frame().origin.x + dx < r.origin.x + r.size.width;
    return !inside;
}

// Tests the outer edges, so the handle pictures count too, whereas beyondRect_withOffset tests the
// inner ones.
bool NXLimitSegment::beyondRect(const platform::Rect& r) const {
    const platform::Rect& right = rightOne_->frame();
    const bool inside = r.origin.x < leftOne_->frame().origin.x &&
                        r.origin.x + r.size.width > right.origin.x + right.size.width;
    return !inside;
}

platform::Point NXLimitSegment::checkPointInControlArea(platform::Point p) const {
    if (p.x > rightOne_->frame().origin.x) {
        p.x = rightOne_->frame().origin.x;
    } else if (p.x < innerLeft()) {
        p.x = innerLeft();
    }
    return p;
}

bool NXLimitSegment::pointInFrame(platform::Point p) const {
    const platform::Rect& right = rightOne_->frame();
    return leftOne_->frame().origin.x < p.x && p.x < right.origin.x + right.size.width;
}
