/*
 * Draws a one-line progress bar on a stream and redraws it in place with a carriage return and an
 * erase-to-end-of-line sequence. The Update methods build the line with the static Format helpers
 * and hand it to Draw. Draw skips a line identical to the one already shown and marks the bar
 * open. Finish erases the bar, and the Update methods do nothing while the bar is disabled.
 */
#include "cli/progress_bar.h"

#include <unistd.h>

#include <algorithm>

namespace folia::cli {

ProgressBar::ProgressBar(std::FILE* stream)
    : stream_(stream),
      enabled_(ShouldDraw(isatty(STDOUT_FILENO) == 1, isatty(fileno(stream)) == 1)) {}

std::string ProgressBar::Format(const std::string& label, size_t done, size_t total, size_t width) {
    done = std::min(done, total);
    // An empty total counts as finished. Otherwise, 7 done of 20 at width 30 fills 7*30/20 = 10
    // cells and shows 35% 7/20.
    const size_t filled = total == 0 ? width : done * width / total;
    const size_t percent = total == 0 ? 100 : done * 100 / total;
    std::string line = label + " [" + std::string(filled, '#') + std::string(width - filled, '-') +
                       "] " + std::to_string(percent) + "% " + std::to_string(done) + "/" +
                       std::to_string(total);
    return line;
}

std::string ProgressBar::FormatUnknown(const std::string& label, long records, double seconds,
                                       size_t tick, size_t width) {
    // A block of three moves from one end to the other and back.
    constexpr size_t kBlock = 3;
    const size_t span = width - kBlock;
    // The block bounces between the ends. With width 30, span is 27, so tick 30 gives step 30,
    // which is past the span; the block then sits at 54 - 30 = 24 on its way back.
    const size_t step = tick % (2 * span);
    const size_t at = step <= span ? step : 2 * span - step;
    std::string line = label + " [" + std::string(at, ' ') + std::string(kBlock, '=') +
                       std::string(span - at, ' ') + "]";
    if (records >= 0) line += " " + std::to_string(records) + " records";
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, " %.1f s", seconds);
    return line + elapsed;
}

void ProgressBar::UpdateUnknown(const std::string& label, long records, double seconds) {
    if (!enabled_) return;
    // tick_ advances only for lines that are drawn, so the block moves one cell per redraw.
    Draw(FormatUnknown(label, records, seconds, tick_++));
}

void ProgressBar::Update(const std::string& label, size_t done, size_t total) {
    if (!enabled_) return;
    Draw(Format(label, done, total));
}

void ProgressBar::UpdateFraction(const std::string& label, double fraction) {
    if (!enabled_) return;
    constexpr size_t kWidth = 30;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The cast truncates, so 0.999 fills 29 of 30 cells and shows 99%; 100% appears only at a
    // fraction of exactly 1.
    const auto filled = static_cast<size_t>(fraction * kWidth);
    Draw(label + " [" + std::string(filled, '#') + std::string(kWidth - filled, '-') + "] " +
         std::to_string(static_cast<int>(fraction * 100)) + "%");
}

void ProgressBar::Draw(std::string line) {
    // An identical line is not rewritten while the bar is open, so frequent updates with unchanged
    // counts produce no output.
    if (open_ && line == last_) return;
    std::fprintf(stream_, "\r%s\x1b[K", line.c_str());
    std::fflush(stream_);
    last_ = std::move(line);
    open_ = true;
}

void ProgressBar::Finish() {
    if (!open_) return;
    std::fprintf(stream_, "\r\x1b[K");
    std::fflush(stream_);
    open_ = false;
    last_.clear();
}

}  // namespace folia::cli
