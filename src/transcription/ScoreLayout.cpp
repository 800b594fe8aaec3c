/*
 * Lays a measure plan out on the score page, all at construction. It first builds one PlacedBar
 * per measure, with its signature and tempo marks and its natural notes width. It then breaks the
 * bars greedily into systems, stretches every system but the last, and gives each bar its x
 * position and system. Systems are spaced by one fixed pitch down the page, and SystemsIn and
 * BarAt rely on that to turn a y into a system index without searching.
 */
#include "transcription/ScoreLayout.h"

#include <algorithm>
#include <cmath>

namespace harkwell {

ScoreLayout::ScoreLayout(const MeasurePlan& plan, std::uint32_t sampleRate, ScorePageSizes sizes) : sizes_(sizes)
{
    // Each bar's marks and natural width first.
    std::pair<int, int> signature{0, 0};
    std::optional<int> tempo;
    for (std::size_t m = 0; m < plan.measures.size(); ++m) {
        const Measure& measure = plan.measures[m];
        PlacedBar bar;
        bar.measure = m;
        bar.number = measure.number;
        // At least one sixteenth, so PositionX never divides by zero.
        bar.sixteenths = std::max(measure.sixteenths, 1);
        bar.numerator = measure.numerator;
        bar.denominator = measure.denominator;
        bar.showsSignature = std::pair(measure.numerator, measure.denominator) != signature;
        signature = {measure.numerator, measure.denominator};
        // The bar's own tempo: a cut bar's last sixteenth is not its tempo.
        const int bpm = measure.sixteenthFrames > 0 ? static_cast<int>(std::lround(15.0 * sampleRate / measure.sixteenthFrames)) : 0;
        if (bpm != tempo) bar.tempo = bpm;
        tempo = bpm;
        bar.written = measure.bar != nullptr;
        // A 16-sixteenth bar wants 176 pixels; a 1-sixteenth bar is raised to 60.
        bar.notesWidth = std::max<double>(sizes_.minimumBarWidth, bar.sixteenths * sizes_.sixteenthWidth);
        bars_.push_back(bar);
    }
    const auto marksWidth = [&](const PlacedBar& bar) {
        return sizes_.barPadding + (bar.showsSignature ? sizes_.signatureWidth : 0);
    };

    // Systems: as many bars as fit, at least one; all but the last stretched.
    const double lineWidth = sizes_.width - 2.0 * sizes_.margin - sizes_.clefWidth;
    int y = 0;
    for (std::size_t first = 0; first < bars_.size();) {
        std::size_t end = first;
        double used = 0;
        while (end < bars_.size()) {
            const double wants = marksWidth(bars_[end]) + bars_[end].notesWidth;
            // The first bar of a system is taken even if it alone is wider than the line.
            if (end > first && used + wants > lineWidth) break;
            used += wants;
            ++end;
        }
        double notes = 0;
        for (std::size_t b = first; b < end; ++b) notes += bars_[b].notesWidth;
        // Only the notes widths are stretched, all by one factor, while marks keep their size.
        // With 796 pixels of line, 700 used and 600 of notes, each notes width grows by 16% and
        // the system ends at 796. The last system keeps its natural widths.
        const double stretch = end < bars_.size() && notes > 0 ? std::max(0.0, (lineWidth - used) / notes) : 0.0;
        PlacedSystem system{y, y + sizes_.headroom, first, end};
        double x = sizes_.margin + sizes_.clefWidth;
        for (std::size_t b = first; b < end; ++b) {
            PlacedBar& bar = bars_[b];
            bar.system = systems_.size();
            bar.notesWidth *= 1 + stretch;
            bar.left = x;
            bar.notesLeft = x + marksWidth(bar);
            bar.width = marksWidth(bar) + bar.notesWidth;
            x += bar.width;
        }
        systems_.push_back(system);
        // With the default sizes each system takes 30 + 112 + 14 = 156 pixels, so height_ ends as
        // that times the system count.
        y += sizes_.headroom + sizes_.staffHeight + sizes_.systemGap;
        first = end;
    }
    height_ = y;
}

std::optional<std::size_t> ScoreLayout::BarAt(double x, double y) const
{
    const auto [first, end] = SystemsIn(y, y);
    if (first >= end) return std::nullopt;
    const PlacedSystem& system = systems_[first];
    // A point in a system's headroom or staff finds its bar; one in the gap below the staff finds
    // none.
    if (y >= system.staffTop + sizes_.staffHeight) return std::nullopt;  // the gap below the staff
    for (std::size_t b = system.firstBar; b < system.endBar; ++b)
        if (x >= bars_[b].left && x < bars_[b].left + bars_[b].width) return b;
    return std::nullopt;
}

std::pair<std::size_t, std::size_t> ScoreLayout::SystemsIn(double top, double bottom) const
{
    // Systems are evenly spaced down the page.
    const double pitch = sizes_.headroom + sizes_.staffHeight + sizes_.systemGap;
    const auto clamp = [&](double index) {
        return static_cast<std::size_t>(std::clamp(index, 0.0, static_cast<double>(systems_.size())));
    };
    if (bottom < 0 || top >= height_) return {0, 0};
    // Dividing by the pitch gives system indexes. With pitch 156, a band from 200 to 400 gives [1,
    // 3), that is systems 1 and 2, clamped to the systems that exist.
    return {clamp(std::floor(top / pitch)), clamp(std::floor(bottom / pitch) + 1)};
}

}  // namespace harkwell
