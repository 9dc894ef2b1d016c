/*
 * Stores a duration in three fields and normalises it by turning them into total seconds and
 * splitting that total again. Steps and typed values change one or more fields and then pass
 * through verificationTimeFormat, which does the carrying and borrowing. The selected index
 * decides which field they reach, and the seconds serve when none is selected. The rectangles
 * computed here serve both drawing and clicks, and a click on the stepper sends its action through
 * the control view.
 */
#include "VideoEditor/NXTimeCell.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/kit/Control.h"

namespace {

// Totals beyond an int are held at its limits, so field arithmetic can never overflow.
int clampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

NXTimeCell::NXTimeCell() = default;

// Copying through the total also normalises: fields of 0:90:0 arrive as 1:30:0. Selection, style
// and control view keep their defaults.
NXTimeCell::NXTimeCell(const NXTimeCell& other) {
    timeSecond2Splice(other.timeSecond2TotalSeconds());
}

int NXTimeCell::timeSecond2TotalSeconds() const {
    // Widened before multiplying, since a large hour count times 3600 would overflow an int.
    return clampToInt(std::int64_t{hours} * 3600 + std::int64_t{minutes} * 60 + secends);
}

// 5025 splits into 1:23:45. Division truncates towards zero, so a negative total gives fields that
// are negative or zero: -90 becomes 0, -1, -30.
void NXTimeCell::timeSecond2Splice(long seconds) {
    const int total = clampToInt(seconds);
    hours = total / 3600;
    minutes = (total % 3600) / 60;
    secends = total % 60;
}

// 0:59:60 totals 3600 and becomes 1:0:0; 1:0:-1 totals 3599 and becomes 0:59:59. A step down
// larger than what is left, such as a minute off 0:0:30, ends at zero.
void NXTimeCell::verificationTimeFormat() {
    const int total = timeSecond2TotalSeconds();
    if (total <= 0) {
        hours = minutes = secends = 0;
        return;
    }
    timeSecond2Splice(total);
}

void NXTimeCell::setDoubleValue(double seconds) {
    // 89.2 becomes 90. NaN is replaced first because clamp would let it through, and converting
    // NaN or an out-of-range double to an integer is undefined.
    const double up = std::isnan(seconds) ? 0 : std::clamp<double>(std::ceil(seconds), INT_MIN, INT_MAX);
    timeSecond2Splice(static_cast<long>(up));
}

void NXTimeCell::setIntegerValue(long seconds) {
    timeSecond2Splice(seconds);
}

std::string NXTimeCell::stringValue() const {
    return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(secends);
}

void NXTimeCell::addToFields(std::int64_t h, std::int64_t m, std::int64_t s) {
    hours = clampToInt(hours + h);
    minutes = clampToInt(minutes + m);
    secends = clampToInt(secends + s);
    verificationTimeFormat();
}

void NXTimeCell::incrementHour_andMinute_andSecend(int h, int m, int s) {
    addToFields(h, m, s);
}

void NXTimeCell::decrementHour_andMinute_andSecend(int h, int m, int s) {
    // Widened before negating: the lowest int has no positive counterpart in an int.
    addToFields(-std::int64_t{h}, -std::int64_t{m}, -std::int64_t{s});
}

void NXTimeCell::stepField(std::int64_t amount) {
    switch (NXTCFlag.selectIndex) {
        case 0:
            addToFields(amount, 0, 0);
            break;
        case 1:
            addToFields(0, amount, 0);
            break;
        default:
            addToFields(0, 0, amount);
            break;
    }
}

void NXTimeCell::autoIncrement(int amount) {
    stepField(amount);
}

void NXTimeCell::autoDecrement(int amount) {
    stepField(-std::int64_t{amount});
}

// The value may exceed 59: 75 written to the minutes of 1:0:0 gives 2:15:0.
void NXTimeCell::setSelectionValue(int value) {
    switch (NXTCFlag.selectIndex) {
        case 0:
            hours = value;
            break;
        case 1:
            minutes = value;
            break;
        default:
            secends = value;
            break;
    }
    verificationTimeFormat();
}

int NXTimeCell::selectionValue() const {
    switch (NXTCFlag.selectIndex) {
        case 0:
            return hours;
        case 1:
            return minutes;
        default:
            return secends;
    }
}

void NXTimeCell::moveRight() {
    // Goes round 0, 1, 2 and back to 0, and starts at the hours when nothing is selected; moveLeft
    // starts at the seconds instead.
    NXTCFlag.selectIndex =
        NXTCFlag.selectIndex < 0 || NXTCFlag.selectIndex >= 2 ? 0 : NXTCFlag.selectIndex + 1;
    eventTimeInterval_ = 0;
}

void NXTimeCell::moveLeft() {
    NXTCFlag.selectIndex = NXTCFlag.selectIndex <= 0 ? 2 : NXTCFlag.selectIndex - 1;
    eventTimeInterval_ = 0;
}

void NXTimeCell::moveUp() {
    autoIncrement(1);
    eventTimeInterval_ = 0;
}

void NXTimeCell::moveDown() {
    autoDecrement(1);
    eventTimeInterval_ = 0;
}

// The stepper appears and disappears together with the style, which matters because the geometry
// tests the style while drawing and clicks test stepCell_. Changing between two non-zero styles
// keeps the existing stepper.
void NXTimeCell::setCellPickerStyle(int style) {
    if (style == cellPickerStyle_) return;
    cellPickerStyle_ = style;
    if (style == 0) {
        stepCell_.reset();
    } else if (!stepCell_) {
        NXTimeCellStepper stepper;
        stepper.value = stepperValue;
        stepCell_ = stepper;
    }
}

// Fields are 20 wide and start 28 apart, leaving 8 for a colon. Centred in a width of 100 without
// a stepper they start at 8, 36 and 64. With a stepper they move left by 8, half its width.
platform::Rect NXTimeCell::timeRectWidhtIndex(int index, double controlWidth) const {
    const bool withStepper = cellPickerStyle_ != 0;
    double x = 0;
    switch (alignment_) {
        case 2:
            x = (index - 1.5) * 28 + controlWidth / 2 - (withStepper ? 8 : 0);
            break;
        case 1:
            x = controlWidth - (3 - index) * 28 - (withStepper ? 21 : 0);
            break;
        default:
            x = 5 + 28 * index;
            break;
    }
    return {x, 0, 20, kFieldHeight};
}

platform::Rect NXTimeCell::selectionRect(double controlWidth) const {
    if (NXTCFlag.selectIndex < 0) return {};
    return timeRectWidhtIndex(NXTCFlag.selectIndex, controlWidth);
}

platform::Rect NXTimeCell::stepperRect(double controlWidth) {
    return {controlWidth - kStepperWidth, 0, kStepperWidth, kFieldHeight};
}

bool NXTimeCell::sendActionToTarget() {
    if (!controlView_ || !controlView_->hasAction()) return false;
    // This reaches the picker's own sendAction, so a stepper click is held to the limits before it
    // is sent.
    return controlView_->sendAction();
}

bool NXTimeCell::trackMouse(platform::Point point, double controlWidth) {
    if (!enabled_) return false;
    // Tested before the fields and without touching the selection, so repeated stepper clicks go
    // on changing the same field.
    if (stepCell_ && stepperRect(controlWidth).containsPoint(point)) {
        if (point.y > kFieldHeight / 2) {
            autoIncrement(1);
        } else {
            autoDecrement(1);
        }
        sendActionToTarget();
        return true;
    }
    NXTCFlag.selectIndex = -1;
    for (int i = 0; i < 3; ++i) {
        if (timeRectWidhtIndex(i, controlWidth).containsPoint(point)) {
            NXTCFlag.selectIndex = i;
            break;
        }
    }
    return true;
}
