// platform::ColorChooserPresenter: lets the user pick a colour. The shared presenter opens Qt's
// colour dialog; tests install one that answers from a script. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/kit/Forward.h"

namespace platform {

class ColorChooserPresenter {
public:
    virtual ~ColorChooserPresenter() = default;
    // Opens the chooser on `current`: as a sheet on `parent`, or as a modal dialog when `parent`
    // is null (then `done` is called before this returns). `done` gets the colour chosen (with
    // `current`'s alpha, as the chooser has no alpha control), or nothing when the user cancelled.
    virtual void chooseColor(const Color& current, Window* parent,
                             std::function<void(std::optional<Color>)> done) = 0;

    static ColorChooserPresenter& shared();
    // Installs a presenter and returns the one it replaces; null goes back to the Qt presenter.
    static std::shared_ptr<ColorChooserPresenter> setShared(std::shared_ptr<ColorChooserPresenter> presenter);
};

}  // namespace platform
