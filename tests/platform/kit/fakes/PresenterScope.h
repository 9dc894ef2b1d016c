// Installs a fake presenter for the life of a scope (a test) and puts the previous one back.
#pragma once

#include <memory>

namespace platform::fakes {

template <class Presenter, class Fake>
class PresenterScope {
public:
    PresenterScope() : fake_(std::make_shared<Fake>()), previous_(Presenter::setShared(fake_)) {}
    ~PresenterScope() { Presenter::setShared(previous_); }
    PresenterScope(const PresenterScope&) = delete;
    PresenterScope& operator=(const PresenterScope&) = delete;

    Fake& operator*() const { return *fake_; }
    Fake* operator->() const { return fake_.get(); }

private:
    std::shared_ptr<Fake> fake_;
    std::shared_ptr<Presenter> previous_;
};

}  // namespace platform::fakes
