// platform::Nib: the program's windows and views are built by code registered under a name. A
// builder makes the objects and stores them in its owner's outlets (fields the owner keeps) and
// connects their actions to the owner. Loading a name for an owner builds once: the owner keeps
// what was built, and loading the same name again for that owner builds nothing new. After a
// build the owner's awakeFromNib runs. Main thread only.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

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
    // Makes a fresh owner of the class a name is built for (through the class's create() where it
    // has one, which may load the name itself); empty when that class is abstract or needs
    // arguments.
    using OwnerMaker = std::function<std::shared_ptr<NibOwner>()>;

    static void registerNib(const std::string& name, Builder builder, OwnerMaker makeOwner = {});
    // For builders that need one owner class; an owner of another class fails to load.
    template <class Owner>
    static void registerNibForOwner(const std::string& name, std::function<void(Owner&)> build) {
        OwnerMaker makeOwner;
        if constexpr (requires {
                          { Owner::create() } -> std::convertible_to<std::shared_ptr<Owner>>;
                      })
            makeOwner = [] { return Owner::create(); };
        else if constexpr (!std::is_abstract_v<Owner> && std::is_default_constructible_v<Owner>)
            makeOwner = [] { return std::make_shared<Owner>(); };
        registerNib(
            name,
            [build = std::move(build)](NibOwner& owner) {
                auto* typed = dynamic_cast<Owner*>(&owner);
                if (!typed) return false;
                build(*typed);
                return true;
            },
            std::move(makeOwner));
    }
    static bool isRegistered(const std::string& name);
    static void unregisterNib(const std::string& name);
    // Every registered name, sorted.
    static std::vector<std::string> registeredNames();
    // A fresh owner for the name, or null when the name is unknown or its owner class cannot be
    // made without arguments.
    static std::shared_ptr<NibOwner> makeOwner(const std::string& name);

    // True when the owner has what the name builds: built now, or kept from before. An unknown
    // name, a builder that refuses or throws gives false with the reason on stderr, and the
    // owner can try again later.
    static bool loadNibNamed(const std::string& name, NibOwner& owner);
};

}  // namespace platform
