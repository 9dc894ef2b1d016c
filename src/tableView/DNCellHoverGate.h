// DNCellHoverGate: which pointer entries and exits a row acts on, for the rows that show their
// move and remove buttons on hover (file rows and DVD source rows). On a row wider than 800
// points an entry less than 0.5 s after the last one taken is dropped; an exit counts only after
// an entry that was taken. Times are the main loop's clock. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

class DNCellHoverGate {
public:
    // Whether the row acts on this entry; a taken entry is remembered.
    bool takeEntry(double rowWidth);
    // Whether the row acts on this exit: once after each taken entry.
    bool takeExit();

    // When the last entry was taken (the main loop's clock), if one was.
    std::optional<double> mouseEnterDate() const { return mouseEnterDate_; }
    // 1 between a taken entry and its exit, else 0.
    std::int32_t mouseEnterCounter() const { return mouseEnterCounter_; }

private:
    std::optional<double> mouseEnterDate_;
    std::int32_t mouseEnterCounter_ = 0;
};
