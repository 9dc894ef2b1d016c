// platform::AttributedString: text made of runs, each with its own font and colours, plus the
// paragraph settings (alignment, how lines break or are truncated) that apply to the whole text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace platform {

enum class TextAlignment { Left, Center, Right };

enum class LineBreakMode {
    WordWrap,        // wrap at word boundaries
    CharWrap,        // wrap anywhere
    Clip,            // one line per paragraph, cut at the edge
    TruncateHead,    // one line, "...end"
    TruncateTail,    // one line, "start..."
    TruncateMiddle,  // one line, "sta...end"
};

struct TextAttributes {
    TextAttributes() = default;
    TextAttributes(Font f, Color color = Color::black()) : font(std::move(f)), foregroundColor(color) {}

    Font font = Font::systemFont(12);
    Color foregroundColor = Color::black();
    std::optional<Color> backgroundColor;
    bool underline = false;
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

struct TextRun {
    std::string text;  // UTF-8
    TextAttributes attributes;
};

class AttributedString {
public:
    AttributedString() = default;
    AttributedString(std::string text, TextAttributes attributes = {});

    AttributedString& append(std::string text, TextAttributes attributes);
    AttributedString& append(const AttributedString& other);

    // The plain text of every run.
    std::string string() const;
    const std::vector<TextRun>& runs() const { return runs_; }
    bool empty() const;

    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment a) { alignment_ = a; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m) { lineBreakMode_ = m; }

    // The size the text needs when nothing limits its width (lines break only at '\n').
    Size size() const;
    // The area the text fills when laid out in a box `width` wide (0 = unlimited), following the
    // line-break mode. The origin is the top-left of the box, the height grows downward.
    Size boundingSizeForWidth(double width) const;

private:
    std::vector<TextRun> runs_;
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::WordWrap;
};

}  // namespace platform
