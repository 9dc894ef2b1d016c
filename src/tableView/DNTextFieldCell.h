// DNTextFieldCell: the drawing of a DNTextField. While the field is being edited (it has the
// keyboard focus of its window, or text is being typed) it only lays a
// white ground inside a 1-point margin (the line edit draws the text over it); otherwise the
// field draws as a plain text field. Main thread only.
#pragma once

#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/TextField.h"

class DNTextFieldCell {
public:
    void drawWithFrame_inView(platform::GraphicsContext& context, const platform::Rect& frame,
                              platform::TextField& view) const;
};
