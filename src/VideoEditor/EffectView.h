// The tiles of the effect strip (DNEffectsView): EffectView is one framed tile with a picture
// and a one-line label under it; EffectImageView draws the picture on white, inset by 3 points.
// A click on an enabled tile tells its host strip. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TextField.h"
#include "platform/kit/View.h"

class DNEffectsView;

class EffectImageView : public platform::ImageView {
public:
    using ImageView::ImageView;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
};

class EffectView : public platform::View {
public:
    explicit EffectView(const platform::Rect& frame);

    // A null picture keeps the one shown.
    void setImage(const platform::Image& image);
    // No name writes an empty label.
    void setName(const std::optional<std::string>& name);

    // The label shows "✓" under a selected tile of an enabled strip and " " otherwise, so a name
    // shows only until the next change of either.
    bool state() const { return state_; }
    void setState(bool selected);
    bool isEnable() const { return enable_; }
    void setEnable(bool enable);
    int tag() const override { return tag_; }
    void setTag(int tag) override { tag_ = tag; }
    DNEffectsView* host() const { return host_; }
    void setHost(DNEffectsView* host) { host_ = host; }

    const std::shared_ptr<EffectImageView>& effectPreview() const { return effectPreview_; }
    const std::shared_ptr<platform::TextField>& effectName() const { return effectName_; }

    void setFrame(const platform::Rect& frame) override;
    void mouseDown(const platform::Event& event) override;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    void layoutParts();
    void showStateMark();

    std::shared_ptr<EffectImageView> effectPreview_;
    std::shared_ptr<platform::TextField> effectName_;
    bool state_ = false;
    bool enable_ = false;
    int tag_ = 0;
    DNEffectsView* host_ = nullptr;
};
