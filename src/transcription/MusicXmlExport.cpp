/*
 * Turns a transcription into MusicXML 4.0 partwise text with pugixml and writes it to disk.
 * MusicXmlText takes the measure plan and picks the staves once, from the range of every written
 * key. It then emits one measure element per planned measure. Each measure gets attributes where
 * it is the first or the signature changes, and a tempo direction where its starting tempo differs
 * from the last one written. After that come, per staff, the note, chord and rest events that
 * StaffEvents gives. The helpers each append one piece of a note or measure in the element order
 * MusicXML requires, and StringWriter collects the serialised document.
 */
#include "transcription/MusicXmlExport.h"

#include "common/ErrorReport.h"
#include "common/Files.h"
#include "score/GeneralMidi.h"
#include "transcription/TuneMeasures.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

namespace harkwell {

namespace {

// Keys from here up go on the treble staff of a grand staff.
constexpr int kMiddleC = 60;
// A single staff takes notes this far past middle C into the other clef's range.
constexpr int kLowestTreble = 55;   // G3
constexpr int kHighestBass = 64;    // E4

// Collects pugixml's output into one string, chunk by chunk.
struct StringWriter final : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// Formats with a fixed count of decimals, then drops trailing zeros and a bare point. 120.0 at 1
// decimal becomes "120", and 2.5 at 6 decimals becomes "2.5". Text with no point is left whole, so
// "100" keeps its zeros.
std::string Decimal(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') result.pop_back();
        if (result.back() == '.') result.pop_back();
    }
    return result;
}

void AddText(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).text().set(text.c_str());
}

void AddInt(pugi::xml_node parent, const char* name, long long value) { parent.append_child(name).text().set(value); }

// The symbol of a length in sixteenths: its type and dots.
std::pair<const char*, int> NoteType(int sixteenths)
{
    // Durations are in sixteenths because divisions is 4 per quarter. Single and double dots are
    // covered for eighth, quarter and half; any other length, 16 among them, is written as a plain
    // whole.
    switch (sixteenths) {
    case 1: return {"16th", 0};
    case 2: return {"eighth", 0};
    case 3: return {"eighth", 1};
    case 4: return {"quarter", 0};
    case 6: return {"quarter", 1};
    case 7: return {"quarter", 2};
    case 8: return {"half", 0};
    case 12: return {"half", 1};
    case 14: return {"half", 2};
    default: return {"whole", 0};
    }
}

void AddPitch(pugi::xml_node note, int key)
{
    // Each pitch class is written as a natural step plus an optional sharp; flats are never
    // written. Key 61 gives C with alter 1 in octave 4, and key 60 gives C4, since octave is key /
    // 12 - 1.
    static constexpr std::array<std::pair<char, int>, 12> kSteps{
        {{'C', 0}, {'C', 1}, {'D', 0}, {'D', 1}, {'E', 0}, {'F', 0}, {'F', 1}, {'G', 0}, {'G', 1}, {'A', 0}, {'A', 1}, {'B', 0}}};
    const auto [step, alter] = kSteps[static_cast<std::size_t>(key % 12)];
    pugi::xml_node pitch = note.append_child("pitch");
    AddText(pitch, "step", std::string(1, step));
    if (alter != 0) AddInt(pitch, "alter", alter);
    AddInt(pitch, "octave", key / 12 - 1);
}

void AddTie(pugi::xml_node note, const char* type) { note.append_child("tie").append_attribute("type") = type; }

// Writes one note element per key, and marks every key after the first as a chord so all share the
// first one's onset; a rest is a single note. Children follow schema order: chord, pitch or rest,
// duration, tie, voice, type, dots, staff, notations. A tie is written twice, as <tie> for
// playback and as <tied> for the drawn arc. The staff number is written only on a grand staff.
void AddEvent(pugi::xml_node measure, const StaffEvent& event, int voice, int staff, bool grand)
{
    const auto [type, dots] = NoteType(event.len);
    const std::size_t count = event.keys.empty() ? 1 : event.keys.size();
    for (std::size_t k = 0; k < count; ++k) {
        pugi::xml_node note = measure.append_child("note");
        if (k > 0) note.append_child("chord");
        if (event.keys.empty())
            note.append_child("rest");
        else
            AddPitch(note, event.keys[k]);
        AddInt(note, "duration", event.len);
        if (event.tiedFromBefore) AddTie(note, "stop");
        if (event.tiedToNext) AddTie(note, "start");
        AddInt(note, "voice", voice);
        AddText(note, "type", type);
        for (int d = 0; d < dots; ++d) note.append_child("dot");
        if (grand) AddInt(note, "staff", staff);
        if (event.tiedFromBefore || event.tiedToNext) {
            pugi::xml_node notations = note.append_child("notations");
            if (event.tiedFromBefore) notations.append_child("tied").append_attribute("type") = "stop";
            if (event.tiedToNext) notations.append_child("tied").append_attribute("type") = "start";
        }
    }
}

// The whole-measure rest has no type, and its duration is the measure's own sixteenths, so a 6/8
// or a cut measure rests for exactly its length.
void AddMeasureRest(pugi::xml_node measure, int sixteenths, int voice, int staff, bool grand)
{
    pugi::xml_node note = measure.append_child("note");
    note.append_child("rest").append_attribute("measure") = "yes";
    AddInt(note, "duration", sixteenths);
    AddInt(note, "voice", voice);
    if (grand) AddInt(note, "staff", staff);
}

void AddTime(pugi::xml_node attributes, const Measure& measure)
{
    pugi::xml_node time = attributes.append_child("time");
    AddInt(time, "beats", measure.numerator);
    AddInt(time, "beat-type", measure.denominator);
}

void AddClef(pugi::xml_node attributes, int number, bool treble)
{
    pugi::xml_node clef = attributes.append_child("clef");
    if (number > 0) clef.append_attribute("number") = number;
    AddText(clef, "sign", treble ? "G" : "F");
    AddInt(clef, "line", treble ? 2 : 4);
}

// A metronome mark and the exact tempo, at the measure's start.
void AddTempo(pugi::xml_node measure, const Measure& at, double quarterTempo)
{
    pugi::xml_node direction = measure.append_child("direction");
    direction.append_attribute("placement") = "above";
    pugi::xml_node metronome = direction.append_child("direction-type").append_child("metronome");
    // A full 6/8 bar is marked in dotted quarters, so a quarter tempo of 90 shows as a dotted
    // quarter at 60. The sound tempo stays in quarters with six decimals either way.
    const bool dotted = at.beatSixteenths == 6 && !at.partial;
    AddText(metronome, "beat-unit", "quarter");
    if (dotted) metronome.append_child("beat-unit-dot");
    AddText(metronome, "per-minute", Decimal(dotted ? quarterTempo / 1.5 : quarterTempo, 1));
    direction.append_child("sound").append_attribute("tempo") = Decimal(quarterTempo, 6).c_str();
}

}  // namespace

StaffChoice ChooseStaves(const Transcription& work)
{
    // Starting from lowest 127 and highest 0 means a work with no keys ends with lowest above
    // highest, which gives treble.
    int lowest = 127, highest = 0;
    for (const WrittenBar& bar : work.bars)
        for (const WrittenNote& note : bar.notes)
            for (const int key : note.keys) {
                lowest = std::min(lowest, key);
                highest = std::max(highest, key);
            }
    // The choice is treble if nothing goes below G3, bass if nothing goes above E4, and grand
    // otherwise. Keys 50 to 70 need a grand staff, 57 to 72 fit treble and 40 to 62 fit bass. A
    // range inside 55..64 passes both tests and gets treble.
    if (lowest > highest || lowest >= kLowestTreble) return StaffChoice::Treble;
    if (highest <= kHighestBass) return StaffChoice::Bass;
    return StaffChoice::Grand;
}

std::optional<std::string> MusicXmlText(const Transcription& work, std::string& cause)
{
    const std::optional<MeasurePlan> plan = PlanMeasures(work, cause);
    if (!plan) return std::nullopt;
    const int program = std::clamp(work.instrument, 0, 127);
    const std::string instrument(kProgramNames[static_cast<std::size_t>(program)]);
    const StaffChoice staves = ChooseStaves(work);
    const bool grand = staves == StaffChoice::Grand;

    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "no";
    document.append_child(pugi::node_doctype)
        .set_value("score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
                   "\"http://www.musicxml.org/dtds/partwise.dtd\"");
    pugi::xml_node score = document.append_child("score-partwise");
    score.append_attribute("version") = "4.0";
    // The title is the tune path's part after the last '/', or the whole path if it has none; an
    // empty path gives no title.
    const auto slash = work.tunePath.find_last_of('/');
    const std::string title = slash == std::string::npos ? work.tunePath : work.tunePath.substr(slash + 1);
    if (!title.empty()) AddText(score, "movement-title", title);
    AddText(score.append_child("identification").append_child("encoding"), "software", "Harkwell");

    pugi::xml_node part = score.append_child("part-list").append_child("score-part");
    part.append_attribute("id") = "P1";
    AddText(part, "part-name", instrument);
    pugi::xml_node scoreInstrument = part.append_child("score-instrument");
    scoreInstrument.append_attribute("id") = "P1-I1";
    AddText(scoreInstrument, "instrument-name", instrument);
    pugi::xml_node midi = part.append_child("midi-instrument");
    midi.append_attribute("id") = "P1-I1";
    AddInt(midi, "midi-channel", 1);
    // MusicXML numbers MIDI programs from 1, while the clamped program counts from 0.
    AddInt(midi, "midi-program", program + 1);

    pugi::xml_node notes = score.append_child("part");
    notes.append_attribute("id") = "P1";
    // tempo and signature hold what was last written, so marks appear only where they change. They
    // start at -1 and 0/0.
    double tempo = -1;
    std::pair<int, int> signature{0, 0};
    for (const Measure& measure : plan->measures) {
        pugi::xml_node bar = notes.append_child("measure");
        bar.append_attribute("number") = measure.number;
        const bool newSignature = std::pair(measure.numerator, measure.denominator) != signature;
        // Only the first measure carries divisions, the key and the clefs; every signature change
        // carries a new time. Divisions is 4, one per sixteenth, so every duration is a count of
        // sixteenths. The children follow schema order: divisions, key, time, staves, clef.
        if (measure.number == 1 || newSignature) {
            pugi::xml_node attributes = bar.append_child("attributes");
            if (measure.number == 1) {
                AddInt(attributes, "divisions", 4);
                AddInt(attributes.append_child("key"), "fifths", 0);
            }
            AddTime(attributes, measure);
            if (measure.number == 1) {
                if (grand) {
                    AddInt(attributes, "staves", 2);
                    AddClef(attributes, 1, true);
                    AddClef(attributes, 2, false);
                } else {
                    AddClef(attributes, 0, staves == StaffChoice::Treble);
                }
            }
            signature = {measure.numerator, measure.denominator};
        }
        // The tempo compared is the one at the measure's position 0.
        const double start = measure.QuarterTempo(0, work.sampleRate);
        if (start != tempo) {
            AddTempo(bar, measure, start);
            tempo = start;
        }

        const int staffCount = grand ? 2 : 1;
        for (int staff = 1; staff <= staffCount; ++staff) {
            // On a grand staff, the second staff's events start after backing up the measure's
            // whole length to its start.
            if (staff > 1) AddInt(bar.append_child("backup"), "duration", measure.sixteenths);
            // On a grand staff the filter sends key 60 and up to staff 1 and lower keys to staff
            // 2; a single staff takes every key.
            const auto onStaff = [&](int key) { return !grand || (staff == 1) == (key >= kMiddleC); };
            const std::vector<StaffEvent> events = StaffEvents(measure, onStaff);
            const bool silent = std::all_of(events.begin(), events.end(), [](const StaffEvent& e) { return e.keys.empty(); });
            // A staff with nothing to sound becomes one whole-measure rest, unless the measure has
            // a tail of its own. In that case its events are written one by one, so the tail's
            // tempo can stand before the event at tailFrom.
            if (silent && !measure.HasOwnTail()) {
                // Voice and staff are the same number, 1 or 2.
                AddMeasureRest(bar, measure.sixteenths, staff, staff, grand);
                continue;
            }
            for (const StaffEvent& event : events) {
                // The cut measure's last sixteenth, at a tempo of its own.
                if (staff == 1 && measure.HasOwnTail() && event.pos == measure.tailFrom) {
                    // The tail's tempo is written at most once per measure, on staff 1. It is kept
                    // in tempo, so the next measure's start is compared against it.
                    tempo = measure.QuarterTempo(measure.tailFrom, work.sampleRate);
                    bar.append_child("sound").append_attribute("tempo") = Decimal(tempo, 6).c_str();
                }
                AddEvent(bar, event, staff, staff, grand);
            }
        }
    }

    StringWriter writer;
    // The output uses a two-space indent and UTF-8, with the declaration and doctype appended
    // above.
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return writer.text;
}

bool ExportMusicXml(const std::string& path, const Transcription& work, MessageSink& sink)
{
    std::string cause;
    const std::optional<std::string> text = MusicXmlText(work, cause);
    if (!text) {
        ShowPlainMessage(sink, "The MusicXML file is not written [" + FileDetail(path, cause) + "]");
        return false;
    }
    if (!WriteWholeFile(sink, path,
                        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text->data()), text->size())))
        return false;
    // The plan is made again here only to count the written bars it left out; that notice follows
    // a successful write only.
    if (const auto plan = PlanMeasures(work, cause); plan && !plan->strayBars.empty())
        ShowPlainMessage(sink, std::to_string(plan->strayBars.size()) +
                                   " written bar(s) begin on no bar line of the tune and are left out [" + path + "]");
    return true;
}

}  // namespace harkwell
