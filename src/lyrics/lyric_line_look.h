#pragma once
// How a lyric line is drawn: its text in the label's own colour over a one-pixel shadow
// of black or white, whichever contrasts more with that colour, so that any colour the
// user chose reads on any background. The current line stands out more: a solid
// outline of two pixels all round its text, black or white, whichever stands out more
// from what lies under the label (the window's background, sampled there), so that it
// reads at least 4.5 : 1 on any skin while its text keeps the user's colour; where the
// text's colour itself stands out from the background, the outline takes the other one
// and draws the glyphs' shapes. The
// current line of a karaoke song is drawn in the label's colour (the highlight) as far
// as it has been sung and in the colour of the ordinary lines after that.
// User-interface thread only.

#include "lyrics/timeline.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <utility>
#include <vector>

class QLabel;
class QPainter;

namespace lyrics {

// Contrast ratio of two colours as the web's accessibility guidelines define it:
// (L1 + 0.05) / (L2 + 0.05) of their relative luminances, lighter first; 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// The shadow under a text colour: black or white, whichever contrasts more with it.
QColor shadowColour(const QColor& text);
// The outline over a backdrop: black or white, whichever reaches 4.5 : 1 against more of
// its pixels (against more of them by contrast when both reach it as often).
QColor outlineColour(const QImage& backdrop);
// How wide the outline of the current line is, in pixels.
inline constexpr int kOutlineWidth = 2;

class LyricLineLook : public QObject {
    Q_OBJECT
  public:
    // The look of `label`, made and attached to it on first use; it paints the label
    // from then on and goes with it.
    static LyricLineLook& of(QLabel* label);

    // Drawn with the outline of the current line instead of a shadow.
    void setOutlined(bool outlined);
    bool outlined() const { return outlined_; }
    // Colour of the part of a karaoke line not yet sung.
    void setUnsungColour(const QColor& colour);
    // How far the line has been sung; nothing for a line drawn whole in its own colour.
    void setProgress(const std::optional<KaraokeProgress>& progress);
    const std::optional<KaraokeProgress>& progress() const { return progress_; }
    // Width in pixels of the word being sung (0 when there is none): how far its fill
    // moves while it is sung.
    double sungWordWidth() const;
    // Milliseconds between two frames of the screen the line is shown on: moving the
    // fill more often shows nothing more.
    int frameIntervalMs() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Where the caption is drawn, measured once for each caption, font, area and alignment:
    // laying the text out is the costly part of a karaoke line, whose fill moves every few
    // milliseconds while the line stays the same.
    struct Measures {
        QString text;
        QFont font;
        QRectF area;
        int flags = 0;
        Text caption;        // the text as the program's bytes, which word times count in
        QPointF topLeft;     // where the text is drawn in the label
        QRect rows;          // the label's rows the text and its outline or shadow take
        QStaticText laidOut; // the text laid out once, drawn at every move of the fill
        std::vector<std::pair<int, double>> advances; // byte count, pixels from topLeft
    };

    // The outlined text in one fill colour, drawn once for each caption and colour: the
    // fill of a karaoke line moves every few milliseconds and only copies from these.
    struct Outlined {
        QColor fill;
        QColor outline;
        QImage image;
    };
    // What the outline's colour was chosen for: where the label lies, and the window's
    // background there.
    struct Backdrop {
        QRect geometry;
        qint64 palette = 0;
        const void* picture = nullptr;
        QImage under; // the window's own drawing there, without its controls
        QColor outline;
        bool operator==(const Backdrop& other) const {
            return geometry == other.geometry && palette == other.palette &&
                   picture == other.picture;
        }
    };

    explicit LyricLineLook(QLabel* label);
    void paint();
    void drawShadowed(QPainter& painter, const QColor& colour) const;
    // The outline's colour for what lies under the label now, sampled again only when
    // that may have changed.
    QColor outline() const;
    // What lies under the label now, drawn again only when that may have changed.
    const Backdrop& backdrop() const;
    // True when the label lies straight on an opaque window and nothing else lies under
    // it: its backdrop is then the window's own drawing there, which changes only with
    // what backdrop() watches (the lyrics window's skin; the bar's solid band).
    bool onlyWindowUnder() const;
    // The outline around text of colour `fill`: outline(), unless that is too near the
    // fill to show the glyphs' shapes.
    QColor outlineAround(const QColor& fill) const;
    const QImage& outlinedText(const QColor& fill) const;
    // The measures of the caption as it stands now.
    const Measures& measures() const;
    // Pixels from the left of the text to byte `byteCount` of the caption.
    double advanceTo(int byteCount) const;
    QRectF textArea() const;
    int textFlags() const;
    // Whole pixels from the left of the label to where `progress` has sung.
    int splitAt(const KaraokeProgress& progress) const;

    QLabel* label_;
    bool outlined_ = false;
    QColor unsung_;
    std::optional<KaraokeProgress> progress_;
    QString progressText_; // the caption progress_ was given for
    mutable Measures measures_;
    mutable Backdrop backdrop_;
    mutable std::vector<Outlined> outlinedTexts_; // of measures_, at most two
};

} // namespace lyrics
