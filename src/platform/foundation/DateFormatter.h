// platform::DateFormatter: turns dates into text and back with a fixed ICU date pattern such as
// "yyyy-MM-dd HH:mm:ss", in the local time zone unless another is set.
// One formatter may be shared by many threads: calls are serialised inside.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

class DateFormatter {
public:
    // An empty locale identifier gives the stable "en_US_POSIX" spelling, whatever the user's locale.
    explicit DateFormatter(std::string pattern, std::string localeIdentifier = "");
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    // Empty when the pattern could not be used.
    std::string stringFromDate(Date date) const;
    // The whole text must match the pattern; anything else gives nullopt.
    std::optional<Date> dateFromString(const std::string& text) const;
    // An Olson identifier such as "Europe/Berlin" or "UTC". An unknown identifier leaves the
    // zone as it was rather than quietly switching to UTC.
    void setTimeZone(std::string id);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A locale-free description for logs: "2026-12-12 10:51:14 +0000" (always UTC).
std::string neutralDateDescription(Date date);

}  // namespace platform
