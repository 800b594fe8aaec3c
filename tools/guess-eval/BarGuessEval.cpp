/*
 * Measures the bar guess on generated music. For each SoundFont, family, texture and piece, it
 * writes three bars, renders them, runs GuessBar over the middle bar, and scores each guessed note
 * against the written ones by pitch and sixteenth. Scores add up per family and texture and
 * overall. They print as a Markdown table, followed by the recall of notes struck again at the
 * same pitch against all other notes. Options set the piece count, seed, family filter, a shift of
 * the analysed window and the BarGuessSettings given to GuessBar; optional outputs hold MIDI and
 * raw renderings, the notes the hand-set tests weighed, or the signs the trained judge weighed.
 */
#include "BarGuessEval.h"

#include "BarMaterial.h"

#include "analysis/NoteGuess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace harkwell {

namespace {

// Note counts for one bar or a sum of bars: right counts guessed notes that match a written note,
// and wholeBars counts bars whose guess matched the writing exactly.
struct Score {
    int right = 0, guessed = 0, written = 0, bars = 0, wholeBars = 0;
    void Add(const Score& other)
    {
        right += other.right;
        guessed += other.guessed;
        written += other.written;
        bars += other.bars;
        wholeBars += other.wholeBars;
    }
    // With nothing guessed, precision is 1, so an empty guess costs only recall; likewise recall
    // is 1 when nothing was written.
    double Precision() const { return guessed == 0 ? 1.0 : double(right) / guessed; }
    double Recall() const { return written == 0 ? 1.0 : double(right) / written; }
    double F1() const
    {
        const double p = Precision(), r = Recall();
        // Harmonic mean of the two: 3 right of 4 guessed and 5 written gives precision 0.75,
        // recall 0.6 and F1 0.667; it is 0 when both are 0, which avoids dividing by zero.
        return p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
    }
};

// Lists notes as "position:name " pairs for the miss report, with the name from GuessLine.
std::string NotesText(const std::vector<DraftNote>& notes)
{
    std::string text;
    for (const DraftNote& n : notes) text += std::to_string(n.position) + ":" + GuessLine(n.note) + " ";
    return text;
}

// Whether the notes hold `note` starting at sixteenth `position`.
bool StartsAt(const std::vector<DraftNote>& notes, int position, int note)
{
    return std::any_of(notes.begin(), notes.end(), [&](const DraftNote& n) { return n.position == position && n.note == note; });
}

// A guessed note counts when its pitch and its sixteenth are both right.
Score ScoreBar(const std::vector<DraftNote>& written, const std::vector<DraftNote>& guessed)
{
    Score score;
    score.bars = 1;
    score.written = static_cast<int>(written.size());
    score.guessed = static_cast<int>(guessed.size());
    // Each guessed note is checked on its own, so a pitch guessed twice at the same sixteenth
    // counts right twice while it is written once.
    for (const DraftNote& g : guessed) score.right += StartsAt(written, g.position, g.note) ? 1 : 0;
    // A bar is wholly right only when every guess matched and the matches cover every written
    // note: 4 written, 4 guessed and 4 right gives 1, while 4 written, 5 guessed and 4 right gives
    // 0.
    score.wholeBars = score.right == score.written && score.right == score.guessed ? 1 : 0;
    return score;
}

void PrintRow(const std::string& name, const Score& s)
{
    // One Markdown row, columns in the header's order; the last column shows wholly right bars out
    // of all bars.
    std::printf("| %s | %d | %d | %d | %d | %.3f | %.3f | %.3f | %d/%d |\n", name.c_str(), s.bars, s.written, s.guessed,
                s.right, s.Precision(), s.Recall(), s.F1(), s.wholeBars, s.bars);
}

std::vector<std::string> Items(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    // Splits comma-separated text such as "0.0004,0.001" into its items, for the --stiffness list.
    for (std::string item; std::getline(stream, item, ',');) items.push_back(item);
    return items;
}

// "OF_BAR,OF_SIXTEENTH,RISE"
bool ReadTest(const char* text, BarGuessSettings::Test& test)
{
    // Exactly three numbers must parse; otherwise the expected form is printed and the caller
    // returns 2.
    if (std::sscanf(text, "%lf,%lf,%lf", &test.ofBar, &test.ofSixteenth, &test.rise) == 3) return true;
    std::fprintf(stderr, "a test is OF_BAR,OF_SIXTEENTH,RISE, not %s\n", text);
    return false;
}

}  // namespace

// Reads the options, runs every piece and prints the tables. Returns 2 on a bad option, 1 when a
// file cannot be opened, no SoundFont exists or rendering fails, and 0 otherwise.
int RunBarEval(int argc, char** argv)
{
    std::vector<std::string> soundFonts;
    int pieces = 6;
    unsigned seed = 25;
    bool misses = false;
    double shiftSeconds = 0.0;
    std::string midiDir;
    std::string only;
    std::FILE* dump = nullptr;  // every note the hand-set tests weighed, and whether it was written
    std::FILE* signs = nullptr; // every note the trained judge weighed: its signs, and whether it was written
    BarGuessSettings settings;
    // Every option except --misses takes the next argument as its value, so i steps past it; an
    // option with no value after it returns 2.
    for (int i = 0; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--misses") { misses = true; continue; }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr) { std::fprintf(stderr, "%s needs a value\n", argv[i]); return 2; }
        ++i;
        // Each --soundfont adds one font; with none given, two default paths are tried.
        if (option == "--soundfont") soundFonts.emplace_back(value);
        else if (option == "--pieces") pieces = std::atoi(value);
        else if (option == "--seed") seed = static_cast<unsigned>(std::atoi(value));
        else if (option == "--family") only = value;
        else if (option == "--shift") shiftSeconds = std::atof(value);
        else if (option == "--midi-dir") midiDir = value;
        else if (option == "--tolerance") settings.toleranceSeconds = std::atof(value);
        else if (option == "--subtraction") settings.subtraction = std::atof(value);
        else if (option == "--clear-start") settings.clearStart = std::atof(value);
        else if (option == "--faintest-start") settings.faintestStart = std::atof(value);
        else if (option == "--clear") { if (!ReadTest(value, settings.atClearStart)) return 2; }
        else if (option == "--elsewhere") { if (!ReadTest(value, settings.elsewhere)) return 2; }
        else if (option == "--again-rise") settings.againRise = std::atof(value);
        else if (option == "--appeared") {
            // The three comma-separated numbers fill the appeared fields in order; fewer than
            // three returns 2 without a message.
            if (std::sscanf(value, "%lf,%lf,%lf", &settings.appearedOfSixteenth, &settings.appearedBefore, &settings.appearedRise) != 3) return 2;
        }
        else if (option == "--settle") settings.settleSeconds = std::atof(value);
        else if (option == "--swelling") settings.swelling = std::atof(value);
        else if (option == "--again-ratio") settings.againOfSixteenth = std::atof(value);
        else if (option == "--dump" || option == "--signs") {
            // A reference to the chosen pointer lets one branch open either file and store it in
            // dump or signs.
            std::FILE*& file = option == "--dump" ? dump : signs;
            if ((file = std::fopen(value, "w")) == nullptr) { std::fprintf(stderr, "cannot write %s\n", value); return 1; }
        }
        else if (option == "--likeliest") settings.likeliest = std::atof(value);
        else if (option == "--judge") {
            // Only these two words are accepted: "tests" picks the hand-set tests and "trained"
            // the trained judge.
            if (std::string_view(value) != "trained" && std::string_view(value) != "tests") { std::fprintf(stderr, "--judge is trained or tests\n"); return 2; }
            settings.judge = std::string_view(value) == "tests" ? BarGuessSettings::Judge::Tests : BarGuessSettings::Judge::Trained;
        }
        else if (option == "--keep-ratio") settings.salience.keepRatio = std::atof(value);
        else if (option == "--detune-steps") settings.salience.detuneSteps = std::atoi(value);
        else if (option == "--most-notes") settings.salience.mostNotes = std::strtoul(value, nullptr, 10);
        else if (option == "--stiffness") {
            // The given list replaces the default stiffness values instead of adding to them.
            settings.salience.inharmonicity.clear();
            for (const std::string& item : Items(value)) settings.salience.inharmonicity.push_back(std::atof(item.c_str()));
        }
        else if (option == "--restart") {
            if (std::sscanf(value, "%lf,%lf,%lf", &settings.restartOfSixteenth, &settings.restartRise, &settings.restartSeconds) != 3) return 2;
        }
        else if (option == "--own") {
            if (std::sscanf(value, "%lf,%lf,%lf", &settings.ownProminence, &settings.ownOthers, &settings.ownDepth) != 3) return 2;
        }
        else if (option == "--restart-look-back") settings.restartLookBack = std::atof(value);
        else if (option == "--restart-span") settings.restartSpan = std::atof(value);
        else if (option == "--restart-regained") settings.restartRegained = std::atof(value);
        else if (option == "--longest") settings.longestSpectrumSeconds = std::atof(value);
        else { std::fprintf(stderr, "unknown option %s\n", argv[i - 1]); return 2; }
    }
    // Each file describes one judge: the hand-set tests weigh the notes the
    // dump lists, the trained judge the notes whose signs are written.
    if (dump != nullptr && settings.judge != BarGuessSettings::Judge::Tests) {
        std::fprintf(stderr, "--dump lists what the hand-set tests weighed: add --judge tests\n");
        return 2;
    }
    if (signs != nullptr && settings.judge != BarGuessSettings::Judge::Trained) {
        std::fprintf(stderr, "--signs writes what the trained judge weighs: leave out --judge tests\n");
        return 2;
    }
    // Fallback fonts when none were given; any that are not present are dropped below.
    if (soundFonts.empty()) soundFonts = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3"};

    // Keyed by family name, then texture name; std::map keeps both sorted, which sets the order of
    // the printed rows.
    std::map<std::string, std::map<std::string, Score>> table;  // family, texture
    Score overall;
    std::map<std::string, int> repeatedFound, repeatedAll, freshFound, freshAll;
    int index = 0;
    // Missing fonts are reported and removed; with none left, the run returns 1 before any piece.
    std::erase_if(soundFonts, [](const std::string& soundFont) {
        if (std::filesystem::exists(soundFont)) return false;
        std::fprintf(stderr, "no SoundFont at %s: left out\n", soundFont.c_str());
        return true;
    });
    if (soundFonts.empty()) return 1;
    for (const std::string& soundFont : soundFonts) {
        BarRenderer renderer(soundFont, 44100);
        // The generator restarts from the seed for each SoundFont, so every font renders the same
        // pieces.
        std::mt19937 random(seed);
        for (const Family& family : Families()) {
            for (Texture texture : family.textures) {
                for (int piece = 0; piece < pieces; ++piece) {
                    // The bars are written before the family filter, so a filtered run draws the
                    // same random numbers and keeps the same pieces as an unfiltered one.
                    const ComposedBars bars = WriteBars(family, texture, random);
                    if (!only.empty() && family.name != only) continue;
                    if (!midiDir.empty()) {
                        const std::vector<std::uint8_t> file = bars.MidiFile();
                        std::ofstream(midiDir + "/bars" + std::to_string(index) + ".mid", std::ios::binary)
                            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
                    }
                    // index counts only kept pieces, across all fonts, and names both files of a
                    // piece; it has already advanced here, hence index - 1 below.
                    ++index;
                    TestPiece sound;
                    if (!renderer.Render(bars, sound)) {
                        std::fprintf(stderr, "cannot render with %s\n", soundFont.c_str());
                        return 1;
                    }
                    if (!midiDir.empty()) {
                        // The rendering beside its MIDI file, as raw 16-bit mono.
                        std::ofstream(midiDir + "/bars" + std::to_string(index - 1) + ".raw", std::ios::binary)
                            .write(reinterpret_cast<const char*>(sound.samples.data()),
                                   static_cast<std::streamsize>(sound.samples.size() * sizeof(std::int16_t)));
                        // Reports where bar 2 (BarFirst of bar 1) starts and how many frames a bar
                        // lasts, to locate the analysed bar in the raw file.
                        std::printf("bars%d: %s %s bar 2 at %lld, %lld frames\n", index - 1, family.name.c_str(), TextureName(texture),
                                    static_cast<long long>(renderer.BarFirst(bars, 1)), static_cast<long long>(renderer.BarFrames(bars)));
                    }
                    // Moves the analysed window: --shift 0.01 at 44100 Hz starts it 441 frames
                    // after bar 2's first frame.
                    const auto shift = static_cast<std::int64_t>(shiftSeconds * sound.sampleRate);
                    // GuessBar gets the middle of the three bars: its first frame, its length in
                    // frames and its sixteenths per bar.
                    const BarGuess guess = GuessBar(sound.Tune(), renderer.BarFirst(bars, 1) + shift, renderer.BarFrames(bars),
                                                    bars.sixteenthsPerBar, settings);
                    // The written starts of that bar, with positions from the bar's start, the
                    // same frame of reference as guess.notes.
                    const std::vector<DraftNote> written = bars.StartsIn(1);
                    const Score score = ScoreBar(written, guess.notes);
                    // One CSV line per weighed note: family, texture, piece index and tempo, then
                    // the note's measures, whether it was kept and whether it was written.
                    if (dump != nullptr)
                        for (const WeighedNote& w : guess.weighed)
                            std::fprintf(dump, "%s,%s,%d,%.0f,%d,%d,%g,%g,%g,%g,%d,%d,%d,%g,%g,%d,%g,%g\n", family.name.c_str(), TextureName(texture),
                                         index, bars.bpm, w.position, w.note, w.salience, w.ofSixteenth, w.ofBar, w.rise,
                                         w.kept ? 1 : 0, StartsAt(written, w.position, w.note) ? 1 : 0, w.again ? 1 : 0, w.prominence, w.heardBefore, w.heardAfter ? 1 : 0, w.levelRise, w.ownDip);
                    if (signs != nullptr)
                        for (const HeardStart& h : guess.heard) {
                            // One CSV line per heard start, then each sign printed with nine
                            // significant digits, enough for a float to read back unchanged.
                            std::fprintf(signs, "%s,%s,%u,%d,%d,%d,%d,%d,%.4f", family.name.c_str(), TextureName(texture), seed, index,
                                         h.position, h.note, StartsAt(written, h.position, h.note) ? 1 : 0, h.kept ? 1 : 0, h.likelihood);
                            for (float value : h.signs) std::fprintf(signs, ",%.9g", double(value));
                            std::fputc('\n', signs);
                        }
                    // Notes struck again right after the same pitch: the hardest to hear start.
                    for (const DraftNote& w : written) {
                        // Converts back to piece time: a note at position 4 of the middle bar,
                        // with 16 sixteenths a bar, starts at 20.
                        const int at = w.position + bars.sixteenthsPerBar;
                        // The note counts as struck again when a written note of the same pitch
                        // ends exactly where it starts, such as one at 18 lasting 2 before a note
                        // at 20.
                        const bool again = std::any_of(bars.notes.begin(), bars.notes.end(), [&](const ComposedNote& n) {
                            return n.note == w.note && n.start + n.length == at;
                        });
                        // Found means guessed at the same sixteenth and pitch, the match ScoreBar
                        // uses.
                        const bool found = StartsAt(guess.notes, w.position, w.note);
                        (again ? repeatedFound : freshFound)[family.name] += found ? 1 : 0;
                        (again ? repeatedAll : freshAll)[family.name] += 1;
                    }
                    table[family.name][TextureName(texture)].Add(score);
                    overall.Add(score);
                    // With --misses, every bar that is not wholly right is printed with its
                    // written and guessed notes.
                    if (misses && score.wholeBars == 0)
                        std::printf("miss %s %s program %d %.0f bpm\n  written %s\n  guessed %s\n", family.name.c_str(),
                                    TextureName(texture), bars.program, bars.bpm, NotesText(written).c_str(),
                                    NotesText(guess.notes).c_str());
                }
            }
        }
    }
    // Header, then one row per family and texture, a family total when the family has more than
    // one texture, and an overall row.
    std::printf("\n| family, texture | bars | written | guessed | right | precision | recall | F1 | bars wholly right |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& [family, textures] : table) {
        Score all;
        for (const auto& [texture, score] : textures) {
            PrintRow(family + ", " + texture, score);
            all.Add(score);
        }
        if (textures.size() > 1) PrintRow(family + ", all", all);
    }
    PrintRow("all", overall);
    std::printf("\nrecall of notes struck again at the same pitch, and of the others\n");
    // Only families with at least one repeated note appear here, since repeatedAll gains a key
    // only then; operator[] gives zero for any count a family lacks.
    for (const auto& [family, count] : repeatedAll)
        std::printf("%s: again %d/%d, others %d/%d\n", family.c_str(), repeatedFound[family], count, freshFound[family],
                    freshAll[family]);
    // The CSV files are closed once every piece has been written.
    if (dump != nullptr) std::fclose(dump);
    if (signs != nullptr) std::fclose(signs);
    return 0;
}

}  // namespace harkwell
