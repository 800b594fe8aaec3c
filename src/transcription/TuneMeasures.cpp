/*
 * Sets the score's bar lines from the work's separators and turns each measure's written notes
 * into pieces of notation. PlanMeasures steps through frames from 0, one bar of the governing
 * separator at a time or the stretch that the next separator cuts off, then hangs each written bar
 * on the measure that starts at its frame. StaffEvents fills a measure's gaps with rests and
 * passes every note and rest to SplitForNotation, which breaks it into writable pieces that
 * respect the beat and the measure's tail.
 */
#include "transcription/TuneMeasures.h"

#include <algorithm>
#include <limits>

namespace harkwell {

namespace {

// The time signature of a measure of n sixteenths: n/16 in the largest unit that divides it.
std::pair<int, int> CutSignature(int sixteenths)
{
    // So 12 sixteenths give 3/4, 6 give 3/8 and 7 give 7/16.
    if (sixteenths % 4 == 0) return {sixteenths / 4, 4};
    if (sixteenths % 2 == 0) return {sixteenths / 2, 8};
    return {sixteenths, 16};
}

}  // namespace

double Measure::FrameOf(int position) const
{
    const double origin = static_cast<double>(start);
    // With sixteenthFrames 1000, tailFrom 4 and a 1300-frame tail, position 5 falls 4000 + 1300
    // frames after start.
    if (position <= tailFrom) return origin + position * sixteenthFrames;
    return origin + tailFrom * sixteenthFrames + (position - tailFrom) * tailSixteenthFrames;
}

double Measure::QuarterTempo(int position, std::uint32_t sampleRate) const
{
    const double sixteenth = position < tailFrom ? sixteenthFrames : tailSixteenthFrames;
    // Four sixteenths a quarter and sixty seconds a minute give 15 × rate / frames per sixteenth:
    // 5512.5 frames at 44100 Hz is 120.
    return 15.0 * sampleRate / sixteenth;
}

std::optional<MeasurePlan> PlanMeasures(const Transcription& work, std::string& cause)
{
    if (work.sampleRate == 0) {
        cause = "the tune has no sample rate";
        return std::nullopt;
    }
    if (work.separators.empty() || work.separators[0].start != 0) {
        cause = "the first separator does not start at frame 0";
        return std::nullopt;
    }
    std::int64_t end = static_cast<std::int64_t>(work.frames);
    // With no known length the plan runs one frame past the last written bar's start, so that bar
    // still gets a measure.
    if (end == 0) end = work.bars.empty() ? 1 : std::int64_t{work.bars.back().start} + 1;

    MeasurePlan plan;
    std::size_t i = 0;
    for (std::int64_t p = 0; p < end;) {
        while (i + 1 < work.separators.size() && work.separators[i + 1].start <= p) ++i;
        const WorkSeparator& separator = work.separators[i];
        const std::int64_t bar = BarFrames(separator);
        const int perBar = SixteenthsPerBar(separator.time);
        if (bar < perBar) {
            cause = "separator " + std::to_string(i + 1) + " has a bar of less than a frame per sixteenth";
            return std::nullopt;
        }
        const std::int64_t next = i + 1 < work.separators.size() ? std::int64_t{work.separators[i + 1].start}
                                                                  : std::numeric_limits<std::int64_t>::max();
        Measure measure;
        measure.number = static_cast<int>(plan.measures.size()) + 1;
        measure.start = p;
        measure.separator = i;
        measure.beatSixteenths = SixteenthsPerBeat(separator.time);
        measure.sixteenthFrames = static_cast<double>(bar) / perBar;
        measure.tailSixteenthFrames = measure.sixteenthFrames;
        if (p + bar <= next) {
            measure.frames = bar;
            measure.sixteenths = perBar;
            measure.numerator = TimeNumerator(separator.time);
            measure.denominator = TimeDenominator(separator.time);
        } else {
            // Cut by the next separator: the whole sixteenths that fit; what
            // is left over joins the last one when under half a sixteenth,
            // else it is a last sixteenth of its own.
            measure.partial = true;
            measure.frames = next - p;
            // Scaled by perBar to stay in integers. A bar of 16000 frames and 16 sixteenths with
            // 5300 frames to the next separator gives whole 5, leftOver 4800 and leftFrames 300:
            // five sixteenths, the last 1300 frames, written 5/16. With 5700 frames leftOver is
            // 11200, so six sixteenths, the last 700 frames, written 3/8.
            const std::int64_t whole = measure.frames * perBar / bar;
            const std::int64_t leftOver = measure.frames * perBar - whole * bar;  // in frames times perBar
            const double leftFrames = static_cast<double>(leftOver) / perBar;
            if (whole >= 1 && 2 * leftOver < bar) {
                measure.sixteenths = static_cast<int>(whole);
                measure.tailFrom = measure.sixteenths - 1;
                measure.tailSixteenthFrames = measure.sixteenthFrames + leftFrames;
            } else {
                // With whole 0 the measure is one sixteenth spanning all its frames.
                measure.sixteenths = static_cast<int>(whole) + 1;
                measure.tailFrom = measure.sixteenths - 1;
                measure.tailSixteenthFrames = leftFrames;
            }
            std::tie(measure.numerator, measure.denominator) = CutSignature(measure.sixteenths);
        }
        // The default tailFrom of 16 need not match perBar; setting it keeps FrameOf linear and
        // HasOwnTail false.
        if (!measure.partial) measure.tailFrom = measure.sixteenths;
        p += measure.frames;
        plan.measures.push_back(measure);
        // Checked after the push, so kMaxMeasures + 1 measures refuse the plan.
        if (plan.measures.size() > kMaxMeasures) {
            cause = "the tune has more than " + std::to_string(kMaxMeasures) + " bars";
            return std::nullopt;
        }
    }

    // The written bars on their measures; both go in the order of their starts.
    std::size_t m = 0;
    // Measures only move forward, so a bar starting between bar lines or past the last measure is
    // stray; the stored pointer refers into work.bars.
    for (const WrittenBar& bar : work.bars) {
        while (m < plan.measures.size() && plan.measures[m].start < bar.start) ++m;
        if (m < plan.measures.size() && plan.measures[m].start == bar.start)
            plan.measures[m].bar = &bar;
        else
            plan.strayBars.push_back(bar.start);
    }
    return plan;
}

bool IsSingleNoteLength(int sixteenths)
{
    switch (sixteenths) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 12: case 14: case 16: return true;
    default: return false;
    }
}

bool IsSingleRestLength(int sixteenths) { return IsSingleNoteLength(sixteenths) && sixteenths != 7 && sixteenths != 14; }

std::vector<std::pair<int, int>> SplitForNotation(const Measure& measure, int pos, int len, bool rest)
{
    std::vector<std::pair<int, int>> pieces;
    const int end = pos + len;
    const int beat = measure.beatSixteenths;
    const bool commonTime = measure.numerator == 4 && measure.denominator == 4 && measure.sixteenths == 16;
    // No piece may run across the start of a tail with its own tempo.
    const int forced = measure.HasOwnTail() ? measure.tailFrom : -1;
    for (int p = pos; p < end;) {
        const int limit = forced > p && forced < end ? forced : end;
        int take = 1;
        for (int m = limit - p; m > 1; --m) {
            if (!(rest ? IsSingleRestLength(m) : IsSingleNoteLength(m))) continue;
            const bool crossesBeat = p / beat != (p + m - 1) / beat;
            // A piece crosses a beat only when it starts on one and ends on one or at the bar's
            // end: 8 sixteenths from 2 in 4/4 give (2,2), (4,4), (8,2).
            if (crossesBeat && (p % beat != 0 || ((p + m) % beat != 0 && p + m != measure.sixteenths))) continue;
            if (commonTime && p != 0 && p < 8 && p + m > 8) continue;
            take = m;
            break;
        }
        pieces.emplace_back(p, take);
        p += take;
    }
    return pieces;
}

std::vector<StaffEvent> StaffEvents(const Measure& measure, const std::function<bool(int)>& onStaff)
{
    std::vector<StaffEvent> events;
    const auto add = [&](int pos, int len, const std::vector<int>& keys) {
        const auto pieces = SplitForNotation(measure, pos, len, keys.empty());
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            StaffEvent event{pieces[k].first, pieces[k].second, keys, false, false};
            if (!keys.empty()) {
                event.tiedFromBefore = k > 0;
                event.tiedToNext = k + 1 < pieces.size();
            }
            events.push_back(std::move(event));
        }
    };
    int cursor = 0;
    if (measure.bar != nullptr) {
        for (const WrittenNote& note : measure.bar->notes) {
            std::vector<int> keys;
            for (const int key : note.keys)
                if (onStaff(key)) keys.push_back(key);
            // A note starting before the previous one ends is moved up to it, and one reaching
            // past the bar is cut, so events never overlap.
            const int pos = std::max(note.pos, cursor);
            const int end = std::min(note.pos + note.len, measure.sixteenths);
            if (keys.empty() || pos >= end) continue;
            std::sort(keys.begin(), keys.end());
            if (pos > cursor) add(cursor, pos - cursor, {});
            add(pos, end - pos, keys);
            cursor = end;
        }
    }
    // The rest of the bar, or all of it when nothing is written, becomes a rest.
    if (cursor < measure.sixteenths) add(cursor, measure.sixteenths - cursor, {});
    return events;
}

}  // namespace harkwell
