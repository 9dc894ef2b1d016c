/*
 * Chooses between the editing ground and the plain drawing on every draw, keeping no state.
 */
#include "tableView/DNTextFieldCell.h"

#include "platform/kit/Window.h"

using namespace platform;

void DNTextFieldCell::drawWithFrame_inView(GraphicsContext& context, const Rect& frame,
                                           TextField& view) const {
    const platform::Window* window = view.window();
    const bool edited = view.isEditing() || (window && window->firstResponder() == &view);
    if (!edited) {
        // The qualified call bypasses DNTextField's override, which would call back into this
        // method without end.
        view.TextField::drawRect(context, frame);
        return;
    }
    context.saveGraphicsState();
    context.fillRect(frame.inset(1, 1), Color::whiteColor());
    context.restoreGraphicsState();
}
