// DNTextField: the rows' editable name field, a text field whose ground turns white while it is
// being edited (see DNTextFieldCell). The caller sets border, font, colours and editability.
// Main thread only.
#pragma once

#include "platform/kit/TextField.h"
#include "tableView/DNTextFieldCell.h"

class DNTextField : public platform::TextField {
public:
    explicit DNTextField(const platform::Rect& frame = {}) : TextField(frame) {}

    const DNTextFieldCell& cell() const { return cell_; }
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    DNTextFieldCell cell_;
};
