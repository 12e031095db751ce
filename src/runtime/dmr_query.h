#pragma once
// The query of a runtime navigation ("dmrnav.htm?action=...&chapter=3") as a table of names and
// values, and the chapter numbers that follow a chapter shown.

#include <string>
#include <utility>
#include <vector>

namespace folia {

class dmrQueryTable {
  public:
    // Replaces the table by the query of url: the text after its first "?", split at "&amp;"
    // when that occurs in it, otherwise at "&"; each part with a "=" gives one entry (name
    // before the first "=", value after it).
    void Parse(const std::string& url);
    // The value of the first entry whose name equals name ignoring letter case; "" when none.
    std::string DMRgetParam(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

// A value percent-encoded for a query: every byte but letters, digits and "-._~" is written as
// "%XX", so that UrlDecode gives it back whatever it holds.
std::string EncodeQueryValue(const std::string& value);

// The chapter number of text as a whole number ("" or text without leading digits gives 0).
long ChapterNumber(const std::string& text);
// The chapter before n: "" when n < 2.
std::string PreviousChapter(long n);
// The chapter after n: "" when n >= last (16 after "showchapter", 15 after a step).
std::string NextChapter(long n, long last);

inline constexpr long kLastChapterShown = 16;
inline constexpr long kLastChapterStepped = 15;
// The chapter that is the progress page.
inline constexpr long kProgressChapter = 5;

}  // namespace folia
