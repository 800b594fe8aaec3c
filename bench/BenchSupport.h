#pragma once

// What the memory-measuring benchmarks share: the resident set as the kernel
// counts it, and long stereo tunes to load, as WAV and as MP3.
#include "audio/WaveFileWriter.h"
#include "common/MessageSink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace harkwell::bench {

constexpr std::uint32_t kBenchRate = 44100;

// sin(i × step) for i = first, first + 1, ...: a turn of a phasor each step,
// put right every 4096 steps. Far quicker than a sine a sample, which makes
// an hour of samples in seconds.
class Sine {
public:
    explicit Sine(double step, std::uint64_t first = 0)
        : step_(step), turnCos_(std::cos(step)), turnSin_(std::sin(step)), i_(first)
    {
    }
    double Next()
    {
        if (i_ % 4096 == 0 || !started_) {
            cos_ = std::cos(double(i_) * step_);
            sin_ = std::sin(double(i_) * step_);
            started_ = true;
        }
        const double value = sin_;
        const double turnedCos = cos_ * turnCos_ - sin_ * turnSin_;
        sin_ = sin_ * turnCos_ + cos_ * turnSin_;
        cos_ = turnedCos;
        ++i_;
        return value;
    }

private:
    double step_, turnCos_, turnSin_;
    std::uint64_t i_;
    double cos_ = 1, sin_ = 0;
    bool started_ = false;
};

// Kilobytes of a "VmRSS:" or "VmHWM:" line of /proc/self/status.
inline long StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return 0;
}

// Starts a new peak of the resident set at the current size.
inline void ResetPeakResidentSet() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A 16-bit stereo tune of two tones at 44100 Hz, written a second at a time
// so that the writing adds nothing to a peak measured later.
inline bool WriteStereoTune(const std::string& path, std::uint32_t seconds, MessageSink& sink)
{
    WaveFileWriter writer(sink);
    if (writer.Open(path, kBenchRate, 16, 2) != WaveFileStatus::Done) return false;
    std::vector<std::int16_t> second(2 * kBenchRate);
    Sine left(2 * M_PI * 440 / kBenchRate), right(2 * M_PI * 660 / kBenchRate);
    for (std::uint32_t s = 0; s < seconds; ++s) {
        for (std::uint32_t i = 0; i < kBenchRate; ++i) {
            second[2 * i] = static_cast<std::int16_t>(12000 * left.Next());
            second[2 * i + 1] = static_cast<std::int16_t>(9000 * right.Next());
        }
        if (writer.Write(reinterpret_cast<const std::uint8_t*>(second.data()), second.size() * 2) !=
            WaveWriteResult::Appended)
            return false;
    }
    return writer.Close() == WaveFileStatus::Done;
}

// Something like music, in stereo at 44100 Hz: a melody of a new note every
// quarter second, a chord every two seconds and a bass note every second,
// each with a harmonic and a decaying envelope, over a little noise. Notes
// come from a pentatonic scale by a fixed sequence, so every run is the same.
class MusicLikeSound {
public:
    // One frame, left and right, in [-1, 1].
    void Next(double& left, double& right)
    {
        if (frame_ % (kBenchRate / 4) == 0) melody_.Start(Pitch(57, 12), 3.0);
        if (frame_ % kBenchRate == 0) bass_.Start(Pitch(33, 5), 1.5);
        if (frame_ % (2 * kBenchRate) == 0) {
            const int root = Pitch(45, 7);
            chord_[0].Start(root, 0.8);
            chord_[1].Start(root + 4, 0.8);
            chord_[2].Start(root + 7, 0.8);
        }
        const double melody = melody_.Next();
        const double bass = bass_.Next();
        double chord = 0;
        for (Voice& voice : chord_) chord += voice.Next();
        const double noise = Noise() * 0.01;
        left = 0.30 * melody + 0.25 * bass + 0.10 * chord + noise;
        right = 0.15 * melody + 0.25 * bass + 0.15 * chord - noise;
        ++frame_;
    }

private:
    static constexpr int kScale[] = {0, 2, 4, 7, 9};

    class Voice {
    public:
        // A note that rises in 5 ms and then fades by `decay` per second.
        void Start(int midiNote, double decay)
        {
            const double step = 2 * M_PI * 440.0 * std::exp2((midiNote - 69) / 12.0) / kBenchRate;
            fundamental_.emplace(step, 0);
            harmonic_.emplace(2 * step, 0);
            level_ = 0;
            rising_ = true;
            fall_ = std::exp(-decay / kBenchRate);
        }
        double Next()
        {
            if (!fundamental_) return 0;
            if (rising_) {
                level_ += 200.0 / kBenchRate;
                rising_ = level_ < 1;
            } else {
                level_ *= fall_;
            }
            return level_ * (fundamental_->Next() + 0.3 * harmonic_->Next());
        }

    private:
        std::optional<Sine> fundamental_, harmonic_;
        double level_ = 0, fall_ = 1;
        bool rising_ = false;
    };

    // A note of the scale above `base`, `span` steps of it at most.
    int Pitch(int base, int span)
    {
        const auto step = static_cast<int>(Random() % static_cast<std::uint32_t>(span));
        return base + 12 * (step / 5) + kScale[step % 5];
    }
    std::uint32_t Random()
    {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }
    double Noise() { return double(Random() & 0xFFFF) / 32768.0 - 1.0; }

    Voice melody_, bass_;
    Voice chord_[3];
    std::uint64_t frame_ = 0;
    std::uint32_t seed_ = 7;
};

// The music-like sound as a 192 kb/s constant-rate MP3, encoded by LAME
// (through the ffmpeg program) from samples piped to it a second at a time.
// False when the encoding fails.
inline bool WriteMusicMp3(const std::string& path, std::uint32_t seconds)
{
    const std::string command = "ffmpeg -nostdin -v error -y -f s16le -ar 44100 -ac 2 -i - -c:a libmp3lame -b:a 192k '" +
                                path + "'";
    std::FILE* lame = popen(command.c_str(), "w");
    if (lame == nullptr) return false;
    MusicLikeSound sound;
    std::vector<std::int16_t> second(2 * kBenchRate);
    bool written = true;
    for (std::uint32_t s = 0; s < seconds && written; ++s) {
        for (std::uint32_t i = 0; i < kBenchRate; ++i) {
            double left = 0, right = 0;
            sound.Next(left, right);
            second[2 * i] = static_cast<std::int16_t>(std::lround(std::clamp(left, -1.0, 1.0) * 32000));
            second[2 * i + 1] = static_cast<std::int16_t>(std::lround(std::clamp(right, -1.0, 1.0) * 32000));
        }
        written = std::fwrite(second.data(), sizeof second[0], second.size(), lame) == second.size();
    }
    return pclose(lame) == 0 && written;
}

// A whole number from the environment, or `fallback` when it is unset or no number.
inline std::uint32_t EnvironmentNumber(const char* name, std::uint32_t fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return *end == '\0' && value > 0 && value < 100000 ? static_cast<std::uint32_t>(value) : fallback;
}

}  // namespace harkwell::bench
