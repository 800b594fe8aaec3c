#pragma once

#include <array>
#include <string>
#include <string_view>

namespace harkwell {

// The name endings of the sound files a tune is loaded from: every format
// the decoder reads that musicians meet, and the sound of videos.
inline constexpr std::array<std::string_view, 27> kTuneFileExtensions = {
    "mp3", "m4a",  "aac", "flac", "ogg", "oga", "opus", "wav", "wave", "aif", "aiff", "aifc", "wma", "mp4",
    "m4v", "mov",  "mkv", "mka",  "webm", "avi", "caf", "w64", "rf64", "ac3", "mp2",  "wv",   "3gp"};

// The open dialog's filters for a tune: every sound file first, then WAV
// files alone ("wave files|*.wav|"), each under the description given.
std::string TuneFileFilters(std::string_view audioFiles, std::string_view waveFiles);

}  // namespace harkwell
