// platform::DynamicLibrary: a shared library opened at run time and the symbols looked up in it.
// Every symbol is bound when the library opens (a library that cannot work fails there, with the
// loader's reason, rather than at some later call) and none is offered to libraries opened after
// it. The library closes with its last owner: the object is movable, not copyable.
//
// Threads: one object is used by one thread at a time; separate objects, even of the same file,
// may be used on separate threads. A symbol looked up may be called from any thread while the
// library is open. The error text belongs to the object, so another thread's failure never
// replaces it.
#pragma once

#include <string>

namespace platform {

class DynamicLibrary {
public:
    // Nothing open.
    DynamicLibrary() = default;
    // Opens the file at the path, or the library of that name in the system's library folders.
    // isOpen() tells whether it worked and errorString() why not.
    explicit DynamicLibrary(const std::string& fileOrName);
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    // The address of the named symbol; null, with the reason in errorString(), when the library is
    // not open or does not export it.
    void* symbol(const std::string& name);
    // The named function as the given function pointer type; null as for symbol().
    template <class Function>
    Function function(const std::string& name) {
        return reinterpret_cast<Function>(symbol(name));
    }
    // Closes the library now; later lookups fail. False, with the reason kept, when the loader
    // refused; closing what is not open does nothing and answers true.
    bool close();
    // The reason of the last failure of this object; empty while nothing has failed.
    const std::string& errorString() const { return errorString_; }

private:
    void* handle_ = nullptr;
    std::string name_;
    std::string errorString_;
};

}  // namespace platform
