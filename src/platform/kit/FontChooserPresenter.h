// platform::FontChooserPresenter: lets the user pick a font. The shared presenter opens Qt's font
// dialog; tests install one that answers from a script. Sizes in the dialog are the program's
// points (one point is one pixel at scale 1), so the size a user picks is the size drawn.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/Font.h"
#include "platform/kit/Forward.h"

namespace platform {

class FontChooserPresenter {
public:
    virtual ~FontChooserPresenter() = default;
    // Opens the chooser on `current`: as a sheet on `parent`, or as a modal dialog when `parent`
    // is null (then `done` is called before this returns). `done` gets the font chosen, or nothing
    // when the user cancelled.
    virtual void chooseFont(const Font& current, Window* parent,
                            std::function<void(std::optional<Font>)> done) = 0;

    static FontChooserPresenter& shared();
    // Installs a presenter and returns the one it replaces; null goes back to the Qt presenter.
    static std::shared_ptr<FontChooserPresenter> setShared(std::shared_ptr<FontChooserPresenter> presenter);
};

}  // namespace platform
