#include "lyrics/lyric_line_look.h"

#include "shell/controls.h"
#include "shell/forms.h"
#include "shell/qt_text.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace lyrics {

namespace {

double channelLuminance(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& colour) {
    return 0.2126 * channelLuminance(colour.red()) + 0.7152 * channelLuminance(colour.green()) +
           0.0722 * channelLuminance(colour.blue());
}

// Laid-out text at `at`, clipped to `area` as text drawn into a rectangle is.
void drawLaidOut(QPainter& painter, const QRectF& area, const QPointF& at, const QStaticText& text,
                 const QColor& colour) {
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setPen(colour);
    painter.drawStaticText(at, text);
    painter.restore();
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor shadowColour(const QColor& text) {
    return contrastRatio(text, Qt::black) >= contrastRatio(text, Qt::white) ? QColor(Qt::black)
                                                                            : QColor(Qt::white);
}

QColor outlineColour(const QImage& backdrop) {
    // Against black a pixel reaches 4.5 : 1 from a luminance of 0.175 up, against white
    // up to 0.1833.
    constexpr double kEnough = 4.5;
    int blackReaches = 0, whiteReaches = 0;
    double blackSum = 0, whiteSum = 0;
    const QImage pixels = backdrop.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const double luminance = relativeLuminance(QColor(row[x]));
            const double againstBlack = (luminance + 0.05) / 0.05;
            const double againstWhite = 1.05 / (luminance + 0.05);
            blackReaches += againstBlack >= kEnough ? 1 : 0;
            whiteReaches += againstWhite >= kEnough ? 1 : 0;
            blackSum += againstBlack;
            whiteSum += againstWhite;
        }
    }
    const bool black =
        blackReaches != whiteReaches ? blackReaches > whiteReaches : blackSum >= whiteSum;
    return black ? QColor(Qt::black) : QColor(Qt::white);
}

LyricLineLook& LyricLineLook::of(QLabel* label) {
    if (auto* look = label->findChild<LyricLineLook*>(QString(), Qt::FindDirectChildrenOnly))
        return *look;
    return *new LyricLineLook(label);
}

LyricLineLook::LyricLineLook(QLabel* label) : QObject(label), label_(label) {
    label->installEventFilter(this);
    label->update();
}

void LyricLineLook::setOutlined(bool outlined) {
    if (outlined == outlined_)
        return;
    outlined_ = outlined;
    label_->update();
}

void LyricLineLook::setUnsungColour(const QColor& colour) {
    if (colour == unsung_)
        return;
    unsung_ = colour;
    if (progress_)
        label_->update();
}

void LyricLineLook::setProgress(const std::optional<KaraokeProgress>& progress) {
    if (progress == progress_)
        return;
    // While the same line is sung only the columns the fill moved over change; anything
    // else is drawn whole.
    const bool sameLine = progress && progress_ && label_->text() == progressText_;
    const std::optional<int> from = sameLine ? std::optional(splitAt(*progress_)) : std::nullopt;
    progress_ = progress;
    progressText_ = label_->text();
    if (!from) {
        label_->update();
        return;
    }
    const int to = splitAt(*progress_);
    if (to == *from)
        return; // the fill still ends on the same pixel
    // Painted at once rather than asked for: the fill moves many times a second, and an
    // asked-for paint costs the event loop one more wake-up each time. The strip is the
    // columns between the old and the new edge over the rows the text takes: one move's
    // strip touches none of the last one's, so the window system need not be waited for
    // before it is drawn.
    const QRect rows = measures().rows;
    // Where nothing but the window lies under the label, the strip is drawn over a copy of
    // the window's drawing there rather than the window drawing itself under it again.
    const bool overBackdrop = onlyWindowUnder();
    label_->setAttribute(Qt::WA_OpaquePaintEvent, overBackdrop);
    label_->repaint(std::min(*from, to), rows.top(), std::abs(to - *from), rows.height());
    label_->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

const LyricLineLook::Measures& LyricLineLook::measures() const {
    const QString text = label_->text();
    const QRectF area = textArea();
    const int flags = textFlags();
    if (text != measures_.text || label_->font() != measures_.font || area != measures_.area ||
        flags != measures_.flags) {
        measures_ = Measures{text, label_->font(), area, flags, caption(label_), {}, {}, {}, {}};
        outlinedTexts_.clear();
        const QRectF bounds = QFontMetricsF(measures_.font).boundingRect(area, flags, text);
        measures_.topLeft = bounds.topLeft();
        // The rows of the text with its outline or shadow, within the label.
        const int top = static_cast<int>(std::floor(bounds.top())) - kOutlineWidth;
        const int bottom = static_cast<int>(std::ceil(bounds.bottom())) + kOutlineWidth;
        measures_.rows = QRect(0, top, label_->width(), bottom - top).intersected(label_->rect());
        measures_.laidOut.setText(text);
        measures_.laidOut.setTextFormat(Qt::PlainText);
    }
    return measures_;
}

double LyricLineLook::advanceTo(int byteCount) const {
    const Measures& line = measures();
    for (const auto& [bytes, pixels] : line.advances)
        if (bytes == byteCount)
            return pixels;
    const double pixels = QFontMetricsF(line.font).horizontalAdvance(
        toQt(line.caption.substr(0, static_cast<std::size_t>(byteCount))));
    measures_.advances.emplace_back(byteCount, pixels);
    return pixels;
}

double LyricLineLook::sungWordWidth() const {
    return progress_ ? advanceTo(progress_->wordEnd) - advanceTo(progress_->wordStart) : 0;
}

int LyricLineLook::frameIntervalMs() const {
    // A screen that tells no rate (a virtual one) is taken for the common 60 Hz.
    constexpr double kCommonRate = 60;
    const QScreen* screen = label_->screen();
    const double rate = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : kCommonRate;
    return static_cast<int>(std::ceil(1000 / rate));
}

bool LyricLineLook::eventFilter(QObject* watched, QEvent* event) {
    if (watched != label_)
        return false;
    // A new palette or style sheet (the built-in skin) may change what lies under the
    // label.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        backdrop_ = {};
    if (event->type() != QEvent::Paint)
        return false;
    paint(); // instead of the label's own drawing
    return true;
}

QRectF LyricLineLook::textArea() const {
    // Where the label would put the text, leaving room for the shadow or the outline at
    // its edges.
    const QRectF area(label_->contentsRect());
    return outlined_ ? area.adjusted(kOutlineWidth, kOutlineWidth, -kOutlineWidth, -kOutlineWidth)
                     : area.adjusted(0, 0, -1, -1);
}

QColor LyricLineLook::outlineAround(const QColor& fill) const {
    // An outline near the text's own colour would fill the gaps of its glyphs. Such a
    // text stands out from the background by itself, as that outline would; the outline
    // then takes the colour that shows the glyphs' shapes instead.
    constexpr double kApart = 3;
    const QColor against = outline();
    return contrastRatio(against, fill) >= kApart ? against : shadowColour(fill);
}

QColor LyricLineLook::outline() const {
    return backdrop().outline;
}

const LyricLineLook::Backdrop& LyricLineLook::backdrop() const {
    QWidget* window = label_->window();
    const auto* form = qobject_cast<const Form*>(window);
    Backdrop now{QRect(label_->mapTo(window, QPoint()), label_->size()),
                 window->palette().cacheKey(),
                 form ? form->backgroundPicture().data() : nullptr,
                 {},
                 {}};
    if (backdrop_.outline.isValid() && now == backdrop_)
        return backdrop_;
    // The window's own drawing under the label, without any of its controls.
    const qreal ratio = label_->devicePixelRatioF();
    now.under = QImage(now.geometry.size() * ratio, QImage::Format_RGB32);
    now.under.setDevicePixelRatio(ratio);
    now.under.fill(window->palette().color(QPalette::Window));
    window->render(&now.under, QPoint(), QRegion(now.geometry), QWidget::DrawWindowBackground);
    now.outline = outlineColour(now.under);
    backdrop_ = std::move(now);
    return backdrop_;
}

bool LyricLineLook::onlyWindowUnder() const {
    QWidget* window = label_->window();
    if (label_->parentWidget() != window || window->testAttribute(Qt::WA_TranslucentBackground))
        return false;
    for (const QObject* child : window->children()) {
        if (child == label_)
            return true; // the ones after it lie above it
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling && sibling->isVisible() && sibling->geometry().intersects(label_->geometry()))
            return false;
    }
    return true;
}

const QImage& LyricLineLook::outlinedText(const QColor& fill) const {
    const Measures& line = measures();
    const QColor around = outlineAround(fill);
    for (const Outlined& drawn : outlinedTexts_)
        if (drawn.fill == fill && drawn.outline == around)
            return drawn.image;
    if (outlinedTexts_.size() >= 2) // the sung and the unsung colour
        outlinedTexts_.erase(outlinedTexts_.begin());
    const qreal ratio = label_->devicePixelRatioF();
    QImage image(label_->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(line.font);
    // The text drawn around itself at every offset within the outline's width, its
    // corners rounded, then itself on top.
    const QRectF outlineArea =
        line.area.adjusted(-kOutlineWidth, -kOutlineWidth, kOutlineWidth, kOutlineWidth);
    for (int dy = -kOutlineWidth; dy <= kOutlineWidth; ++dy)
        for (int dx = -kOutlineWidth; dx <= kOutlineWidth; ++dx)
            if ((dx || dy) && dx * dx + dy * dy <= kOutlineWidth * kOutlineWidth + 1)
                drawLaidOut(painter, outlineArea, line.topLeft + QPointF(dx, dy), line.laidOut,
                            around);
    drawLaidOut(painter, line.area, line.topLeft, line.laidOut, fill);
    painter.end();
    outlinedTexts_.push_back({fill, around, std::move(image)});
    return outlinedTexts_.back().image;
}

int LyricLineLook::textFlags() const {
    return static_cast<int>(label_->alignment()) | Qt::TextSingleLine;
}

int LyricLineLook::splitAt(const KaraokeProgress& progress) const {
    const double wordStart = advanceTo(progress.wordStart);
    return static_cast<int>(
        std::lround(measures().topLeft.x() + wordStart +
                    progress.fraction * (advanceTo(progress.wordEnd) - wordStart)));
}

// The text over its shadow, which lies one pixel down and to the right: a shadow keeps
// the glyphs' own shapes clear even in small Chinese characters, where an outline all
// round would fill their gaps.
void LyricLineLook::drawShadowed(QPainter& painter, const QColor& colour) const {
    const Measures& line = measures();
    const QPointF shadowOffset(1, 1);
    drawLaidOut(painter, line.area.translated(shadowOffset), line.topLeft + shadowOffset,
                line.laidOut, shadowColour(colour));
    drawLaidOut(painter, line.area, line.topLeft, line.laidOut, colour);
}

void LyricLineLook::paint() {
    QPainter painter(label_);
    if (label_->testAttribute(Qt::WA_OpaquePaintEvent))
        painter.drawImage(QPoint(0, 0), backdrop().under);
    if (label_->text().isEmpty())
        return;
    painter.setFont(label_->font());
    const auto draw = [&](const QColor& colour) {
        if (outlined_)
            painter.drawImage(QPointF(0, 0), outlinedText(colour));
        else
            drawShadowed(painter, colour);
    };
    const QColor own = label_->palette().color(QPalette::WindowText);
    if (!progress_) {
        draw(own);
        return;
    }
    // Where the singing has reached, in pixels from the left of the label.
    const int split = splitAt(*progress_);

    painter.save();
    painter.setClipRect(QRect(0, 0, split, label_->height()));
    draw(own);
    painter.restore();
    painter.setClipRect(QRect(split, 0, label_->width() - split, label_->height()));
    draw(unsung_);
}

} // namespace lyrics
