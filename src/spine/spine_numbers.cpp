/*
 * Parses the integers and booleans of the spine file, and steps ArrayIndex values without
 * overflowing.
 */
#include "spine/spine_numbers.h"

#include <charconv>
#include <cstdint>

#include "support/text.h"

namespace folia {

std::optional<int32_t> ParseSpineNumber(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    size_t last = text.find_last_not_of(" \t\r\n");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+') ++begin;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The begin == end test catches a lone "+"; text out of range, such as "2147483648", makes
    // from_chars report an error, so nullopt is returned.
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

int32_t NextArrayIndex(int32_t last) {
    int32_t next = 0;
    if (__builtin_add_overflow(last, 1, &next)) return INT32_MAX;
    return next;
}

std::optional<bool> ParseSpineBool(const std::string& text) {
    std::string t = ToLowerAscii(TrimBlanks(text));
    if (t.empty() || t == "false") return false;
    if (t == "true") return true;
    // The text reaching this point is already trimmed and lowercased, so " 0 " gives false and
    // "yes" gives nullopt.
    if (auto n = ParseSpineNumber(t)) return *n != 0;
    return std::nullopt;
}

}  // namespace folia
