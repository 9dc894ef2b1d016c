/*
 * Stores styled text as runs and turns it into positioned Qt lines, either to measure it or to
 * hand back a layout. Both uses meet in layoutText: the runs become QStrings, are shortened around
 * an ellipsis when the mode asks for it and the text is too wide, then pass through buildLayout
 * and placeLines. The size methods take the same path with no device, which selects pointDevice(),
 * and keep only the size.
 */
#include "platform/graphics/AttributedString.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>

#include "platform/graphics/GraphicsQt.h"
#include "platform/graphics/TextLayoutQt.h"

namespace platform {

AttributedString::AttributedString(std::string text, TextAttributes attributes) {
    append(std::move(text), std::move(attributes));
}

// Text with the same attributes as the last run is joined to it, so "ab" then "cd" in one style
// gives a single run "abcd". Empty text is dropped before a run is made.
AttributedString& AttributedString::append(std::string text, TextAttributes attributes) {
    if (text.empty()) return *this;
    if (!runs_.empty() && runs_.back().attributes == attributes)
        runs_.back().text += text;
    else
        runs_.push_back({std::move(text), std::move(attributes)});
    return *this;
}

// Each run goes through the other overload, so the seam merges too when the styles match. The
// other text's alignment and line-break mode are not taken over.
AttributedString& AttributedString::append(const AttributedString& other) {
    for (const TextRun& r : other.runs_) append(r.text, r.attributes);
    return *this;
}

std::string AttributedString::string() const {
    std::string s;
    for (const TextRun& r : runs_) s += r.text;
    return s;
}

bool AttributedString::empty() const {
    return std::all_of(runs_.begin(), runs_.end(), [](const TextRun& r) { return r.text.empty(); });
}

Size AttributedString::size() const {
    const QSizeF s = layoutText(*this, 0, nullptr).size;
    return {s.width(), s.height()};
}

Size AttributedString::boundingSizeForWidth(double width) const {
    // Negative and NaN widths fail the comparison and become 0, which layoutText treats as
    // unlimited.
    const QSizeF s = layoutText(*this, width > 0 ? width : 0, nullptr).size;
    return {s.width(), s.height()};
}

namespace {

struct QRun {
    QString text;
    TextAttributes attributes;
};

// Makes one QRun for each TextRun, in order. With singleLine, "a\nb" becomes "a b"; layoutText
// asks for that in the truncating modes but not for Clip, which keeps its paragraphs.
std::vector<QRun> toQRuns(const AttributedString& text, bool singleLine) {
    std::vector<QRun> runs;
    for (const TextRun& r : text.runs()) {
        QString q = QString::fromStdString(r.text);
        // Qt breaks lines only at its own separator; a single-line mode joins paragraphs.
        q.replace(QChar('\n'), singleLine ? QChar(' ') : QChar(QChar::LineSeparator));
        runs.push_back({q, r.attributes});
    }
    return runs;
}

QString plainText(const std::vector<QRun>& runs) {
    QString s;
    for (const QRun& r : runs) s += r.text;
    return s;
}

// The first `count` UTF-16 units of the runs (from the end when `fromEnd`).
std::vector<QRun> slice(const std::vector<QRun>& runs, qsizetype count, bool fromEnd) {
    // For runs "abc" and "de" with a count of 4, the start gives "abc", "d" and the end gives
    // "bc", "de".
    std::vector<QRun> out;
    if (!fromEnd) {
        for (const QRun& r : runs) {
            if (count <= 0) break;
            out.push_back({r.text.left(count), r.attributes});
            count -= r.text.size();
        }
        return out;
    }
    for (auto it = runs.rbegin(); it != runs.rend() && count > 0; ++it) {
        // The walk goes backwards, so inserting at the front keeps the pieces in reading order.
        out.insert(out.begin(), {it->text.right(count), it->attributes});
        count -= it->text.size();
    }
    return out;
}

// Joins the runs into one string and gives each a format range starting where the string ended so
// far: "ab" and "cde" get start 0, length 2 and start 2, length 3. No lines exist until placeLines
// runs.
std::unique_ptr<QTextLayout> buildLayout(const std::vector<QRun>& runs, QPaintDevice* device) {
    QString s;
    QList<QTextLayout::FormatRange> formats;
    for (const QRun& r : runs) {
        if (r.text.isEmpty()) continue;
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(s.size());
        range.length = static_cast<int>(r.text.size());
        range.format.setFont(toQFont(r.attributes.font, device));
        range.format.setForeground(QBrush(toQColor(r.attributes.foregroundColor)));
        if (r.attributes.backgroundColor)
            range.format.setBackground(QBrush(toQColor(*r.attributes.backgroundColor)));
        if (r.attributes.underline) range.format.setFontUnderline(true);
        formats << range;
        s += r.text;
    }
    // Text without runs still needs a font for the layout.
    const Font base = runs.empty() ? Font::systemFont(12) : runs.front().attributes.font;
    auto layout = std::make_unique<QTextLayout>(s, toQFont(base, device), device);
    layout->setFormats(formats);
    return layout;
}

// Stacks lines downward from y = 0 and returns the widest natural width with the total height. It
// may run again on the same layout, as natural() does; the new lines replace the old.
QSizeF placeLines(QTextLayout& layout, const QTextOption& option, double lineWidth) {
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0, widest = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // Setting the width is what fills the line with text, so height and natural width can only
        // be read after it.
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

Qt::Alignment qtAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Left:
            return Qt::AlignLeft;
        case TextAlignment::Center:
            return Qt::AlignHCenter;
        case TextAlignment::Right:
            return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

// Lays out with no width limit: every paragraph on one line.
LaidOutText natural(const std::vector<QRun>& runs, TextAlignment alignment, QPaintDevice* device) {
    LaidOutText out;
    out.layout = buildLayout(runs, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft);
    // Measured left-aligned, because centring or right-aligning in so wide a line would push the
    // text far from the origin.
    out.size = placeLines(*out.layout, option, 1e7);
    if (alignment != TextAlignment::Left && out.size.width() > 0) {
        option.setAlignment(qtAlignment(alignment));
        placeLines(*out.layout, option, out.size.width());
    }
    return out;
}

// Elides the plain text to learn how many units survive on each side of the ellipsis, then cuts
// those counts from the styled runs. It reads runs.front(), so there must be at least one run.
std::vector<QRun> truncated(const std::vector<QRun>& runs, LineBreakMode mode, double width,
                            QPaintDevice* device) {
    const QString plain = plainText(runs);
    const Qt::TextElideMode elide = mode == LineBreakMode::TruncateHead     ? Qt::ElideLeft
                                    : mode == LineBreakMode::TruncateMiddle ? Qt::ElideMiddle
                                                                            : Qt::ElideRight;
    const QFontMetricsF metrics(toQFont(runs.front().attributes.font, device), device);
    double room = width;
    std::vector<QRun> result = runs;
    // The ellipsis is measured in the first run's font; retry narrower until the mixed runs fit.
    for (int attempt = 0; attempt < 8 && room > 0; ++attempt) {
        const QString shown = metrics.elidedText(plain, elide, room);
        const qsizetype mark = shown.indexOf(QChar(0x2026));
        if (shown == plain || mark < 0) return runs;
        const qsizetype head = mark;
        // For "ab…gh" the mark is at 2, which leaves a head of 2 and a tail of 5 - 2 - 1 = 2.
        const qsizetype tail = shown.size() - mark - 1;
        result = slice(runs, head, false);
        std::vector<QRun> end = slice(runs, tail, true);
        const TextAttributes& markAttributes =
            !result.empty() ? result.back().attributes
                            : (!end.empty() ? end.front().attributes : runs.front().attributes);
        // The new QRun copies the attributes before push_back can move the storage they refer to.
        result.push_back({QString(QChar(0x2026)), markAttributes});
        result.insert(result.end(), end.begin(), end.end());
        const double used = natural(result, TextAlignment::Left, device).size.width();
        if (used <= width) return result;
        // With width 100 and a result 112 wide, the room drops by 12. The minimum step of 1 keeps
        // tiny overshoots from stalling the loop.
        room -= std::max(1.0, used - width);
    }
    return result;
}

}  // namespace

// A width of 0 or less gives the natural layout in every mode, without wrapping or an ellipsis.
LaidOutText layoutText(const AttributedString& text, double width, QPaintDevice* device) {
    requireGuiApplication();
    if (!device) device = pointDevice();
    const LineBreakMode mode = text.lineBreakMode();
    const bool truncating = mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
                            mode == LineBreakMode::TruncateMiddle;
    const bool singleLine = truncating || mode == LineBreakMode::Clip;
    std::vector<QRun> runs = toQRuns(text, truncating);
    if (text.empty()) return {buildLayout({}, device), QSizeF(0, 0)};
    if (width <= 0) return natural(runs, text.alignment(), device);

    // Measured first, so text that already fits is left whole.
    if (truncating && natural(runs, TextAlignment::Left, device).size.width() > width)
        runs = truncated(runs, mode, width, device);
    LaidOutText out;
    out.layout = buildLayout(runs, device);
    QTextOption option;
    option.setAlignment(qtAlignment(text.alignment()));
    option.setWrapMode(singleLine                        ? QTextOption::NoWrap
                       : mode == LineBreakMode::CharWrap ? QTextOption::WrapAnywhere
                                                         : QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QSizeF placed = placeLines(*out.layout, option, width);
    // Unwrapped lines can run past the box: 140 units in a box of 100 report 100. The height is
    // not limited.
    out.size = QSizeF(std::min(placed.width(), width), placed.height());
    return out;
}

}  // namespace platform
