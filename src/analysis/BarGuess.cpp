#include "analysis/BarGuess.h"

#include "analysis/BandWhitening.h"
#include "analysis/BlockAverage.h"
#include "analysis/OnsetStrength.h"
#include "common/Music.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <numeric>
#include <optional>

namespace harkwell {

namespace {

// A note's power: the strongest bin near each of its first partials.
constexpr int kPowerPartials = 8;
constexpr double kHighestPowerHz = 8000.0;

double NotePower(const std::vector<double>& magnitude, double binHz, int note, double a4Hz)
{
    const double f0 = NoteHz(note, a4Hz);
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

// What is heard at one sixteenth: where its start lies, how sharply sound
// starts there, the spectrum after it, every note heard after it (new or
// not) and the notes that began there.
struct Sixteenth {
    std::int64_t grid = 0;
    std::int64_t start = 0;
    std::int64_t length = 0;
    double prominence = 0.0;
    std::vector<double> after;
    std::vector<WeighedNote> sounding;
    std::vector<int> started;
};

// The guess of one bar, step by step: each sixteenth heard, the new notes
// weighed and kept, the notes that sound weighed and kept where no new note
// began, and the draft with each note's length.
class BarListener {
public:
    BarListener(const TuneSamples& tune, std::int64_t first, std::int64_t frames, int sixteenths,
                const BarGuessSettings& settings)
        : tune_(tune), first_(first), frames_(frames), total_(tune.FrameCount()), settings_(settings),
          sixteenth_(double(frames) / sixteenths), spectrum_(tune.sampleRate, 1),
          estimator_(spectrum_.BinCount(), spectrum_.BinHz(), settings.salience), onsets_(tune.sampleRate),
          heard_(static_cast<std::size_t>(sixteenths))
    {
    }

    // False when the tune cannot be read.
    bool Listen(std::vector<WeighedNote>& weighed)
    {
        const auto tolerance = static_cast<std::int64_t>(settings_.toleranceSeconds * tune_.sampleRate);
        const auto hop = static_cast<std::int64_t>(onsets_.Hop());
        // A sixteenth either side too: a note's own level is followed from the sixteenth before a start to after it.
        const auto margin = static_cast<std::int64_t>(std::max(sixteenth_, settings_.restartSeconds * tune_.sampleRate));
        if (!onsets_.Measure(tune_, first_ - tolerance - hop, frames_ + 2 * tolerance + 2 * hop, margin)) return false;
        const double typical = onsets_.Typical();
        // The notes heard in the sixteenth before, each at its part of the strongest.
        std::vector<NoteSalience> heardBefore;
        for (int p = -1; p < Sixteenths(); ++p) {
            const auto grid = first_ + static_cast<std::int64_t>(std::llround(p * sixteenth_));
            const OnsetStrength::Peak peak = p >= 0 ? onsets_.StrongestNear(grid, tolerance) : OnsetStrength::Peak{grid, 0.0};
            Sixteenth here;
            here.grid = grid;
            const auto settle = static_cast<std::int64_t>(settings_.settleSeconds * tune_.sampleRate);
            here.start = std::clamp<std::int64_t>((peak.strength > 0.0 ? peak.frame : grid) + settle, 0, total_);
            here.length = std::min(Span(), total_ - here.start);
            here.prominence = typical > 0.0 ? peak.strength / typical : 0.0;
            if (here.length < static_cast<std::int64_t>(spectrum_.ShortestStretch()) ||
                !spectrum_.Measure(tune_, here.start, here.length, here.after)) {
                heardBefore.clear();
                continue;
            }
            std::vector<NoteSalience> sounding = HeardAfter(here.after);
            if (p >= 0) {
                WeighSounding(p, here, sounding, heardBefore);
                if (here.prominence >= settings_.faintestStart) WeighNew(p, here, sounding, weighed);
                heard_[static_cast<std::size_t>(p)] = std::move(here);
            }
            heardBefore = std::move(sounding);
        }
        return true;
    }

    // Each new note's salience beside the bar's strongest.
    static void WeighInBar(std::vector<WeighedNote>& weighed)
    {
        const double strongest = std::accumulate(weighed.begin(), weighed.end(), 0.0,
                                                 [](double m, const WeighedNote& w) { return std::max(m, w.salience); });
        for (WeighedNote& w : weighed) w.ofBar = w.salience / strongest;
    }

    // Every note heard at each sixteenth, new or sounding, with its signs, by position then pitch.
    std::vector<HeardStart> Signs(const std::vector<WeighedNote>& weighed) const
    {
        std::vector<HeardStart> heard;
        const auto find = [&](int p, int note) -> HeardStart& {
            const auto at = std::find_if(heard.begin(), heard.end(), [&](const HeardStart& h) { return h.position == p && h.note == note; });
            if (at != heard.end()) return *at;
            HeardStart& h = heard.emplace_back();
            h.position = p;
            h.note = note;
            return h;
        };
        for (const WeighedNote& w : weighed) {
            HeardStart& h = find(w.position, w.note);
            Set(h, StartSign::HeardNew, 1.0);
            Set(h, StartSign::NewOfSixteenth, w.ofSixteenth);
            Set(h, StartSign::NewOfBar, w.ofBar);
            Set(h, StartSign::NewRise, Log(w.rise));
            Set(h, StartSign::NewAlsoSounds, w.heardAfter ? 1.0 : 0.0);
        }
        for (const Sixteenth& here : heard_)
            for (const WeighedNote& w : here.sounding) {
                HeardStart& h = find(w.position, w.note);
                Set(h, StartSign::Sounding, 1.0);
                Set(h, StartSign::SoundingOfSixteenth, w.ofSixteenth);
                Set(h, StartSign::SoundingRise, Log(w.rise));
                Set(h, StartSign::HeardBefore, w.heardBefore);
                Set(h, StartSign::LevelRise, Log(w.levelRise));
                Set(h, StartSign::OwnDip, Log(w.ownDip));
            }
        // The noise above the notes belongs to the sixteenth: read once for all its notes.
        std::vector<std::optional<NoiseSigns>> noise(heard_.size());
        for (HeardStart& h : heard) {
            SignsAround(h, weighed);
            SignsOfLevel(h);
            std::optional<NoiseSigns>& here = noise[static_cast<std::size_t>(h.position)];
            if (!here) here = NoiseNear(heard_[static_cast<std::size_t>(h.position)].grid);
            std::copy(here->begin(), here->end(), h.signs.begin() + static_cast<std::ptrdiff_t>(StartSign::LowBandBefore));
        }
        std::sort(heard.begin(), heard.end(), [](const HeardStart& a, const HeardStart& b) {
            return a.position != b.position ? a.position < b.position : a.note < b.note;
        });
        return heard;
    }

    // The notes the trained judge finds likely enough to start.
    void KeepJudged(std::vector<HeardStart>& heard)
    {
        for (HeardStart& h : heard) {
            h.likelihood = StartLikelihood(h.signs);
            h.kept = h.likelihood >= settings_.likeliest;
            if (h.kept) heard_[static_cast<std::size_t>(h.position)].started.push_back(h.note);
        }
    }

    // The new notes kept, by the tests of their start.
    void KeepNew(std::vector<WeighedNote>& weighed)
    {
        for (WeighedNote& w : weighed) {
            const BarGuessSettings::Test& test = w.prominence >= settings_.clearStart ? settings_.atClearStart : settings_.elsewhere;
            w.kept = w.prominence >= settings_.faintestStart && w.ofBar >= test.ofBar && w.ofSixteenth >= test.ofSixteenth &&
                     w.rise >= test.rise && w.heardAfter;
        }
        // A new note an octave above another is taken for its upper partials,
        // which a struck string sounds louder than the lower note's own.
        for (WeighedNote& w : weighed) {
            w.kept = w.kept && std::none_of(weighed.begin(), weighed.end(), [&](const WeighedNote& o) {
                return o.kept && o.position == w.position && o.note == w.note - 12;
            });
            if (w.kept) heard_[static_cast<std::size_t>(w.position)].started.push_back(w.note);
        }
    }

    // Where no new note began, a note that sounds started there when the
    // start is clear (it was struck again), or when it newly sounds (it swelled).
    void KeepSounding(std::vector<WeighedNote>& weighed)
    {
        for (std::size_t p = 0; p < heard_.size(); ++p) {
            Sixteenth& here = heard_[p];
            for (WeighedNote& w : here.sounding) {
                // A slow note is strong only in the sixteenth after.
                double strength = w.ofSixteenth;
                if (p + 1 < heard_.size())
                    for (const WeighedNote& later : heard_[p + 1].sounding)
                        if (later.note == w.note) strength = std::max(strength, later.ofSixteenth * settings_.swelling);
                const bool appeared = w.heardBefore <= settings_.appearedBefore &&
                                      strength >= settings_.appearedOfSixteenth && w.rise >= settings_.appearedRise;
                const bool struckAgain = w.prominence >= settings_.clearStart && w.rise >= settings_.againRise &&
                                         w.ofSixteenth >= settings_.againOfSixteenth;
                const bool restarted = w.ofSixteenth >= settings_.restartOfSixteenth &&
                                       (w.levelRise >= settings_.restartRise ||
                                        (w.ownDip >= settings_.ownDepth && w.prominence >= settings_.ownProminence));
                const bool started = std::find(here.started.begin(), here.started.end(), w.note) != here.started.end();
                w.kept = !started && ((here.started.empty() && (struckAgain || appeared)) || restarted);
                weighed.push_back(w);
            }
            for (const WeighedNote& w : here.sounding)
                if (w.kept) here.started.push_back(w.note);
        }
    }

    // The bar's notes by position then pitch, each lasting until the next start or until it fades.
    std::vector<DraftNote> Draft() const
    {
        std::vector<DraftNote> notes;
        std::vector<int> starts;
        for (int p = 0; p < Sixteenths(); ++p)
            if (!heard_[static_cast<std::size_t>(p)].started.empty()) starts.push_back(p);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const int p = starts[i];
            const int next = i + 1 < starts.size() ? starts[i + 1] : Sixteenths();
            const Sixteenth& here = heard_[static_cast<std::size_t>(p)];
            int end = next;
            for (int q = p + 1; q < next; ++q) {
                const Sixteenth& later = heard_[static_cast<std::size_t>(q)];
                if (later.after.empty()) break;
                const bool sounding = std::any_of(here.started.begin(), here.started.end(), [&](int note) {
                    return NotePower(later.after, spectrum_.BinHz(), note, A4()) >=
                           settings_.fade * NotePower(here.after, spectrum_.BinHz(), note, A4());
                });
                if (!sounding) {
                    end = q;
                    break;
                }
            }
            std::vector<int> started = here.started;
            std::sort(started.begin(), started.end());
            for (int note : started) notes.push_back({p, end - p, note});
        }
        return notes;
    }

private:
    int Sixteenths() const { return static_cast<int>(heard_.size()); }

    static void Set(HeardStart& h, StartSign sign, double value)
    {
        h.signs[static_cast<std::size_t>(sign)] = static_cast<float>(value);
    }
    static double Log(double ratio) { return std::log(std::clamp(ratio, 1e-3, 1e9)); }

    // Values as logs beside the highest of them, from sign `first` on.
    template <std::size_t N>
    static void SetBesideHighest(HeardStart& h, StartSign first, const std::array<double, N>& values)
    {
        const double highest = *std::max_element(values.begin(), values.end());
        for (std::size_t i = 0; i < N; ++i)
            h.signs[static_cast<std::size_t>(first) + i] = static_cast<float>(highest > 0.0 ? Log(values[i] / highest) : 0.0);
    }

    // The signs of the sixteenth itself and of the same note a sixteenth either side.
    void SignsAround(HeardStart& h, const std::vector<WeighedNote>& weighed) const
    {
        const auto soundingAt = [&](int p, int note) {
            if (p < 0 || p >= Sixteenths()) return 0.0;
            for (const WeighedNote& w : heard_[static_cast<std::size_t>(p)].sounding)
                if (w.note == note) return w.ofSixteenth;
            return 0.0;
        };
        const auto newAt = [&](int p, int note) -> const WeighedNote* {
            const auto at = std::find_if(weighed.begin(), weighed.end(), [&](const WeighedNote& w) { return w.position == p && w.note == note; });
            return at == weighed.end() ? nullptr : &*at;
        };
        const auto newSalienceAt = [&](int p, int note) {
            const WeighedNote* w = newAt(p, note);
            return w == nullptr ? 0.0 : w->ofSixteenth;
        };
        const auto prominenceAt = [&](int p) { return p < 0 || p >= Sixteenths() ? 0.0 : heard_[static_cast<std::size_t>(p)].prominence; };
        Set(h, StartSign::Prominence, Log(prominenceAt(h.position)));
        Set(h, StartSign::HeardNext, soundingAt(h.position + 1, h.note));
        Set(h, StartSign::OctaveBelow, newAt(h.position, h.note - 12) != nullptr ? 1.0 : soundingAt(h.position, h.note - 12));
        Set(h, StartSign::SixteenthSeconds, sixteenth_ / tune_.sampleRate);
        Set(h, StartSign::Note, h.note);
        Set(h, StartSign::NewBefore, newSalienceAt(h.position - 1, h.note));
        Set(h, StartSign::NewNext, newSalienceAt(h.position + 1, h.note));
        Set(h, StartSign::ProminenceBefore, Log(prominenceAt(h.position - 1)));
        Set(h, StartSign::ProminenceNext, Log(prominenceAt(h.position + 1)));
    }

    // The frame at a part of a sixteenth from a grid line.
    std::int64_t At(std::int64_t grid, double part) const { return grid + static_cast<std::int64_t>(std::llround(part * sixteenth_)); }

    // The mean of a measure over the onset measure's blocks from frame `from` to `to`.
    template <typename Measure>
    double MeanOver(std::int64_t from, std::int64_t to, Measure&& measure) const
    {
        const auto hop = static_cast<std::int64_t>(onsets_.Hop());
        double sum = 0.0;
        int count = 0;
        for (std::int64_t f = from; f <= to; f += hop, ++count) sum += measure(f);
        return count > 0 ? sum / count : measure((from + to) / 2);
    }

    // The noise bands' signs near a grid line, in the order of StartSign.
    using NoiseSigns = std::array<float, 4 * kNoiseBands.size()>;
    static_assert(static_cast<int>(StartSign::LowBandBefore) + std::tuple_size_v<NoiseSigns> == static_cast<int>(StartSign::NewBefore),
                  "the noise signs lie side by side");
    NoiseSigns NoiseNear(std::int64_t grid) const
    {
        NoiseSigns signs{};
        for (std::size_t b = 0; b < kNoiseBands.size(); ++b) {
            std::array<double, 4> bands{};
            for (std::size_t i = 0; i < bands.size(); ++i)
                bands[i] = MeanOver(At(grid, kLevelSpans[i][0]), At(grid, kLevelSpans[i][1]) - 1, [&](std::int64_t f) {
                    return onsets_.BandLevel(f, kNoiseBands[b][0], kNoiseBands[b][1]);
                });
            const double loudest = *std::max_element(bands.begin(), bands.end());
            for (std::size_t i = 0; i < bands.size(); ++i)
                signs[4 * b + i] = static_cast<float>(loudest > 0.0 ? Log(bands[i] / loudest) : 0.0);
        }
        return signs;
    }

    // The signs of the onset measure near the grid line: the note's own level and straying.
    void SignsOfLevel(HeardStart& h) const
    {
        const std::int64_t grid = heard_[static_cast<std::size_t>(h.position)].grid;
        const double f0 = NoteHz(h.note, A4());
        const auto tolerance = static_cast<std::int64_t>(settings_.toleranceSeconds * tune_.sampleRate);
        const auto hop = static_cast<std::int64_t>(onsets_.Hop());
        const auto at = [&](double part) { return At(grid, part); };
        const auto level = [&](std::int64_t f) { return onsets_.NoteLevel(f, f0); };
        const auto novelty = [&](std::int64_t f) { return onsets_.NoteNovelty(f, f0); };

        std::array<double, kLevelOffsets.size()> levels{};
        for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = level(at(kLevelOffsets[i]));
        SetBesideHighest(h, StartSign::LevelHalfBefore, levels);

        double near = 0.0;
        for (std::int64_t f = grid - tolerance; f <= grid + tolerance; f += hop) near = std::max(near, novelty(f));
        const std::int64_t half = std::max(static_cast<std::int64_t>(sixteenth_ / 2), tolerance + hop);
        Set(h, StartSign::NoveltyNear, near);
        Set(h, StartSign::NoveltyBefore, MeanOver(grid - half, grid - tolerance, novelty));
        Set(h, StartSign::NoveltyAfter, MeanOver(grid + tolerance, grid + half, novelty));

        std::array<double, kLevelSpans.size()> spans{};
        for (std::size_t i = 0; i < spans.size(); ++i) spans[i] = MeanOver(at(kLevelSpans[i][0]), at(kLevelSpans[i][1]) - 1, level);
        SetBesideHighest(h, StartSign::LevelSpanBefore, spans);
    }
    double A4() const { return ConcertPitchOrStandard(settings_.salience.a4Hz); }

    // The spectra either side of a start: a sixteenth long, and no longer than the guess's block.
    std::int64_t Span() const
    {
        return static_cast<std::int64_t>(std::min(
            {sixteenth_, settings_.longestSpectrumSeconds * tune_.sampleRate, double(spectrum_.BlockSize())}));
    }

    // The notes heard in a spectrum, each at its part of the strongest.
    std::vector<NoteSalience> HeardAfter(const std::vector<double>& after)
    {
        whitened_ = after;
        WhitenBands(whitened_, spectrum_.BinHz());
        std::vector<NoteSalience> notes = estimator_.Estimate({whitened_, spectrum_.BinHz(), spectrum_.LobeBins()});
        if (!notes.empty()) {
            const double top = notes.front().salience;
            for (NoteSalience& n : notes) n.salience /= top;
        }
        return notes;
    }

    // How many times a note's partials grew in power from right before the
    // start (a block of a quarter of the length, its peaks scaled as the
    // long one's) to the sixteenth after it.
    double RiseOf(const Sixteenth& here, int note) const
    {
        const double then = tailScale_ * tailScale_ * NotePower(justBefore_, spectrum_.BinHz(), note, A4());
        return then > 0.0 ? NotePower(here.after, spectrum_.BinHz(), note, A4()) / then : 1e9;
    }

    // A note's level near a start: how many times it rose from its lowest
    // near the grid line to its highest in the sixteenth after, and how many
    // times both that highest and the highest in the half sixteenth before
    // stand above it. Both are 0 when that lowest is no dip (the level was
    // lower still in the half sixteenth before: the note is still swelling
    // from an earlier start), or when the note does not come back to near
    // its level before (it was let go, and the rise is another note's).
    struct LevelDip {
        double rise = 0.0;
        double depth = 0.0;
    };
    LevelDip LevelDipOf(const Sixteenth& here, int note, std::span<const double> others) const
    {
        const auto hop = static_cast<std::int64_t>(onsets_.Hop());
        const auto tolerance = static_cast<std::int64_t>(settings_.toleranceSeconds * tune_.sampleRate);
        const double f0 = NoteHz(note, A4());
        std::int64_t dipFrame = here.grid;
        double dip = std::numeric_limits<double>::max();
        for (std::int64_t f = here.grid - tolerance; f <= here.grid + tolerance; f += hop) {
            const double level = onsets_.NoteLevel(f, f0, others);
            if (level < dip) {
                dip = level;
                dipFrame = f;
            }
        }
        double before = 0.0;
        for (std::int64_t f = here.grid - static_cast<std::int64_t>(settings_.restartLookBack * sixteenth_); f < here.grid - tolerance; f += hop) {
            const double level = onsets_.NoteLevel(f, f0, others);
            if (level < dip) return {};
            before = std::max(before, level);
        }
        double after = 0.0;
        const auto window = static_cast<std::int64_t>(std::min(settings_.restartSeconds * tune_.sampleRate, settings_.restartSpan * sixteenth_));
        for (std::int64_t f = dipFrame; f <= here.grid + window; f += hop) after = std::max(after, onsets_.NoteLevel(f, f0, others));
        if (after < settings_.restartRegained * before) return {};
        const double floor = std::max(dip, 1e-9 * after + 1e-30);
        return {after / floor, std::min(before, after) / floor};
    }

    void WeighSounding(int p, Sixteenth& here, const std::vector<NoteSalience>& sounding,
                       const std::vector<NoteSalience>& heardBefore)
    {
        const std::int64_t block = BlockFrames(spectrum_, here.length);
        const std::int64_t tail = block / 4;
        tailScale_ = double(block) / double(tail);
        if (here.start - tail < 0 || !spectrum_.Measure(tune_, here.start - tail, tail, justBefore_))
            justBefore_.assign(here.after.size(), 0.0);
        std::vector<double> others;
        for (const NoteSalience& n : sounding) {
            others.clear();
            for (const NoteSalience& o : sounding)
                if (o.note != n.note && o.salience >= settings_.ownOthers) others.push_back(NoteHz(o.note, A4()));
            WeighedNote w;
            w.position = p;
            w.note = n.note;
            w.salience = n.salience;
            w.ofSixteenth = n.salience;
            w.rise = RiseOf(here, n.note);
            const LevelDip dip = LevelDipOf(here, n.note, {});
            w.levelRise = dip.rise;
            w.ownDip = others.empty() ? dip.depth : LevelDipOf(here, n.note, others).depth;
            w.prominence = here.prominence;
            w.again = true;
            const auto earlier = std::find_if(heardBefore.begin(), heardBefore.end(),
                                              [&](const NoteSalience& b) { return b.note == n.note; });
            w.heardBefore = earlier == heardBefore.end() ? 0.0 : earlier->salience;
            here.sounding.push_back(w);
        }
    }

    // What began at the start: the spectrum after it less the one before. A
    // new note heard an octave or a twelfth too high in the difference is the
    // lower one that sounds.
    void WeighNew(int p, const Sixteenth& here, const std::vector<NoteSalience>& sounding, std::vector<WeighedNote>& weighed)
    {
        if (here.start - here.length < 0 || !spectrum_.Measure(tune_, here.start - here.length, here.length, before_))
            before_.assign(here.after.size(), 0.0);  // before the tune's first frame there was silence
        difference_.resize(here.after.size());
        const double keep = settings_.subtraction * settings_.subtraction;
        for (std::size_t k = 0; k < difference_.size(); ++k)
            difference_[k] = std::sqrt(std::max(here.after[k] * here.after[k] - keep * before_[k] * before_[k], 0.0));
        WhitenBands(difference_, spectrum_.BinHz());
        const auto notes = estimator_.Estimate({difference_, spectrum_.BinHz(), spectrum_.LobeBins()});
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
            if (std::any_of(weighed.begin(), weighed.end(), [&](const WeighedNote& w) { return w.position == p && w.note == n.note; }))
                continue;
            WeighedNote w;
            w.position = p;
            w.note = n.note;
            w.salience = n.salience;
            w.ofSixteenth = n.salience / notes.front().salience;
            w.rise = RiseOf(here, n.note);
            w.prominence = here.prominence;
            w.heardAfter = sounds(n.note);
            weighed.push_back(w);
        }
    }

    const TuneSamples& tune_;
    std::int64_t first_;
    std::int64_t frames_;
    std::int64_t total_;
    const BarGuessSettings& settings_;
    double sixteenth_;
    BlockAverage spectrum_;
    SalienceEstimator estimator_;
    OnsetStrength onsets_;
    std::vector<Sixteenth> heard_;
    std::vector<double> before_, justBefore_, difference_, whitened_;
    double tailScale_ = 1.0;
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
    BarListener listener(tune, first, frames, sixteenths, settings);
    if (!listener.Listen(guess.weighed)) {
        guess.outcome = BarGuess::Outcome::Unreadable;
        return guess;
    }
    guess.outcome = BarGuess::Outcome::Guessed;
    listener.WeighInBar(guess.weighed);
    if (settings.judge == BarGuessSettings::Judge::Trained) {
        guess.heard = listener.Signs(guess.weighed);
        listener.KeepJudged(guess.heard);
    } else {
        listener.KeepNew(guess.weighed);
        listener.KeepSounding(guess.weighed);
    }
    guess.notes = listener.Draft();
    return guess;
}

}  // namespace harkwell
