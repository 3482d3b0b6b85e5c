#include "lyrics/lrc.h"

#include "platform/codepage/code_page_rules.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

namespace lyrics {

namespace {

// Brackets are found character by character (codepage::charLength): a "[" or "]" that is
// the second byte of a character is never a bracket.
using codepage::charLength;

// Replaces `found` by the positions of the one-byte character `c` in `text`, each a
// character of its own. The caller's vector is reused from call to call.
void findChar(std::string_view text, char c, std::vector<std::size_t>& found) {
    found.clear();
    for (std::size_t i = 0, n; i < text.size() && (n = charLength(text, i)) != 0; i += n)
        if (text[i] == c)
            found.push_back(i);
}

// The number a text starts with. Plain decimals such as the "12.50" of a time tag are
// read here exactly: digits below 2^53 divided by a power of ten that is exact in a
// double give the correctly rounded value that reading the decimal gives. Every other
// shape (signs, spaces, exponents, full-width digits, trailing text) goes to ToNumber.
double tagNumber(std::string_view text) {
    constexpr int kMaxDigits = 15;
    double mantissa = 0;
    double scale = 1;
    int digits = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9' && digits < kMaxDigits) {
            mantissa = mantissa * 10 + (c - '0');
            ++digits;
            if (point)
                scale *= 10;
        } else {
            return ToNumber(Text(text));
        }
    }
    return digits == 0 ? ToNumber(Text(text)) : mantissa / scale;
}

// Fenwick tree over slots 0..size-1 that counts marked slots.
class SlotCounter {
  public:
    SlotCounter(std::size_t size, bool allMarked) : tree_(size + 1, 0) {
        if (allMarked)
            for (std::size_t i = 1; i <= size; ++i)
                tree_[i] = static_cast<std::ptrdiff_t>(lowBit(i));
    }

    void mark(std::size_t slot) { add(slot, 1); }
    void unmark(std::size_t slot) { add(slot, -1); }

    // Number of marked slots below `slot`.
    std::size_t countBelow(std::size_t slot) const {
        std::ptrdiff_t count = 0;
        for (std::size_t i = slot; i > 0; i -= lowBit(i))
            count += tree_[i];
        return static_cast<std::size_t>(count);
    }

    // The marked slot that has `rank` marked slots below it.
    std::size_t rankedSlot(std::size_t rank) const {
        auto left = static_cast<std::ptrdiff_t>(rank);
        std::size_t pos = 0;
        for (std::size_t step = std::bit_floor(tree_.size()); step > 0; step /= 2)
            if (pos + step < tree_.size() && tree_[pos + step] <= left) {
                pos += step;
                left -= tree_[pos];
            }
        return pos;
    }

  private:
    static std::size_t lowBit(std::size_t i) { return i & (~i + 1); }

    void add(std::size_t slot, std::ptrdiff_t delta) {
        for (std::size_t i = slot + 1; i < tree_.size(); i += lowBit(i))
            tree_[i] += delta;
    }

    std::vector<std::ptrdiff_t> tree_;
};

// The order in which the exchange sort of buildTimeline leaves the records (indexes into
// `times`), found in O(n log n).
//
// Each pass of the exchange sort carries the smallest record seen so far forward: when
// it meets a strictly smaller one, it leaves the carried record in that place and takes
// the smaller one on. Look at one time t, and call the records with a smaller time "s",
// with time t "e" and with a larger one "g". While s records remain, every pass takes out
// one s record, and the e records move only in the pass that finds an e record as the
// first record that is not a g: that first e record is carried over the other e records
// of its run to the place of the first s record behind them. Reading the records that
// are not g in file order, the e records seen so far therefore form one run that, for
// every s record met, turns by one: its first record goes to its end. Once the s records
// are gone, the passes take the e records out in the order they then stand in.
//
// So per time, in file order: a new record joins the end of the run, and every smaller
// record after it turns the run by one. The run is kept as a list with a start index; a
// joining record goes just before the start, and turning moves the start. Where each
// record lands in the final list follows from the insertion indexes, placed last to
// first into the free slots.
std::vector<std::size_t> exchangeSortOrder(const std::vector<int>& times) {
    const std::size_t n = times.size();
    std::vector<std::size_t> byTime(n);
    std::iota(byTime.begin(), byTime.end(), 0);
    std::stable_sort(byTime.begin(), byTime.end(),
                     [&times](std::size_t a, std::size_t b) { return times[a] < times[b]; });

    std::vector<std::size_t> order;
    order.reserve(n);
    SlotCounter smaller(n, false); // file positions of the records already ordered
    std::vector<std::size_t> smallerBefore;
    std::vector<std::size_t> insertAt;
    std::vector<std::size_t> placed;
    for (std::size_t first = 0, last; first < n; first = last) {
        last = first + 1;
        while (last < n && times[byTime[last]] == times[byTime[first]])
            ++last;
        const std::size_t count = last - first;
        if (count > 1) {
            // Smaller records in front of each record of this time; `first` of them in all.
            smallerBefore.resize(count + 1);
            for (std::size_t k = 0; k < count; ++k)
                smallerBefore[k] = smaller.countBelow(byTime[first + k]);
            smallerBefore[count] = first;

            insertAt.resize(count);
            std::size_t start = 0;
            for (std::size_t k = 0; k < count; ++k) {
                insertAt[k] = start;
                const std::size_t turns = smallerBefore[k + 1] - smallerBefore[k];
                start = (start + 1 + turns % (k + 1)) % (k + 1);
            }

            SlotCounter freeSlots(count, true);
            placed.resize(count);
            for (std::size_t k = count; k-- > 0;) {
                const std::size_t slot = freeSlots.rankedSlot(insertAt[k]);
                freeSlots.unmark(slot);
                placed[slot] = byTime[first + k];
            }
            for (std::size_t k = 0; k < count; ++k)
                order.push_back(placed[(start + k) % count]);
        } else {
            order.push_back(byTime[first]);
        }
        for (std::size_t k = first; k < last; ++k)
            smaller.mark(byTime[k]);
    }
    return order;
}

// `colons` is scratch space.
int tagToMs(std::string_view tag, std::vector<std::size_t>& colons) {
    // Splitting at ":" as the general splitting does: an empty piece after a trailing
    // ":" is not one.
    findChar(tag, ':', colons);
    const bool emptyTail = colons.empty() ? tag.empty() : colons.back() + 1 == tag.size();
    const std::size_t pieces = colons.size() + (emptyTail ? 0 : 1);
    // Each product is a double on its own and only their sum is truncated: 00:01.005
    // gives 1004, as it always has. With two pieces the seconds run to the end: a
    // trailing ":" ends their number anyway.
    double ms = 0;
    if (pieces == 2) {
        ms = tagNumber(tag.substr(0, colons[0])) * 60000.0 +
             tagNumber(tag.substr(colons[0] + 1)) * 1000.0;
    } else if (pieces == 3) {
        // mm:ss:xx, hundredths after a colon, as some editors write them.
        Text seconds(tag.substr(colons[0] + 1, colons[1] - colons[0] - 1));
        seconds += '.';
        seconds += tag.substr(colons[1] + 1);
        ms = tagNumber(tag.substr(0, colons[0])) * 60000.0 + tagNumber(seconds) * 1000.0;
    } else {
        ms = tagNumber(tag) * 1000.0;
    }
    return ToInteger(ms); // truncates; a tag such as [99999999999] saturates
}

// Steps over one character; a lone lead byte at the end of a line is one byte.
std::size_t nextChar(std::string_view text, std::size_t i) {
    return i + std::max<std::size_t>(charLength(text, i), 1);
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view withoutBlanks(std::string_view tag) {
    while (!tag.empty() && isBlank(tag.front()))
        tag.remove_prefix(1);
    while (!tag.empty() && isBlank(tag.back()))
        tag.remove_suffix(1);
    return tag;
}

// How a time tag may look: a line's own tags may give seconds alone ([35], [52.78]); a
// word's tag inside the text needs a ":", so that "<3>" or "[2]" in a lyric stay text.
enum class TimeShape { SecondsAllowed, ColonNeeded };

// A time tag's content: digits, ":" and "." only, starting with a digit, with blanks
// allowed around it.
bool isTimeShaped(std::string_view tag, TimeShape shape) {
    tag = withoutBlanks(tag);
    if (tag.empty() || !isAsciiDigit(tag.front()) ||
        (shape == TimeShape::ColonNeeded && tag.find(':') == tag.npos))
        return false;
    return std::all_of(tag.begin(), tag.end(),
                       [](char c) { return isAsciiDigit(c) || c == ':' || c == '.'; });
}

// The milliseconds of a time-shaped tag: h:mm:ss.xx (three pieces, a fraction in the
// last), as long recordings write it, else as timeTagToMs reads the tag. `colons` is
// scratch space.
int timeOf(std::string_view content, std::vector<std::size_t>& colons) {
    const std::string_view tag = withoutBlanks(content);
    findChar(tag, ':', colons);
    if (colons.size() != 2 || tag.find('.', colons[1]) == tag.npos)
        return tagToMs(content, colons);
    const double ms = tagNumber(tag.substr(0, colons[0])) * 3600000.0 +
                      tagNumber(tag.substr(colons[0] + 1, colons[1] - colons[0] - 1)) * 60000.0 +
                      tagNumber(tag.substr(colons[1] + 1)) * 1000.0;
    return ToInteger(ms);
}

enum class TagKind { Time, Offset, Id };

struct Tag {
    TagKind kind;
    int value;        // milliseconds of a time or an offset
    std::size_t next; // just after the closing bracket
};

// Longest content of a word time tag that is looked for; a "<" or "[" in ordinary text
// is then never followed far, so a line full of them stays linear.
constexpr std::size_t kMaxWordTagLength = 32;

// The tag that opens at `open` ("[" or "<") and closes within `maxLength` bytes, as the
// content between the brackets.
std::optional<std::pair<std::string_view, std::size_t>>
bracketed(std::string_view line, std::size_t open, std::size_t maxLength) {
    const char close = line[open] == '<' ? '>' : ']';
    const std::size_t limit = std::min(line.size(), open + 2 + maxLength);
    for (std::size_t i = open + 1; i < limit; i = nextChar(line, i))
        if (line[i] == close)
            return std::pair{line.substr(open + 1, i - open - 1), i + 1};
    return std::nullopt;
}

struct Parser {
    Array<Text> texts;
    Array<WordTimes> words;
    bool anyWords = false;
    Array<TimelineRecord> records;
    Array<Text> untimed; // lines without any tag, for lyrics that have no time tag at all
    long long offset = 0;
    std::vector<std::size_t> colons;

    // A leading tag of a line: a time, the offset or an ID tag; anything else is text.
    std::optional<Tag> leadingTag(std::string_view line, std::size_t open) {
        auto tag = bracketed(line, open, line.size());
        if (!tag || line[open] != '[')
            return std::nullopt;
        auto [content, next] = *tag;
        if (isTimeShaped(content, TimeShape::SecondsAllowed))
            return Tag{TagKind::Time, timeOf(content, colons), next};
        std::size_t letters = 0;
        while (letters < content.size() && isAsciiLetter(content[letters]))
            ++letters;
        if (letters == 0 || letters == content.size() || content[letters] != ':')
            return std::nullopt;
        constexpr std::string_view kOffset = "offset";
        const bool isOffset =
            letters == kOffset.size() && std::equal(kOffset.begin(), kOffset.end(), content.begin(),
                                                    [](char a, char b) { return a == (b | 0x20); });
        if (isOffset)
            return Tag{TagKind::Offset, ToInteger(ToNumber(Text(content.substr(letters + 1)))),
                       next};
        return Tag{TagKind::Id, 0, next};
    }

    // A word time tag at `open`, if one stands there.
    std::optional<Tag> wordTag(std::string_view line, std::size_t open) {
        auto tag = bracketed(line, open, kMaxWordTagLength);
        if (!tag || !isTimeShaped(tag->first, TimeShape::ColonNeeded))
            return std::nullopt;
        return Tag{TagKind::Time, timeOf(tag->first, colons), tag->second};
    }

    void parseLine(std::string_view line) {
        std::size_t p = 0;
        while (p < line.size() && isBlank(line[p]))
            ++p;
        Array<int> times;
        bool metadata = false;
        while (p < line.size() && line[p] == '[') {
            auto tag = leadingTag(line, p);
            if (!tag)
                break;
            if (tag->kind == TagKind::Time)
                times.add(tag->value);
            else if (tag->kind == TagKind::Offset)
                offset = tag->value;
            metadata = metadata || tag->kind != TagKind::Time;
            p = tag->next;
            std::size_t blanks = p;
            while (blanks < line.size() && isBlank(line[blanks]))
                ++blanks;
            if (blanks < line.size() && line[blanks] == '[')
                p = blanks;
        }
        if (times.empty()) {
            if (!metadata)
                untimed.add(shownText(line.substr(p), 0).first);
            return;
        }
        auto [text, lineWords] = shownText(line.substr(p), times[1]);
        texts.add(std::move(text));
        anyWords = anyWords || !lineWords.empty();
        words.add(std::move(lineWords));
        for (int time : times)
            records.add({time, texts.count()});
    }

    // The text after a line's leading tags without its word time tags, trimmed and cut
    // to its first kMaxLyricLineChars characters, and the times of its words relative to
    // `start`, the line's first time.
    std::pair<Text, WordTimes> shownText(std::string_view rest, int start) {
        Text text;
        WordTimes lineWords;
        int chars = 0;
        std::size_t run = 0; // start of the text not yet copied
        std::size_t i = 0;
        while (i < rest.size() && chars < kMaxLyricLineChars) {
            std::optional<Tag> tag;
            if (rest[i] == '<' || rest[i] == '[')
                tag = wordTag(rest, i);
            if (!tag) {
                i = nextChar(rest, i);
                ++chars;
                continue;
            }
            text.append(rest.substr(run, i - run));
            addWord(lineWords, static_cast<long long>(tag->value) - start,
                    static_cast<int>(text.size()));
            i = run = tag->next;
        }
        text.append(rest.substr(run, i - run));
        Text shown = trimmed(text, lineWords);
        return {std::move(shown), std::move(lineWords)};
    }

    // Word times never run backwards; the text before the first word tag is a word that
    // starts with the line.
    static void addWord(WordTimes& lineWords, long long offsetMs, int byte) {
        if (lineWords.empty() && byte > 0)
            lineWords.add({0, 0});
        const long long earliest = lineWords.empty() ? 0 : lineWords[lineWords.count()].offset;
        lineWords.add({static_cast<int>(std::clamp<long long>(offsetMs, earliest, INT_MAX)), byte});
    }

    // The text without ASCII and full-width spaces at either end; word bytes follow.
    static Text trimmed(const Text& text, WordTimes& lineWords) {
        Text kept = TrimSpaces(text);
        if (kept.size() == text.size())
            return kept;
        // TrimSpaces drops the same spaces at the start as this walk.
        std::size_t first = 0;
        while (first < text.size()) {
            if (text[first] == ' ')
                first += 1;
            else if (text.compare(first, 2, "\xA1\xA1") == 0)
                first += 2;
            else
                break;
        }
        WordTimes moved;
        for (WordTime word : lineWords) {
            const auto byte = static_cast<std::size_t>(word.byte);
            word.byte = static_cast<int>(std::min(byte - std::min(byte, first), kept.size()));
            // A word left without any text (spaces only) gives way to the next one.
            if (!moved.empty() && moved[moved.count()].byte == word.byte)
                moved.remove(moved.count());
            moved.add(word);
        }
        lineWords = std::move(moved);
        return kept;
    }

    void finish(LyricTimeline& timeline) {
        for (TimelineRecord& record : records)
            record.time = static_cast<int>(std::clamp<long long>(record.time - offset, 0, INT_MAX));
        timeline = buildTimeline(std::move(records), texts, anyWords ? words : Array<WordTimes>{});
        if (!timeline.times.empty())
            return;
        // Plain lyrics: the lines as they stand, without blank lines around them.
        int first = 1, last = untimed.count();
        while (first <= last && untimed[first].empty())
            ++first;
        while (last >= first && untimed[last].empty())
            --last;
        for (int i = first; i <= last; ++i)
            timeline.plainLines.add(std::move(untimed[i]));
    }
};

} // namespace

int timeTagToMs(const Text& tag) {
    std::vector<std::size_t> colons;
    return tagToMs(tag, colons);
}

LyricTimeline buildTimeline(Array<TimelineRecord> records, const Array<Text>& texts,
                            const Array<WordTimes>& words) {
    std::vector<int> times;
    times.reserve(static_cast<std::size_t>(records.count()));
    for (const TimelineRecord& record : records)
        times.push_back(record.time);
    LyricTimeline timeline;
    for (std::size_t i : exchangeSortOrder(times)) {
        const TimelineRecord& record = records[static_cast<int>(i) + 1];
        timeline.times.add(record.time);
        timeline.lines.add(texts[record.line]);
        if (!words.empty())
            timeline.words.add(words[record.line]);
    }
    return timeline;
}

bool parseLrc(const Text& text, LyricTimeline& timeline) {
    Parser parser;
    std::string_view rest = text;
    // Lines end at CR LF, LF or CR; neither byte is ever the second byte of a character.
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        parser.parseLine(rest.substr(0, end));
        if (end == rest.npos)
            break;
        const std::size_t next =
            end + (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n' ? 2 : 1);
        rest.remove_prefix(next);
    }
    parser.finish(timeline);
    return !timeline.empty();
}

} // namespace lyrics
