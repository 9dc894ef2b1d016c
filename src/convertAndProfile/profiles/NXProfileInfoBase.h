// The adjustable settings of an output profile. Each option holds a current value (the one a
// conversion uses) and whether the user may change it; list options also hold the values offered to
// the user. Options are read from a profile file's sub-dictionaries, written back with their current
// values into the archive form of a profile, and deep-copied with the profile.
// Options carry no lock: they belong to one profile, which is changed on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class NXProfileInfoBase {
public:
    virtual ~NXProfileInfoBase() = default;

    // A new option of class T read from the dictionary; null when the value is not a dictionary.
    template <class T>
    static std::shared_ptr<T> objectWithDictonary(const platform::Value& dictionary) {
        if (!dictionary.isDictionary()) return nullptr;
        auto option = std::make_shared<T>();
        option->parserValueFromDictionary(dictionary);
        return option;
    }

    // Reads the option's keys; absent keys give the defaults. Always true.
    virtual bool parserValueFromDictionary(const platform::Value& dictionary);
    // The option's dictionary with its current value as "DefaultValue"; absent values are left out.
    virtual platform::Value valuesIntoDictionary() const = 0;
    // A deep copy of the same class; changing it leaves this option untouched.
    virtual std::shared_ptr<NXProfileInfoBase> copyWithZone() const = 0;

    const std::optional<std::string>& currentValue() const { return currentValue_; }
    void setCurrentValue(std::optional<std::string> value) { currentValue_ = std::move(value); }
    bool canCustom() const { return canCustom_; }
    void setCanCustom(bool canCustom) { canCustom_ = canCustom; }

protected:
    void copyBaseInto(NXProfileInfoBase& copy) const;

    std::optional<std::string> currentValue_;
    bool canCustom_ = false;
};

// A copy of an option with its own class, or null for no option.
template <class T>
std::shared_ptr<T> NXCopyOption(const std::shared_ptr<T>& option) {
    if (!option) return nullptr;
    return std::static_pointer_cast<T>(option->copyWithZone());
}

// An option whose value is picked from a list.
class NXOtherVideoInfoBase : public NXProfileInfoBase {
public:
    bool parserValueFromDictionary(const platform::Value& dictionary) override;
    platform::Value valuesIntoDictionary() const override;

    // The key of the value list in the option's dictionary.
    virtual std::string keyForValues() const = 0;

    const std::vector<std::string>& values() const { return values_; }
    void setValues(std::vector<std::string> values) { values_ = std::move(values); }

protected:
    void copyListInto(NXOtherVideoInfoBase& copy) const;

    std::vector<std::string> values_;
};
