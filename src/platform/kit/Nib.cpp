/*
 * Keeps a process-wide map from interface names to the code that builds them, and runs that code
 * once per owner and name. loadNibNamed looks the name up, runs the builder on the owner, records
 * the name in the owner and then calls awakeFromNib. A failure before the name is recorded leaves
 * it unloaded, so a later call tries again.
 */
#include "platform/kit/Nib.h"

#include <cstdio>
#include <exception>
#include <map>

namespace platform {

namespace {

struct Entry {
    Nib::Builder build;
    Nib::OwnerMaker makeOwner;
};

// Created on first use, so registrations made by static initialisers elsewhere work whatever order
// those run in.
std::map<std::string, Entry>& registry() {
    static std::map<std::string, Entry> entries;
    return entries;
}

}  // namespace

void Nib::registerNib(const std::string& name, Builder builder, OwnerMaker makeOwner) {
    if (builder)
        registry()[name] = Entry{std::move(builder), std::move(makeOwner)};
    else
        registry().erase(name);
}

bool Nib::isRegistered(const std::string& name) {
    return registry().count(name) != 0;
}

void Nib::unregisterNib(const std::string& name) {
    registry().erase(name);
}

std::vector<std::string> Nib::registeredNames() {
    std::vector<std::string> names;
    for (const auto& entry : registry()) names.push_back(entry.first);
    return names;
}

std::shared_ptr<NibOwner> Nib::makeOwner(const std::string& name) {
    auto it = registry().find(name);
    if (it == registry().end() || !it->second.makeOwner) return nullptr;
    return it->second.makeOwner();
}

bool Nib::loadNibNamed(const std::string& name, NibOwner& owner) {
    if (owner.hasLoadedNib(name)) return true;
    auto it = registry().find(name);
    if (it == registry().end()) {
        std::fprintf(stderr, "cannot load the interface \"%s\": nothing builds it\n", name.c_str());
        return false;
    }
    const Builder builder = it->second.build;  // a builder may register others while it runs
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
    // Recorded before awakeFromNib, so loading the same name from within it returns true instead
    // of building again.
    owner.loaded_.insert(name);
    owner.awakeFromNib();
    return true;
}

}  // namespace platform
