/*
 * Reads the active highlight colour from Qt's application palette, calling ensure() first because
 * the palette belongs to the application.
 */
#include "platform/kit/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

#include "platform/graphics/GraphicsQt.h"
#include "platform/graphics/GuiApplication.h"

namespace platform {

Color selectedTextBackgroundColor() {
    GuiApplication::ensure();
    return fromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

}  // namespace platform
