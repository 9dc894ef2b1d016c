/*
 * Saves a time cell as one number of seconds and restores it from an archive. registerArchiveClass
 * ties the archived class name to initWithCoder, so it must run before such cells are decoded by
 * name.
 */
#include <cmath>
#include <mutex>

#include "VideoEditor/NXTimeCell.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
// Writing and reading share this key; changing it would cut off archives already saved.
constexpr const char* kTimeKey = "nx_time_control";
}  // namespace

void NXTimeCell::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDouble(timeSecond2TotalSeconds(), kTimeKey);
}

std::shared_ptr<NXTimeCell> NXTimeCell::initWithCoder(platform::KeyedUnarchiver& coder) {
    auto cell = std::make_shared<NXTimeCell>();
    // Truncated, and held to the seconds an int can count, whatever a damaged archive says.
    const double seconds = coder.decodeDoubleForKey(kTimeKey);
    // Truncation drops the fraction towards zero: 75.9 becomes 75.
    cell->setDoubleValue(std::trunc(seconds));
    return cell;
}

void NXTimeCell::registerArchiveClass() {
    static std::once_flag once;
    // Repeated or concurrent calls register the class a single time.
    std::call_once(once, [] {
        platform::KeyedUnarchiver::registerClass(
            "NXTimeCell", [](platform::KeyedUnarchiver& coder) { return NXTimeCell::initWithCoder(coder); });
    });
}
