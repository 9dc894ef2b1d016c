// NXNumberComboBox: the bitrate combo box of the profile settings panel. It takes a number of
// kbit/s, optionally followed by "K"; when editing ends, a number inside the limits stays as typed,
// one outside them becomes the nearer limit and any other text the default value, both written as
// "<value>K". The panel sets the limits for each profile. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/ComboBox.h"

class NXNumberComboBox : public platform::ComboBox {
public:
    explicit NXNumberComboBox(const platform::Rect& frame = {});
    ~NXNumberComboBox() override;

    int minValue() const { return _minValue; }
    void setMinValue(int value) { _minValue = value; }
    int maxValue() const { return _maxValue; }
    void setMaxValue(int value) { _maxValue = value; }
    int defaultValue() const { return _defaultValue; }
    void setDefaultValue(int value) { _defaultValue = value; }

    // The integer when the whole text is one (white space around it allowed); values beyond the
    // int range read as its nearest end, as the platform's scanner reads them.
    static std::optional<int> isNumeric(const std::string& text);

    // Puts the text back into the limits; runs each time editing ends.
    void textDidEndEditing();
    // The limits the panel starts from: 600 to 2000, default 1200.
    void awakeFromNib();

private:
    int _minValue = 600;
    int _defaultValue = 1200;
    int _maxValue = 2000;
    platform::ObserverToken endEditingToken_ = 0;
};
