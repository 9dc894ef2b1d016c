// Declarations of platform::graphics's classes, for headers that only name them by pointer or
// reference; include the class's own header to use it.
#pragma once

namespace platform {

class AttributedString;
class BezierPath;
class BitmapContext;
class Font;
class Gradient;
class GraphicsContext;
class GuiApplication;
class Image;
class ImageFilter;
class ImageFilterRegistry;
class PixelImage;
class RecordingGraphicsContext;
struct AffineTransform;
struct Color;
struct DrawingRecord;
struct FilterVector;
struct GeoCoordinate;
struct GeoPosition;
struct GradientStop;
struct ImageMetadata;
struct PathElement;
struct PixelColor;
struct Point;
struct Rect;
struct Shadow;
struct Size;
struct TextAttributes;
struct TextRun;

}  // namespace platform
