#include "search/term_highlighter.h"

#include <libxml/HTMLparser.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "search/search_criteria.h"
#include "search/word_characters.h"
#include "support/code_page.h"
#include "support/error.h"
#include "support/files.h"

namespace folia {
namespace {

// How the bytes of a page are read as characters: UTF-8, or one byte per character in the
// project's code page.
class PageCharacters {
  public:
    explicit PageCharacters(bool utf8) : utf8_(utf8) {
        if (!utf8_) {
            LoadCodePageTables();
            return;
        }
        // ASCII bytes are looked up directly; others are decoded.
        for (int b = 0; b < 256; ++b) {
            upper_[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
            word_[b] = b < 0x80 && IsWordCharacter(static_cast<uint32_t>(b));
        }
    }

    bool utf8() const { return utf8_; }

    // The upper case of a byte: of an ASCII letter on a UTF-8 page, of a character of the
    // code page otherwise.
    unsigned char UpperByte(unsigned char b) const { return upper_[b]; }

    // Whether the character that ends right before i (i > 0) is a word character.
    bool WordBefore(std::string_view s, size_t i) const {
        const auto before = static_cast<unsigned char>(s[i - 1]);
        if (!utf8_ || before < 0x80) return word_[before];
        size_t start = PreviousCharacterStart(s, i);
        return IsWordAt(s, start);
    }
    bool WordAt(std::string_view s, size_t i) const {
        const auto at = static_cast<unsigned char>(s[i]);
        if (!utf8_ || at < 0x80) return word_[at];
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
    bool byBytes = true;  // compared byte by byte (one byte per character)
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

// Whether the bytes are valid UTF-8, skipping ASCII eight bytes at a time.
bool IsUtf8(std::string_view s) {
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        while (i + 16 <= n && _mm_movemask_epi8(_mm_loadu_si128(
                                  reinterpret_cast<const __m128i*>(s.data() + i))) == 0)
            i += 16;
#endif
        while (i + 8 <= n) {
            uint64_t block;
            std::memcpy(&block, s.data() + i, 8);
            if (block & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t start = i;
        DecodeUtf8At(s, i);
        if (i - start == 1) return false;
    }
    return true;
}

size_t Utf8Length(uint32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// A piece of markup put into the page before the byte at position.
struct Mark {
    size_t position;
    const std::string* markup;
};

// One pass over the page: text segments are searched for the terms, and the markup to put in
// is listed in page order; the marked page is then written in one go, to a buffer of its exact
// size or out to a file.
class Highlighter {
  public:
    Highlighter(std::string_view original, std::vector<Pattern> patterns, int32_t mode,
                const std::vector<std::string>& openings)
        : o_(original),
          chars_(IsUtf8(original)),
          patterns_(std::move(patterns)),
          mode_(mode),
          openings_(openings) {
        for (auto& p : patterns_) p.upper = chars_.Upper(chars_.FromUtf8(p.upper));
        // A text segment never holds "<", so a term with one is never found.
        std::erase_if(patterns_, [](const Pattern& p) {
            return p.upper.empty() || p.upper.find('<') != std::string::npos;
        });
        PrepareFirstBytes();
    }

    // Lists the markup; false when nothing was marked.
    bool Run() {
        if (patterns_.empty()) return false;
        std::string_view s = o_;
        const size_t n = s.size();
        size_t q = 0;
        while (q < n) {
            const void* lt = std::memchr(s.data() + q, '<', n - q);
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
            size_t gt = TagEnd(s, t);
            if (gt == std::string_view::npos) break;
            q = gt + 1;
            if (std::string_view raw = RawTextElement(s, t); !raw.empty()) {
                size_t close = FindClosingTag(s, gt + 1, raw);
                if (close == std::string_view::npos) break;
                q = close;
            }
        }
        return !marks_.empty();
    }

    // The marked page in one buffer of its size.
    std::string Text() const {
        size_t size = o_.size();
        for (const Mark& m : marks_) size += m.markup->size();
        std::string out;
        out.reserve(size);
        size_t copied = 0;
        for (const Mark& m : marks_) {
            out.append(o_.data() + copied, m.position - copied);
            out.append(*m.markup);
            copied = m.position;
        }
        out.append(o_.data() + copied, o_.size() - copied);
        return out;
    }

    // The marked page handed to write in pieces of a few hundred kilobytes.
    void WriteTo(const std::function<void(std::string_view)>& write) const {
        constexpr size_t kChunk = 256 * 1024;
        std::string chunk;
        chunk.reserve(kChunk + 4096);
        auto put = [&](std::string_view bytes) {
            if (chunk.size() + bytes.size() > kChunk && !chunk.empty()) {
                write(chunk);
                chunk.clear();
            }
            if (bytes.size() >= kChunk)
                write(bytes);
            else
                chunk.append(bytes);
        };
        size_t copied = 0;
        for (const Mark& m : marks_) {
            put(o_.substr(copied, m.position - copied));
            put(*m.markup);
            copied = m.position;
        }
        put(o_.substr(copied));
        if (!chunk.empty()) write(chunk);
    }

  private:
    // The ">" that ends the tag starting at t, or npos. A quoted attribute value (a quote
    // right after "=", blanks between allowed) runs to its closing quote, ">" included.
    static size_t TagEnd(std::string_view s, size_t t) {
        const size_t n = s.size();
        // Most tags hold no quote before their first ">".
        size_t first = t + 1;
        bool quoted = false;
        while (first < n && s[first] != '>') {
            quoted = quoted || s[first] == '"' || s[first] == '\'';
            ++first;
        }
        if (first == n) return std::string_view::npos;
        if (!quoted) return first;
        bool afterEquals = false;
        for (size_t i = t + 1; i < n; ++i) {
            const char c = s[i];
            if (c == '>') return i;
            if (c == '=') {
                afterEquals = true;
            } else if ((c == '"' || c == '\'') && afterEquals) {
                const void* close = std::memchr(s.data() + i + 1, c, n - i - 1);
                if (!close) return std::string_view::npos;
                i = static_cast<const char*>(close) - s.data();
                afterEquals = false;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f') {
                afterEquals = false;
            }
        }
        return std::string_view::npos;
    }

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
        const char c0 = t + 1 < s.size() ? s[t + 1] : '\0';
        if (c0 != 's' && c0 != 'S' && c0 != 't' && c0 != 'T') return {};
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

    // For every byte, the terms whose first character can start with it; and whether the
    // terms can be matched on the raw bytes (all but terms that are not UTF-8 on a UTF-8 page).
    void PrepareFirstBytes() {
        direct_ = true;
#if defined(__SSE2__)
        bool pairs = chars_.utf8() && patterns_.size() <= kVectorCandidates;
        for (const Pattern& p : patterns_) pairs = pairs && !HasHighBytes(p.upper);
        if (pairs) {
            for (const Pattern& p : patterns_) {
                const size_t offset = p.upper.size() - 1;
                pairs_[pairCount_++] = {_mm_set1_epi8(static_cast<char>(p.upper[0] | 0x20)),
                                        _mm_set1_epi8(static_cast<char>(p.upper[offset] | 0x20)),
                                        offset};
                pairReach_ = std::max(pairReach_, offset);
            }
        }
#endif
        for (uint32_t k = 0; k < patterns_.size(); ++k) {
            const std::string& pat = patterns_[k].upper;
            const auto first = static_cast<unsigned char>(pat[0]);
            patterns_[k].byBytes = !chars_.utf8() || !HasHighBytes(pat);
            if (!chars_.utf8()) {
                for (int b = 0; b < 256; ++b) {
                    if (chars_.UpperByte(static_cast<unsigned char>(b)) == first) AddFirst(b, k);
                }
                continue;
            }
            if (!IsUtf8(pat)) {
                direct_ = false;
                continue;
            }
            if (first < 0x80) {
                for (int b = 0; b < 0x80; ++b) {
                    if (chars_.UpperByte(static_cast<unsigned char>(b)) == first) AddFirst(b, k);
                }
                continue;
            }
            size_t i = 0;
            const uint32_t u = DecodeUtf8At(pat, i);
            const size_t length = Utf8Length(u);
            if (length == 4) {
                for (int b = 0xF0; b <= 0xF4; ++b) AddFirst(b, k);
                continue;
            }
            // Every character of that length whose upper case is u (case keeps the length).
            const uint32_t from = length == 2 ? 0x80 : 0x800, to = length == 2 ? 0x800 : 0x10000;
            for (uint32_t c = from; c < to; ++c) {
                if (c == u || UpperCaseCharacter(c) == u) {
                    std::string bytes;
                    AppendUtf8(bytes, c);
                    AddFirst(static_cast<unsigned char>(bytes[0]), k);
                }
            }
        }
    }

    // The first position from i (before t) whose byte can start a term; t when there is none.
    size_t NextCandidate(const unsigned char* bytes, size_t i, size_t t) const {
#if defined(__SSE2__)
        if (candidateCount_ > 0 && candidateCount_ <= kVectorCandidates) {
            while (i + 16 <= t) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
                __m128i hit = _mm_cmpeq_epi8(v, candidates_[0]);
                for (size_t c = 1; c < candidateCount_; ++c)
                    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, candidates_[c]));
                if (const int mask = _mm_movemask_epi8(hit))
                    return i + std::countr_zero(static_cast<unsigned>(mask));
                i += 16;
            }
        }
#endif
        while (i < t && !first_[bytes[i]]) ++i;
        return i;
    }

#if defined(__SSE2__)
    // Of the sixteen positions from bytes, those where the first and the last byte of some
    // term fit (compared with ASCII letters folded by setting 0x20, so never too strictly), one
    // bit each. The caller keeps pairReach_ bytes past the sixteen readable.
    unsigned PairMask(const unsigned char* bytes) const {
        const __m128i fold = _mm_set1_epi8(0x20);
        const __m128i v =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), fold);
        __m128i hit = _mm_setzero_si128();
        for (size_t k = 0; k < pairCount_; ++k) {
            const __m128i last = _mm_or_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pairs_[k].offset)), fold);
            hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(v, pairs_[k].first),
                                                  _mm_cmpeq_epi8(last, pairs_[k].last)));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    }
#endif

    void AddFirst(int byte, uint32_t pattern) {
        auto& list = byFirst_[byte];
        if (list.empty() || list.back() != pattern) list.push_back(pattern);
        if (first_[byte]) return;
        first_[byte] = 1;
#if defined(__SSE2__)
        if (candidateCount_ < kVectorCandidates)
            candidates_[candidateCount_] = _mm_set1_epi8(static_cast<char>(byte));
        ++candidateCount_;
#endif
    }

    // Whether the pattern matches the raw text at i (the segment ends at t).
    bool MatchesAt(std::string_view s, size_t i, size_t t, const Pattern& pattern,
                   size_t& end) const {
        const std::string& pat = pattern.upper;
        if (i + pat.size() > t) return false;
        if (pattern.byBytes) {
            for (size_t k = 0; k < pat.size(); ++k) {
                if (chars_.UpperByte(static_cast<unsigned char>(s[i + k])) !=
                    static_cast<unsigned char>(pat[k]))
                    return false;
            }
            end = i + pat.size();
            return true;
        }
        size_t j = i, k = 0;
        while (k < pat.size()) {
            if (j >= t) return false;
            const auto pc = static_cast<unsigned char>(pat[k]);
            if (pc < 0x80) {
                if (chars_.UpperByte(static_cast<unsigned char>(s[j])) != pc) return false;
                ++j;
                ++k;
                continue;
            }
            size_t pk = k;
            const uint32_t want = DecodeUtf8At(pat, pk);
            const size_t start = j;
            const uint32_t got = DecodeUtf8At(s, j);
            if (j - start != pk - k || UpperCaseCharacter(got) != want) return false;
            k = pk;
        }
        if (j > t) return false;
        end = j;
        return true;
    }

    static bool HasHighBytes(const std::string& s) {
        for (char c : s) {
            if (static_cast<unsigned char>(c) >= 0x80) return true;
        }
        return false;
    }

    bool Accepted(std::string_view s, size_t q, size_t t, size_t p, size_t end,
                  bool acceptAll) const {
        if (acceptAll || mode_ == kMatchAnywhere) return true;
        // A Chinese or Japanese character is a word of its own, so a match may touch one.
        if (p > q && chars_.WordBefore(s, p) && !chars_.CjkAround(s, p)) return false;
        return mode_ != kMatchWholeWord || end == t || !chars_.WordAt(s, end) ||
               chars_.CjkAround(s, end);
    }

    void Segment(size_t q, size_t t, bool acceptAll) {
        std::string_view s = o_;
        if (!direct_ || std::memchr(s.data() + q, '&', t - q)) {
            SegmentWithReferences(q, t, acceptAll);
            return;
        }
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s.data());
        size_t i = q;
#if defined(__SSE2__)
        if (pairCount_ > 0) {
            // Every position of a block of sixteen whose bytes can begin and end some term is
            // tried in turn, from one comparison of the block. A block may read past the
            // segment into the markup after it (positions there are left out); only the last
            // bytes of the page are looked at one by one.
            for (; i < t && i + 16 + pairReach_ <= s.size(); i += 16) {
                unsigned mask = PairMask(bytes + i);
                if (t - i < 16) mask &= (1u << (t - i)) - 1;
                for (; mask != 0; mask &= mask - 1)
                    TryAt(s, q, t, i + std::countr_zero(mask), acceptAll);
            }
            for (; i < t; ++i) {
                if (first_[bytes[i]]) TryAt(s, q, t, i, acceptAll);
            }
            CloseUpTo(t);
            return;
        }
#endif
        while (true) {
            i = NextCandidate(bytes, i, t);
            if (i >= t) break;
            TryAt(s, q, t, i, acceptAll);
            ++i;
        }
        CloseUpTo(t);
    }

    // Marks the terms that begin at i.
    void TryAt(std::string_view s, size_t q, size_t t, size_t i, bool acceptAll) {
        for (uint32_t k : byFirst_[static_cast<unsigned char>(s[i])]) {
            size_t end;
            if (MatchesAt(s, i, t, patterns_[k], end) && Accepted(s, q, t, i, end, acceptAll))
                Open(i, end, patterns_[k].term);
        }
    }

    void Emit(size_t position, const std::string& markup) {
        marks_.push_back({position, &markup});
    }

    void CloseUpTo(size_t position) {
        while (!closings_.empty() && closings_.front() <= position) {
            std::pop_heap(closings_.begin(), closings_.end(), std::greater<>());
            Emit(closings_.back(), kClosing);
            closings_.pop_back();
        }
    }

    void Open(size_t position, size_t end, uint32_t term) {
        CloseUpTo(position);
        Emit(position, openings_[term]);
        closings_.push_back(end);
        std::push_heap(closings_.begin(), closings_.end(), std::greater<>());
    }

    // Matches against the text with its character references decoded; every byte of the
    // decoded text maps back to where its character starts in the page.
    void SegmentWithReferences(size_t q, size_t t, bool acceptAll) {
        std::string_view raw = o_.substr(q, t - q);
        std::string& decoded = segment_;
        decoded.clear();
        map_.clear();
        decoded.reserve(raw.size());
        map_.reserve(raw.size() + 1);
        size_t i = 0;
        while (i < raw.size()) {
            size_t length;
            uint32_t cp;
            if (raw[i] == '&' && DecodeReference(raw, i, raw.size(), length, cp)) {
                size_t before = decoded.size();
                if (chars_.Append(decoded, cp)) {
                    map_.insert(map_.end(), decoded.size() - before, q + i);
                    i += length;
                    continue;
                }
            }
            decoded += raw[i];
            map_.push_back(q + i);
            ++i;
        }
        map_.push_back(t);
        chars_.UpperInPlace(decoded);
        insertions_.clear();
        for (const Pattern& pattern : patterns_) {
            const std::string& pat = pattern.upper;
            size_t from = 0;
            while (from + pat.size() <= decoded.size()) {
                size_t p = decoded.find(pat, from);
                if (p == std::string::npos) break;
                size_t end = p + pat.size();
                bool ok = acceptAll || mode_ == kMatchAnywhere;
                if (!ok) {
                    ok = p == 0 || !chars_.WordBefore(decoded, p) || chars_.CjkAround(decoded, p);
                    if (ok && mode_ == kMatchWholeWord)
                        ok = end == decoded.size() || !chars_.WordAt(decoded, end) ||
                             chars_.CjkAround(decoded, end);
                }
                if (ok) {
                    uint32_t seq = static_cast<uint32_t>(insertions_.size());
                    insertions_.push_back({map_[p], seq, pattern.term, true});
                    insertions_.push_back({map_[end], seq + 1, pattern.term, false});
                }
                from = p + 1;
            }
        }
        std::sort(insertions_.begin(), insertions_.end(),
                  [](const Insertion& a, const Insertion& b) {
                      if (a.position != b.position) return a.position < b.position;
                      if (a.opening != b.opening) return !a.opening;
                      return a.sequence < b.sequence;
                  });
        for (const Insertion& ins : insertions_)
            Emit(ins.position, ins.opening ? openings_[ins.term] : kClosing);
    }

    static inline const std::string kClosing = "</FONT>";

    std::string_view o_;
    PageCharacters chars_;
    std::vector<Pattern> patterns_;
    int32_t mode_;
    const std::vector<std::string>& openings_;
    bool direct_ = true;
    std::array<uint8_t, 256> first_{};
#if defined(__SSE2__)
    // The bytes that can start a term, compared sixteen at a time when they are few.
    static constexpr size_t kVectorCandidates = 8;
    __m128i candidates_[kVectorCandidates]{};
    size_t candidateCount_ = 0;
    // On a UTF-8 page with at most eight terms, all ASCII: each term's first and last byte
    // (ASCII letters folded) and the distance between them.
    struct Pair {
        __m128i first, last;
        size_t offset;
    };
    Pair pairs_[kVectorCandidates]{};
    size_t pairCount_ = 0;
    size_t pairReach_ = 0;  // the largest offset
#endif
    std::array<std::vector<uint32_t>, 256> byFirst_;
    std::vector<Mark> marks_;
    std::vector<size_t> closings_;  // a min-heap of the ends of open hits
    std::string segment_;
    std::vector<size_t> map_;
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

namespace {

struct PreparedTerms {
    std::vector<Pattern> patterns;
    std::vector<std::string> openings;
};

PreparedTerms PrepareTerms(const std::string& searchText, bool ignoreCase,
                           const HighlightColourTable& colours) {
    std::string criteria = searchText;
    std::erase(criteria, '"');
    std::vector<SearchTerm> terms;
    ParseSearchCriteria(criteria, terms, ignoreCase);
    PreparedTerms prepared;
    for (size_t i = 0; i < terms.size(); ++i) {
        prepared.openings.push_back(HighlightOpeningMarkup(i, colours));
        if (!terms[i].Text.empty())
            prepared.patterns.push_back({terms[i].Text, static_cast<uint32_t>(i)});
    }
    return prepared;
}

}  // namespace

std::string HighlightTermsInText(const std::string& original, const std::string& searchText,
                                 bool ignoreCase, int32_t matchMode,
                                 const HighlightColourTable& colours) {
    PreparedTerms terms = PrepareTerms(searchText, ignoreCase, colours);
    Highlighter highlighter(original, std::move(terms.patterns), matchMode, terms.openings);
    return highlighter.Run() ? highlighter.Text() : original;
}

void HighlightFileTerms(const std::string& filePath, const std::string& searchText, bool ignoreCase,
                        int32_t matchMode) {
    HighlightFileTerms(filePath, searchText, ignoreCase, matchMode,
                       CurrentProject().HighlightColours);
}

bool LooksLikePageText(std::string_view bytes) {
    if (!bytes.empty() && std::memchr(bytes.data(), '\0', bytes.size())) return false;
    const std::string_view head = bytes.substr(0, 65536);
    size_t controls = 0;
    for (unsigned char c : head) {
        controls += c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r';
    }
    return controls * 100 <= head.size();
}

void HighlightFileTo(const std::string& filePath, const std::string& searchText, bool ignoreCase,
                     int32_t matchMode, const HighlightColourTable& colours,
                     const std::function<void(std::string_view)>& write) {
    const FileBytes bytes(filePath);
    const std::string_view text = bytes.view();
    if (!LooksLikePageText(text))
        throw Error("The file " + filePath +
                    " is not the text of a page (it holds binary data; an enciphered page must be "
                    "deciphered first), so its search terms are not marked");
    PreparedTerms terms = PrepareTerms(searchText, ignoreCase, colours);
    Highlighter highlighter(text, std::move(terms.patterns), matchMode, terms.openings);
    if (highlighter.Run())
        highlighter.WriteTo(write);
    else
        write(text);
}

void HighlightFileTerms(const std::string& filePath, const std::string& searchText, bool ignoreCase,
                        int32_t matchMode, const HighlightColourTable& colours) {
    FileReplacement replacement(filePath);
    HighlightFileTo(filePath, searchText, ignoreCase, matchMode, colours,
                    [&](std::string_view piece) { replacement.Write(piece); });
    replacement.Commit(true);
}

}  // namespace folia
