/*
 * Decides by comparing the machine name from uname with a fixed list of 64-bit names; a failed
 * call counts as not 64-bit.
 */
#include "platform/system/SystemInfo.h"

#include <sys/utsname.h>

#include <string_view>

namespace platform {

bool SystemInfo::is64BitProcessor() {
    struct utsname name {};
    if (::uname(&name) != 0) return false;
    std::string_view machine = name.machine;
    for (std::string_view known : {"x86_64", "aarch64", "arm64", "ppc64", "ppc64le", "s390x", "riscv64",
                                   "mips64", "sparc64", "loongarch64", "alpha", "ia64"}) {
        // Whole names are compared, so "i686" or an unlisted name gives false.
        if (machine == known) return true;
    }
    return false;
}

}  // namespace platform
