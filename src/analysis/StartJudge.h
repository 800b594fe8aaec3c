#pragma once

#include <array>
#include <span>

namespace harkwell {

// What is heard of one note at one sixteenth of a bar, as the numbers that
// decide whether the note starts there. Ratios are kept as natural logs, so
// that a judge weighs a rise of ten times as far from one as a fall to a
// tenth.
enum class StartSign : int {
    HeardNew,            // 1 when the note is heard in what began at the start
    NewOfSixteenth,      // its salience there, beside the strongest new note
    NewOfBar,            // and beside the bar's strongest new note
    NewRise,             // log of how many times its partials grew over what they held right before
    NewAlsoSounds,       // 1 when it is also heard among all that sounds after the start
    Sounding,            // 1 when the note is heard among all that sounds after the start
    SoundingOfSixteenth, // its salience there, beside the strongest
    SoundingRise,        // log of how many times its partials grew
    HeardBefore,         // its salience in the sixteenth before, beside that one's strongest
    LevelRise,           // log of how many times its own level rose from a dip near the grid line
    OwnDip,              // log of how far its own unshared partials dipped there
    Prominence,          // log of the start's flux beside the bar's typical step
    HeardNext,           // its salience in the sixteenth after, beside that one's strongest
    OctaveBelow,         // the salience of the note an octave lower at this sixteenth
    SixteenthSeconds,    // how long a sixteenth lasts
    Note,                // the MIDI note
    // The note's own level at these parts of a sixteenth from the grid
    // line, as logs beside its highest among them.
    LevelHalfBefore,
    LevelQuarterBefore,
    LevelEighthBefore,
    LevelAtLine,
    LevelEighthAfter,
    LevelQuarterAfter,
    LevelHalfAfter,
    LevelThreeQuartersAfter,
    // How far its partials strayed from their steady course (NoteNovelty):
    // the most near the grid line, and on average in the half sixteenth
    // before and after that.
    NoveltyNear,
    NoveltyBefore,
    NoveltyAfter,
    // Its mean own level in these spans of a sixteenth from the grid line,
    // as logs beside the highest of them.
    LevelSpanBefore,
    LevelSpanJustBefore,
    LevelSpanJustAfter,
    LevelSpanAfter,
    LevelSpanLater,
    // The mean power of three bands above the notes (2-4, 4-8 and 8-16 kHz)
    // in the first four of those spans, as logs beside the highest of the
    // four: where a slow note's first noise lies.
    LowBandBefore,
    LowBandJustBefore,
    LowBandJustAfter,
    LowBandAfter,
    MiddleBandBefore,
    MiddleBandJustBefore,
    MiddleBandJustAfter,
    MiddleBandAfter,
    HighBandBefore,
    HighBandJustBefore,
    HighBandJustAfter,
    HighBandAfter,
    // The note's salience among the new notes a sixteenth before and after
    // (0 where it is not heard new there): a slow note is heard new at the
    // sixteenth after its start too.
    NewBefore,
    NewNext,
    // The start's flux beside the typical step, as a log, a sixteenth before and after.
    ProminenceBefore,
    ProminenceNext,
    Count
};

constexpr int kStartSigns = static_cast<int>(StartSign::Count);
using StartSigns = std::array<float, kStartSigns>;

// The parts of a sixteenth, from the grid line, at which a note's level is read.
constexpr std::array<double, 8> kLevelOffsets{-0.5, -0.25, -0.125, 0.0, 0.125, 0.25, 0.5, 0.75};

// The spans of a sixteenth, from the grid line, over which a note's mean level is read.
constexpr std::array<std::array<double, 2>, 5> kLevelSpans{{{-0.5, -0.25}, {-0.25, 0.0}, {0.0, 0.25}, {0.25, 0.5}, {0.5, 1.0}}};

// The bands above the notes whose power is read, in Hz.
constexpr std::array<std::array<double, 2>, 3> kNoiseBands{{{2000.0, 4000.0}, {4000.0, 8000.0}, {8000.0, 16000.0}}};

// How likely it is, from 0 to 1, that a note starts where these signs were
// heard. The judge is an ensemble of small decision trees trained on bars
// rendered from MIDI files written for the purpose, by the tool beside the
// bar guess's evaluation.
double StartLikelihood(const StartSigns& signs);

}  // namespace harkwell
