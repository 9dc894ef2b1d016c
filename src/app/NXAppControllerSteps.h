// Stored steps that call back into the main window controller without keeping it alive: the
// loaders, sheets and deferred actions hold these, so a controller that goes away is simply not
// called (and no ownership cycle keeps both alive).
#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Object.h"

class NXAppController;

// A controller step that takes one object (a node, a profile).
template <class Argument>
class NXAppControllerObjectStep : public platform::Object {
public:
    using Step = void (NXAppController::*)(const std::shared_ptr<Argument>&);
    NXAppControllerObjectStep(std::weak_ptr<NXAppController> controller, Step step)
        : controller_(std::move(controller)), step_(step) {}
    void run(std::shared_ptr<Argument> argument) {
        if (auto controller = controller_.lock()) ((*controller).*step_)(argument);
    }

private:
    std::weak_ptr<NXAppController> controller_;
    Step step_;
};

// A step with no argument (a deferred request), held as a plain function.
class NXAppControllerStep : public platform::Object {
public:
    explicit NXAppControllerStep(std::function<void()> step) : step_(std::move(step)) {}
    void run() {
        if (step_) step_();
    }

private:
    std::function<void()> step_;
};
