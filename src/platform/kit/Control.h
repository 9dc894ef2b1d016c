// platform::Control: a view that holds a value and sends an action when the user works it. The
// action's target is held weakly: once the target is gone the control sends nothing. Setting the
// state or value redraws through setNeedsDisplay, which subclasses may override. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/kit/MenuItem.h"
#include "platform/kit/View.h"

namespace platform {

enum class ControlSize { Regular, Small, Mini };

class Control : public View {
public:
    explicit Control(const Rect& frame = {});

    // The action runs only while `target` lives.
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*action)(Control*)) {
        std::weak_ptr<T> weak = target;
        setAction(target, [weak, action](Control* sender) {
            if (auto t = weak.lock()) (t.get()->*action)(sender);
        });
    }
    void setAction(const std::shared_ptr<const void>& target, std::function<void(Control*)> action);
    void clearAction();
    bool hasAction() const;
    // Runs the action when the control is enabled and its target lives; returns whether it ran.
    virtual bool sendAction();

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    int state() const { return state_; }
    virtual void setState(int state);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    int tag() const override { return View::tag(); }
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }
    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize size);
    const Font& font() const { return font_; }
    virtual void setFont(const Font& font);
    TextAlignment alignment() const { return alignment_; }
    virtual void setAlignment(TextAlignment alignment);

    // The value, and its forms: numbers read from the start of a string ("12ab" reads 12), a
    // string from a number; 0 or "" when there is nothing to read.
    const Value& objectValue() const { return value_; }
    virtual void setObjectValue(const Value& value);
    virtual std::string stringValue() const;
    virtual void setStringValue(const std::string& value);
    virtual int intValue() const;
    virtual void setIntValue(int value);
    virtual double doubleValue() const;
    virtual void setDoubleValue(double value);

    // Resizes the frame to what the content needs; the default keeps it.
    virtual void sizeToFit() {}

private:
    std::weak_ptr<const void> target_;
    std::function<void(Control*)> action_;
    bool enabled_ = true;
    int state_ = OffState;
    bool highlighted_ = false;
    bool continuous_ = false;
    ControlSize controlSize_ = ControlSize::Regular;
    Font font_ = Font::systemFont(13);
    TextAlignment alignment_ = TextAlignment::Left;
    Value value_;
};

}  // namespace platform
