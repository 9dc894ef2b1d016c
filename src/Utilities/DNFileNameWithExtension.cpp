#include "Utilities/DNFileNameWithExtension.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace {

// The position of the dot that starts the name's extension, or npos.
std::size_t extensionDot(const std::string& name) {
    std::size_t componentStart = name.rfind('/');
    componentStart = componentStart == std::string::npos ? 0 : componentStart + 1;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot <= componentStart) return std::string::npos;
    return dot;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b),
                                                       U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace

std::string DNFileNameWithExtension(const std::string& name, const std::string& extension, int mode) {
    if (extension.empty()) return name;
    std::size_t dot = extensionDot(name);
    if (mode == 1) {
        return (dot == std::string::npos ? name : name.substr(0, dot)) + "." + extension;
    }
    if (mode == 0) {
        if (dot != std::string::npos && equalIgnoringCase(name.substr(dot + 1), extension)) return name;
        return name + "." + extension;
    }
    return name;
}

std::string DNFileNameReplacingSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}
