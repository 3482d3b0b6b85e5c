#pragma once
// How a lyric line is drawn: its text in the label's own colour over a one-pixel shadow
// of black or white, whichever contrasts more with that colour, so that any colour the
// user chose reads on any background. The current line of a karaoke song is drawn in
// the label's colour (the highlight) as far as it has been sung and in the colour of
// the ordinary lines after that. User-interface thread only.

#include "lyrics/timeline.h"

#include <QColor>
#include <QFont>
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

class LyricLineLook : public QObject {
    Q_OBJECT
  public:
    // The look of `label`, made and attached to it on first use; it paints the label
    // from then on and goes with it.
    static LyricLineLook& of(QLabel* label);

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
        QStaticText laidOut; // the text laid out once, drawn at every move of the fill
        std::vector<std::pair<int, double>> advances; // byte count, pixels from topLeft
    };

    explicit LyricLineLook(QLabel* label);
    void paint();
    void drawShadowed(QPainter& painter, const QColor& colour) const;
    // The measures of the caption as it stands now.
    const Measures& measures() const;
    // Pixels from the left of the text to byte `byteCount` of the caption.
    double advanceTo(int byteCount) const;
    QRectF textArea() const;
    int textFlags() const;
    // Pixels from the left of the label to where `progress` has sung.
    double splitAt(const KaraokeProgress& progress) const;

    QLabel* label_;
    QColor unsung_;
    std::optional<KaraokeProgress> progress_;
    QString progressText_; // the caption progress_ was given for
    mutable Measures measures_;
};

} // namespace lyrics
