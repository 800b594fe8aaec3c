#pragma once

#include "analysis/HarmonicSalience.h"
#include "analysis/StartJudge.h"
#include "analysis/TuneSamples.h"

#include <cstdint>
#include <vector>

namespace harkwell {

// How a bar's notes are told from its recording. For each sixteenth the
// start nearest to it (within `toleranceSeconds`, so that a bar line a little
// off still finds it) splits the sound: the spectrum after the start, less
// the spectrum just before it, holds what began there, and the note guess
// names the notes in that difference. How sharply sound starts there (the
// spectral flux beside the bar's typical step) decides how much a note needs
// to be kept: at a clear start, as a struck or plucked note makes, little;
// elsewhere (a bowed or blown note swells) much more, so that a note ringing
// on is not heard again.
struct BarGuessSettings {
    // Who decides which notes start: the trained judge, from every sign
    // heard of each note at each sixteenth (`StartLikelihood`), or the
    // hand-set tests below, kept to measure the judge against.
    enum class Judge { Trained, Tests };
    Judge judge = Judge::Trained;
    // A note the trained judge finds at least this likely starts.
    double likeliest = 0.5;

    double toleranceSeconds = 0.035;
    // The spectra either side of a start part this much after it: the flux
    // peaks a little before the start, on its first rising block.
    double settleSeconds = 0.01;
    // The spectra either side of a start: a sixteenth long, at most this long.
    double longestSpectrumSeconds = 0.19;
    // What sounded before counts this many times over in the difference.
    double subtraction = 1.0;

    // What a new note needs, besides being heard among all that sounds after
    // the start too: its salience beside the bar's strongest new note and
    // beside the strongest at its sixteenth, and how many times its partials
    // grew in power over what they held right before the start.
    struct Test {
        double ofBar = 0.0;
        double ofSixteenth = 0.0;
        double rise = 0.0;
    };
    // A clear start: flux this many times the bar's typical step, or more.
    double clearStart = 4.0;
    Test atClearStart{0.3, 0.5, 0.3};
    Test elsewhere{0.4, 0.5, 2.0};
    // Where the flux stays below this many times the typical step no note starts.
    double faintestStart = 1.5;
    // A clear start with no new note strikes again what sounds after it: the
    // notes heard there at this part of the strongest, whose partials grew
    // at least this many times (a struck note's partials hardly grow when it
    // is struck again, but they do not fall either).
    double againOfSixteenth = 0.6;
    double againRise = 0.8;
    // Where no new note was heard, a note heard after the start at this
    // part of the strongest, that was heard at no more than `appearedBefore`
    // of the strongest in the sixteenth before, and whose partials grew this
    // many times, started there: a swelling note.
    double appearedOfSixteenth = 0.7;
    double appearedBefore = 0.0;
    double appearedRise = 1.0;
    // How much of its strength in the sixteenth after a swelling note counts.
    double swelling = 1.0;
    // A note heard after a start at this part of the strongest, whose own
    // level dipped near the start and rose this many times within
    // `restartSeconds` after, started there again: a bowed or blown note
    // played again makes little flux, but its level falls between the two.
    double restartOfSixteenth = 0.9;
    double restartRise = 16.0;
    double restartSeconds = 0.15;
    // The rise is sought no further than this part of a sixteenth after the
    // grid line, and must bring the note back to this part of its level in the sixteenth before.
    double restartSpan = 0.75;
    double restartRegained = 0.25;
    // The dip must be the note's lowest since this part of a sixteenth before the grid line.
    double restartLookBack = 0.5;
    // Or, where sound starts a little (flux at least `ownProminence` times
    // the typical step), the level of the note's own partials (none shared
    // with the notes heard at `ownOthers` of the strongest or more) dipped
    // near the start to a `ownDepth`th or less of what it held on both sides.
    double ownProminence = 1.5;
    double ownOthers = 0.5;
    double ownDepth = 3.0;

    // A note ends when its partials fall to this part of their power at its start.
    double fade = 0.01;
    // How the notes are heard; its `a4Hz`, the concert pitch, tunes every note of the guess.
    SalienceSettings salience = [] {
        SalienceSettings s;
        s.keepRatio = 0.2;  // weaker notes are weighed, and judged here
        // Up to six: a bowed chord's notes swell slowly, and with fewer the
        // weakest of them at its start never reaches the judge.
        s.mostNotes = 6;
        // Fewer tries of each note than for a long selection: as good a guess
        // of a sixteenth's short spectrum, at a quarter of the work.
        s.detuneSteps = 2;
        s.inharmonicity = {0.0, 0.0003};
        return s;
    }();
};

// One note of the draft: where it starts, in sixteenths from the bar's first,
// how many it lasts, and the MIDI note.
struct DraftNote {
    int position = 0;
    int length = 1;
    int note = 0;
    friend bool operator==(const DraftNote&, const DraftNote&) = default;
};

// A note heard starting at a sixteenth, with what decides whether it is
// written: its salience in the difference (in the spectrum after the start
// for a note struck again), beside the strongest at its sixteenth and in the
// bar; how much its partials grew; how strongly sound started there.
struct WeighedNote {
    int position = 0;
    int note = 0;
    double salience = 0.0;
    double ofSixteenth = 0.0;
    double ofBar = 0.0;
    double rise = 0.0;
    double prominence = 0.0;  // the start's flux beside the bar's typical step
    bool again = false;       // a note heard after the start, new or not
    double heardBefore = 0.0; // the same note's part of the strongest in the sixteenth before
    double levelRise = 0.0;   // how many times its level rose from a dip near the start; 0 for no dip
    double ownDip = 0.0;      // how many times its own partials' level stood above that dip on both sides
    bool heardAfter = false;  // a new note also heard among all that sounds after the start
    bool kept = false;
};

// A note heard at a sixteenth, with every sign of it the trained judge weighs.
struct HeardStart {
    int position = 0;
    int note = 0;
    StartSigns signs{};
    double likelihood = 0.0;
    bool kept = false;
};

struct BarGuess {
    enum class Outcome {
        Guessed,     // `notes` holds the draft, by position then pitch; none for silence
        TooShort,    // a sixteenth is shorter than a note can be heard in
        Unreadable,  // a format the analysis cannot read, or frames beyond the tune
    };
    Outcome outcome = Outcome::TooShort;
    std::vector<DraftNote> notes;
    // Every note weighed, for measuring the guess; `kept` by the hand-set
    // tests only (the trained judge's choice is in `heard`).
    std::vector<WeighedNote> weighed;
    // Every note the trained judge weighed, kept or not.
    std::vector<HeardStart> heard;
};

// The shortest bar of `sixteenths` guessed at a sample rate, in frames.
std::int64_t ShortestGuessedBar(std::int32_t sampleRate, int sixteenths);

// The notes that start in the bar of frames first .. first + frames - 1,
// which holds `sixteenths` equal sixteenths (1..16). The tune before the bar
// is heard too, so that notes ringing into it are told from new ones.
BarGuess GuessBar(const TuneSamples& tune, std::int64_t first, std::int64_t frames, int sixteenths,
                  const BarGuessSettings& settings = {});

}  // namespace harkwell
