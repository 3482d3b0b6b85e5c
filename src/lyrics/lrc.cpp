#include "lyrics/lrc.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <string_view>
#include <vector>

namespace {

// The parser walks texts character by character with the same rule as the general text
// operations: a lead byte 0x81..0xFE and the byte after it form one character, so a "["
// or "]" that is the second byte of a character is never a bracket; a lone lead byte at
// the very end stops the walk.
bool isLeadByte(char byte) {
    auto b = static_cast<unsigned char>(byte);
    return b >= 0x81 && b <= 0xFE;
}

// Byte length of the character at `i`: 1 or 2, or 0 for a lone lead byte at the end.
std::size_t charLength(std::string_view text, std::size_t i) {
    if (!isLeadByte(text[i]))
        return 1;
    return i + 1 < text.size() ? 2 : 0;
}

// Replaces `found` by the positions of the one-byte character `c` in `text`, each a
// character of its own. The caller's vector is reused from call to call.
void findChar(std::string_view text, char c, std::vector<std::size_t>& found) {
    found.clear();
    for (std::size_t i = 0, n; i < text.size() && (n = charLength(text, i)) != 0; i += n)
        if (text[i] == c)
            found.push_back(i);
}

// The text with every "][" made "]" and then every "[" made "\r\n", in one walk: a "["
// removed by the first replacement never reaches the second.
Text breakLinesAtTags(std::string_view text) {
    Text lines;
    lines.reserve(text.size() + text.size() / 8);
    std::size_t copied = 0; // the text before this is in `lines`
    std::size_t i = 0;
    for (std::size_t n; i < text.size() && (n = charLength(text, i)) != 0;) {
        if (text[i] == '[') {
            lines.append(text.substr(copied, i - copied)) += "\r\n";
            copied = i += 1;
        } else if (text[i] == ']' && i + 1 < text.size() && text[i + 1] == '[') {
            lines.append(text.substr(copied, i + 1 - copied));
            copied = i += 2;
        } else {
            i += n;
        }
    }
    lines.append(text.substr(copied));
    return lines;
}

// The pieces of `text` between "\r\n" separators, with the general splitting's rules:
// consecutive separators give empty pieces, a trailing empty piece is not produced.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t i = 0;
    for (std::size_t n; i < text.size() && (n = charLength(text, i)) != 0;) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            pieces.push_back(text.substr(start, i - start));
            start = i += 2;
        } else {
            i += n;
        }
    }
    if (start < text.size())
        pieces.push_back(text.substr(start));
    return pieces;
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
    // Minutes and seconds when splitting at ":" gives exactly two pieces; as with the
    // general splitting, an empty piece after a trailing ":" is not one.
    findChar(tag, ':', colons);
    const bool emptyTail = colons.empty() ? tag.empty() : colons.back() + 1 == tag.size();
    const std::size_t pieces = colons.size() + (emptyTail ? 0 : 1);
    // Each product is a double on its own and only their sum is truncated: 00:01.005
    // gives 1004, as it always has.
    // With two pieces the seconds run to the end: a trailing ":" ends their number anyway.
    const double ms = pieces == 2 ? tagNumber(tag.substr(0, colons[0])) * 60000.0 +
                                        tagNumber(tag.substr(colons[0] + 1)) * 1000.0
                                  : tagNumber(tag) * 1000.0;
    return ToInteger(ms); // truncates; a tag such as [99999999999] saturates
}

} // namespace

int timeTagToMs(const Text& tag) {
    std::vector<std::size_t> colons;
    return tagToMs(tag, colons);
}

LyricTimeline buildTimeline(Array<TimelineRecord> records, const Array<Text>& texts) {
    std::vector<int> times;
    times.reserve(static_cast<std::size_t>(records.count()));
    for (const TimelineRecord& record : records)
        times.push_back(record.time);
    LyricTimeline timeline;
    for (std::size_t i : exchangeSortOrder(times)) {
        const TimelineRecord& record = records[static_cast<int>(i) + 1];
        timeline.times.add(record.time);
        timeline.lines.add(texts[record.line]);
    }
    return timeline;
}

bool parseLrc(const Text& text, LyricTimeline& timeline) {
    timeline = {};
    if (text.empty())
        return false;
    // "[a][b]text" becomes "[a]b]text": both tags end up before the one text.
    const Text lines = breakLinesAtTags(text);

    Array<Text> texts;
    Array<TimelineRecord> records;
    std::vector<std::size_t> brackets;
    std::vector<std::size_t> colons;
    for (std::string_view piece : splitLines(lines)) {
        findChar(piece, ']', brackets);
        if (brackets.empty())
            continue;
        // Every "]" ends a tag; what follows the last one is the text, empty after a
        // tag-only line.
        texts.add(TrimSpaces(Text(piece.substr(brackets.back() + 1))));
        std::size_t tagStart = 0;
        for (std::size_t bracket : brackets) {
            records.add(
                {tagToMs(piece.substr(tagStart, bracket - tagStart), colons), texts.count()});
            tagStart = bracket + 1;
        }
    }
    timeline = buildTimeline(std::move(records), texts);
    return !texts.empty();
}
