#pragma once
// A progress bar for folia-tool's long commands, drawn on standard error and redrawn in place.
// It is drawn only when both standard output and standard error are terminals, so output sent
// to a file or a pipe stays free of it.

#include <cstddef>
#include <cstdio>
#include <string>

#include "support/user_interface.h"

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
    // Shows label and a fraction (0 to 1) of the work as a bar and a percentage.
    void UpdateFraction(const std::string& label, double fraction);
    // Shows label for work of unknown size: a block that moves along the bar at each redraw,
    // the records counted so far (when records >= 0) and the seconds elapsed.
    void UpdateUnknown(const std::string& label, long records, double seconds);
    // Clears the bar's line.
    void Finish();

    // Whether a bar is drawn: only when standard output and the bar's stream are terminals.
    static bool ShouldDraw(bool outputIsTerminal, bool streamIsTerminal) {
        return outputIsTerminal && streamIsTerminal;
    }

    // The line drawn for label and done of total, without control characters.
    static std::string Format(const std::string& label, size_t done, size_t total,
                              size_t width = 30);
    // The line drawn by UpdateUnknown at its tick-th redraw.
    static std::string FormatUnknown(const std::string& label, long records, double seconds,
                                     size_t tick, size_t width = 30);

  private:
    void Draw(std::string line);

    std::FILE* stream_;
    bool enabled_;
    bool open_ = false;
    size_t tick_ = 0;
    std::string last_;
};

// The console's messages with the progress of long core operations (ShowProgress, SetProgress,
// HideProgress) drawn as a progress bar on a terminal, and nothing otherwise.
class ProgressBarUserInterface : public ConsoleUserInterface {
  public:
    void ShowProgress(const std::string& text) override { label_ = text; }
    void SetProgress(double fraction, const std::string& text) override {
        bar_.UpdateFraction(text.empty() ? label_ : label_ + " " + text, fraction);
    }
    void HideProgress() override { bar_.Finish(); }
    ProgressBar& Bar() { return bar_; }

  private:
    ProgressBar bar_;
    std::string label_;
};

}  // namespace folia::cli
