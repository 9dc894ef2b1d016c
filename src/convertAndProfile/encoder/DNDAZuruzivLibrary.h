// One loaded reference to the general converter engine library, for one conversion or one job.
// The loader keeps the library mapped while any reference is open, so the adapter's conversion
// and the one-shot jobs may hold references at the same time. Internal to the adapter.
#pragma once

#include <memory>

#include "dazuruziv.h"

class DNDAZuruzivLibrary {
public:
    // Null when the library is missing, cannot be loaded or lacks its entry points; the reason
    // has then been logged and written to standard error.
    static std::unique_ptr<DNDAZuruzivLibrary> load();

    ~DNDAZuruzivLibrary();
    DNDAZuruzivLibrary(const DNDAZuruzivLibrary&) = delete;
    DNDAZuruzivLibrary& operator=(const DNDAZuruzivLibrary&) = delete;

    const DNDAZuruzivInterface& interface() const { return *interface_; }
    // Closes the reference now; the loader's result (0 on success). Later calls answer 0.
    int close();

private:
    DNDAZuruzivLibrary(void* handle, const DNDAZuruzivInterface* interface)
        : handle_(handle), interface_(interface) {}

    void* handle_;
    const DNDAZuruzivInterface* interface_;
};
