/*
 * Measures how the stretch command keeps note attacks. Bars of four instrument families are
 * rendered to WAV with BarRenderer, their onsets found by the aubioonset program, each file
 * stretched through harkwell-cli at every engine and speed asked, and the output's onsets mapped
 * back by the speed and matched against the input's within a window. The counts gather per "engine
 * speed" row and family in a sorted map, then print as a Markdown table: a total row for each
 * engine and speed, preceded by its family rows with --per-family. Files go to a temporary folder,
 * which is removed at the end unless --keep names one.
 */
#include "AttackEval.h"

#include "BarMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace harkwell {

namespace {

// The tallies of one comparison or of many added together; `falseOnes` are output attacks with no
// input attack near, `missed` input attacks with no output attack near.
struct Count {
    int real = 0;     // attacks of the input
    int heard = 0;    // attacks of the output
    int falseOnes = 0;
    int missed = 0;
    int bars = 0;
    void Add(const Count& o)
    {
        real += o.real;
        heard += o.heard;
        falseOnes += o.falseOnes;
        missed += o.missed;
        bars += o.bars;
    }
    // A share of the input's attacks, 0 when there were none: 3 of 40 gives 7.5.
    double Percent(int n) const { return real == 0 ? 0.0 : 100.0 * n / real; }
};

std::vector<std::string> Items(std::string_view text)
{
    std::vector<std::string> items;
    std::stringstream stream{std::string(text)};
    // Splits on commas: "fine,splice" gives two items, "a,,b" three with an empty one between, and
    // an empty text none.
    for (std::string item; std::getline(stream, item, ',');) items.push_back(item);
    return items;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    // Wraps the text in single quotes for the shell; each quote inside becomes '\'' (close,
    // escaped quote, reopen), so it's turns into 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The onset times of a file in seconds, as aubioonset finds them; false when it cannot run.
bool Onsets(const std::string& path, const std::string& options, std::vector<double>& seconds)
{
    seconds.clear();
    const std::string command = "aubioonset -i " + Quoted(path) + " " + options + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    double t = 0.0;
    while (std::fscanf(pipe, "%lf", &t) == 1) seconds.push_back(t);
    return ::pclose(pipe) == 0;
}

bool Near(const std::vector<double>& times, double t, double window)
{
    // `times` must be ascending for lower_bound. The first time at or after t - window is near
    // when it is also at most t + window: times {1.00, 1.50}, t 1.02 and window 0.03 find 1.00,
    // which lies within 1.05.
    const auto at = std::lower_bound(times.begin(), times.end(), t - window);
    return at != times.end() && *at <= t + window;
}

// Output attacks mapped back by the speed against the input's: false ones and missed ones.
Count Compare(const std::vector<double>& in, const std::vector<double>& out, double speed, double window)
{
    Count count;
    count.real = static_cast<int>(in.size());
    count.heard = static_cast<int>(out.size());
    std::vector<double> mapped;
    // An output time times the speed is the input time it stands for: at speed 0.5 an attack at
    // 2.0 s maps to 1.0 s.
    for (double t : out) mapped.push_back(t * speed);
    std::sort(mapped.begin(), mapped.end());
    for (double t : mapped) count.falseOnes += Near(in, t, window) ? 0 : 1;
    for (double t : in) count.missed += Near(mapped, t, window) ? 0 : 1;
    return count;
}

void PrintRow(const std::string& name, const Count& c)
{
    std::printf("| %s | %d | %d | %d | %d | %.1f %% | %d | %.1f %% |\n", name.c_str(), c.bars, c.real, c.heard, c.falseOnes,
                c.Percent(c.falseOnes), c.missed, c.Percent(c.missed));
}

}  // namespace

int RunAttackEval(int argc, char** argv)
{
    std::string cli = "harkwell-cli";
    std::string soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    std::vector<std::string> engines{"fine", "splice"};
    std::vector<std::string> speeds{"0.5", "0.75"};
    std::string onsetOptions;
    std::string keep;
    // Textures are taken in turn by piece: with two textures, pieces 0, 1 and 2 use the first, the
    // second and the first.
    int pieces = 3;  // per family, three bars each
    unsigned seed = 3;
    double windowSeconds = 0.03;
    bool perFamily = false;
    // `argv` starts with the options themselves. --per-family alone takes no value; every other
    // name takes the next argument, and one at the end without it is refused.
    for (int i = 0; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--per-family") { perFamily = true; continue; }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr) { std::fprintf(stderr, "%s needs a value\n", argv[i]); return 2; }
        ++i;
        if (option == "--cli") cli = value;
        else if (option == "--soundfont") soundFont = value;
        else if (option == "--engines") engines = Items(value);
        else if (option == "--speeds") speeds = Items(value);
        else if (option == "--pieces") pieces = std::atoi(value);
        else if (option == "--seed") seed = static_cast<unsigned>(std::atoi(value));
        else if (option == "--window-ms") windowSeconds = std::atof(value) / 1000.0;
        else if (option == "--onset-options") onsetOptions = value;
        else if (option == "--keep") keep = value;
        else { std::fprintf(stderr, "unknown option %s\n", argv[i - 1]); return 2; }
    }
    if (!std::filesystem::exists(soundFont)) {
        std::fprintf(stderr, "no SoundFont at %s\n", soundFont.c_str());
        return 1;
    }
    // The process number in the name keeps runs at the same time apart.
    const std::filesystem::path folder =
        keep.empty() ? std::filesystem::temp_directory_path() / ("harkwell-attack-eval-" + std::to_string(::getpid()))
                     : std::filesystem::path(keep);
    std::filesystem::create_directories(folder);

    // engine, speed -> family -> count
    std::map<std::string, std::map<std::string, Count>> table;
    BarRenderer renderer(soundFont, 44100);
    // The same seed gives the same bars on every run.
    std::mt19937 random(seed);
    int index = 0;
    for (const Family& family : Families()) {
        // Only these four families are measured.
        if (family.name != "piano" && family.name != "guitar" && family.name != "bass" && family.name != "strings") continue;
        for (int piece = 0; piece < pieces; ++piece) {
            const Texture texture = family.textures[static_cast<std::size_t>(piece) % family.textures.size()];
            const ComposedBars bars = WriteBars(family, texture, random);
            TestPiece sound;
            const std::string input = (folder / ("bars" + std::to_string(index) + ".wav")).string();
            if (!renderer.Render(bars, sound) || !WritePiece(sound, input)) {
                std::fprintf(stderr, "cannot render with %s\n", soundFont.c_str());
                return 1;
            }
            std::vector<double> in;
            if (!Onsets(input, onsetOptions, in)) {
                std::fprintf(stderr, "aubioonset failed on %s\n", input.c_str());
                return 1;
            }
            for (const std::string& engine : engines) {
                for (const std::string& speed : speeds) {
                    const std::string output =
                        (folder / ("bars" + std::to_string(index) + "-" + engine + "-" + speed + ".wav")).string();
                    // Every path is quoted for the shell; the command's printed frames are thrown
                    // away, and any status but 0 stops the run.
                    const std::string command = Quoted(cli) + " stretch " + Quoted(input) + " " + speed + " " +
                                                Quoted(output) + " --engine " + engine + " >/dev/null";
                    if (std::system(command.c_str()) != 0) {
                        std::fprintf(stderr, "the stretch failed: %s\n", command.c_str());
                        return 1;
                    }
                    std::vector<double> out;
                    if (!Onsets(output, onsetOptions, out)) {
                        std::fprintf(stderr, "aubioonset failed on %s\n", output.c_str());
                        return 1;
                    }
                    Count count = Compare(in, out, std::atof(speed.c_str()), windowSeconds);
                    // Each piece is three bars, so the bars column adds three per comparison.
                    count.bars = 3;
                    // The row key sorts by engine and then by speed as text: "fine 0.5" before
                    // "fine 0.75" before "splice 0.5".
                    table[engine + " " + speed][family.name].Add(count);
                }
            }
            ++index;
        }
    }
    // A kept folder stays with every file in it.
    if (keep.empty()) std::filesystem::remove_all(folder);

    std::printf("\nattacks within %.0f ms of the input's count as kept; false and missed are shares of the input's attacks\n",
                windowSeconds * 1000.0);
    std::printf("| engine, speed | bars | input attacks | output attacks | false | false %% | missed | missed %% |\n"
                "|---|---|---|---|---|---|---|---|\n");
    // The total row of each engine and speed follows its family rows.
    for (const auto& [row, families] : table) {
        Count all;
        for (const auto& [family, count] : families) {
            if (perFamily) PrintRow(row + ", " + family, count);
            all.Add(count);
        }
        PrintRow(row, all);
    }
    return 0;
}

}  // namespace harkwell
