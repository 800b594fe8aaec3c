#include "analysis/BarGuess.h"

#include "analysis/BandWhitening.h"
#include "analysis/BlockAverage.h"
#include "analysis/OnsetStrength.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace harkwell {

namespace {

// A note's power: the strongest bin near each of its first partials.
constexpr int kPowerPartials = 8;
constexpr double kHighestPowerHz = 8000.0;

double NotePower(const std::vector<double>& magnitude, double binHz, int note)
{
    const double f0 = 440.0 * std::exp2((note - 69) / 12.0);
    const double halfSemitone = std::exp2(0.5 / 12.0);
    double power = 0.0;
    for (int m = 1; m <= kPowerPartials && m * f0 < kHighestPowerHz; ++m) {
        const double centre = m * f0 / binHz;
        const auto from = static_cast<std::size_t>(std::max(std::floor(centre / halfSemitone), 1.0));
        const auto to = std::min(static_cast<std::size_t>(std::ceil(centre * halfSemitone)), magnitude.size() - 1);
        double peak = 0.0;
        for (std::size_t k = from; k <= to; ++k) peak = std::max(peak, magnitude[k]);
        power += peak * peak;
    }
    return power;
}

// The frames of the one block a stretch this long is measured in.
std::int64_t BlockFrames(const BlockAverage& spectrum, std::int64_t frames)
{
    auto block = static_cast<std::int64_t>(spectrum.BlockSize());
    while (block > frames) block /= 2;
    return block;
}

struct Candidate {
    int note = 0;
    double strength = 0.0;
};

// What is heard at one sixteenth: the spectrum after its start, and the notes that began there.
struct Sixteenth {
    std::vector<double> after;
    std::vector<Candidate> started;
    std::vector<WeighedNote> sounding;  // every note heard after the start, new or not
};

}  // namespace

std::int64_t ShortestGuessedBar(std::int32_t sampleRate, int sixteenths)
{
    // A sixteenth of at least a quarter of the guess's block, about 46 ms: a tempo of 320 bpm.
    return static_cast<std::int64_t>(BlockAverage::BlockSizeAt(sampleRate) / 4) * std::max(sixteenths, 1);
}

BarGuess GuessBar(const TuneSamples& tune, std::int64_t first, std::int64_t frames, int sixteenths,
                  const BarGuessSettings& settings)
{
    BarGuess guess;
    const std::int64_t total = tune.FrameCount();
    if (!tune.Readable() || first < 0 || frames <= 0 || first + frames > total) {
        guess.outcome = BarGuess::Outcome::Unreadable;
        return guess;
    }
    sixteenths = std::clamp(sixteenths, 1, 16);
    if (frames < ShortestGuessedBar(tune.sampleRate, sixteenths)) return guess;
    guess.outcome = BarGuess::Outcome::Guessed;

    const double sixteenth = double(frames) / sixteenths;
    BlockAverage spectrum(tune.sampleRate, 1);
    const auto shortest = static_cast<std::int64_t>(spectrum.ShortestStretch());
    const auto span = static_cast<std::int64_t>(
        std::min({sixteenth, settings.longestSpectrumSeconds * tune.sampleRate, double(spectrum.BlockSize())}));
    const auto tolerance = static_cast<std::int64_t>(settings.toleranceSeconds * tune.sampleRate);

    OnsetStrength onsets(tune.sampleRate);
    const auto hop = static_cast<std::int64_t>(onsets.Hop());
    if (!onsets.Measure(tune, first - tolerance - hop, frames + 2 * tolerance + 2 * hop)) {
        guess.outcome = BarGuess::Outcome::Unreadable;
        return guess;
    }

    std::vector<Sixteenth> heard(static_cast<std::size_t>(sixteenths));
    std::vector<double> before, justBefore, difference, afterWhitened;
    std::vector<double> prominence(static_cast<std::size_t>(sixteenths), 0.0);
    const double typical = onsets.Typical();
    const SalienceEstimator estimator(spectrum.BinCount(), spectrum.BinHz(), settings.salience);
    // The notes heard in the sixteenth before, each at its part of the strongest.
    std::vector<NoteSalience> heardBefore;
    for (int p = -1; p < sixteenths; ++p) {
        const auto grid = first + static_cast<std::int64_t>(std::llround(p * sixteenth));
        const OnsetStrength::Peak peak = p >= 0 ? onsets.StrongestNear(grid, tolerance) : OnsetStrength::Peak{grid, 0.0};
        const std::int64_t start = std::clamp<std::int64_t>(peak.strength > 0.0 ? peak.frame : grid, 0, total);
        const std::int64_t length = std::min(span, total - start);
        std::vector<double> after;
        if (length < shortest || !spectrum.Measure(tune, start, length, after)) {
            heardBefore.clear();
            continue;
        }
        // What sounds after the start, new or not.
        afterWhitened = after;
        WhitenBands(afterWhitened, spectrum.BinHz());
        std::vector<NoteSalience> heardNotes = estimator.Estimate({afterWhitened, spectrum.BinHz(), spectrum.LobeBins()});
        if (!heardNotes.empty()) {
            const double top = heardNotes.front().salience;
            for (NoteSalience& n : heardNotes) n.salience /= top;
        }
        if (p < 0) {
            heardBefore = std::move(heardNotes);
            continue;
        }
        Sixteenth& here = heard[static_cast<std::size_t>(p)];
        here.after = std::move(after);
        prominence[static_cast<std::size_t>(p)] = typical > 0.0 ? peak.strength / typical : 0.0;
        // What sounded right before the start: a block of a quarter of the length, its peaks scaled as the long one's.
        const std::int64_t tail = BlockFrames(spectrum, length) / 4;
        const double tailScale = double(BlockFrames(spectrum, length)) / double(tail);
        if (start - tail < 0 || !spectrum.Measure(tune, start - tail, tail, justBefore)) justBefore.assign(here.after.size(), 0.0);
        const auto riseOf = [&](int note) {
            const double then = tailScale * tailScale * NotePower(justBefore, spectrum.BinHz(), note);
            return then > 0.0 ? NotePower(here.after, spectrum.BinHz(), note) / then : 1e9;
        };
        for (const NoteSalience& n : heardNotes) {
            WeighedNote w;
            w.position = p;
            w.note = n.note;
            w.salience = n.salience;
            w.ofSixteenth = n.salience;
            w.rise = riseOf(n.note);
            w.again = true;
            const auto earlier = std::find_if(heardBefore.begin(), heardBefore.end(),
                                              [&](const NoteSalience& b) { return b.note == n.note; });
            w.heardBefore = earlier == heardBefore.end() ? 0.0 : earlier->salience;
            here.sounding.push_back(w);
        }
        const std::vector<NoteSalience> sounding = std::move(heardNotes);
        heardBefore = sounding;
        if (prominence[static_cast<std::size_t>(p)] < settings.faintestStart) continue;

        // What began at the start: the spectrum after it less the one before.
        // A new note heard an octave or a twelfth too high in the difference is the lower one that sounds.
        if (start - length < 0 || !spectrum.Measure(tune, start - length, length, before))
            before.assign(here.after.size(), 0.0);  // before the tune's first frame there was silence
        difference.resize(here.after.size());
        const double keep = settings.subtraction * settings.subtraction;
        for (std::size_t k = 0; k < difference.size(); ++k)
            difference[k] = std::sqrt(std::max(here.after[k] * here.after[k] - keep * before[k] * before[k], 0.0));
        WhitenBands(difference, spectrum.BinHz());
        const auto notes = estimator.Estimate({difference, spectrum.BinHz(), spectrum.LobeBins()});
        const auto sounds = [&](int note) {
            return std::any_of(sounding.begin(), sounding.end(), [note](const NoteSalience& h) { return h.note == note; });
        };
        for (NoteSalience n : notes) {
            if (!sounds(n.note))
                for (int below : {12, 19, 24})
                    if (sounds(n.note - below) && std::none_of(notes.begin(), notes.end(), [&](const NoteSalience& o) {
                            return o.note == n.note - below;
                        })) {
                        n.note -= below;
                        break;
                    }
            if (std::any_of(guess.weighed.begin(), guess.weighed.end(),
                            [&](const WeighedNote& w) { return w.position == p && w.note == n.note; }))
                continue;
            WeighedNote w;
            w.position = p;
            w.note = n.note;
            w.salience = n.salience;
            w.ofSixteenth = n.salience / notes.front().salience;
            w.rise = riseOf(n.note);
            w.heardAfter = sounds(n.note);
            guess.weighed.push_back(w);
        }
    }
    const double strongest = std::accumulate(guess.weighed.begin(), guess.weighed.end(), 0.0,
                                             [](double m, const WeighedNote& w) { return std::max(m, w.salience); });
    const auto startAt = [&](int position) { return prominence[static_cast<std::size_t>(position)]; };
    for (WeighedNote& w : guess.weighed) {
        w.ofBar = w.salience / strongest;
        w.prominence = startAt(w.position);
        const BarGuessSettings::Test& test = w.prominence >= settings.clearStart ? settings.atClearStart : settings.elsewhere;
        w.kept = w.prominence >= settings.faintestStart && w.ofBar >= test.ofBar && w.ofSixteenth >= test.ofSixteenth &&
                 w.rise >= test.rise && w.heardAfter;
    }
    // A new note an octave above another is taken for its upper partials,
    // which a struck string sounds louder than the lower note's own.
    for (WeighedNote& w : guess.weighed) {
        w.kept = w.kept && std::none_of(guess.weighed.begin(), guess.weighed.end(), [&](const WeighedNote& o) {
            return o.kept && o.position == w.position && o.note == w.note - 12;
        });
        if (w.kept) heard[static_cast<std::size_t>(w.position)].started.push_back({w.note, w.salience});
    }
    // A clear start with no new note: what sounds there was struck again.
    for (Sixteenth& here : heard) {
        for (WeighedNote& w : here.sounding) {
            w.prominence = startAt(w.position);
            // A note heard newly, as a bowed or blown note swells, where no
            // start was clear; a slow one is strong only in the sixteenth after.
            double strength = w.ofSixteenth;
            if (w.position + 1 < sixteenths)
                for (const WeighedNote& later : heard[static_cast<std::size_t>(w.position) + 1].sounding)
                    if (later.note == w.note) strength = std::max(strength, later.ofSixteenth * settings.swelling);
            const bool appeared = w.heardBefore <= settings.appearedBefore && strength >= settings.appearedOfSixteenth &&
                                  w.rise >= settings.appearedRise;
            const bool struckAgain = w.prominence >= settings.clearStart && w.rise >= settings.againRise &&
                                     w.ofSixteenth >= settings.againOfSixteenth;
            w.kept = here.started.empty() && (struckAgain || appeared);
            guess.weighed.push_back(w);
        }
        for (const WeighedNote& w : here.sounding)
            if (w.kept) here.started.push_back({w.note, w.salience});
    }

    // The bar's notes, each lasting until the next start or until it fades.
    std::vector<int> starts;
    for (int p = 0; p < sixteenths; ++p) {
        if (!heard[static_cast<std::size_t>(p)].started.empty()) starts.push_back(p);
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int p = starts[i];
        const int next = i + 1 < starts.size() ? starts[i + 1] : sixteenths;
        const Sixteenth& here = heard[static_cast<std::size_t>(p)];
        int end = next;
        for (int q = p + 1; q < next; ++q) {
            const Sixteenth& later = heard[static_cast<std::size_t>(q)];
            if (later.after.empty()) break;
            const bool sounding = std::any_of(here.started.begin(), here.started.end(), [&](const Candidate& c) {
                return NotePower(later.after, spectrum.BinHz(), c.note) >=
                       settings.fade * NotePower(here.after, spectrum.BinHz(), c.note);
            });
            if (!sounding) {
                end = q;
                break;
            }
        }
        std::vector<int> notes;
        for (const Candidate& c : here.started) notes.push_back(c.note);
        std::sort(notes.begin(), notes.end());
        for (int note : notes) guess.notes.push_back({p, end - p, note});
    }
    return guess;
}

}  // namespace harkwell
