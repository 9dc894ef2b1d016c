// NXEffectManager: the process-wide registry of slideshow transitions. It turns a transition code
// (0 to 17, 19 for a random one) into a configured filter: the platform's transition filters for
// codes 0 to 6 and the program's own (NXPushFilter and the others) for 7 to 17. The slideshow editor
// takes independent copies of the filters for the transition chooser, the preview animates the
// shared ones, and the renderer asks for the picture between two photos at a given progress.
//
// Threads: instance() and endManager() may be called from any thread. The shared filters keep the
// inputs their last user set; the frame operations set and read them under the registry's lock,
// so one thread may render while another looks filters up.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/graphics/ImageFilter.h"
#include "shared/slideshowRender/NXMediaTimeFunction.h"

class NXEffectManager {
public:
    using Filter = std::shared_ptr<platform::ImageFilter>;

    // The shared registry, made on the first call (and again after endManager()).
    static std::shared_ptr<NXEffectManager> instance();
    // Lets go of the shared registry; holders of it keep theirs.
    static void endManager();

    // The shared filter of the code; 19 gives a random one of codes 0 to 17; null for any other
    // code and for a code whose filter the platform does not offer.
    Filter filterWithNXType(std::int32_t type);
    Filter filterWithRandom();
    // The registry's filter of that name, or null.
    Filter filterWithCIName(const std::string& name) const;
    // A copy of the shared filter of a code 0 to 17 that may be changed freely; codes 14 to 17 get
    // their rotation mode. Null for other codes.
    static Filter independentFilterWithType(std::int32_t type);
    // A new filter by name, with its defaults; the program's own transitions register themselves
    // first. Null for an unknown name.
    static Filter filterWithName(const std::string& name);

    // The bundle's shading picture ("NXI2VShading.tiff", lighting ripple and page curl) and blank
    // picture ("NXI2VBlank.jpg"), read anew at every call; null when missing.
    static platform::FilterImage shadingImage();
    static platform::FilterImage blankImage();

    const std::shared_ptr<NXMediaTimeFunction>& mediaTimeFunc() const { return mediaTimeFunc_; }
    void setMediaTimeFunc(std::shared_ptr<NXMediaTimeFunction> function) {
        mediaTimeFunc_ = std::move(function);
    }

    // The picture of transition `type` between two pictures at a progress 0 to 1: the source below
    // 0.0001, the target above 0.9999, the other picture when one is missing, and the target for
    // the codes without an effect (12, 13, 18 and unknown codes); 19 draws a bars swipe.
    platform::FilterImage effectImageWithFromImage(const platform::FilterImage& from,
                                                   const platform::FilterImage& to, std::int32_t type,
                                                   float progress);

    // The frame operations, one per transition (NXEffectManager+EffectProcess.cpp). Those of the
    // program's own transitions and the dissolve give the target when the filter is missing, the
    // others null.
    platform::FilterImage barSwipe(const platform::FilterImage& from, const platform::FilterImage& to,
                                   float p);
    platform::FilterImage dissolve(const platform::FilterImage& from, const platform::FilterImage& to,
                                   float p);
    platform::FilterImage flash(const platform::FilterImage& from, const platform::FilterImage& to, float p);
    platform::FilterImage ripple(const platform::FilterImage& from, const platform::FilterImage& to, float p);
    platform::FilterImage swipe(const platform::FilterImage& from, const platform::FilterImage& to, float p);
    platform::FilterImage mod(const platform::FilterImage& from, const platform::FilterImage& to, float p);
    platform::FilterImage pageCurl(const platform::FilterImage& from, const platform::FilterImage& to,
                                   float p);
    platform::FilterImage push(const platform::FilterImage& from, const platform::FilterImage& to, float p);
    platform::FilterImage moveIn(const platform::FilterImage& from, const platform::FilterImage& to, float p);
    platform::FilterImage twirl(const platform::FilterImage& from, const platform::FilterImage& to, float p);
    platform::FilterImage implosion(const platform::FilterImage& from, const platform::FilterImage& to,
                                    float p);
    platform::FilterImage fade(const platform::FilterImage& from, const platform::FilterImage& to, float p);
    platform::FilterImage rotation(const platform::FilterImage& from, const platform::FilterImage& to,
                                   float p, std::int32_t type);

    NXEffectManager(const NXEffectManager&) = delete;
    NXEffectManager& operator=(const NXEffectManager&) = delete;

private:
    NXEffectManager();

    using Configure = std::function<void(platform::ImageFilter&)>;
    // Sets the pictures and the progress on the shared filter of that name, configures it (once per
    // registry with `firstUse`, after its defaults; then with `everyFrame`) and returns its
    // picture; `whenMissing` when the registry has no such filter.
    platform::FilterImage render(const std::string& name, const platform::FilterImage& from,
                                 const platform::FilterImage& to, float p,
                                 const platform::FilterImage& whenMissing, const Configure& firstUse,
                                 const Configure& everyFrame = nullptr);

    // Filled when the registry is made, then only read.
    std::map<std::string, Filter> filters_;
    std::shared_ptr<NXMediaTimeFunction> mediaTimeFunc_;
    // The filters whose first-use configuration is done.
    std::set<std::string> firstUseDone_;
    // Held while a frame operation sets a shared filter's inputs and takes its picture.
    std::mutex renderMutex_;
};
