// platform::Nib: the program's windows and views are built by code registered under a name. A
// builder makes the objects and stores them in its owner's outlets (fields the owner keeps) and
// connects their actions to the owner. Loading a name for an owner builds once: the owner keeps
// what was built, and loading the same name again for that owner builds nothing new. After a
// build the owner's awakeFromNib runs. Main thread only.
#pragma once

#include <functional>
#include <set>
#include <string>

namespace platform {

class NibOwner {
public:
    virtual ~NibOwner() = default;
    // After a builder has set the outlets.
    virtual void awakeFromNib() {}
    bool hasLoadedNib(const std::string& name) const { return loaded_.count(name) != 0; }

private:
    friend class Nib;
    std::set<std::string> loaded_;
};

class Nib {
public:
    // Returns false when it cannot build for this owner.
    using Builder = std::function<bool(NibOwner& owner)>;

    static void registerNib(const std::string& name, Builder builder);
    // For builders that need one owner class; an owner of another class fails to load.
    template <class Owner>
    static void registerNibForOwner(const std::string& name, std::function<void(Owner&)> build) {
        registerNib(name, [build = std::move(build)](NibOwner& owner) {
            auto* typed = dynamic_cast<Owner*>(&owner);
            if (!typed) return false;
            build(*typed);
            return true;
        });
    }
    static bool isRegistered(const std::string& name);
    static void unregisterNib(const std::string& name);

    // True when the owner has what the name builds: built now, or kept from before. An unknown
    // name, a builder that refuses or throws gives false with the reason on stderr, and the
    // owner can try again later.
    static bool loadNibNamed(const std::string& name, NibOwner& owner);
};

}  // namespace platform
