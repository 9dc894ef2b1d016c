// The converter engine as its loading program meets it: the library in a bundle's fws folder and
// a vector run through its table. Shared by the engine's tests and benchmarks.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dazuruziv.h"

namespace dazuruziv {

// The table of the engine library in `bundleDir`; the library stays loaded.
inline const DNDAZuruzivInterface& loadEngine(const std::string& bundleDir) {
    std::string path = bundleDir + "/Contents/fws/dazuruziv.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error(dlerror());
    auto get = reinterpret_cast<DNGetDAZuruzivFunction>(dlsym(library, "GetDAZuruziv"));
    if (get == nullptr) throw std::runtime_error("GetDAZuruziv is missing");
    return *get();
}

// Runs a vector the way the loading program does: begin, run, end; the slot after the last
// argument holds an empty text.
inline int runEngineVector(const DNDAZuruzivInterface& table, const std::vector<std::string>& vector) {
    std::vector<std::string> texts = vector;
    texts.emplace_back();
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    table.begin();
    int result = table.run(static_cast<int>(vector.size()), argv.data());
    table.end();
    return result;
}

}  // namespace dazuruziv
