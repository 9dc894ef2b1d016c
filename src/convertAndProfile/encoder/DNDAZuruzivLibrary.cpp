#include "convertAndProfile/encoder/DNDAZuruzivLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "platform/foundation/FileManager.h"

namespace {

std::unique_ptr<DNDAZuruzivLibrary> failed(const std::string& reason) {
    DNLog("%s", reason.c_str());
    std::fprintf(stderr, "%s\n", reason.c_str());
    return nullptr;
}

}  // namespace

std::unique_ptr<DNDAZuruzivLibrary> DNDAZuruzivLibrary::load() {
    const std::string path = DAZuruzivLibraryPath();
    if (!platform::FileManager::fileExists(path))
        return failed("the general converter engine is missing: " + path);
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        return failed(error != nullptr ? error : "cannot load " + path);
    }
    auto getInterface = reinterpret_cast<DNGetDAZuruzivFunction>(dlsym(handle, "GetDAZuruziv"));
    const DNDAZuruzivInterface* table = getInterface != nullptr ? getInterface() : nullptr;
    if (table == nullptr || !table->begin || !table->run || !table->end || !table->stop || !table->status ||
        !table->setLogCallback || !table->mediaInfo) {
        dlclose(handle);
        return failed(path + ": the engine's entry points are missing");
    }
    return std::unique_ptr<DNDAZuruzivLibrary>(new DNDAZuruzivLibrary(handle, table));
}

DNDAZuruzivLibrary::~DNDAZuruzivLibrary() {
    close();
}

int DNDAZuruzivLibrary::close() {
    if (handle_ == nullptr) return 0;
    int result = dlclose(handle_);
    handle_ = nullptr;
    return result;
}
