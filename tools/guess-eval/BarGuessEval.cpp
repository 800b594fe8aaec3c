#include "BarGuessEval.h"

#include "BarMaterial.h"

#include "analysis/NoteGuess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

namespace harkwell {

namespace {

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
    double Precision() const { return guessed == 0 ? 1.0 : double(right) / guessed; }
    double Recall() const { return written == 0 ? 1.0 : double(right) / written; }
    double F1() const
    {
        const double p = Precision(), r = Recall();
        return p + r > 0.0 ? 2.0 * p * r / (p + r) : 0.0;
    }
};

std::string NotesText(const std::vector<DraftNote>& notes)
{
    std::string text;
    for (const DraftNote& n : notes) text += std::to_string(n.position) + ":" + GuessLine(n.note) + " ";
    return text;
}

// A guessed note counts when its pitch and its sixteenth are both right.
Score ScoreBar(const std::vector<DraftNote>& written, const std::vector<DraftNote>& guessed)
{
    Score score;
    score.bars = 1;
    score.written = static_cast<int>(written.size());
    score.guessed = static_cast<int>(guessed.size());
    for (const DraftNote& g : guessed)
        score.right += std::any_of(written.begin(), written.end(),
                                   [&](const DraftNote& w) { return w.position == g.position && w.note == g.note; })
                           ? 1
                           : 0;
    score.wholeBars = score.right == score.written && score.right == score.guessed ? 1 : 0;
    return score;
}

void PrintRow(const std::string& name, const Score& s)
{
    std::printf("| %s | %d | %d | %d | %d | %.3f | %.3f | %.3f | %d/%d |\n", name.c_str(), s.bars, s.written, s.guessed,
                s.right, s.Precision(), s.Recall(), s.F1(), s.wholeBars, s.bars);
}

}  // namespace

int RunBarEval(int argc, char** argv)
{
    std::vector<std::string> soundFonts;
    int pieces = 6;
    unsigned seed = 25;
    bool misses = false;
    double shiftSeconds = 0.0;
    std::string midiDir;
    std::string only;
    std::FILE* dump = nullptr;  // every note weighed, and whether it was written
    BarGuessSettings settings;
    for (int i = 0; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--misses") { misses = true; continue; }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr) { std::fprintf(stderr, "%s needs a value\n", argv[i]); return 2; }
        ++i;
        if (option == "--soundfont") soundFonts.emplace_back(value);
        else if (option == "--pieces") pieces = std::atoi(value);
        else if (option == "--seed") seed = static_cast<unsigned>(std::atoi(value));
        else if (option == "--family") only = value;
        else if (option == "--shift") shiftSeconds = std::atof(value);
        else if (option == "--midi-dir") midiDir = value;
        else if (option == "--tolerance") settings.toleranceSeconds = std::atof(value);
        else if (option == "--subtraction") settings.subtraction = std::atof(value);
        else if (option == "--bar-ratio") settings.barRatio = std::atof(value);
        else if (option == "--rise") settings.rise = std::atof(value);
        else if (option == "--fade") settings.fade = std::atof(value);
        else if (option == "--keep-ratio") settings.salience.keepRatio = std::atof(value);
        else if (option == "--sixteenth-ratio") settings.sixteenthRatio = std::atof(value);
        else if (option == "--onset") settings.onset = std::atof(value);
        else if (option == "--dump") dump = std::fopen(value, "w");
        else if (option == "--longest") settings.longestSpectrumSeconds = std::atof(value);
        else { std::fprintf(stderr, "unknown option %s\n", argv[i - 1]); return 2; }
    }
    if (soundFonts.empty()) soundFonts = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3"};

    std::map<std::string, std::map<std::string, Score>> table;  // family, texture
    Score overall;
    int index = 0;
    for (const std::string& soundFont : soundFonts) {
        BarRenderer renderer(soundFont, 44100);
        std::mt19937 random(seed);
        for (const Family& family : Families()) {
            for (Texture texture : family.textures) {
                for (int piece = 0; piece < pieces; ++piece) {
                    const ComposedBars bars = WriteBars(family, texture, random);
                    if (!only.empty() && family.name != only) continue;
                    if (!midiDir.empty()) {
                        const std::vector<std::uint8_t> file = bars.MidiFile();
                        std::ofstream(midiDir + "/bars" + std::to_string(index) + ".mid", std::ios::binary)
                            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
                    }
                    ++index;
                    TestPiece sound;
                    if (!renderer.Render(bars, sound)) {
                        std::fprintf(stderr, "cannot render with %s\n", soundFont.c_str());
                        return 1;
                    }
                    const auto shift = static_cast<std::int64_t>(shiftSeconds * sound.sampleRate);
                    const BarGuess guess = GuessBar(sound.Tune(), renderer.BarFirst(bars, 1) + shift, renderer.BarFrames(bars),
                                                    bars.sixteenthsPerBar, settings);
                    const std::vector<DraftNote> written = bars.StartsIn(1);
                    const Score score = ScoreBar(written, guess.notes);
                    if (dump != nullptr)
                        for (const WeighedNote& w : guess.weighed)
                            std::fprintf(dump, "%s,%s,%d,%.0f,%d,%d,%g,%g,%g,%g,%g,%d,%d\n", family.name.c_str(), TextureName(texture),
                                         index, bars.bpm, w.position, w.note, w.salience, w.ofSixteenth, w.ofBar, w.rise,
                                         w.onset, w.kept ? 1 : 0,
                                         std::any_of(written.begin(), written.end(), [&](const DraftNote& n) {
                                             return n.position == w.position && n.note == w.note;
                                         }) ? 1 : 0);
                    table[family.name][TextureName(texture)].Add(score);
                    overall.Add(score);
                    if (misses && score.wholeBars == 0)
                        std::printf("miss %s %s program %d %.0f bpm\n  written %s\n  guessed %s\n", family.name.c_str(),
                                    TextureName(texture), bars.program, bars.bpm, NotesText(written).c_str(),
                                    NotesText(guess.notes).c_str());
                }
            }
        }
    }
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
    if (dump != nullptr) std::fclose(dump);
    return 0;
}

}  // namespace harkwell
