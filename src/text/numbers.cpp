#include "text/numbers.h"

#include "text/text.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

double IntDivide(double a, double b) {
    return std::trunc(a / b);
}

double Remainder(double a, double b) {
    return std::fmod(a, b);
}

int BitAnd(int a, int b) {
    return a & b;
}

int BitOr(int a, int b) {
    return a | b;
}

int Sign(double value) {
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

double Abs(double value) {
    return std::fabs(value);
}

int Floor(double value) {
    double nearest = std::round(value);
    return ToInteger(std::fabs(value - nearest) <= 1e-12 ? nearest : std::floor(value));
}

double Round(double value, int places) {
    // Rounds the shortest decimal form of the value (the digits a user sees), so that
    // 2.675 rounds to 2.68 although its binary value lies just below the half.
    if (!std::isfinite(value))
        return value;
    char buffer[64];
    auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view form(buffer, static_cast<std::size_t>(written.ptr - buffer));
    bool negative = form.front() == '-';
    if (negative)
        form.remove_prefix(1);
    std::size_t ePos = form.find('e');
    std::string digits;
    for (char c : form.substr(0, ePos))
        if (c != '.')
            digits += c;
    int exponent = std::atoi(std::string(form.substr(ePos + 1)).c_str());
    // Digits kept: those down to the requested decimal place.
    long keep = static_cast<long>(exponent) + 1 + places;
    if (keep >= static_cast<long>(digits.size()))
        return value;
    if (keep < 0)
        return 0.0;
    std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
    if (digits[static_cast<std::size_t>(keep)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    if (kept.empty())
        return 0.0;
    std::string result = kept + "e" + std::to_string(-places);
    double rounded = 0.0;
    std::from_chars(result.data(), result.data() + result.size(), rounded);
    return negative ? -rounded : rounded;
}

namespace {

std::mt19937& randomEngine() {
    static std::mt19937 engine;
    return engine;
}

} // namespace

void SeedRandom() {
    // Two calls within one millisecond still differ through the counter.
    static std::uint32_t counter = 0;
    auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
    SeedRandom(static_cast<std::uint32_t>(ticks) + ++counter);
}

void SeedRandom(std::uint32_t seed) {
    randomEngine().seed(seed);
}

int RandomNumber(int minimum, int maximum) {
    std::int64_t low = std::max(minimum, 0);
    std::int64_t high = std::max(maximum, 0);
    if (low > high)
        std::swap(low, high);
    std::int64_t span = high - low + 1;
    std::int64_t next = randomEngine()();
    return static_cast<int>(low + next % span);
}
