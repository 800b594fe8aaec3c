/*
 * Maps each module's error codes to texts and shows them. Each text function scans a fixed table
 * for the code and falls back to the module's general text. Each Report function passes its
 * module's prefix, the code and that text to FormatModuleError, shows the result through
 * ShowSystemModalMessage and returns what that call returns. The advice overload of
 * ReportMidiDeviceError builds its own text before making the same call.
 */
#include "score/ScoreReports.h"

#include "common/ErrorReport.h"

#include <initializer_list>

namespace harkwell {

namespace {

// The code is held as a plain 32-bit value, so one entry type serves the tables of every module's
// enum.
struct Entry {
    std::uint32_t code;
    std::string_view text;
};

// The tables list every code a module has a text for, named or not.
template <typename Code>
std::string_view Lookup(std::initializer_list<Entry> table, Code code, std::string_view otherwise)
{
    // A linear scan that returns the first match; no table lists a code twice, so the order of
    // entries does not matter. The texts are string literals, so the returned view stays valid
    // after the table's initializer list is gone.
    for (const auto& entry : table)
        if (entry.code == static_cast<std::uint32_t>(code)) return entry.text;
    return otherwise;
}

// The code is cast to its 32-bit value for formatting, whichever enum it came from.
template <typename Code>
int Report(MessageSink& sink, std::string_view prefix, Code code, std::string_view text)
{
    return ShowSystemModalMessage(sink, FormatModuleError(prefix, static_cast<std::uint32_t>(code), text));
}

}  // namespace

std::string_view MusicEventErrorText(MusicEventError code)
{
    // Any code other than these two, such as 0x6000003, gets the general MusicEvent text.
    return Lookup({{0x6000001, "Event data size is too large! If it includes MFi terminal tone data, it would "
                               "not be a problem."},
                   {0x6000002, "Error occured in event data!"}},
                  code, "Error occured in MusicEvent!");
}

std::string_view TrackErrorText(TrackError code)
{
    // TrackError names four codes, but any value cast to it finds its entry here: 0xD000007 gives
    // "This is not a midi file.", while 0xD000004, absent from the table, gives "MidiTrackData
    // error.".
    return Lookup({{0xD000001, "MidiTrackData Internal Error"},
                   {0xD000002, "Undefined Midi Event"},
                   {0xD000003, "Chanel is wrong"},
                   {0xD000005, "Tempo is wrong."},
                   {0xD000006, "Large data"},
                   {0xD000007, "This is not a midi file."},
                   {0xD000008, "Drum range is not within 35 to 81. Data is modified."},
                   {0xD00000C, "Wrong program change is modified to zero."},
                   {0xD00000D, "Duplicate note on has been found."},
                   {0xD00000E, "Duplicate note off has been found."},
                   {0xD000010, "Invalid parameter."},
                   {0xD000013, "Drum bank select is wrong."},
                   {0xD000014, "Note number is wrong."},
                   {0xD000015, "MidiTrackData tempo data is wrong."},
                   {0xD000018, "Can not find center note!"},
                   {0xD000019, "Musical data is invalid!"},
                   {0xD00001B, "Musical data is invalid!"},
                   {0xD00001A, "Can not add data!"},
                   {0xD00001C, "Can not divice data!"},
                   {0xD00001D, "The number of voice is invalid!"},
                   {0xD00001E, "Channel volume is invalid!"},
                   {0xD00001F, "Can not marge tracks!"},
                   {0xD000020, "Error occured in channel data!"},
                   {0xD000021, "Error occured in note!"},
                   {0xD000022, "Error occured in adding data!"},
                   {0xD000028, "Error occured in adding data!"},
                   {0xD000023, "Error occured in connecting notes!"},
                   {0xD000024, "Value is invalid!"},
                   {0xD000025, "Data is invalid!"},
                   {0xD000026, "Error occured in track!"},
                   {0xD000027, "Error occured in time sign!"},
                   {0xD000029, "Error occured in data operation!"},
                   {0xD00002A, "Error occured in reducing voice!"},
                   {0xD00002B, "Error occured in pitch bend editing!"},
                   {0xD00002C, "Error occured in data editing!"},
                   {0xD00002D, "Error occured in data editing!"}},
                  code, "MidiTrackData error.");
}

std::string_view StatusErrorText(StatusError code)
{
    // One entry only; every other StatusError value shows the general MidiStatus text.
    return Lookup({{0x37000002, "Time Sign is invalid!"}}, code, "Error occured in MidiStatus");
}

std::string_view SongErrorText(SongError code)
{
    // Codes 0x4000006 and 0x4000007 are absent and fall to the general text, as does any code
    // beyond 0x400000B.
    return Lookup({{0x4000001, "This file is not Format 0!"},
                   {0x4000002, "Can not open the file!"},
                   {0x4000003, "The number of track is invalid! in MidiF0Data!"},
                   {0x4000004, "This is not a MIDI file. Or maybe mac binary is attached to the file!"},
                   {0x4000005, "Internal error occured in MidiF0Data!"},
                   {0x4000008, "The number of measure is invalid!"},
                   {0x4000009, "Musical information is wrong!"},
                   {0x400000A, "Error occured during stop process!"},
                   {0x400000B, "The end of track is invalid!"}},
                  code, "Error occurred in MidiF0Data!");
}

std::string_view PlayerErrorText(PlayerError code)
{
    // Each of PlayerError's seven named codes has its own text here.
    return Lookup({{0x8000001, "Division is too large!"},
                   {0x8000002, "Can not use timer!"},
                   {0x8000003, "Tempo is too slow!"},
                   {0x8000004, "Internal error occured in MidiPlayer!"},
                   {0x8000005, "Play point is wrong!"},
                   {0x8000006, "Tempo is wrong!"},
                   {0x8000007, "Musical data is invalid!"}},
                  code, "Error occured in MidiPlayer!");
}

std::string_view MusicPlayerErrorText(MusicPlayerError code)
{
    return Lookup({{0x9000001, "Internal Error occured in MusicPlayer!"}}, code, "Error occured in MusicPlayer!");
}

std::string_view MidiDeviceErrorText(MidiDeviceError code)
{
    // Each of MidiDeviceError's five named codes has its own text, so the general MidiControler
    // text appears only for a value outside the enum's names.
    return Lookup({{0x7000001, "Can not open Midi device!"},
                   {0x7000002, "Can not close Midi device!"},
                   {0x7000003, "Can not change tone with Midi device!"},
                   {0x7000004, "Can not send system exclusive with midi device!"},
                   {0x7000005, "Invalid parameter in Midi!"}},
                  code, "Error occured in MidiControler!");
}

// Each reporter pairs the module's prefix, the tag beside its enum in the header, with the text
// for the code.
int ReportMusicEventError(MessageSink& sink, MusicEventError code)
{
    return Report(sink, "MUEV", code, MusicEventErrorText(code));
}

int ReportTrackError(MessageSink& sink, TrackError code)
{
    return Report(sink, "MDTK", code, TrackErrorText(code));
}

int ReportStatusError(MessageSink& sink, StatusError code)
{
    return Report(sink, "MDSS", code, StatusErrorText(code));
}

int ReportSongError(MessageSink& sink, SongError code)
{
    return Report(sink, "M0DT", code, SongErrorText(code));
}

int ReportPlayerError(MessageSink& sink, PlayerError code)
{
    return Report(sink, "MDPL", code, PlayerErrorText(code));
}

int ReportMusicPlayerError(MessageSink& sink, MusicPlayerError code)
{
    return Report(sink, "MDSP", code, MusicPlayerErrorText(code));
}

int ReportMidiDeviceError(MessageSink& sink, MidiDeviceError code)
{
    return Report(sink, "MDCT", code, MidiDeviceErrorText(code));
}

int ReportMidiDeviceError(MessageSink& sink, MidiDeviceError code, std::string_view advice)
{
    // An empty advice gives exactly the plain report.
    if (advice.empty()) return ReportMidiDeviceError(sink, code);
    // The text is copied into an owned string because the looked-up view cannot be appended to;
    // for CannotOpen with advice "check the cable" it reads "Can not open Midi device! [check the
    // cable]".
    std::string text(MidiDeviceErrorText(code));
    text.append(" [").append(advice).append("]");
    // The string lives until Report returns, so the view Report receives stays valid for the whole
    // call.
    return Report(sink, "MDCT", code, text);
}

}  // namespace harkwell
