#include "model/MediaInfo.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Utilities/DNLogger.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UTF8Text.h"

namespace {

constexpr const char* kLibraryName = "libmediainfo.so.0";
constexpr int kInfoText = 1;
constexpr int kSearchByName = 0;

// Switches the calling thread to a UTF-8 character-type locale for the life of the guard.
class Utf8Scope {
public:
    Utf8Scope() {
        static const locale_t utf8 = [] {
            locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
            return made ? made : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t(nullptr));
        }();
        if (utf8) previous_ = uselocale(utf8);
    }
    ~Utf8Scope() {
        if (previous_) uselocale(previous_);
    }
    Utf8Scope(const Utf8Scope&) = delete;
    Utf8Scope& operator=(const Utf8Scope&) = delete;

private:
    locale_t previous_ = locale_t(nullptr);
};

template <class Fn>
bool lookUp(platform::DynamicLibrary& library, const char* name, Fn& fn) {
    fn = library.function<Fn>(name);
    return fn != nullptr;
}

std::atomic<std::chrono::milliseconds> gOpenTimeLimit{std::chrono::milliseconds(8000)};

// An opening handed to its own thread; whoever finishes last deletes the handle when the caller
// gave up on it.
struct Opening {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    bool opened = false;
};

// The name the library is given for a file. It takes names as UTF-8 text and opens the file by the
// name it made of that text, so a name of other bytes (a Latin-1 desktop's "M\xfcller.mp4") never
// reaches the file system: such a file is opened here, by its bytes, and the library reads it
// through the descriptor's name. Only the library's own file-name fields tell the difference.
class LibraryFileName {
public:
    explicit LibraryFileName(const std::string& path) : name_(path) {
        if (platform::isValidUTF8(path)) return;
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ >= 0) name_ = "/proc/self/fd/" + std::to_string(descriptor_);
    }
    ~LibraryFileName() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    LibraryFileName(const LibraryFileName&) = delete;
    LibraryFileName& operator=(const LibraryFileName&) = delete;
    const char* c_str() const { return name_.c_str(); }

private:
    std::string name_;
    int descriptor_ = -1;
};

std::string sharedLibraryLocation() {
    std::string bundled = platform::FileManager::appendingPathComponent(
        platform::Bundle::main().frameworksPath(), kLibraryName);
    return platform::FileManager::fileExists(bundled) ? bundled : std::string(kLibraryName);
}

}  // namespace

const MediaInfoLibrary& MediaInfoLibrary::shared() {
    static const MediaInfoLibrary* library = [] {
        auto* made = new MediaInfoLibrary(sharedLibraryLocation());
        if (!made->isLoaded()) {
            DNLog("Load dylib error: %s", made->loadError().c_str());
            std::fprintf(stderr, "Load dylib error: %s\n", made->loadError().c_str());
        }
        return made;
    }();
    return *library;
}

MediaInfoLibrary::MediaInfoLibrary(const std::string& fileOrName) : library_(fileOrName) {
    if (!library_.isOpen()) {
        loadError_ = library_.errorString();
        return;
    }
    bool found = lookUp(library_, "MediaInfoA_New", new_) && lookUp(library_, "MediaInfoA_Delete", delete_) &&
                 lookUp(library_, "MediaInfoA_Open", open_) && lookUp(library_, "MediaInfoA_Get", get_) &&
                 lookUp(library_, "MediaInfoA_Count_Get", countGet_) &&
                 lookUp(library_, "MediaInfoA_Option", option_);
    if (!found) {
        loadError_ = library_.errorString();
        library_.close();
        return;
    }
    loaded_ = true;
}

MediaInfo::MediaInfo(const MediaInfoLibrary& library) : library_(library) {
    if (!library_.isLoaded()) return;
    Utf8Scope utf8;
    handle_ = library_.new_();
    // Without the legacy fields every codec name and code would read empty.
    if (handle_) library_.option_(handle_, "Legacy", "1");
}

MediaInfo::~MediaInfo() {
    if (handle_) library_.delete_(handle_);
}

std::chrono::milliseconds MediaInfo::openTimeLimit() {
    return gOpenTimeLimit.load();
}

void MediaInfo::setOpenTimeLimit(std::chrono::milliseconds limit) {
    gOpenTimeLimit.store(limit);
}

bool MediaInfo::open(const std::string& path) {
    if (!handle_) return false;
    auto opening = std::make_shared<Opening>();
    std::thread([opening, &library = library_, handle = handle_, path] {
        bool opened;
        {
            Utf8Scope utf8;
            const LibraryFileName name(path);
            opened = library.open_(handle, name.c_str()) != 0;
        }
        std::lock_guard guard(opening->mutex);
        opening->done = true;
        opening->opened = opened;
        if (opening->abandoned) library.delete_(handle);
        opening->finished.notify_all();
    }).detach();

    std::unique_lock lock(opening->mutex);
    if (!opening->finished.wait_for(lock, gOpenTimeLimit.load(), [&] { return opening->done; })) {
        opening->abandoned = true;
        handle_ = nullptr;
        DNLog("The media information of %s was not read within the time limit.", path.c_str());
        return false;
    }
    return opening->opened;
}

std::string MediaInfo::get(MediaInfoStreamKind kind, std::size_t streamNumber,
                           const std::string& parameter) const {
    if (!handle_) return {};
    Utf8Scope utf8;
    const char* value = library_.get_(handle_, static_cast<int>(kind), streamNumber, parameter.c_str(),
                                      kInfoText, kSearchByName);
    return value ? std::string(value) : std::string();
}

std::size_t MediaInfo::count(MediaInfoStreamKind kind) const {
    if (!handle_) return 0;
    Utf8Scope utf8;
    return library_.countGet_(handle_, static_cast<int>(kind), static_cast<std::size_t>(-1));
}
