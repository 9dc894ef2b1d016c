// The frame operations of the transition registry: each configures the shared filter of its
// transition and returns the picture between two pictures at a progress.
#include <cmath>
#include <numbers>

#include "shared/slideshowRender/NXEffectManager.h"

using platform::FilterImage;
using platform::FilterVector;
using platform::ImageFilter;

namespace {

// A null picture counts as 0 wide, so a centre or extent built from it falls to the origin and
// nothing is dereferenced.
double widthOf(const FilterImage& image) {
    return image ? image->width() : 0.0;
}

double heightOf(const FilterImage& image) {
    return image ? image->height() : 0.0;
}

// The middle of the picture's extent, as the centred transitions take it.
FilterVector centreOf(const FilterImage& image) {
    // A picture of 1920 by 1080 gives (960, 540).
    return {widthOf(image) / 2, heightOf(image) / 2};
}

}  // namespace

// Neither end of the progress range runs a filter: there the result is one of the two pictures
// itself, whatever the transition.
FilterImage NXEffectManager::effectImageWithFromImage(const FilterImage& from, const FilterImage& to,
                                                      std::int32_t type, float progress) {
    // The test is negated because a comparison with NaN is false; a plain `progress < 0.0001f`
    // would let NaN through to the filters.
    if (!(progress >= 0.0001f)) return from;  // NaN included
    if (progress > 0.9999f) return to;
    if (!to) return from;
    // A transition needs both pictures; without a source the target is the best there is.
    if (!from) return to;
    // The codes must mean the same here as in kFilterNameOfType (NXEffectManager.cpp). Codes 12
    // and 13 have filters there but no frame operation, so they cut to the target as soon as
    // progress reaches 0.0001.
    switch (type) {
        case 0:
        // filterWithNXType() draws a random filter for 19. A draw here would be repeated at each
        // call and could change the transition between two frames, so 19 is fixed to the bars
        // swipe.
        case 19:
            return barSwipe(from, to, progress);
        case 1:
            return dissolve(from, to, progress);
        case 2:
            return flash(from, to, progress);
        case 3:
            return ripple(from, to, progress);
        case 4:
            return swipe(from, to, progress);
        case 5:
            return mod(from, to, progress);
        case 6:
            return pageCurl(from, to, progress);
        case 7:
            return push(from, to, progress);
        case 8:
            return moveIn(from, to, progress);
        case 9:
            return twirl(from, to, progress);
        case 10:
            return implosion(from, to, progress);
        case 11:
            return fade(from, to, progress);
        case 14:
        case 15:
        case 16:
        case 17:
            // Codes 14 to 17 become modes 0 to 3, the same subtraction as in
            // independentFilterWithType().
            return rotation(from, to, progress, type - 14);
        default:
            return to;
    }
}

FilterImage NXEffectManager::render(const std::string& name, const FilterImage& from, const FilterImage& to,
                                    float p, const FilterImage& whenMissing, const Configure& firstUse,
                                    const Configure& everyFrame) {
    // Looked up before locking: the map does not change once the registry is made.
    const Filter filter = filterWithCIName(name);
    if (!filter) return whenMissing;
    // Held until outputImage() has returned, so that another thread cannot change the shared
    // filter between its inputs and its picture. One mutex serves all filters, and the callbacks
    // run under it: a callback that called a frame operation would deadlock.
    std::lock_guard lock(renderMutex_);
    // insert().second is true only when the name is new, so this setup runs once per registry.
    // Without a `firstUse` the filter is not reset and its name is not recorded.
    if (firstUse && firstUseDone_.insert(name).second) {
        filter->setDefaults();
        firstUse(*filter);
    }
    // Set at every call, because the filter still holds the pictures of its last user.
    filter->setValue("inputImage", from);
    filter->setValue("inputTargetImage", to);
    filter->setValue("inputTime", static_cast<double>(p));
    // Runs after the common inputs so that it can replace them; ripple() relies on this for
    // inputTime.
    if (everyFrame) everyFrame(*filter);
    return filter->outputImage();
}

FilterImage NXEffectManager::barSwipe(const FilterImage& from, const FilterImage& to, float p) {
    return render("CIBarsSwipeTransition", from, to, p, nullptr, [](ImageFilter& filter) {
        // These values depend on neither picture nor progress, so setting them once is enough: the
        // shared filter keeps them.
        filter.setValue("inputAngle", std::numbers::pi);
        filter.setValue("inputWidth", 50.0);
        filter.setValue("inputBarOffset", 100.0);
    });
}

FilterImage NXEffectManager::dissolve(const FilterImage& from, const FilterImage& to, float p) {
    return render("CIDissolveTransition", from, to, p, to, nullptr);
}

FilterImage NXEffectManager::flash(const FilterImage& from, const FilterImage& to, float p) {
    // The centre is set for each frame, as the next source may have another size. Capturing `from`
    // by reference is sound because render() calls the function before it returns.
    return render("CIFlashTransition", from, to, p, nullptr, nullptr,
                  [&from](ImageFilter& filter) { filter.setValue("inputCenter", centreOf(from)); });
}

FilterImage NXEffectManager::ripple(const FilterImage& from, const FilterImage& to, float p) {
    const auto firstUse = [](ImageFilter& filter) {
        // Set here although the constructor did so too: render() restores the defaults just
        // before, which may drop it. Being first-use setup, it also spares reading the file for
        // each frame.
        filter.setValue("inputShadingImage", shadingImage());
        filter.setValue("inputWidth", 80.0);
        filter.setValue("inputScale", 30.0);
    };
    // The ring eases in and out over each whole step of progress.
    const double eased = (1 - std::cos(std::numbers::pi * std::fmod(static_cast<double>(p), 1.0))) / 2;
    // Progress 0.25 gives about 0.146, 0.5 gives 0.5 and 0.75 about 0.854. A `p` of exactly 1
    // wraps to 0, the start of the ring; effectImageWithFromImage() returns the target before that
    // can happen.
    return render("CIRippleTransition", from, to, p, nullptr, firstUse, [&from, eased](ImageFilter& filter) {
        filter.setValue("inputCenter", centreOf(from));
        // Replaces the linear progress that render() has just set.
        filter.setValue("inputTime", eased);
    });
}

FilterImage NXEffectManager::swipe(const FilterImage& from, const FilterImage& to, float p) {
    return render("CISwipeTransition", from, to, p, nullptr,
                  [](ImageFilter& filter) { filter.setValue("inputAngle", std::numbers::pi); });
}

FilterImage NXEffectManager::mod(const FilterImage& from, const FilterImage& to, float p) {
    // The empty function is not the same as nullptr: it makes render() restore the filter's
    // defaults before the first frame.
    return render(
        "CIModTransition", from, to, p, nullptr, [](ImageFilter&) {},
        [&from](ImageFilter& filter) { filter.setValue("inputCenter", centreOf(from)); });
}

FilterImage NXEffectManager::pageCurl(const FilterImage& from, const FilterImage& to, float p) {
    const auto firstUse = [](ImageFilter& filter) {
        filter.setValue("inputAngle", std::numbers::pi / 4);
        filter.setValue("inputRadius", 100.0);
        filter.setValue("inputShadingImage", shadingImage());
    };
    // Origin, then size: a target of 800 by 600 gives {0, 0, 800, 600}, used for both the curl and
    // the crop.
    const FilterVector targetExtent{0, 0, widthOf(to), heightOf(to)};
    const FilterImage curled = render("CIPageCurlTransition", from, to, p, nullptr, firstUse,
                                      [&from, &targetExtent](ImageFilter& filter) {
                                          // The back of the turning page shows the source picture.
                                          filter.setValue("inputBacksideImage", from);
                                          filter.setValue("inputExtent", targetExtent);
                                      });
    // The curl may reach past the picture; the frame keeps the target's extent.
    const Filter crop = filterWithName("CICrop");
    // CICrop is not among the registry's filters, so it is made by name. It belongs to this call
    // alone and needs no renderMutex_. Without it the curl is returned uncropped.
    if (!curled || !crop) return curled;
    crop->setValue("inputImage", curled);
    crop->setValue("inputRectangle", targetExtent);
    return crop->outputImage();
}

FilterImage NXEffectManager::push(const FilterImage& from, const FilterImage& to, float p) {
    return render("NXPushTransform", from, to, p, to, nullptr);
}

FilterImage NXEffectManager::moveIn(const FilterImage& from, const FilterImage& to, float p) {
    return render("NXMoveTransform", from, to, p, to, nullptr);
}

FilterImage NXEffectManager::twirl(const FilterImage& from, const FilterImage& to, float p) {
    return render("NXTwirlTransform", from, to, p, to, nullptr);
}

FilterImage NXEffectManager::implosion(const FilterImage& from, const FilterImage& to, float p) {
    return render("NXImplosionTransform", from, to, p, to, nullptr);
}

FilterImage NXEffectManager::fade(const FilterImage& from, const FilterImage& to, float p) {
    return render("NXFadeTransform", from, to, p, to, nullptr);
}

FilterImage NXEffectManager::rotation(const FilterImage& from, const FilterImage& to, float p,
                                      std::int32_t type) {
    // The four rotations share one filter, so the mode is set for each frame; as first-use setup
    // it would stay at the mode of whichever rotation ran first. `type` is the mode 0 to 3 here,
    // not the transition code.
    return render("NXRotationFilter", from, to, p, to, nullptr,
                  [type](ImageFilter& filter) { filter.setValue("inputMode", static_cast<double>(type)); });
}
