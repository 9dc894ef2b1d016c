// DNEffectsView: a horizontal strip of effect tiles, shown one page (the view's width) at a time,
// from which the user picks one video effect. The delegate gives the number of entries and each
// one's picture and name; a click on a tile selects it and tells the delegate, unless it was
// selected already. Paging slides the strip with a short animation; the optional page label
// reads "2 of 3". The tiles are made once, from the delegate of that moment. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "VideoEditor/EffectView.h"
#include "platform/graphics/Image.h"
#include "platform/kit/TextField.h"
#include "platform/kit/View.h"

class DNEffectsViewProtocol {
public:
    virtual ~DNEffectsViewProtocol() = default;
    virtual int countOfEffectPreview() = 0;
    // An invalid image for none.
    virtual platform::Image effectImageAtIndex(int index) = 0;
    // No name by default.
    virtual std::optional<std::string> effectNameAtIndex(int index) {
        (void)index;
        return std::nullopt;
    }
    virtual void effectSelectedAtIndex(int index) { (void)index; }
};

class DNEffectsView : public platform::View {
public:
    // Tiles are this wide with this gap between them.
    static constexpr double kTileWidth = 100;
    static constexpr double kTileGap = 11;
    static constexpr double kPageAnimationDuration = 0.2;

    // With an empty strip covering the view; no tiles yet and no selection.
    explicit DNEffectsView(const platform::Rect& frame);

    // Makes the tiles and refreshes the page label on the next pass of the run loop.
    void awakeFromNib();
    // Runs once: one tile per entry of the delegate.
    void createEffectViews();
    // Gives every tile its frame, picture, name and state again (the count is not asked again).
    void reload();

    bool isEnabled() const { return enabled; }
    void setEnabled(bool enabled);
    int indexOfSelectedEffect() const { return indexOfSelectedEffect_; }
    // Selects the tile with that index (none when no tile has it); the delegate is not told.
    void setIndexOfSelectedEffect(int index);

    int countOfPages() const;
    int indexOfSelectedPage() const;
    void nextPage();
    void previousPage();
    void scrollDocViewWithAnimation_blockThread(const platform::Rect& frame, bool block);
    void updatePageLabelValue();

    // A click on a tile.
    void effectViewStateDidChanged(EffectView* tile);

    std::weak_ptr<DNEffectsViewProtocol> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<DNEffectsViewProtocol> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<platform::TextField>& pageLabel() const { return pageLabel_; }
    void setPageLabel(std::shared_ptr<platform::TextField> label) { pageLabel_ = std::move(label); }
    const std::shared_ptr<platform::View>& docView() const { return docView_; }
    void setDocView(std::shared_ptr<platform::View> strip) { docView_ = std::move(strip); }

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    platform::Rect tileFrame(int index) const;
    void configureTile(EffectView& tile, int index, DNEffectsViewProtocol* source);
    template <class Fn>
    void forEachTile(Fn fn) const;

    std::weak_ptr<DNEffectsViewProtocol> delegate_;
    bool enabled = true;
    std::shared_ptr<platform::View> docView_;
    std::shared_ptr<platform::TextField> pageLabel_;
    int indexOfSelectedEffect_ = -1;
    bool isCreatedEffectIconView = false;
};
