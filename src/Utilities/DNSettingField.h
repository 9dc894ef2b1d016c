// DNSettingText: a text field of the settings. The interface changes settings on the main thread
// while the conversion thread reads the output folder, so a text is copied in and out under a
// lock. Number and flag fields are atomics for the same reason.
#pragma once

#include <mutex>
#include <string>

class DNSettingText {
public:
    DNSettingText() = default;
    explicit DNSettingText(std::string value) : value_(std::move(value)) {}
    DNSettingText(const DNSettingText&) = delete;
    DNSettingText& operator=(const DNSettingText&) = delete;

    std::string get() const {
        std::lock_guard guard(lock_);
        return value_;
    }
    void set(std::string value) {
        std::lock_guard guard(lock_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex lock_;
    std::string value_;
};
