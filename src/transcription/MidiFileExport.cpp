/*
 * Turns a transcription into the bytes of a type-1 standard MIDI file and writes them to disk.
 * MidiFileBytes walks the measure plan once and fills two event lists, with every event placed in
 * ticks from the running start of its measure. The conductor list holds time-signature and tempo
 * meta events. The notes list holds the track name, the program change and note on/off pairs.
 * Track sorts each list by tick and order and encodes it as an MTrk chunk of delta-timed events;
 * the header chunk followed by both tracks is the file. ExportMidiFile adds the file write and the
 * user messages.
 */
#include "transcription/MidiFileExport.h"

#include "common/ErrorReport.h"
#include "common/Files.h"
#include "score/GeneralMidi.h"
#include "transcription/TuneMeasures.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace harkwell {

namespace {

// With 960 ticks a quarter a sixteenth is 240 ticks, so every tick in the file is a whole number
// of sixteenths times this.
constexpr std::int64_t kSixteenthTicks = kExportDivision / 4;
constexpr std::uint8_t kVelocity = 100;
// A tempo kept while the written time stays this close to the tune's frames.
constexpr double kDriftMicroseconds = 500.0;

// One timed event of a track: its tick from the file's start and the raw bytes that follow the
// delta time. `order` breaks ties at one tick, so a key that ends and restarts on the same tick is
// switched off before it is switched on again.
struct Event {
    std::int64_t tick;
    int order;  // at one tick: signatures, tempos, note ends, then note starts
    std::vector<std::uint8_t> bytes;
};

// Writes a MIDI variable-length quantity: 7-bit groups, most significant first, with the top bit
// set on every byte but the last. 300 splits into the groups 0x2C and 0x02 and comes out as 0x82
// 0x2C. Ten groups are enough for any 64-bit value.
void PutVariable(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    std::uint8_t groups[10];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

// Writes the low `bytes` bytes of value, highest first, as the chunk lengths, the division and the
// 3-byte tempo need.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A meta event is 0xFF, its type, the data length as a variable-length quantity, then the data.
std::vector<std::uint8_t> Meta(std::uint8_t type, std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> bytes{0xFF, type};
    PutVariable(bytes, data.size());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::vector<std::uint8_t> TextMeta(std::uint8_t type, std::string_view text)
{
    return Meta(type, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The stable sort keeps events of equal tick and order in the order they were pushed, so a chord's
// keys stay as listed. Each delta is the gap from the previous event.
std::vector<std::uint8_t> Track(std::vector<Event> events, std::int64_t endTick)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    std::vector<std::uint8_t> body;
    std::int64_t last = 0;
    for (const Event& event : events) {
        PutVariable(body, static_cast<std::uint64_t>(event.tick - last));
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        last = event.tick;
    }
    // End-of-track goes at endTick, or at the last event if that is later, so a track whose
    // closing measures are silent still lasts to the tune's end.
    PutVariable(body, static_cast<std::uint64_t>(std::max<std::int64_t>(endTick - last, 0)));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> track{'M', 'T', 'r', 'k'};
    // The chunk length counts only the body, not the 8 bytes of tag and length.
    PutBigEndian(track, body.size(), 4);
    track.insert(track.end(), body.begin(), body.end());
    return track;
}

// Clocks of one metronome click: a quarter is 24, a 6/8 bar clicks dotted quarters.
std::uint8_t ClickClocks(const Measure& measure)
{
    // A partial 6/8 bar falls back to 96 / denominator, which is 12 for an eighth.
    if (measure.beatSixteenths == 6 && !measure.partial) return 36;
    return static_cast<std::uint8_t>(96 / measure.denominator);
}

// Returns the smallest power with 2^power at least value, as the signature's denominator field
// wants: 4 gives 2 and 8 gives 3.
std::uint8_t PowerOfTwo(int value)
{
    std::uint8_t power = 0;
    while ((1 << power) < value) ++power;
    return power;
}

}  // namespace

// Fails only when PlanMeasures fails, and then passes its cause on.
std::optional<std::vector<std::uint8_t>> MidiFileBytes(const Transcription& work, std::string& cause)
{
    const std::optional<MeasurePlan> plan = PlanMeasures(work, cause);
    if (!plan) return std::nullopt;

    std::vector<Event> conductor;
    std::vector<Event> notes;
    // The instrument number is clamped so that the name lookup and the one-byte program stay in
    // range.
    const int program = std::clamp(work.instrument, 0, 127);
    // The track name (meta 0x03) and the program change on channel 0 sit at tick 0, ordered before
    // any note at that tick.
    notes.push_back({0, 0, TextMeta(0x03, kProgramNames[static_cast<std::size_t>(program)])});
    notes.push_back({0, 1, {0xC0, static_cast<std::uint8_t>(program)}});

    // tick is the current measure's start. tempo is the microseconds per quarter last chosen, -1
    // before the first. exactTempo is the unrounded tempo it was chosen for.
    std::int64_t tick = 0;
    double writtenMicroseconds = 0;  // of the tempo map as written so far
    std::int64_t tempo = -1;
    double exactTempo = -1;
    std::pair<int, int> signature{0, 0};
    for (const Measure& measure : plan->measures) {
        // A time-signature event is written at the first measure and wherever numerator or
        // denominator changes; the trailing 8 is thirty-second notes per quarter.
        if (std::pair(measure.numerator, measure.denominator) != signature) {
            signature = {measure.numerator, measure.denominator};
            const std::uint8_t data[] = {static_cast<std::uint8_t>(measure.numerator), PowerOfTwo(measure.denominator),
                                         ClickClocks(measure), 8};
            conductor.push_back({tick, 0, Meta(0x58, data)});
        }
        // The measure's sixteenths before its tail, then the tail: each at
        // the tempo that ends it on its frame.
        const std::pair<int, int> spans[] = {{0, measure.tailFrom}, {measure.tailFrom, measure.sixteenths}};
        for (const auto& [from, to] : spans) {
            if (from >= to) continue;
            // exact is the span's microseconds per quarter, taken from its frames per sixteenth.
            // target is the time its end frame falls at. At 48000 frames a second and 12000 frames
            // a sixteenth, exact is 1,000,000, which is 60 a minute.
            const double quarters = (to - from) / 4.0;
            const double exact = 4.0 * (from < measure.tailFrom ? measure.sixteenthFrames : measure.tailSixteenthFrames) /
                                 work.sampleRate * 1e6;
            const double target = measure.FrameOf(to) / work.sampleRate * 1e6;
            // ideal is the whole-microsecond tempo that brings the written time to target at the
            // span's end, clamped to the 24-bit field. With 4 quarters, a target of 4,000,300 µs
            // and 0 written, ideal is 1,000,075.
            const auto ideal = std::clamp<std::int64_t>(
                std::llround((target - writtenMicroseconds) / quarters), 1, 0xFFFFFF);
            // A tempo is chosen again at the first span, where the exact tempo changes, or where
            // keeping the current one would miss target by more than kDriftMicroseconds. The meta
            // event is emitted only if the rounded value actually differs.
            const bool changes = exact != exactTempo;
            const bool drifts = std::abs(writtenMicroseconds + quarters * static_cast<double>(tempo) - target) >
                                kDriftMicroseconds;
            if (tempo < 0 || changes || drifts) {
                if (ideal != tempo) {
                    std::vector<std::uint8_t> data;
                    PutBigEndian(data, static_cast<std::uint64_t>(ideal), 3);
                    conductor.push_back({tick + from * kSixteenthTicks, 1, Meta(0x51, data)});
                }
                tempo = ideal;
                exactTempo = exact;
            }
            // The running total follows the tempo actually written, so each later ideal corrects
            // for earlier rounding.
            writtenMicroseconds += quarters * static_cast<double>(tempo);
        }
        if (measure.bar != nullptr) {
            for (const WrittenNote& note : measure.bar->notes) {
                // Notes are cut at the measure's end; a note that starts there or later, or has no
                // length, is dropped.
                const int end = std::min(note.pos + note.len, measure.sixteenths);
                if (note.pos >= end) continue;
                for (const int key : note.keys) {
                    const auto k = static_cast<std::uint8_t>(std::clamp(key, 0, 127));
                    // Note on uses order 3 and note off order 2, so at a shared tick the previous
                    // note ends first.
                    notes.push_back({tick + note.pos * kSixteenthTicks, 3, {0x90, k, kVelocity}});
                    notes.push_back({tick + end * kSixteenthTicks, 2, {0x80, k, 0}});
                }
            }
        }
        tick += measure.sixteenths * kSixteenthTicks;
    }

    // The header chunk holds length 6, format 1 and two tracks, then the division.
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2};
    PutBigEndian(file, kExportDivision, 2);
    // Both tracks end at the tick after the last measure.
    for (const auto& track : {Track(std::move(conductor), tick), Track(std::move(notes), tick)})
        file.insert(file.end(), track.begin(), track.end());
    return file;
}

bool ExportMidiFile(const std::string& path, const Transcription& work, MessageSink& sink)
{
    std::string cause;
    const std::optional<std::vector<std::uint8_t>> bytes = MidiFileBytes(work, cause);
    if (!bytes) {
        ShowPlainMessage(sink, "The MIDI file is not written [" + FileDetail(path, cause) + "]");
        return false;
    }
    // The plan is made again here only to count the written bars it left out; that notice follows
    // a successful write only.
    if (!WriteWholeFile(sink, path, *bytes)) return false;
    if (const auto plan = PlanMeasures(work, cause); plan && !plan->strayBars.empty())
        ShowPlainMessage(sink, std::to_string(plan->strayBars.size()) +
                                   " written bar(s) begin on no bar line of the tune and are left out [" + path + "]");
    return true;
}

}  // namespace harkwell
