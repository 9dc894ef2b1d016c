// platform::Exception: the one exception class of the platform, raised for programming errors and
// for the few operations whose contract is to raise. It carries a name that callers test, a
// reason that what() returns, and a dictionary of further facts.
// platform::Error: a failure described as a value, handed back through an out-argument.
// Both are plain values: copy them freely and hand them to any thread.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/Value.h"

namespace platform {

// Common exception names.
inline constexpr std::string_view GenericException = "GenericException";
inline constexpr std::string_view InvalidArgumentException = "InvalidArgumentException";
inline constexpr std::string_view RangeException = "RangeException";
inline constexpr std::string_view InternalInconsistencyException = "InternalInconsistencyException";

// Common user-information keys of exceptions and errors.
inline constexpr std::string_view LocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr std::string_view LocalizedFailureReasonKey = "NSLocalizedFailureReason";

class Exception : public std::exception {
public:
    Exception(std::string_view name, std::string reason, Dictionary userInfo = {})
        : name_(name), reason_(std::move(reason)), userInfo_(std::move(userInfo)) {}

    const std::string& name() const noexcept { return name_; }
    const std::string& reason() const noexcept { return reason_; }
    const Dictionary& userInfo() const noexcept { return userInfo_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string name_;
    std::string reason_;
    Dictionary userInfo_;
};

struct Error {
    std::string domain;
    long code = 0;
    Dictionary userInfo;

    // The description entry of the user information, else a generic text naming domain and code.
    std::string localizedDescription() const {
        if (auto it = userInfo.find(LocalizedDescriptionKey); it != userInfo.end() && it->second.isString()) {
            return it->second.string();
        }
        return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
    }
};

}  // namespace platform
