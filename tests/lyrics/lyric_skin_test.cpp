// The current lyric line as the screen shows it, on the built-in skin and on light and
// dark picture skins, in the default colours (black lines, a white current line): its
// drawn pixels stand out from the window's background by at least 4.5 : 1, more of them
// than on any other line showing the same text.

#include "lyrics_fixture.h"

#include "appearance/skin.h"
#include "appearance/skins.h"
#include "lyrics/lyric_line_look.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <random>

namespace lyrics {
namespace {

// A picture of the window's size: `base` with each pixel moved at random by up to
// `spread` per channel, so the background under a line is never one colour.
std::shared_ptr<const Bytes> noisyPicture(QColor base, int spread) {
    QImage image(297, 391, QImage::Format_RGB32);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> shift(-spread, spread);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb(std::clamp(base.red() + shift(random), 0, 255),
                                std::clamp(base.green() + shift(random), 0, 255),
                                std::clamp(base.blue() + shift(random), 0, 255)));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::make_shared<const Bytes>(png.begin(), png.end());
}

// How one line reads: how many of its pixels differ from the background under them,
// and how many of those by at least 4.5 : 1.
struct Ink {
    int drawn = 0;
    int standingOut = 0;
};

class LyricSkinTest : public LyricsWindowTest {
  protected:
    static void SetUpTestSuite() {
        appearance::registerHandlers(); // every window wears the skin from its start
        appearance::loadSkinEngine();
    }
    static void TearDownTestSuite() { appearance::releaseSkin(); }

    void SetUp() override {
        LyricsWindowTest::SetUp();
        applyLyricColours(0x000000, 0xFFFFFF); // the colours without a settings file
        // The same words on every line, so that the lines differ only in how they are drawn.
        LyricTimeline timeline;
        for (int i = 0; i < 20; ++i) {
            timeline.times.add(i * 1000);
            timeline.lines.add("Same words 同样的歌词");
        }
        publishLyricTimeline(timeline);
        lyricsForm()->标签->hide(); // as after a search
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lyricsForm()));
    }

    // The lines on the screen, and the window's own drawing without its controls.
    static std::pair<QImage, QImage> screenAndBackground() {
        LyricsForm& window = *lyricsForm();
        QImage background(window.size(), QImage::Format_RGB32);
        window.render(&background, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QPoint at = window.mapToGlobal(QPoint(0, 0));
        QImage screen;
        // The screen shows the lines once the X server has drawn them.
        const bool shown = QTest::qWaitFor(
            [&] {
                screen = window.screen()
                             ->grabWindow(0, at.x(), at.y(), window.width(), window.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
                return showsBackground(screen, background) &&
                       inkOf(screen, background, 6).drawn > 0;
            },
            10000);
        EXPECT_TRUE(shown);
        return {screen, background};
    }

    // How many pixels the glyphs of a line's text cover, drawn plainly in its font.
    static int glyphArea() {
        QLabel& label = *lyricsForm()->透明标签[6];
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(label.font());
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, label.text());
        painter.end();
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return covered;
    }

    // The strip below the last line, where the window has no control, shows the
    // window's own drawing.
    static bool showsBackground(const QImage& screen, const QImage& background) {
        const int below = lyricsForm()->透明标签[11]->geometry().bottom() + 2;
        for (int y = below; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                if (screen.pixel(x, y) != background.pixel(x, y))
                    return false;
        return true;
    }

    static Ink inkOf(const QImage& screen, const QImage& background, int line) {
        const QRect area = lyricsForm()->透明标签[line]->geometry();
        Ink ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor shown(screen.pixel(x, y));
                const QColor under(background.pixel(x, y));
                if (shown == under)
                    continue;
                ++ink.drawn;
                ink.standingOut += contrastRatio(shown, under) >= 4.5 ? 1 : 0;
            }
        return ink;
    }

    static void expectTheCurrentLineStandsOut() {
        ASSERT_TRUE(updateLyricDisplay(7500, true));
        auto [screen, background] = screenAndBackground();
        const Ink current = inkOf(screen, background, 6);
        // The glyphs' own edges blend into the outline; their body stands out.
        EXPECT_GE(current.standingOut, glyphArea() * 3 / 4)
            << "pixels standing out by 4.5 : 1 cover the text's glyphs";
        for (int line = 1; line <= 11; ++line) {
            if (line == 6)
                continue;
            SCOPED_TRACE(line);
            const Ink other = inkOf(screen, background, line);
            EXPECT_GT(other.drawn, 0);
            EXPECT_GT(current.standingOut, other.standingOut) << "the current line reads best";
        }
    }
};

TEST_F(LyricSkinTest, CurrentLineStandsOutOnEverySkin) {
    {
        SCOPED_TRACE("built-in skin");
        appearance::attachBuiltInSkin();
        expectTheCurrentLineStandsOut();
    }
    const struct {
        const char* name;
        QColor base;
    } pictures[] = {
        {"light picture", QColor(0xEC, 0xE4, 0xD8)},
        {"dark picture", QColor(0x28, 0x24, 0x30)},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        ASSERT_TRUE(appearance::showSkinPicture(noisyPicture(picture.base, 24)));
        expectTheCurrentLineStandsOut();
    }
}

} // namespace
} // namespace lyrics
