#include "transcription/MidiFileExport.h"
#include "transcription/MusicXmlExport.h"
#include "transcription/TuneMeasures.h"

#include "score/GeneralMidi.h"

#include "fakes/ExportReaders.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::TempDir;

constexpr std::uint32_t kRate = 44100;

// Four separators, one of them cutting a bar short: 4/4 at 120 (a bar of
// 88200 frames), from 206400 (two bars and 30000 frames) 3/4 with an eighth
// of 9000 frames, from 314400 2/4 with an odd half of 50001 frames (a
// quarter of 25000 on the bar lines), from 414400 6/8 with a whole of 60002.
Transcription MixedWork()
{
    Transcription work;
    work.tunePath = "/tunes/mixed.wav";
    work.sampleRate = kRate;
    work.frames = 514400;
    work.instrument = 73;
    work.separators = {{0, 0, 1, 22050, {}}, {206400, 1, 0, 9000, {}}, {314400, 2, 2, 50001, {}},
                       {414400, 3, 3, 60002, {}}};
    work.bars = {
        // A chord, a note of five sixteenths, one crossing the third beat.
        {0, {{0, 4, {60, 64, 67}, {}}, {4, 5, {62}, {}}, {10, 6, {71}, {}}}, {}},
        // The cut bar: five sixteenths, the last one longer; a note into it.
        {176400, {{0, 2, {65}, {}}, {3, 2, {69}, {}}}, {}},
        {206400, {{0, 12, {72, 76}, {}}}, {}},
        {260400, {{1, 3, {74}, {}}, {6, 5, {77}, {}}}, {}},
        {314400, {{0, 8, {67}, {}}}, {}},
        {414400, {{0, 8, {79}, {}}, {9, 3, {81, 84}, {}}}, {}},
    };
    return work;
}

// Notes from both clefs, and a bar written where no bar line is.
Transcription GrandStaffWork()
{
    Transcription work;
    work.tunePath = "/tunes/grand.flac";
    work.sampleRate = 48000;
    work.frames = 3 * 96000;
    work.instrument = 0;
    work.separators = {{0, 0, 1, 24000, {}}};
    work.bars = {{0, {{0, 8, {36, 64}, {}}, {8, 4, {40, 43, 72, 76}, {}}, {13, 3, {55}, {}}}, {}},
                 {1000, {{0, 4, {60}, {}}}, {}},
                 {192000, {{0, 16, {31}, {}}}, {}}};
    return work;
}

// An hour of 4/4 at a quarter of 27563 frames: the last bar still on its frames.
Transcription LongWork()
{
    Transcription work;
    work.tunePath = "/tunes/long.mp3";
    work.sampleRate = kRate;
    work.frames = 3600ull * kRate;
    work.instrument = 24;
    work.separators = {{0, 0, 1, 27563, {}}};
    const std::uint32_t bar = 4 * 27563;
    const std::uint32_t last = static_cast<std::uint32_t>((work.frames - 1) / bar) * bar;
    work.bars = {{bar, {{0, 1, {60}, {}}}, {}}, {last, {{15, 1, {62}, {}}}, {}}};
    return work;
}

// What the MIDI file must hold, worked out from the frames: each note of a
// bar on the tune's bar lines from the bar's start plus its position in
// sixteenths of the bar's separator. A bar that the next separator cuts
// keeps its whole sixteenths, the last one taking up the frames left over: a
// note ending within half a sixteenth of the next separator ends there.
nlohmann::json Expectation(const Transcription& work, const nlohmann::json& tempos, const nlohmann::json& signatures,
                           double beats)
{
    const SeparatorTable table = SeparatorsToTable(work.separators);
    const std::vector<BarLine> lines = TuneBarLines(table, static_cast<std::int64_t>(work.frames), 1u << 20);
    nlohmann::json notes = nlohmann::json::array();
    for (const WrittenBar& bar : work.bars) {
        if (std::none_of(lines.begin(), lines.end(),
                         [&](const BarLine& line) { return line.position == static_cast<std::int32_t>(bar.start); }))
            continue;  // on no bar line: left out
        const int i = table.SeparatorAt(static_cast<std::int32_t>(bar.start));
        const auto at = static_cast<std::size_t>(i);
        const double sixteenth = static_cast<double>(table.BarLength(i)) / SixteenthsPerBar(table.timeSignature[at]);
        const double next = i + 1 < table.separatorCount ? table.start[at + 1] : 1e12;
        for (const WrittenNote& note : bar.notes) {
            double end = bar.start + (note.pos + note.len) * sixteenth;
            if (next - end < sixteenth / 2) end = next;
            for (const int key : note.keys)
                notes.push_back({{"key", key},
                                 {"start", (bar.start + note.pos * sixteenth) / work.sampleRate},
                                 {"end", end / work.sampleRate}});
        }
    }
    return {{"notes", notes}, {"tempos", tempos}, {"signatures", signatures}, {"beats", beats},
            {"program", work.instrument}, {"name", std::string(kProgramNames[static_cast<std::size_t>(work.instrument)])}};
}

nlohmann::json Tempo(double beat, double quarterFrames, std::uint32_t rate)
{
    return {{"beat", beat}, {"microseconds", quarterFrames / rate * 1e6}};
}

using testing::Quoted;
using testing::RunCommand;

// Exports the work both ways, reads our MIDI file back with mido, has
// MuseScore import our MusicXML and play it into a MIDI file of its own, and
// holds that against ours.
void CheckWithTheirReaders(const Transcription& work, const nlohmann::json& expectation)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string xml = dir.File("score.musicxml"), ours = dir.File("ours.mid"), theirs = dir.File("theirs.mid");
    ASSERT_TRUE(ExportMusicXml(xml, work, sink));
    ASSERT_TRUE(ExportMidiFile(ours, work, sink));
    std::ofstream(dir.File("expect.json")) << expectation.dump();

    const std::string scripts = HARKWELL_TRANSCRIPTION_TEST_DIR;
    // Debian's interpreter, which python3-mido is installed for, whatever else comes first on the path.
    const std::string python = std::string(testing::kPythonWithMido) + " ";
    const auto [midoOk, midoSaid] =
        RunCommand(python + Quoted(scripts + "/check_midi.py") + " " + Quoted(dir.File("expect.json")) + " " + Quoted(ours),
            dir.File("mido.txt"));
    EXPECT_TRUE(midoOk) << midoSaid;

    const auto [converted, museScoreSaid] = testing::MuseScoreConverts(dir, xml, theirs);
    EXPECT_TRUE(converted) << museScoreSaid;
    const auto [same, comparison] = RunCommand(python + Quoted(scripts + "/compare_with_mscore.py") + " " + Quoted(ours) +
                                            " " + Quoted(theirs),
                                        dir.File("compare.txt"));
    EXPECT_TRUE(same) << comparison;
}

TEST(Export, MixedMetersAndACutBarSoundOnTheTunesFramesInBothReaders)
{
    const Transcription work = MixedWork();
    // Measures: two of 4/4, the cut one of 5/16, two of 3/4, two of 2/4, three of 6/8.
    const nlohmann::json signatures = {{0, 4, 4}, {8, 5, 16}, {9.25, 3, 4}, {15.25, 2, 4}, {19.25, 6, 8}};
    const nlohmann::json tempos = {Tempo(0, 22050, kRate), Tempo(8, 22050, kRate), Tempo(9, 4 * 7950, kRate),
                                   Tempo(9.25, 18000, kRate), Tempo(15.25, 25000, kRate), Tempo(19.25, 15000, kRate)};
    CheckWithTheirReaders(work, Expectation(work, tempos, signatures, 19.25 + 9));
}

TEST(Export, AGrandStaffLeavesOutABarOnNoBarLineInBothReaders)
{
    const Transcription work = GrandStaffWork();
    CheckWithTheirReaders(work, Expectation(work, nlohmann::json::array({Tempo(0, 24000, 48000)}), {{0, 4, 4}}, 12));
}

TEST(Export, AnHourLongTuneEndsOnItsFrames)
{
    const Transcription work = LongWork();
    const double bars = std::ceil(static_cast<double>(work.frames) / (4 * 27563));
    CheckWithTheirReaders(work,
                          Expectation(work, nlohmann::json::array({Tempo(0, 27563, kRate), Tempo(4 * bars - 4, 27563, kRate)}),
                                      {{0, 4, 4}}, 4 * bars));
}

// The score as written: what each note looks like, read with pugixml.
struct WrittenSymbol {
    int measure;
    std::string pitch;  // step, alter, octave; "rest" or "measure rest"
    int duration;
    std::string type;
    int dots;
    std::string ties;  // "stop", "start", "stop start" or ""
    int staff;
    bool chord;

    friend bool operator==(const WrittenSymbol&, const WrittenSymbol&) = default;
    friend std::ostream& operator<<(std::ostream& out, const WrittenSymbol& s)
    {
        return out << "m" << s.measure << " " << s.pitch << " " << s.duration << " " << s.type << " dots " << s.dots
                   << " ties '" << s.ties << "' staff " << s.staff << (s.chord ? " chord" : "");
    }
};

std::vector<WrittenSymbol> Symbols(const std::string& xml, int measureFrom, int measureTo)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml.c_str()));
    std::vector<WrittenSymbol> symbols;
    for (const pugi::xml_node measure : document.child("score-partwise").child("part").children("measure")) {
        const int number = measure.attribute("number").as_int();
        if (number < measureFrom || number > measureTo) continue;
        for (const pugi::xml_node note : measure.children("note")) {
            WrittenSymbol s{number, "", note.child("duration").text().as_int(), note.child_value("type"), 0, "",
                            note.child("staff").text().as_int(1), !note.child("chord").empty()};
            if (const pugi::xml_node rest = note.child("rest"))
                s.pitch = rest.attribute("measure").as_string() == std::string("yes") ? "measure rest" : "rest";
            else
                s.pitch = std::string(note.child("pitch").child_value("step")) +
                          (note.child("pitch").child("alter") ? "#" : "") + note.child("pitch").child_value("octave");
            for (const pugi::xml_node dot : note.children("dot")) s.dots += dot ? 1 : 0;
            for (const pugi::xml_node tie : note.children("tie"))
                s.ties += (s.ties.empty() ? "" : " ") + std::string(tie.attribute("type").value());
            symbols.push_back(s);
        }
    }
    return symbols;
}

TEST(MusicXmlExport, WritesLongNotesTiedAcrossTheBeatsAndRestsInTheGaps)
{
    std::string cause;
    const std::optional<std::string> xml = MusicXmlText(MixedWork(), cause);
    ASSERT_TRUE(xml) << cause;
    const std::vector<WrittenSymbol> expected = {
        {1, "C4", 4, "quarter", 0, "", 1, false},
        {1, "E4", 4, "quarter", 0, "", 1, true},
        {1, "G4", 4, "quarter", 0, "", 1, true},
        {1, "D4", 4, "quarter", 0, "start", 1, false},  // five sixteenths: a quarter tied to a sixteenth
        {1, "D4", 1, "16th", 0, "stop", 1, false},
        {1, "rest", 1, "16th", 0, "", 1, false},
        {1, "B4", 2, "eighth", 0, "start", 1, false},  // across the fourth beat
        {1, "B4", 4, "quarter", 0, "stop", 1, false},
        {2, "measure rest", 16, "", 0, "", 1, false},
        {3, "F4", 2, "eighth", 0, "", 1, false},
        {3, "rest", 1, "16th", 0, "", 1, false},
        {3, "A4", 1, "16th", 0, "start", 1, false},  // into the cut bar's last sixteenth, at its own tempo
        {3, "A4", 1, "16th", 0, "stop", 1, false},
        {4, "C5", 12, "half", 1, "", 1, false},
        {4, "E5", 12, "half", 1, "", 1, true},
        {5, "rest", 1, "16th", 0, "", 1, false},
        {5, "D5", 3, "eighth", 1, "", 1, false},
        {5, "rest", 2, "eighth", 0, "", 1, false},
        {5, "F5", 2, "eighth", 0, "start", 1, false},  // to the beat, then within it
        {5, "F5", 3, "eighth", 1, "stop", 1, false},
        {5, "rest", 1, "16th", 0, "", 1, false},
        {6, "G4", 8, "half", 0, "", 1, false},
        {7, "measure rest", 8, "", 0, "", 1, false},
        {8, "G5", 6, "quarter", 1, "start", 1, false},  // 6/8: a dotted quarter tied to an eighth
        {8, "G5", 2, "eighth", 0, "stop", 1, false},
        {8, "rest", 1, "16th", 0, "", 1, false},
        {8, "A5", 3, "eighth", 1, "", 1, false},
        {8, "C6", 3, "eighth", 1, "", 1, true},
    };
    EXPECT_EQ(Symbols(*xml, 1, 8), expected);

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml->c_str()));
    const pugi::xml_node part = document.child("score-partwise");
    EXPECT_STREQ(part.attribute("version").value(), "4.0");
    EXPECT_STREQ(part.child("part-list").child("score-part").child_value("part-name"), "Flute");
    EXPECT_EQ(part.child("part-list").child("score-part").child("midi-instrument").child("midi-program").text().as_int(),
              74);
    std::vector<std::string> times, tempos;
    int measures = 0;
    for (const pugi::xml_node measure : part.child("part").children("measure")) {
        ++measures;
        EXPECT_EQ(measure.attribute("number").as_int(), measures);
        if (const pugi::xml_node time = measure.child("attributes").child("time"))
            times.push_back(std::to_string(measures) + ":" + time.child_value("beats") + "/" + time.child_value("beat-type"));
        for (const pugi::xpath_node sound : measure.select_nodes(".//sound[@tempo]"))
            tempos.push_back(std::to_string(measures) + ":" + sound.node().attribute("tempo").value());
    }
    EXPECT_EQ(measures, 10);
    EXPECT_EQ(times, (std::vector<std::string>{"1:4/4", "3:5/16", "4:3/4", "6:2/4", "8:6/8"}));
    // Quarter notes per minute, exact: 15 * rate / frames of a sixteenth.
    EXPECT_EQ(tempos, (std::vector<std::string>{"1:120", "3:83.207547", "4:147", "6:105.84", "8:176.4"}));
    EXPECT_NE(xml->find("<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\""),
              std::string::npos);
}

TEST(MusicXmlExport, ChoosesTheClefsThatTheNotesNeed)
{
    const std::pair<std::vector<int>, StaffChoice> cases[] = {
        {{}, StaffChoice::Treble},          {{55, 90}, StaffChoice::Treble}, {{30, 64}, StaffChoice::Bass},
        {{54, 65}, StaffChoice::Grand},     {{36, 72}, StaffChoice::Grand},
    };
    for (const auto& [keys, choice] : cases) {
        Transcription work;
        if (!keys.empty()) work.bars = {{0, {{0, 4, keys, {}}}, {}}};
        EXPECT_EQ(ChooseStaves(work), choice) << ::testing::PrintToString(keys);
    }

    std::string cause;
    const std::optional<std::string> xml = MusicXmlText(GrandStaffWork(), cause);
    ASSERT_TRUE(xml) << cause;
    const std::vector<WrittenSymbol> expected = {
        {1, "E4", 8, "half", 0, "", 1, false},
        {1, "C5", 4, "quarter", 0, "", 1, false},
        {1, "E5", 4, "quarter", 0, "", 1, true},
        {1, "rest", 4, "quarter", 0, "", 1, false},
        {1, "C2", 8, "half", 0, "", 2, false},
        {1, "E2", 4, "quarter", 0, "", 2, false},
        {1, "G2", 4, "quarter", 0, "", 2, true},
        {1, "rest", 1, "16th", 0, "", 2, false},
        {1, "G3", 3, "eighth", 1, "", 2, false},
        {2, "measure rest", 16, "", 0, "", 1, false},
        {2, "measure rest", 16, "", 0, "", 2, false},
    };
    EXPECT_EQ(Symbols(*xml, 1, 2), expected);
    EXPECT_NE(xml->find("<staves>2</staves>"), std::string::npos);

    // The bar on no bar line is left out, and said so.
    TempDir dir;
    RecordingMessageSink sink;
    ASSERT_TRUE(ExportMusicXml(dir.File("grand.musicxml"), GrandStaffWork(), sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].text.find("1 written bar(s) begin on no bar line"), std::string::npos);
}

TEST(Export, RefusesWorkWithoutMeasuresAndLeavesTheTargetAsItWas)
{
    TempDir dir;
    RecordingMessageSink sink;
    Transcription work;
    work.sampleRate = 0;
    std::ofstream(dir.File("old.mid")) << "old";
    EXPECT_FALSE(ExportMidiFile(dir.File("old.mid"), work, sink));
    EXPECT_FALSE(ExportMusicXml(dir.File("old.musicxml"), work, sink));
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_NE(sink.messages[0].text.find("old.mid: the tune has no sample rate"), std::string::npos);
    EXPECT_EQ(testing::ReadBytes(dir.File("old.mid")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("old.musicxml")));
}

}  // namespace
}  // namespace harkwell
