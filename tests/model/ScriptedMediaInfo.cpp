// A stand-in for the media-information library that answers from a script, for stream facts no
// real file gives. The "media file" it is asked to open is the script: one answer a line,
// "<Kind> <stream number> <Parameter>=<value>", Kind being General, Video, Audio or Text. A kind has
// as many streams as its highest stream number plus one; parameters not in the script read empty.
// A script that cannot be read, or holds a line of another shape, does not open.
#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

namespace {

constexpr int kText = 1;
constexpr int kByName = 0;

struct Handle {
    std::map<std::tuple<int, std::size_t, std::string>, std::string> answers;
    std::array<std::size_t, 4> counts{};
    std::string returned;  // the last answer, kept until the next call as the library does
};

int kindNumber(const std::string& name) {
    static const std::array<const char*, 4> names = {"General", "Video", "Audio", "Text"};
    for (std::size_t kind = 0; kind < names.size(); ++kind) {
        if (name == names[kind]) return static_cast<int>(kind);
    }
    return -1;
}

bool readAnswer(const std::string& line, Handle& handle) {
    std::istringstream fields(line);
    std::string kindName;
    std::size_t stream = 0;
    std::string rest;
    if (!(fields >> kindName >> stream) || !std::getline(fields >> std::ws, rest)) return false;
    const int kind = kindNumber(kindName);
    const std::size_t equals = rest.find('=');
    if (kind < 0 || equals == std::string::npos || equals == 0) return false;
    handle.answers[{kind, stream, rest.substr(0, equals)}] = rest.substr(equals + 1);
    auto& count = handle.counts[static_cast<std::size_t>(kind)];
    count = std::max(count, stream + 1);
    return true;
}

}  // namespace

#define SCRIPTED_EXPORT extern "C" __attribute__((visibility("default")))

SCRIPTED_EXPORT void* MediaInfoA_New() {
    return new Handle;
}

SCRIPTED_EXPORT void MediaInfoA_Delete(void* handle) {
    delete static_cast<Handle*>(handle);
}

SCRIPTED_EXPORT const char* MediaInfoA_Option(void*, const char*, const char*) {
    return "";
}

SCRIPTED_EXPORT std::size_t MediaInfoA_Open(void* handle, const char* path) {
    std::ifstream script(path);
    if (!script) return 0;
    Handle read;
    for (std::string line; std::getline(script, line);) {
        if (!line.empty() && !readAnswer(line, read)) return 0;
    }
    *static_cast<Handle*>(handle) = std::move(read);
    return 1;
}

SCRIPTED_EXPORT const char* MediaInfoA_Get(void* handle, int kind, std::size_t stream, const char* parameter,
                                           int infoKind, int searchKind) {
    auto& self = *static_cast<Handle*>(handle);
    self.returned.clear();
    if (infoKind != kText || searchKind != kByName) return self.returned.c_str();
    auto answer = self.answers.find({kind, stream, parameter});
    if (answer != self.answers.end()) self.returned = answer->second;
    return self.returned.c_str();
}

SCRIPTED_EXPORT std::size_t MediaInfoA_Count_Get(void* handle, int kind, std::size_t) {
    const auto& counts = static_cast<Handle*>(handle)->counts;
    return kind >= 0 && static_cast<std::size_t>(kind) < counts.size()
               ? counts[static_cast<std::size_t>(kind)]
               : 0;
}
