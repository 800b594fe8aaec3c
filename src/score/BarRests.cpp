#include "score/BarRests.h"

#include "score/StaffLayout.h"

#include <algorithm>
#include <array>

namespace harkwell {

namespace {

// The rests there are symbols for, a bar's whole rest aside: sixteenth,
// eighth, dotted eighth, quarter, dotted quarter, half, dotted half.
constexpr std::array<int, 7> kSymbolLengths{1, 2, 3, 4, 6, 8, 12};
// Runs of whole beats, longest first, whose length has a rest of its own.
constexpr std::array<int, 4> kBeatRuns{4, 3, 2, 1};

bool HasSymbol(int length)
{
    return std::find(kSymbolLengths.begin(), kSymbolLengths.end(), length) != kSymbolLengths.end();
}

// A rest within one beat from `offset` sixteenths into it: an eighth on the
// beat's eighths, a sixteenth on its other sixteenths, so that the eighths
// stay seen; from the beat's start the longest rest that fits.
int WithinBeat(int offset, int room, int beat)
{
    if (offset == 0) {
        const int fits = std::min(room, beat - 1);
        return *std::find_if(kSymbolLengths.rbegin(), kSymbolLengths.rend(), [&](int l) { return l <= fits; });
    }
    if (offset % 2 == 0 && room >= 2) return 2;
    return 1;
}

}  // namespace

std::vector<RestSymbol> WriteRest(int start, int length, int barLength, int beat)
{
    if (beat < 1) beat = 4;
    const int from = std::max(start, 0);
    const int end = std::min(start + length, barLength);
    if (end <= from) return {};
    if (from == 0 && end == barLength) return {{0, barLength, StaffNoteType(16)}};
    // One rest from a beat; in beats of dotted quarters only one that keeps to its beat or fills whole beats.
    const int whole = end - from;
    const bool keepsToBeats = beat == 4 || whole < beat || whole % beat == 0;
    if (from % beat == 0 && HasSymbol(whole) && keepsToBeats) return {{from, whole, StaffNoteType(whole)}};

    std::vector<RestSymbol> symbols;
    const auto add = [&](int at, int sixteenths) { symbols.push_back({at, sixteenths, StaffNoteType(sixteenths)}); };
    const auto fillBeat = [&](int& at, int until) {
        while (at < until) {
            const int piece = WithinBeat(at % beat, until - at, beat);
            add(at, piece);
            at += piece;
        }
    };
    int at = from;
    if (at % beat != 0) fillBeat(at, std::min((at / beat + 1) * beat, end));
    for (int beats = (end - at) / beat; beats > 0;) {
        const int run = *std::find_if(kBeatRuns.begin(), kBeatRuns.end(),
                                      [&](int r) { return r <= beats && HasSymbol(r * beat); });
        add(at, run * beat);
        at += run * beat;
        beats -= run;
    }
    fillBeat(at, end);
    return symbols;
}

}  // namespace harkwell
