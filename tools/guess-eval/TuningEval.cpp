/*
 * Measures how close the concert pitch estimate comes on SoundFont-rendered phrases that sox has
 * re-pitched by known shifts. For each phrase, the render is written to a temporary WAV file and
 * estimated as it stands. Each shift then re-pitches that file into a second WAV, which is read
 * back and estimated again. Errors are kept per "SoundFont, family" row, printed as a table with
 * the time the estimates took, and any missing estimate makes the run exit 1.
 */
#include "TuningEval.h"

#include "BarMaterial.h"

#include "analysis/ConcertPitch.h"

#include <algorithm>
#include <chrono>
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

// Collects absolute errors in cents. So `largest` and the mean are magnitudes, and a run that is
// +2 on one phrase and −2 on another has a mean of 2, not 0.
struct Errors {
    double largest = 0.0;
    double sum = 0.0;
    int count = 0;
    // Counted apart from `count`, so `Mean()` only averages comparisons that had both estimates.
    int missing = 0;  // no estimate where one was due
    void Add(double error)
    {
        largest = std::max(largest, std::abs(error));
        sum += std::abs(error);
        ++count;
    }
    double Mean() const { return count == 0 ? 0.0 : sum / count; }
};

// A comma-separated list of cents; `atof` turns an item that is not a number into 0.
std::vector<double> Shifts(std::string_view text)
{
    std::vector<double> shifts;
    std::stringstream stream{std::string(text)};
    for (std::string item; std::getline(stream, item, ',');) shifts.push_back(std::atof(item.c_str()));
    return shifts;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Success means only that the shell command exited with 0. sox's own messages are thrown away, so
// a failure shows up only as the caller's message.
bool Repitch(const std::string& in, double cents, const std::string& out)
{
    const std::string command = "sox " + Quoted(in) + " " + Quoted(out) + " pitch " + std::to_string(cents) + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// The estimate in cents, or not-a-number when there is none.
double Cents(const TestPiece& piece, double& seconds)
{
    // Only the estimate itself is timed, not rendering or sox. The time is added to the caller's
    // total, from which the per-second cost is printed.
    const auto start = std::chrono::steady_clock::now();
    const ConcertPitchEstimate estimate =
        EstimateConcertPitch(piece.Tune(), 0, static_cast<std::int64_t>(piece.samples.size()));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return estimate.outcome == ConcertPitchEstimate::Outcome::Estimated ? estimate.cents : std::nan("");
}

}  // namespace

int RunTuningEval(int argc, char** argv)
{
    std::vector<std::string> soundFonts;
    std::vector<double> shifts{-32, -15, 20, 35};
    int phrases = 3;
    unsigned seed = 5;
    bool verbose = false;
    std::vector<std::string> families{"piano", "guitar"};
    for (int i = 0; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--verbose") { verbose = true; continue; }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr) { std::fprintf(stderr, "%s needs a value\n", argv[i]); return 2; }
        ++i;
        if (option == "--soundfont") soundFonts.emplace_back(value);
        else if (option == "--phrases") phrases = std::atoi(value);
        else if (option == "--seed") seed = static_cast<unsigned>(std::atoi(value));
        else if (option == "--shifts") shifts = Shifts(value);
        else if (option == "--families") {
            families.clear();
            std::stringstream stream{std::string(value)};
            for (std::string item; std::getline(stream, item, ',');) families.push_back(item);
        }
        else { std::fprintf(stderr, "unknown option %s\n", argv[i - 1]); return 2; }
    }
    if (soundFonts.empty()) soundFonts = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3"};
    // The process id keeps runs that happen at the same time from writing over each other's files.
    // The two WAV names are reused for every phrase and shift.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("harkwell-tuning-eval-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string original = (folder / "original.wav").string();
    const std::string shifted = (folder / "shifted.wav").string();

    std::map<std::string, Errors> table;  // "SoundFont family" -> errors against the unshifted estimate plus the shift
    std::map<std::string, Errors> against440;
    double seconds = 0.0, audioSeconds = 0.0;
    int failures = 0;
    for (const std::string& soundFont : soundFonts) {
        if (!std::filesystem::exists(soundFont)) { std::fprintf(stderr, "no SoundFont at %s: left out\n", soundFont.c_str()); continue; }
        const std::string fontName = std::filesystem::path(soundFont).filename().string();
        BarRenderer renderer(soundFont, 44100);
        // Each SoundFont restarts the generator from the same seed. The phrases it draws therefore
        // follow the same sequence for each font.
        std::mt19937 random(seed);
        for (const Family& family : Families()) {
            if (std::find(families.begin(), families.end(), family.name) == families.end()) continue;
            const std::string row = fontName + ", " + family.name;
            for (Texture texture : family.textures) {
                for (int phrase = 0; phrase < phrases; ++phrase) {
                    const ComposedBars bars = WriteBars(family, texture, random);
                    TestPiece piece;
                    if (!renderer.Render(bars, piece) || !WritePiece(piece, original)) return 1;
                    audioSeconds += double(piece.samples.size()) / piece.sampleRate;
                    // This is the reference for every shift of this phrase. If it is not-a-number,
                    // every shift of the phrase counts as missing.
                    const double base = Cents(piece, seconds);
                    if (verbose) std::printf("%s %s %d: as rendered %+.2f cents", row.c_str(), TextureName(texture), phrase, base);
                    for (double shift : shifts) {
                        TestPiece moved;
                        if (!Repitch(original, shift, shifted) || !ReadPiece(shifted, moved)) {
                            std::fprintf(stderr, "sox could not re-pitch %s\n", original.c_str());
                            return 1;
                        }
                        audioSeconds += double(moved.samples.size()) / moved.sampleRate;
                        const double cents = Cents(moved, seconds);
                        if (verbose) std::printf(", %+g: %+.2f", shift, cents);
                        // Either estimate missing turns the comparison into a miss and a failure,
                        // so the exit status becomes 1.
                        if (std::isnan(cents) || std::isnan(base)) {
                            ++table[row].missing;
                            ++failures;
                            continue;
                        }
                        // The error against the phrase's own estimate plus the shift. For example,
                        // base +3.0, shift +20 and estimate +22.5 give −0.5, stored as 0.5.
                        table[row].Add(cents - (base + shift));
                        // The error against 440 Hz moved by the shift. The example above gives
                        // 22.5 − 20 = 2.5, which also counts how far the render itself is from
                        // 440.
                        against440[row].Add(cents - shift);
                    }
                    if (verbose) std::printf("\n");
                }
            }
        }
    }
    std::filesystem::remove_all(folder);
    std::printf("\nshifts:");
    for (double shift : shifts) std::printf(" %+g", shift);
    std::printf(" cents\n| SoundFont, family | re-pitched | largest error | mean error | no estimate | largest off 440 + shift |\n"
                "|---|---|---|---|---|---|\n");
    for (const auto& [row, errors] : table)
        std::printf("| %s | %d | %.2f | %.2f | %d | %.2f |\n", row.c_str(), errors.count, errors.largest, errors.Mean(),
                    errors.missing, against440[row].largest);
    // The cost is in milliseconds of estimating per second of sound, over both the original and
    // the re-pitched audio.
    std::printf("\nestimated %.0f s of sound in %.2f s (%.1f ms a second of sound)\n", audioSeconds, seconds,
                audioSeconds > 0.0 ? 1000.0 * seconds / audioSeconds : 0.0);
    return failures == 0 ? 0 : 1;
}

}  // namespace harkwell
