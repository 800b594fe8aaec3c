/*
 * Builds "description|patterns|" pairs, for example "Sound|*.mp3;*.m4a;…|Wave|*.wav|", with the
 * extensions joined by ';'.
 */
#include "app/TuneFileTypes.h"

namespace harkwell {

std::string TuneFileFilters(std::string_view audioFiles, std::string_view waveFiles)
{
    std::string filters(audioFiles);
    filters += '|';
    for (std::size_t i = 0; i < kTuneFileExtensions.size(); ++i) {
        if (i > 0) filters += ';';
        filters.append("*.").append(kTuneFileExtensions[i]);
    }
    filters.append("|").append(waveFiles).append("|*.wav|");
    return filters;
}

}  // namespace harkwell
