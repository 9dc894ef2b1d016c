/*
 * A new setting gets an empty transition list, so transitions() gives a list rather than null
 * until setTransitions replaces it.
 */
#include "model/DNGraphicsSetting.h"

DNGraphicsSetting::DNGraphicsSetting() : transitions_(std::make_shared<const std::vector<std::int32_t>>()) {}
