/*
 * Stores filter inputs by key and makes filters by name from a process-wide registry. A lookup by
 * name copies the registered constructor under the registry's lock, runs it after unlocking, and
 * then has the new filter set its defaults. The typed getters treat a missing key and a value of
 * another type alike. The registry is locked, but a filter's own inputs are not, so a filter
 * shared between threads needs outside locking.
 */
#include "platform/graphics/ImageFilter.h"

#include <algorithm>
#include <mutex>

#include "platform/graphics/BuiltinFilters.h"

namespace platform {

// Setting the monostate removes the key, so inputKeys lists only keys that hold a value.
void ImageFilter::setValue(const std::string& key, FilterValue value) {
    if (std::holds_alternative<std::monostate>(value))
        inputs_.erase(key);
    else
        inputs_[key] = std::move(value);
}

FilterValue ImageFilter::valueForKey(const std::string& key) const {
    const auto found = inputs_.find(key);
    return found == inputs_.end() ? FilterValue{} : found->second;
}

// The fallback also answers for a value of another type: a vector stored under "inputTime" with a
// fallback of 0.5 gives 0.5.
double ImageFilter::numberForKey(const std::string& key, double fallback) const {
    const auto found = inputs_.find(key);
    if (found == inputs_.end()) return fallback;
    const double* number = std::get_if<double>(&found->second);
    return number ? *number : fallback;
}

FilterVector ImageFilter::vectorForKey(const std::string& key) const {
    const auto found = inputs_.find(key);
    if (found == inputs_.end()) return {};
    const FilterVector* vector = std::get_if<FilterVector>(&found->second);
    return vector ? *vector : FilterVector{};
}

FilterImage ImageFilter::imageForKey(const std::string& key) const {
    const auto found = inputs_.find(key);
    if (found == inputs_.end()) return nullptr;
    const FilterImage* image = std::get_if<FilterImage>(&found->second);
    return image ? *image : nullptr;
}

std::vector<std::string> ImageFilter::inputKeys() const {
    std::vector<std::string> keys;
    keys.reserve(inputs_.size());
    for (const auto& [key, value] : inputs_) keys.push_back(key);
    return keys;
}

void ImageFilter::setDefaults() {
    inputs_.clear();
}

namespace {

struct Registration {
    ImageFilterRegistry::Constructor constructor;
    ImageFilterRegistry::Attributes attributes;
};

// The registry, with the built-in filters in it from the start: registering them here rather
// than through registerFilterName keeps a program's own registration under a built-in name from
// being overwritten later.
struct Registry {
    std::mutex mutex;
    std::map<std::string, Registration> filters;  // guarded by mutex

    Registry() {
        // No lock is needed, because this runs while registry() initialises its static instance
        // and other threads wait for that. Calling registerFilterName from here would enter
        // registry() again during that initialisation.
        registerBuiltinFilters([this](const std::string& name, ImageFilterRegistry::Constructor constructor,
                                      ImageFilterRegistry::Attributes attributes) {
            filters[name] = {std::move(constructor), std::move(attributes)};
        });
    }
};

Registry& registry() {
    static auto* instance = new Registry;  // never destroyed: filters may be made during exit
    return *instance;
}

}  // namespace

void ImageFilterRegistry::registerFilterName(const std::string& name, Constructor constructor,
                                             Attributes attributes) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Replacing an entry affects later lookups only; filters already made are separate objects.
    r.filters[name] = {std::move(constructor), std::move(attributes)};
}

std::shared_ptr<ImageFilter> ImageFilterRegistry::filterWithName(const std::string& name) {
    Constructor constructor;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto found = r.filters.find(name);
        if (found == r.filters.end()) return nullptr;
        // Copied, because another thread may replace the entry once the lock is released.
        constructor = found->second.constructor;
    }
    // Made outside the lock, so that a constructor may use the registry itself.
    std::shared_ptr<ImageFilter> filter = constructor ? constructor(name) : nullptr;
    // Called on the finished object, so a subclass's override runs; a virtual call in the base
    // constructor would not reach it.
    if (filter) filter->setDefaults();
    return filter;
}

std::optional<ImageFilterRegistry::Attributes> ImageFilterRegistry::attributesOfFilter(
    const std::string& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.filters.find(name);
    if (found == r.filters.end()) return std::nullopt;
    // The copy is made before the lock is released, so the caller holds nothing that a later
    // registration could change.
    return found->second.attributes;
}

std::vector<std::string> ImageFilterRegistry::filterNamesInCategory(const std::string& category) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& [name, registration] : r.filters) {
        const auto& categories = registration.attributes.categories;
        if (std::find(categories.begin(), categories.end(), category) != categories.end())
            names.push_back(name);
    }
    return names;
}

}  // namespace platform
