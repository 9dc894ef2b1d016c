/*
 * Keeps one set of transition filters for the process and finds them by code or by name.
 * instance() makes the registry under a mutex; the constructor tries each name of a table and
 * stores the filters it gets, and later lookups only read that map. A code leads to a name through
 * a second table and from there to the shared filter, so callers asking for the same code get the
 * same object; independentFilterWithType() copies it for those who want to change it. The
 * program's own filters are registered with the platform's lookup right before they are requested
 * from it.
 */
#include "shared/slideshowRender/NXEffectManager.h"

#include <cstring>
#include <exception>
#include <random>

#include "platform/foundation/Bundle.h"
#include "shared/slideshowRender/NXFadeFilter.h"
#include "shared/slideshowRender/NXImplosionFilter.h"
#include "shared/slideshowRender/NXMoveFilter.h"
#include "shared/slideshowRender/NXPushFilter.h"
#include "shared/slideshowRender/NXRotationFilter.h"
#include "shared/slideshowRender/NXTileInFilter.h"
#include "shared/slideshowRender/NXTileOutFilter.h"
#include "shared/slideshowRender/NXTwirlFilter.h"

namespace {

// The filters of the registry, in the order they are made.
constexpr const char* kRegistryFilterNames[] = {
    "CIBarsSwipeTransition",  "CIDissolveTransition", "CIFlashTransition",    "CIPageCurlTransition",
    "CIRippleTransition",     "CISwipeTransition",    "CIModTransition",      "NXPushTransform",
    "NXMoveTransform",        "NXTwirlTransform",     "NXImplosionTransform", "NXFadeTransform",
    "NXTileInTransform",      "NXTileOutTransform",   "NXRotationFilter",     "CIAffineTransform",
    "CISourceOverCompositing"};

// The filter name of each transition code 0 to 17.
constexpr const char* kFilterNameOfType[] = {
    "CIBarsSwipeTransition", "CIDissolveTransition", "CIFlashTransition",    "CIRippleTransition",
    "CISwipeTransition",     "CIModTransition",      "CIPageCurlTransition", "NXPushTransform",
    "NXMoveTransform",       "NXTwirlTransform",     "NXImplosionTransform", "NXFadeTransform",
    "NXTileOutTransform",    "NXTileInTransform",    "NXRotationFilter",     "NXRotationFilter",
    "NXRotationFilter",      "NXRotationFilter"};
// Bounds the index into kFilterNameOfType and the random draw, so it must equal the length of that
// table: too large reads past its end, too small hides codes.
constexpr std::int32_t kTransitionCount = 18;
constexpr std::int32_t kFirstRotationType = 14;
// Lies outside the table on purpose of the lookup: it is tested before the range check, while 18
// gives null.
constexpr std::int32_t kRandomType = 19;

// The program's own transitions: the name the registry knows each by, how the class makes itself
// known to the platform's filter lookup, and the name it is registered under there.
struct OwnFilter {
    const char* name;
    void (*registerFilter)();
    const char* registeredName;
};
// The rotation transition is known here (and to the slideshow settings and the chooser) by its class
// name, "NXRotationFilter", while the class registers itself as "NXRotationTransform"; the registry
// asks the lookup for the registered name, so that both names lead to the same filter and the
// platform's list of filters holds it once.
constexpr OwnFilter kOwnFilters[] = {
    {"NXPushTransform", &NXPushFilter::registerFilter, NXPushFilter::kFilterName},
    {"NXMoveTransform", &NXMoveFilter::registerFilter, NXMoveFilter::kFilterName},
    {"NXTwirlTransform", &NXTwirlFilter::registerFilter, NXTwirlFilter::kFilterName},
    {"NXImplosionTransform", &NXImplosionFilter::registerFilter, NXImplosionFilter::kFilterName},
    {"NXFadeTransform", &NXFadeFilter::registerFilter, NXFadeFilter::kFilterName},
    {"NXTileInTransform", &NXTileInFilter::registerFilter, NXTileInFilter::kFilterName},
    {"NXTileOutTransform", &NXTileOutFilter::registerFilter, NXTileOutFilter::kFilterName},
    {"NXRotationFilter", &NXRotationFilter::registerFilter, NXRotationFilter::kFilterName},
};

// A local static is made on first use, and thread-safely, so the registry can be requested even
// while other static objects are being initialised.
std::mutex& managerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Touched only with managerMutex() held.
std::shared_ptr<NXEffectManager>& sharedManager() {
    static std::shared_ptr<NXEffectManager> manager;
    return manager;
}

platform::FilterImage resourceImage(const char* name, const char* type) {
    const std::string path = platform::Bundle::main().pathForResource(name, type);
    if (path.empty()) return nullptr;
    platform::PixelImage picture = platform::PixelImage::fromFile(path);
    if (picture.isEmpty()) return nullptr;
    return std::make_shared<const platform::PixelImage>(std::move(picture));
}

}  // namespace

std::shared_ptr<NXEffectManager> NXEffectManager::instance() {
    std::lock_guard lock(managerMutex());
    auto& manager = sharedManager();
    // The lock is held while the registry is made, so a second thread waits and gets the finished
    // one. The constructor must therefore not call instance(). It is private, which rules out
    // std::make_shared.
    if (!manager) manager.reset(new NXEffectManager());
    return manager;
}

void NXEffectManager::endManager() {
    // Declared outside the locked block, so that if this was the last holder the registry and its
    // filters are destroyed after the mutex is free. The move leaves the shared pointer null, and
    // the next instance() makes a new registry.
    std::shared_ptr<NXEffectManager> released;
    {
        std::lock_guard lock(managerMutex());
        released = std::move(sharedManager());
    }
}

NXEffectManager::NXEffectManager() {
    for (const char* name : kRegistryFilterNames) {
        // A filter that is not offered gets no entry, and lookups of it give null.
        if (Filter filter = filterWithName(name)) {
            filter->setDefaults();
            // Stored under the registry's name, not the one the filter is registered under, so
            // "NXRotationFilter" is found as the code table spells it.
            filters_[name] = std::move(filter);
        }
    }
    // For users who take the shared ripple filter without going through ripple(), which sets the
    // shading itself.
    if (Filter ripple = filterWithCIName("CIRippleTransition")) {
        if (platform::FilterImage shading = shadingImage()) ripple->setValue("inputShadingImage", shading);
    }
    mediaTimeFunc_ = NXMediaTimeFunction::timeFunctionWithType(4);
}

NXEffectManager::Filter NXEffectManager::filterWithNXType(std::int32_t type) {
    if (type == kRandomType) return filterWithRandom();
    if (type < 0 || type >= kTransitionCount) return nullptr;
    try {
        return filterWithCIName(kFilterNameOfType[type]);
    } catch (const std::exception&) {
        return nullptr;
    }
}

NXEffectManager::Filter NXEffectManager::filterWithRandom() {
    // One generator per thread, seeded once, so drawing needs no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    // The remainder is 0 to 17 and never 19, so the call back into filterWithNXType() cannot
    // recurse again; a draw of 40 gives code 4, the swipe. The result is null if the drawn filter
    // is not in the registry.
    return filterWithNXType(static_cast<std::int32_t>(generator() % kTransitionCount));
}

NXEffectManager::Filter NXEffectManager::filterWithCIName(const std::string& name) const {
    const auto found = filters_.find(name);
    return found == filters_.end() ? nullptr : found->second;
}

NXEffectManager::Filter NXEffectManager::independentFilterWithType(std::int32_t type) {
    // This turns away 19 as well: the shared filter would be a random one, and the mode computed
    // below would be 5.
    if (type < 0 || type >= kTransitionCount) return nullptr;
    const Filter shared = instance()->filterWithNXType(type);
    if (!shared) return nullptr;
    Filter copy = shared->copy();
    // The shared rotation filter holds the mode of its last user, so the copy gets its own: code
    // 16 gives mode 2.
    if (type >= kFirstRotationType)
        copy->setValue("inputMode", static_cast<double>(type - kFirstRotationType));
    return copy;
}

NXEffectManager::Filter NXEffectManager::filterWithName(const std::string& name) {
    for (const OwnFilter& own : kOwnFilters) {
        if (name == own.name) {
            // Must come before the lookup, which finds the filter by its registered name. It runs
            // at each request, so registering twice has to be harmless.
            own.registerFilter();
            return platform::ImageFilterRegistry::filterWithName(own.registeredName);
        }
    }
    return platform::ImageFilterRegistry::filterWithName(name);
}

platform::FilterImage NXEffectManager::shadingImage() {
    return resourceImage("NXI2VShading", "tiff");
}

platform::FilterImage NXEffectManager::blankImage() {
    return resourceImage("NXI2VBlank", "jpg");
}
