// DNCountDown: the count-down before a screen recording. A borderless window in the middle of the
// main screen shows a large number (DNBGView) and lowers it once a second; one second after 1 it
// hides and tells its target. The running timer keeps the window alive until then. Main thread
// only; hold it by shared_ptr.
#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/Window.h"

class DNBGView : public platform::View {
public:
    explicit DNBGView(const platform::Rect& frame);
    int number() const { return number_; }
    void setNumber(int number);
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    int number_ = 0;
};

class DNCountDown : public platform::Window {
public:
    // A count-down of 3.
    static std::shared_ptr<DNCountDown> countDown();
    DNCountDown();
    ~DNCountDown() override;

    void setCountDownNumber(int number);
    int countDownNumber() const;
    // What to run after the last number.
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // Shows the window in front and starts counting.
    void displayCountdown();
    bool isCounting() const { return countdownTimer_ != 0; }
    DNBGView* reserve() const { return reserve_.get(); }

private:
    void tick();

    platform::TimerId countdownTimer_ = 0;
    std::function<void()> action_;
    std::shared_ptr<DNBGView> reserve_;
    std::shared_ptr<DNCountDown> keepAlive_;
};
