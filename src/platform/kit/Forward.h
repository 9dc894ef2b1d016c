// Declarations of platform::kit's classes, for headers that only name them by pointer or
// reference; include the class's own header to use it.
#pragma once

namespace platform {

class Alert;
class AlertPresenter;
class Animation;
class AnimationContext;
class Application;
class ApplicationDelegate;
class Button;
class ClipView;
class ColorChooserPresenter;
class ComboBox;
class Control;
class Cursor;
class FilePanelPresenter;
class FontChooserPresenter;
class Formatter;
class ImageView;
class InstanceChannel;
class Layer;
class LayerDelegate;
class LayerView;
class LocalizedStrings;
class Menu;
class MenuDelegate;
class MenuItem;
class MenuPresenter;
class Nib;
class NibOwner;
class OpenPanel;
class Panel;
class PopUpButton;
class ProgressIndicator;
class Responder;
class SavePanel;
class Screen;
class ScrollView;
class Scroller;
class Slider;
class TextField;
class TextFieldDelegate;
class TrackingArea;
class View;
class ViewAnimation;
class ViewAnimator;
class Window;
class WindowDelegate;
class WindowPresenter;
struct DraggingInfo;
struct Event;
struct KeyMapping;
struct Point3;
struct StringsTable;
struct Transform3D;
struct ViewAnimationEntry;

}  // namespace platform
