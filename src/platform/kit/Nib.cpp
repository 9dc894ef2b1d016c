#include "platform/kit/Nib.h"

#include <cstdio>
#include <exception>
#include <map>

namespace platform {

namespace {

std::map<std::string, Nib::Builder>& registry() {
    static std::map<std::string, Nib::Builder> builders;
    return builders;
}

}  // namespace

void Nib::registerNib(const std::string& name, Builder builder) {
    if (builder)
        registry()[name] = std::move(builder);
    else
        registry().erase(name);
}

bool Nib::isRegistered(const std::string& name) {
    return registry().count(name) != 0;
}

void Nib::unregisterNib(const std::string& name) {
    registry().erase(name);
}

bool Nib::loadNibNamed(const std::string& name, NibOwner& owner) {
    if (owner.hasLoadedNib(name)) return true;
    auto it = registry().find(name);
    if (it == registry().end()) {
        std::fprintf(stderr, "cannot load the interface \"%s\": nothing builds it\n", name.c_str());
        return false;
    }
    const Builder builder = it->second;  // a builder may register others while it runs
    try {
        if (!builder(owner)) {
            std::fprintf(stderr, "cannot load the interface \"%s\": its builder does not take this owner\n",
                         name.c_str());
            return false;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot load the interface \"%s\": %s\n", name.c_str(), e.what());
        return false;
    }
    owner.loaded_.insert(name);
    owner.awakeFromNib();
    return true;
}

}  // namespace platform
