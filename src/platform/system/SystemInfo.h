// platform::SystemInfo: facts about the machine the program runs on. Safe on any thread.
#pragma once

namespace platform {

class SystemInfo {
public:
    // Whether the processor runs 64-bit code (from the kernel's machine name).
    static bool is64BitProcessor();
};

}  // namespace platform
