/*
 * Builds the translated help text for the main window from three states (tune loaded, area marked,
 * playing), and maps each MainMessage to its translated line.
 */
#include "app/Guidance.h"

#include "common/TextMarks.h"

namespace harkwell {

std::string GuidanceText(bool tuneLoaded, bool marked, bool playing)
{
    // Line by line, so that each line is translated by itself.
    constexpr std::string_view kBreak = "\n\r";
    std::string text;
    // The cases are tried in order: no tune, then no marked area, then marked. Playing adds one
    // more line to whichever case applies.
    if (!tuneLoaded) {
        text = HARKWELL_TEXT("harkwell::Guidance", "Load a tune for copying down.");
        text += kBreak;
        text += HARKWELL_TEXT("harkwell::Guidance", "Load WAV file or CD Track.");
    } else if (!marked) {
        text = HARKWELL_TEXT("harkwell::Guidance", "Mark area for copying down.");
        text += kBreak;
        text += HARKWELL_TEXT("harkwell::Guidance", "Devide several bars and work with one at one time.");
    } else {
        // While playing, the first line is left out, so the text starts with a break followed by
        // the second line.
        if (!playing) text = HARKWELL_TEXT("harkwell::Guidance", "Click Play button to play area.");
        text += kBreak;
        text += HARKWELL_TEXT("harkwell::Guidance", "Start copying down after mark is set.");
    }
    if (playing) {
        text += kBreak;
        text += HARKWELL_TEXT("harkwell::Guidance", "Playing a tune now.");
    }
    return text;
}

std::string_view MainMessageText(MainMessage message)
{
    switch (message) {
    case MainMessage::TooNarrow: return HARKWELL_TEXT("harkwell::Messages", "Area is too narrow.");
    case MainMessage::NowPlaying: return HARKWELL_TEXT("harkwell::Messages", "Now playing.");
    case MainMessage::NotMarked: return HARKWELL_TEXT("harkwell::Messages", "Area is not marked at all.");
    case MainMessage::DialogOpen: return HARKWELL_TEXT("harkwell::Messages", "Other input dialog is open now.");
    }
    // Reached only for a value outside the four enum members; it gives empty text.
    return "";
}

}  // namespace harkwell
