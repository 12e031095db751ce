#pragma once
// A progress bar for folia-tool's long commands, drawn on standard error and redrawn in place.
// It is drawn only when both standard output and standard error are terminals, so output sent
// to a file or a pipe stays free of it.

#include <cstddef>
#include <cstdio>
#include <string>

namespace folia::cli {

class ProgressBar {
  public:
    // Draws on stream when enabled; the default asks the terminal.
    explicit ProgressBar(std::FILE* stream = stderr);
    ProgressBar(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}
    ~ProgressBar() { Finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool Enabled() const { return enabled_; }
    // Shows label, done of total as a bar and a percentage; redraws only when what is shown
    // changes.
    void Update(const std::string& label, size_t done, size_t total);
    // Clears the bar's line.
    void Finish();

    // The line drawn for label and done of total, without control characters.
    static std::string Format(const std::string& label, size_t done, size_t total,
                              size_t width = 30);

  private:
    std::FILE* stream_;
    bool enabled_;
    bool open_ = false;
    std::string last_;
};

}  // namespace folia::cli
