// NXTimeCell: the fields and drawing of the time picker. Holds a duration as hours, minutes and
// seconds, which field is selected, the stepping arithmetic, the field rectangles and the
// optional built-in stepper. The picker (NXTimePicker) owns one cell and is its control view:
// the cell sends its action through it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace platform {
class Control;
class GraphicsContext;
class View;
}  // namespace platform

// The small up/down stepper drawn at the right end of the cell. Its value starts in the middle
// of a wide range so that it can always step both ways.
struct NXTimeCellStepper {
    double minValue = 0;
    double maxValue = 10000000;
    double increment = 1;
    double value = 5000000;
};

class NXTimeCell : public platform::Coding {
public:
    // Width and height of the stepper at the right end of the cell.
    static constexpr double kStepperWidth = 16;
    static constexpr double kFieldHeight = 21;

    // NXTimeCell.cpp: the fields, stepping, selection, geometry and clicks
    NXTimeCell();
    NXTimeCell(const NXTimeCell& other);  // the same total, nothing else
    NXTimeCell& operator=(const NXTimeCell&) = delete;

    // --- value: always hours × 3600 + minutes × 60 + seconds
    void setDoubleValue(double seconds);  // the next whole second up
    void setFloatValue(float seconds) { setDoubleValue(seconds); }
    void setIntValue(int seconds) { timeSecond2Splice(seconds); }
    void setIntegerValue(long seconds);
    int intValue() const { return timeSecond2TotalSeconds(); }
    long integerValue() const { return timeSecond2TotalSeconds(); }
    float floatValue() const { return static_cast<float>(timeSecond2TotalSeconds()); }
    double doubleValue() const { return timeSecond2TotalSeconds(); }
    // "h:m:s" without leading zeros.
    std::string stringValue() const;

    int timeSecond2TotalSeconds() const;
    void timeSecond2Splice(long seconds);
    // Recomputes the total from the fields and splits it again; 0 or less clears every field.
    void verificationTimeFormat();

    // One field each, written as given (no normalising).
    int timeHours() const { return hours; }
    void setTimeHours(int value) { hours = value; }
    int timeMinutes() const { return minutes; }
    void setTimeMinutes(int value) { minutes = value; }
    int timeSecends() const { return secends; }
    void setTimeSecends(int value) { secends = value; }

    // --- stepping, then normalising
    void incrementHour_andMinute_andSecend(int h, int m, int s);
    void decrementHour_andMinute_andSecend(int h, int m, int s);
    // On the selected field, the seconds when none is.
    void autoIncrement(int amount);
    void autoDecrement(int amount);
    void setSelectionValue(int value);
    int selectionValue() const;

    // --- field selection: -1 none, 0 hours, 1 minutes, 2 seconds. Each movement closes an open
    // digit entry.
    int selectIndex() const { return NXTCFlag.selectIndex; }
    void setSelectIndex(int index) { NXTCFlag.selectIndex = index; }
    void moveRight();
    void moveLeft();
    void moveUp();
    void moveDown();

    // The time stamp of the last digit typed; 0 while no entry is open.
    double eventTimeInterval() const { return eventTimeInterval_; }
    void setEventTimeInterval(double t) { eventTimeInterval_ = t; }

    // --- appearance: alignment 0 left, 1 right, 2 centre; style 0 plain, 1 with the stepper
    int alignment() const { return alignment_; }
    void setAlignment(int alignment) { alignment_ = alignment; }
    int cellPickerStyle() const { return cellPickerStyle_; }
    void setCellPickerStyle(int style);
    const std::optional<NXTimeCellStepper>& stepCell() const { return stepCell_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Field i's rectangle in a control `controlWidth` wide; the selected one, or a zero rectangle.
    platform::Rect timeRectWidhtIndex(int index, double controlWidth) const;
    platform::Rect selectionRect(double controlWidth) const;
    // The stepper's rectangle in a control `controlWidth` wide.
    static platform::Rect stepperRect(double controlWidth);

    // --- the control it works in (not retained); its action is the cell's
    platform::Control* controlView() const { return controlView_; }
    void setControlView(platform::Control* control) { controlView_ = control; }
    // Sends the control's action when it has one; false when nothing was sent.
    bool sendActionToTarget();

    // A click at `point` (control coordinates): a stepper click steps the selected field and
    // sends the action; elsewhere it selects the field under the point, or none. A disabled cell
    // answers false and does nothing.
    bool trackMouse(platform::Point point, double controlWidth);

    // NXTimeCell+Drawing.cpp: the fields, the selection and the stepper
    void drawWithFrame(platform::GraphicsContext& context, const platform::Rect& frame) const;
    // The desktop's selected-text background, whatever the frame and view.
    platform::Color highlightColorWithFrame(const platform::Rect& frame, platform::View* view) const;

    // NXTimeCell+Coding.cpp: archiving, the total seconds under "nx_time_control"
    std::string archiveClassName() const override { return "NXTimeCell"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    static std::shared_ptr<NXTimeCell> initWithCoder(platform::KeyedUnarchiver& coder);
    // Lets archives name the class; safe to call more than once.
    static void registerArchiveClass();

private:
    // NXTimeCell.cpp
    // Adds to the fields, then normalises.
    void addToFields(std::int64_t h, std::int64_t m, std::int64_t s);
    void stepField(std::int64_t amount);

    int hours = 0;
    int minutes = 0;
    int secends = 0;
    std::optional<NXTimeCellStepper> stepCell_;
    float stepperValue = 5000000;
    int alignment_ = 2;
    int cellPickerStyle_ = 0;
    struct {
        int selectIndex = -1;
    } NXTCFlag;
    double eventTimeInterval_ = 0;
    bool enabled_ = true;
    platform::Control* controlView_ = nullptr;
};
