/*
 * Splits a navigation URL's query into name-value pairs for case-insensitive lookup. It also
 * supplies percent-encoding and the chapter arithmetic built on those values.
 */
#include "runtime/dmr_query.h"

#include "support/text.h"

namespace folia {

void dmrQueryTable::Parse(const std::string& url) {
    entries_.clear();
    size_t mark = url.find('?');
    if (mark == std::string::npos) return;
    std::string query = url.substr(mark + 1);
    // One separator serves the whole query. In "a=1&b=2&amp;c=3", the presence of "&amp;" means
    // only it splits, giving a="1&b=2" and c="3". Values are not decoded.
    const std::string separator = query.find("&amp;") != std::string::npos ? "&amp;" : "&";
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find(separator, start);
        std::string part = query.substr(start, end == std::string::npos ? end : end - start);
        size_t equals = part.find('=');
        // Parts without "=" are dropped, and a value may itself contain "=".
        if (equals != std::string::npos) {
            entries_.emplace_back(part.substr(0, equals), part.substr(equals + 1));
        }
        if (end == std::string::npos) break;
        start = end + separator.size();
    }
}

std::string dmrQueryTable::DMRgetParam(const std::string& name) const {
    const std::string wanted = ToLowerAscii(name);
    for (const auto& [key, value] : entries_) {
        if (ToLowerAscii(key) == wanted) return value;
    }
    return std::string();
}

std::string EncodeQueryValue(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits come first, then the low four, so a space becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

long ChapterNumber(const std::string& text) {
    long n = 0;
    for (char c : TrimBlanks(text)) {
        if (c < '0' || c > '9') break;
        // Digits stop counting once n passes 100000, so the result is at most 1000009. For
        // example, "12abc" gives 12.
        if (n > 100000) break;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string PreviousChapter(long n) {
    // PreviousChapter(3) is "2" and PreviousChapter(1) is "".
    return n < 2 ? std::string() : std::to_string(n - 1);
}

std::string NextChapter(long n, long last) {
    // NextChapter(14, 15) is "15" and NextChapter(15, 15) is "".
    return n >= last ? std::string() : std::to_string(n + 1);
}

}  // namespace folia
