#pragma once

#include <cstdint>

namespace harkwell {

// How a stretch is made slower or faster: "Fine" keeps the sound's detail
// with a phase-vocoder stretcher that streams as it plays; "Splice" repeats
// or drops whole periods in the time domain, as the program always did.
enum class StretchEngine : std::uint8_t { Fine = 0, Splice = 1 };

// How the musician hears the tune: the speed, the loop, the transpose and
// the recording's concert pitch. They belong to the tune and are kept with
// its work.
struct ListeningSettings {
    static constexpr double kMinSpeed = 0.25;
    static constexpr double kMaxSpeed = 2.0;
    static constexpr double kSpeedStep = 0.05;
    static constexpr int kMaxSemitones = 12;
    static constexpr int kMaxCents = 50;
    static constexpr double kMinA4Hz = 415.0;
    static constexpr double kMaxA4Hz = 466.0;

    double speed = 1.0;  // above 1 plays faster and shorter, below 1 slower
    StretchEngine engine = StretchEngine::Fine;
    bool loop = false;
    double loopGapSeconds = 0.0;  // silence between repeats: 0, 0.5, 1 or 2
    int transposeSemitones = 0;   // -12..12: what is heard moves by it
    int transposeCents = 0;       // -50..50, on top of the semitones
    double tuningA4Hz = 440.0;    // the recording's A4; the analysis reads notes against it

    // The heard pitch's move in semitones, cents included.
    double TransposeInSemitones() const { return transposeSemitones + transposeCents / 100.0; }

    bool operator==(const ListeningSettings&) const = default;
};

}  // namespace harkwell
