/*
 * Wraps one dlopen() handle, with failures kept as text instead of thrown. A null handle means
 * nothing is open, and lookups then fail with a message. The text describes the latest failure; a
 * later success does not clear it.
 */
#include "platform/foundation/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

namespace {

// dlerror() answers once and then forgets, so the text is taken at the failure itself.
std::string loaderError(const std::string& fallback) {
    const char* error = dlerror();
    return error != nullptr ? std::string(error) : fallback;
}

}  // namespace

DynamicLibrary::DynamicLibrary(const std::string& fileOrName) : name_(fileOrName) {
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded later.
    handle_ = dlopen(fileOrName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) errorString_ = loaderError("cannot open " + fileOrName);
}

DynamicLibrary::~DynamicLibrary() {
    close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      name_(std::move(other.name_)),
      errorString_(std::move(other.errorString_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        name_ = std::move(other.name_);
        errorString_ = std::move(other.errorString_);
    }
    return *this;
}

void* DynamicLibrary::symbol(const std::string& name) {
    if (handle_ == nullptr) {
        errorString_ = name_.empty() ? "no library is open to look up " + name
                                     : name_ + " is not open to look up " + name;
        return nullptr;
    }
    // Discards any older message, so that the one read below belongs to this lookup.
    dlerror();
    void* address = dlsym(handle_, name.c_str());
    if (address == nullptr) errorString_ = loaderError(name_ + ": no symbol " + name);
    return address;
}

bool DynamicLibrary::close() {
    if (handle_ == nullptr) return true;
    // Cleared before closing, so a failed close is not tried again by the destructor.
    void* handle = std::exchange(handle_, nullptr);
    if (dlclose(handle) == 0) return true;
    errorString_ = loaderError("cannot close " + name_);
    return false;
}

}  // namespace platform
