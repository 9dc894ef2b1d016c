/*
 * Turns a text/uri-list into local file paths, in line order and with repeats kept. Each line goes
 * to localPath, which trims it, checks the scheme and host, cuts off a query or fragment and then
 * decodes the percent escapes. A line that fails a step gives no path, and the lines after it are
 * still read.
 */
#include "platform/kit/DraggingInfo.h"

#include <cctype>
#include <optional>
#include <sstream>

#include "platform/foundation/ASCIICase.h"

namespace platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A digit past the end of the string counts as a bad one, so a trailing "%4" rejects the
        // whole path.
        const int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
        const int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, the code of '/'.
        const char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

std::optional<std::string> localPath(std::string uri) {
    while (!uri.empty() && (uri.back() == '\r' || uri.back() == ' ' || uri.back() == '\t')) uri.pop_back();
    size_t start = 0;
    while (start < uri.size() && (uri[start] == ' ' || uri[start] == '\t')) ++start;
    uri.erase(0, start);
    if (uri.empty() || uri[0] == '#') return std::nullopt;
    const std::string scheme = "file:";
    if (uri.size() < scheme.size()) return std::nullopt;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (lowercaseASCII(uri[i]) != scheme[i]) return std::nullopt;
    std::string rest = uri.substr(scheme.size());
    if (rest.rfind("//", 0) == 0) {
        // The search starts after the two slashes: in "//localhost/a" it finds 11, so the host is
        // the 9 characters from 2 and rest becomes "/a".
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) return std::nullopt;
        const std::string host = rest.substr(2, slash - 2);
        if (!host.empty() && host != "localhost") return std::nullopt;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    // A query or fragment is not part of a file's name.
    if (const size_t mark = rest.find_first_of("?#"); mark != std::string::npos) rest.erase(mark);
    // Decoding comes after the cut, so an escaped "%3F" or "%23" stays in the name as '?' or '#'.
    return percentDecoded(rest);
}

}  // namespace

std::vector<std::string> filenamesFromURIList(const std::string& uriList) {
    std::vector<std::string> paths;
    std::istringstream lines(uriList);
    std::string line;
    while (std::getline(lines, line)) {
        if (auto path = localPath(line)) paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace platform
