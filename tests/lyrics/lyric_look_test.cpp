// What the lyrics window shows and how it reads: shadowed lines on light and dark
// backgrounds, karaoke lines filling as they are sung, plain lyrics standing still, and
// the not-found state for a lyric file that yields nothing.

#include "lyrics_fixture.h"
#include "stored_text.h"

#include "lyrics/lyric_display.h"
#include "lyrics/lyric_line_look.h"

#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <cmath>
#include <functional>
#include <sys/stat.h>

namespace lyrics {
namespace {

LyricTimeline timelineOf(const Array<int>& times, const Array<Text>& lines,
                         const Array<WordTimes>& words = {}) {
    LyricTimeline timeline;
    timeline.times = times;
    timeline.lines = lines;
    timeline.words = words;
    return timeline;
}

// The lyrics window's pixels under lyric line i, background included.
QImage lineImage(int i) {
    LyricsForm& window = *lyricsForm();
    return window.grab(window.透明标签[i]->geometry())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

template <class Test> int countPixels(const QImage& image, Test test) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(QColor(image.pixel(x, y))) ? 1 : 0;
    return count;
}

// Columns that hold pixels of a kind: the leftmost and one past the rightmost, or
// {-1, -1} when there is none.
template <class Test> std::pair<int, int> columnsOf(const QImage& image, Test test) {
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (test(QColor(image.pixel(x, y)))) {
                left = left < 0 ? x : left;
                right = x + 1;
                break;
            }
    return {left, right};
}

double distance(const QColor& a, const QColor& b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

bool reddish(const QColor& c) {
    return c.red() > 160 && c.green() < 90 && c.blue() < 90;
}
bool greenish(const QColor& c) {
    return c.green() > 160 && c.red() < 90 && c.blue() < 90;
}

class LyricLookTest : public LyricsWindowTest {
  protected:
    void SetUp() override {
        LyricsWindowTest::SetUp();
        applyLyricColours(0x0000FF, 0x00FF00); // red lines, a green current line
    }
    static void setBackground(const QColor& colour) {
        QPalette palette = lyricsForm()->palette();
        palette.setColor(QPalette::Window, colour);
        lyricsForm()->setPalette(palette);
    }
};

// The current line in the user's colour keeps it, and gains a shadow that contrasts
// with the window behind it by at least 4.5 : 1, where the bare text does not.
TEST_F(LyricLookTest, CurrentLineReadsOnLightAndDarkBackgrounds) {
    struct Case {
        const char* name;
        int highlight; // red in the low byte
        QColor background;
    } cases[] = {
        {"default white on the built-in light skin", 0xFFFFFF, QColor(0xE8, 0xEE, 0xF4)},
        {"black on a dark picture", 0x000000, QColor(0x20, 0x20, 0x20)},
        {"yellow on white", 0x00FFFF, QColor(Qt::white)},
    };
    publishLyricTimeline(timelineOf({0}, {"Lyrics 歌词 line, 第二句 more words"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applyLyricColours(0x0000FF, c.highlight);
        setBackground(c.background);
        ASSERT_TRUE(updateLyricDisplay(0, true));
        const QImage image = lineImage(6);
        const QColor text = toQColor(c.highlight);
        ASSERT_LT(contrastRatio(text, c.background), 4.5) << "a case the shadow must mend";
        EXPECT_EQ(lyricsForm()->透明标签[6]->textColour(), c.highlight);
        const QColor shadow = shadowColour(text);
        EXPECT_GT(countPixels(image,
                              [&](const QColor& p) {
                                  return distance(p, text) < distance(p, c.background) &&
                                         distance(p, text) < distance(p, shadow);
                              }),
                  10)
            << "the text keeps its colour";
        EXPECT_GT(
            countPixels(image,
                        [&](const QColor& p) { return contrastRatio(p, c.background) >= 4.5; }),
            60)
            << "a shadow that stands out from the background";
    }
}

TEST_F(LyricLookTest, KaraokeLineFillsAsItIsSung) {
    // "Hello world" from 10 s: "Hello " until 11 s, "world" until 13 s.
    publishLyricTimeline(
        timelineOf({10000, 20000}, {"Hello world", "next"}, {{{0, 0}, {1000, 6}, {3000, 11}}, {}}));
    ASSERT_TRUE(updateLyricDisplay(10000, true));
    std::pair<int, int> sung = columnsOf(lineImage(6), greenish);
    std::pair<int, int> unsung = columnsOf(lineImage(6), reddish);
    EXPECT_EQ(sung.first, -1) << "nothing sung at the start";
    ASSERT_GE(unsung.first, 0);
    int lastEdge = 0;
    for (int position : {10300, 10700, 11500, 12500}) {
        SCOPED_TRACE(position);
        EXPECT_TRUE(updateLyricDisplay(position, false));
        const QImage image = lineImage(6);
        sung = columnsOf(image, greenish);
        unsung = columnsOf(image, reddish);
        ASSERT_GE(sung.first, 0);
        ASSERT_GE(unsung.first, 0);
        EXPECT_GT(sung.second, lastEdge) << "the fill moves right";
        EXPECT_LE(sung.second, unsung.first + 2) << "sung on the left, the rest on the right";
        lastEdge = sung.second;
    }
    EXPECT_TRUE(updateLyricDisplay(13000, false));
    EXPECT_EQ(columnsOf(lineImage(6), reddish).first, -1) << "all sung at the end";
    EXPECT_GE(columnsOf(lineImage(6), greenish).first, 0);

    EXPECT_TRUE(updateLyricDisplay(20000, false));
    EXPECT_EQ(line(6), "next");
    EXPECT_EQ(columnsOf(lineImage(6), reddish).first, -1) << "a line without word times is whole";
    EXPECT_GE(columnsOf(lineImage(6), greenish).first, 0);
}

// While a word is sung the next update comes when its fill moves by a pixel, never
// sooner than the fill step; after the last word, when the next line is due.
TEST_F(LyricLookTest, KaraokeLineIsUpdatedAsItsFillMoves) {
    publishLyricTimeline(
        timelineOf({10000, 20000}, {"Hello world", "next"}, {{{0, 0}, {1000, 6}, {3000, 11}}, {}}));
    LyricLineLook& look = LyricLineLook::of(lyricLabels().current);
    const auto fillStep = [&](int wordMs) {
        const double pixels = look.sungWordWidth();
        EXPECT_GE(pixels, 1);
        return std::max(kFillStepMs, static_cast<int>(wordMs / pixels));
    };
    const int atStart = updateLyricDisplayAndTimeNext(10000);
    EXPECT_EQ(atStart, std::min(1000, fillStep(1000))) << "\"Hello \" for 1 s";
    const int nearTheNextWord = updateLyricDisplayAndTimeNext(10995);
    EXPECT_EQ(nearTheNextWord, std::min(5, fillStep(1000)));
    const int inTheLastWord = updateLyricDisplayAndTimeNext(12000);
    EXPECT_EQ(inTheLastWord, fillStep(2000)) << "\"world\" for 2 s";
    EXPECT_EQ(updateLyricDisplayAndTimeNext(13000), 7000) << "all sung: the next line";
    EXPECT_EQ(updateLyricDisplayAndTimeNext(20000), -1) << "the last line, whole";
}

// A word sung fast moves its fill by several pixels a frame: the fill steps once a frame
// of the screen, and such a step need not come on the dot; the next word's start does.
TEST_F(LyricLookTest, AFastFillStepsOncePerFrame) {
    publishLyricTimeline(timelineOf({10000, 20000}, {"Hello world", "next"},
                                    {{{200, 0}, {300, 6}, {3000, 11}}, {}}));
    LyricLineLook& look = LyricLineLook::of(lyricLabels().current);
    const QScreen* screen = lyricLabels().current->screen();
    ASSERT_NE(screen, nullptr);
    const double rate = screen->refreshRate() >= 1 ? screen->refreshRate() : 60;
    EXPECT_EQ(look.frameIntervalMs(), static_cast<int>(std::ceil(1000 / rate)));
    bool onTime = true;
    ASSERT_EQ(updateLyricDisplayAndTimeNext(10000, &onTime), 200) << "nothing sung yet";
    EXPECT_TRUE(onTime) << "the first word starts on the dot";
    const int step = updateLyricDisplayAndTimeNext(10200 + 1, &onTime); // "Hello " in 100 ms
    ASSERT_GT(look.sungWordWidth(), 0);
    const int frame = std::max(kFillStepMs, look.frameIntervalMs());
    ASSERT_LT(100 / look.sungWordWidth(), frame) << "a word faster than a pixel a frame";
    EXPECT_EQ(step, frame);
    EXPECT_FALSE(onTime) << "a step of the fill";
    EXPECT_EQ(updateLyricDisplayAndTimeNext(10300 - 5, &onTime), 5);
    EXPECT_TRUE(onTime) << "the next word starts on the dot";
}

// The fill follows the line as it is drawn now: after the label's font or alignment changes,
// the word sung is wholly in the highlight and the next one wholly not.
TEST_F(LyricLookTest, TheFillFollowsTheLineAfterItsFontOrAlignmentChanges) {
    publishLyricTimeline(
        timelineOf({10000, 20000}, {"Hello world", "next"}, {{{0, 0}, {1000, 6}, {3000, 11}}, {}}));
    QLabel& label = *lyricLabels().current;
    const QFont font = label.font();
    const Qt::Alignment alignment = label.alignment();
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a larger font",
         [&] {
             QFont larger = font;
             larger.setPixelSize(QFontInfo(font).pixelSize() * 8 / 5);
             label.setFont(larger);
         }},
        {"centred", [&] { label.setAlignment(Qt::AlignCenter); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        label.setFont(font);
        label.setAlignment(alignment);
        ASSERT_TRUE(updateLyricDisplay(11000, true)); // "Hello " sung, "world" not yet
        const std::pair<int, int> before = columnsOf(lineImage(6), greenish);
        c.change();
        ASSERT_TRUE(updateLyricDisplay(11000, true));
        const QImage image = lineImage(6);
        const std::pair<int, int> sung = columnsOf(image, greenish);
        const std::pair<int, int> unsung = columnsOf(image, reddish);
        ASSERT_GE(sung.first, 0);
        ASSERT_GE(unsung.first, 0);
        EXPECT_NE(sung, before) << "the line is drawn elsewhere now";
        // "world" starts where "Hello " ends, counted from the "H"; the fill ends there.
        const int world = sung.first + QFontMetrics(label.font()).horizontalAdvance("Hello ");
        EXPECT_NEAR(unsung.first, world, 3) << "the unsung part starts at \"world\"";
        EXPECT_LE(sung.second, world) << "no part of \"world\" sung";
    }
    label.setFont(font);
    label.setAlignment(alignment);
}

// The rectangles a label is asked to repaint.
class PaintRecorder : public QObject {
  public:
    explicit PaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<QRect> rects;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

TEST_F(LyricLookTest, AFillMoveRepaintsOnlyTheStripItMovedOver) {
    publishLyricTimeline(
        timelineOf({10000, 20000}, {"Hello world", "next"}, {{{0, 0}, {1000, 6}, {3000, 11}}, {}}));
    QLabel& label = *lyricLabels().current;
    ASSERT_TRUE(label.isVisible());
    ASSERT_TRUE(updateLyricDisplay(10000, true));
    PaintRecorder painted(label);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.rects.empty(); }, 5000));
    painted.rects.clear();

    ASSERT_TRUE(updateLyricDisplay(10100, false)); // a tenth of "Hello "
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.rects.empty(); }, 5000));
    for (const QRect& rect : painted.rects)
        EXPECT_LT(rect.width(), label.width() / 4) << "a strip, not the whole line";
    painted.rects.clear();

    ASSERT_TRUE(updateLyricDisplay(20000, false)); // the next line is drawn whole
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.rects.empty(); }, 5000));
    EXPECT_EQ(painted.rects.back().width(), label.width());
}

// As the fill moves on, each repaint is the columns between its old and new edge over the
// text's rows: strips that follow one another without overlapping, none while the edge
// stays on the same pixel.
TEST_F(LyricLookTest, FillStripsFollowOneAnotherWithoutOverlapping) {
    publishLyricTimeline(
        timelineOf({10000, 20000}, {"Hello world", "next"}, {{{0, 0}, {1000, 6}, {3000, 11}}, {}}));
    QLabel& label = *lyricLabels().current;
    ASSERT_TRUE(updateLyricDisplay(10000, true));
    PaintRecorder painted(label);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.rects.empty(); }, 5000));
    painted.rects.clear();

    const int glyphRows = QFontMetrics(label.font()).height() + 2 * kOutlineWidth;
    std::vector<QRect> strips;
    int updates = 0;
    // A fifth of a pixel or so at a time through "Hello ".
    for (int position = 10005; position <= 11000; position += 5, ++updates) {
        SCOPED_TRACE(position);
        ASSERT_TRUE(updateLyricDisplay(position, false));
        ASSERT_LE(painted.rects.size(), 1u) << "painted at once, as one strip";
        if (painted.rects.empty())
            continue;
        const QRect strip = painted.rects.front();
        painted.rects.clear();
        EXPECT_LE(strip.height(), std::min(glyphRows, label.height())) << "the text's rows only";
        if (!strips.empty()) {
            EXPECT_EQ(strip.left(), strips.back().right() + 1) << "where the last one ended";
        }
        strips.push_back(strip);
    }
    ASSERT_FALSE(strips.empty());
    EXPECT_LT(strips.size(), static_cast<std::size_t>(updates / 2))
        << "no paint while the edge stays on its pixel";
    const int sung = QFontMetrics(label.font()).horizontalAdvance("Hello ");
    EXPECT_NEAR(strips.back().right() + 1 - strips.front().left(), sung, 2)
        << "together the strips cover the word sung";

    // Drawn strip by strip, the line looks as it does drawn whole.
    QWidget& window = *label.window();
    const auto shown = [&] {
        return label.screen()
            ->grabWindow(window.winId(), label.x(), label.y(), label.width(), label.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage stripByStrip = shown();
    ASSERT_FALSE(stripByStrip.isNull());
    label.repaint();
    EXPECT_TRUE(shown() == stripByStrip) << "the strips drawn over the window as it is";
}

TEST_F(LyricLookTest, PlainLyricsStandStillWithoutHighlight) {
    Text plain;
    for (int i = 1; i <= 13; ++i)
        plain += "line " + ToText(i) + "\r\n";
    write("a.lrc", plain);
    addSong(pathOf("a.mp3"));
    player::playlist().setCurrent(1);
    searchLyrics();
    LyricsForm& window = *lyricsForm();
    EXPECT_FALSE(window.没有找到->isVisibleTo(&window));
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(line(i), "line " + ToText(i));
    EXPECT_EQ(columnsOf(lineImage(6), greenish).first, -1) << "no highlight";
    EXPECT_GE(columnsOf(lineImage(6), reddish).first, 0);
    EXPECT_TRUE(updateLyricDisplay(60000, false));
    EXPECT_EQ(line(1), "line 1") << "still at a later position";
}

// A song with lyrics, then a song whose lyric file yields nothing: the second song shows
// the not-found state, never the first song's lines, while the lyric timer would tick.
TEST_F(LyricLookTest, FileThatYieldsNothingShowsNotFound) {
    write("first.lrc", "[00:00]第一首的歌词\r\n[00:05]第二行");
    addSong(pathOf("first.mp3"));
    write("empty.lrc", "");
    write("tags only.lrc", "[ti:标题]\r\n[ar:歌手]\r\n");
    ASSERT_TRUE(WriteWholeFile(pathOf("binary.lrc"),
                               Bytes{0x7F, 'E', 'L', 'F', 0, 0, '[', '1', ':', '2', ']'}));
    ASSERT_EQ(::mkfifo(fsPath(pathOf("fifo.lrc")).c_str(), 0600), 0);
    for (const char* song : {"empty", "tags only", "binary", "fifo"})
        addSong(pathOf(Text(song) + ".mp3"));
    LyricsForm& window = *lyricsForm();
    for (int song = 2; song <= 5; ++song) {
        SCOPED_TRACE(player::playlist().path(song));
        player::playlist().setCurrent(1);
        startLyricSearch();
        ASSERT_TRUE(waitForSearches());
        ASSERT_TRUE(QTest::qWaitFor([&] { return followingLyrics(); }, 10000));
        ASSERT_EQ(line(7), "第一首的歌词");

        player::playlist().setCurrent(song);
        startLyricSearch();
        EXPECT_TRUE(waitForSearches());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.没有找到->isVisibleTo(&window); }, 10000));
        EXPECT_FALSE(followingLyrics());
        EXPECT_EQ(window.lyricTimer->interval(), 0);
        EXPECT_FALSE(window.标签->isVisibleTo(&window));
        for (int i = 1; i <= 11; ++i)
            EXPECT_EQ(line(i), "") << "line " << i;
    }
}

// The same Chinese lines stored in each encoding: the lyrics window looks exactly the same.
TEST_F(LyricLookTest, EveryEncodingLooksTheSame) {
    const std::u16string text =
        u"[ti:晴天]\r\n[00:00.00]故事的小黄花\r\n[00:00.00]作词/作曲：周杰伦 · é"
        u"\r\n[00:05.00]从出生那年就飘着\r\n";
    addSong(pathOf("a.mp3"));
    player::playlist().setCurrent(1);
    QImage first;
    for (auto [form, formName] : kStoredForms) {
        SCOPED_TRACE(formName);
        ASSERT_TRUE(WriteWholeFile(pathOf("a.lrc"), stored(text, form)));
        searchLyrics();
        ASSERT_TRUE(updateLyricDisplay(1000, true));
        EXPECT_EQ(line(6), "作词/作曲：周杰伦 · é");
        const QImage shown = lyricsForm()->grab().toImage();
        if (first.isNull())
            first = shown;
        EXPECT_TRUE(shown == first);
    }
}

} // namespace
} // namespace lyrics
