#include "search/term_highlighter.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "search/search_criteria.h"
#include "search/word_characters.h"
#include "support/code_page.h"
#include "support/files.h"

namespace folia {
namespace {

// How the bytes of a page are read as characters: UTF-8, or one byte per character in the
// project's code page.
class PageCharacters {
  public:
    explicit PageCharacters(bool utf8) : utf8_(utf8) {
        if (!utf8_) LoadCodePageTables();
    }

    bool utf8() const { return utf8_; }

    // Whether the character that ends right before i (i > 0) is a word character.
    bool WordBefore(std::string_view s, size_t i) const {
        if (!utf8_) return word_[static_cast<unsigned char>(s[i - 1])];
        size_t start = PreviousCharacterStart(s, i);
        return IsWordAt(s, start);
    }
    bool WordAt(std::string_view s, size_t i) const {
        if (!utf8_) return word_[static_cast<unsigned char>(s[i])];
        return IsWordAt(s, i);
    }
    // Whether a character next to i stands alone as a word (no code page holds one).
    bool CjkAround(std::string_view s, size_t i) const { return utf8_ && IsCjkAround(s, i); }

    std::string Upper(std::string_view text) const {
        std::string out(text);
        UpperInPlace(out);
        return out;
    }
    void UpperInPlace(std::string& text) const {
        if (utf8_) {
            UpperCaseInPlace(text);
            return;
        }
        for (char& c : text) c = static_cast<char>(upper_[static_cast<unsigned char>(c)]);
    }

    // A search term (UTF-8) in the page's own encoding.
    std::string FromUtf8(const std::string& term) const {
        return utf8_ ? term : Utf8ToCodePage(term);
    }

    // Appends a character given by its code point in the page's encoding; false when the
    // code page has no byte for it.
    bool Append(std::string& out, uint32_t cp) const {
        if (utf8_) {
            AppendUtf8(out, cp);
            return true;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            return true;
        }
        std::string u;
        AppendUtf8(u, cp);
        std::string b = Utf8ToCodePage(u);
        if (b.size() != 1 || b == "?") return false;
        out += b;
        return true;
    }

  private:
    static bool IsWordAt(std::string_view s, size_t i) {
        size_t j = i;
        uint32_t cp = DecodeUtf8At(s, j);
        if (j - i == 1 && cp >= 0x80) return false;
        return IsWordCharacter(cp);
    }

    void LoadCodePageTables() {
        struct Tables {
            std::string codePage;
            std::array<bool, 256> word{};
            std::array<unsigned char, 256> upper{};
        };
        static std::mutex mutex;
        static Tables cached;
        std::lock_guard lock(mutex);
        const std::string& cp = ProjectCodePage();
        if (cached.codePage != cp) {
            for (int b = 0; b < 256; ++b) {
                cached.upper[b] = static_cast<unsigned char>(b);
                std::string u = b < 0x80 ? std::string(1, static_cast<char>(b))
                                         : CodePageToUtf8(std::string(1, static_cast<char>(b)), cp);
                size_t i = 0;
                uint32_t c = u.empty() ? 0 : DecodeUtf8At(u, i);
                cached.word[b] = c != 0xFFFD && IsWordCharacter(c);
                uint32_t up = UpperCaseCharacter(c);
                if (up != c) {
                    std::string upUtf8;
                    AppendUtf8(upUtf8, up);
                    std::string back = b < 0x80 ? upUtf8 : Utf8ToCodePage(upUtf8, cp);
                    if (back.size() == 1 && back != "?")
                        cached.upper[b] = static_cast<unsigned char>(back[0]);
                }
            }
            cached.codePage = cp;
        }
        word_ = cached.word;
        upper_ = cached.upper;
    }

    bool utf8_;
    std::array<bool, 256> word_{};
    std::array<unsigned char, 256> upper_{};
};

struct Insertion {
    size_t position;  // 0-based offset in the original text
    uint32_t sequence;
    uint32_t term;
    bool opening;
};

struct Pattern {
    std::string upper;
    uint32_t term;
};

// Decodes a character reference starting at s[i] == '&'; sets length and code point.
bool DecodeReference(std::string_view s, size_t i, size_t end, size_t& length, uint32_t& cp) {
    size_t semi = i + 1;
    size_t limit = std::min(end, i + 34);
    while (semi < limit && s[semi] != ';' && s[semi] != '&' && s[semi] != '<' && s[semi] != ' ')
        ++semi;
    if (semi >= limit || s[semi] != ';' || semi == i + 1) return false;
    std::string_view name = s.substr(i + 1, semi - i - 1);
    if (name[0] == '#') {
        unsigned long value = 0;
        bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8) return false;
        for (char c : digits) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            value = value * (hex ? 16 : 10) + d;
        }
        if (value == 0 || value > 0x10FFFF) return false;
        cp = static_cast<uint32_t>(value);
    } else {
        std::string n(name);
        const htmlEntityDesc* e = htmlEntityLookup(reinterpret_cast<const xmlChar*>(n.c_str()));
        if (!e) return false;
        cp = e->value;
    }
    length = semi - i + 1;
    return true;
}

class Highlighter {
  public:
    Highlighter(const std::string& original, const std::vector<Pattern>& patterns, int32_t mode)
        : o_(original), chars_(IsValidUtf8(original)), patterns_(patterns), mode_(mode) {
        for (auto& p : patterns_) p.upper = chars_.Upper(chars_.FromUtf8(p.upper));
        std::erase_if(patterns_, [](const Pattern& p) { return p.upper.empty(); });
    }

    std::vector<Insertion> Run() {
        if (patterns_.empty()) return {};
        std::string_view s = o_;
        const size_t n = s.size();
        size_t q = 0;
        while (q <= n) {
            const void* lt = q < n ? std::memchr(s.data() + q, '<', n - q) : nullptr;
            if (!lt) break;
            size_t t = static_cast<const char*>(lt) - s.data();
            if (t > q) Segment(q, t, t == n - 1);
            // Tag mode.
            if (s.compare(t, 4, "<!--") == 0) {
                size_t close = s.find("-->", t + 4);
                if (close == std::string_view::npos) break;
                q = close + 3;
                continue;
            }
            size_t gt = s.find('>', t);
            if (gt == std::string_view::npos) break;
            q = gt + 1;
            if (std::string_view raw = RawTextElement(s, t); !raw.empty()) {
                size_t close = FindClosingTag(s, gt + 1, raw);
                if (close == std::string_view::npos) break;
                q = close;
            }
        }
        return std::move(insertions_);
    }

  private:
    // True when s holds name (upper case) at p, compared without regard to ASCII case.
    static bool NameAt(std::string_view s, size_t p, std::string_view name) {
        if (p + name.size() > s.size()) return false;
        for (size_t k = 0; k < name.size(); ++k) {
            char c = s[p + k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (c != name[k]) return false;
        }
        return true;
    }

    // The name of a script, style, title or textarea start tag at t (upper case), or empty.
    static std::string_view RawTextElement(std::string_view s, size_t t) {
        static constexpr std::string_view kNames[] = {"SCRIPT", "STYLE", "TITLE", "TEXTAREA"};
        for (std::string_view name : kNames) {
            if (NameAt(s, t + 1, name)) {
                size_t after = t + 1 + name.size();
                char c = after < s.size() ? s[after] : '>';
                if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                    return name;
            }
        }
        return {};
    }

    static size_t FindClosingTag(std::string_view s, size_t from, std::string_view name) {
        while (true) {
            size_t p = s.find("</", from);
            if (p == std::string_view::npos) return p;
            if (NameAt(s, p + 2, name)) return p;
            from = p + 2;
        }
    }

    void Segment(size_t q, size_t t, bool acceptAll) {
        std::string_view raw = std::string_view(o_).substr(q, t - q);
        if (raw.find('&') == std::string_view::npos) {
            segment_.assign(raw);
            chars_.UpperInPlace(segment_);
            Match(segment_, acceptAll, [q](size_t j) { return q + j; });
            return;
        }
        // Match against the text with its character references decoded; map every byte of
        // the decoded text back to where its character starts in the page.
        std::string& decoded = segment_;
        decoded.clear();
        std::vector<size_t> map;
        decoded.reserve(raw.size());
        map.clear();
        map.reserve(raw.size() + 1);
        size_t i = 0;
        while (i < raw.size()) {
            size_t length;
            uint32_t cp;
            if (raw[i] == '&' && DecodeReference(raw, i, raw.size(), length, cp)) {
                size_t before = decoded.size();
                if (chars_.Append(decoded, cp)) {
                    map.insert(map.end(), decoded.size() - before, q + i);
                    i += length;
                    continue;
                }
            }
            decoded += raw[i];
            map.push_back(q + i);
            ++i;
        }
        map.push_back(t);
        chars_.UpperInPlace(decoded);
        Match(decoded, acceptAll, [&map](size_t j) { return map[j]; });
    }

    template <typename ToPage>
    void Match(std::string_view seg, bool acceptAll, ToPage toPage) {
        for (const Pattern& pattern : patterns_) {
            const std::string& pat = pattern.upper;
            size_t from = 0;
            while (from + pat.size() <= seg.size()) {
                size_t p = seg.find(pat, from);
                if (p == std::string_view::npos) break;
                size_t end = p + pat.size();
                bool ok = acceptAll || mode_ == kMatchAnywhere;
                if (!ok) {
                    ok = p == 0 || !chars_.WordBefore(seg, p) || chars_.CjkAround(seg, p);
                    if (ok && mode_ == kMatchWholeWord)
                        ok = end == seg.size() || !chars_.WordAt(seg, end) ||
                             chars_.CjkAround(seg, end);
                }
                if (ok) {
                    uint32_t seq = static_cast<uint32_t>(insertions_.size());
                    insertions_.push_back({toPage(p), seq, pattern.term, true});
                    insertions_.push_back({toPage(end), seq + 1, pattern.term, false});
                }
                from = p + 1;
            }
        }
    }

    const std::string& o_;
    std::string segment_;  // the text segment being matched, upper-cased
    PageCharacters chars_;
    std::vector<Pattern> patterns_;
    int32_t mode_;
    std::vector<Insertion> insertions_;
};

}  // namespace

std::string HighlightOpeningMarkup(size_t termIndex, const HighlightColourTable& colours) {
    const HighlightColourPair& entry = colours[termIndex % colours.size()];
    std::string background = entry.BGcolor.empty() ? "#00FF00" : entry.BGcolor;
    std::string markup = "<FONT";
    if (!entry.FontColor.empty()) markup += " color='" + entry.FontColor + "'";
    markup += " STYLE='background-color: " + background + "'>";
    return markup;
}

std::string HighlightTermsInText(const std::string& original, const std::string& searchText,
                                 bool ignoreCase, int32_t matchMode,
                                 const HighlightColourTable& colours) {
    std::string criteria = searchText;
    std::erase(criteria, '"');
    std::vector<SearchTerm> terms;
    ParseSearchCriteria(criteria, terms, ignoreCase);

    std::vector<Pattern> patterns;
    std::vector<std::string> openings;
    for (size_t i = 0; i < terms.size(); ++i) {
        openings.push_back(HighlightOpeningMarkup(i, colours));
        if (!terms[i].Text.empty()) patterns.push_back({terms[i].Text, static_cast<uint32_t>(i)});
    }
    std::vector<Insertion> insertions = Highlighter(original, patterns, matchMode).Run();
    if (insertions.empty()) return original;

    std::sort(insertions.begin(), insertions.end(), [](const Insertion& a, const Insertion& b) {
        if (a.position != b.position) return a.position < b.position;
        if (a.opening != b.opening) return !a.opening;
        return a.sequence < b.sequence;
    });
    static const std::string kClosing = "</FONT>";
    size_t extra = 0;
    for (const auto& ins : insertions)
        extra += ins.opening ? openings[ins.term].size() : kClosing.size();
    std::string result;
    result.reserve(original.size() + extra);
    size_t current = 0;
    for (const auto& ins : insertions) {
        result.append(original, current, ins.position - current);
        result += ins.opening ? openings[ins.term] : kClosing;
        current = ins.position;
    }
    result.append(original, current, std::string::npos);
    return result;
}

void HighlightFileTerms(const std::string& filePath, const std::string& searchText, bool ignoreCase,
                        int32_t matchMode) {
    HighlightFileTerms(filePath, searchText, ignoreCase, matchMode,
                       CurrentProject().HighlightColours);
}

void HighlightFileTerms(const std::string& filePath, const std::string& searchText, bool ignoreCase,
                        int32_t matchMode, const HighlightColourTable& colours) {
    std::string text = ffgetFileAsString(filePath);
    WriteFileAsString(filePath,
                      HighlightTermsInText(text, searchText, ignoreCase, matchMode, colours));
}

}  // namespace folia
