#pragma once

#include "fakes/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace harkwell::testing {

// Runs a command; its output, and whether it exited with 0.
inline std::pair<bool, std::string> RunCommand(const std::string& command, const std::string& outputFile)
{
    const int status = std::system((command + " > " + Quoted(outputFile) + " 2>&1").c_str());
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    return {status == 0, text.str()};
}

// Has MuseScore 3 import a MusicXML file and play it into a MIDI file of its
// own, in a home of its own inside `dir`: whether it went without an error
// (MuseScore goes on after an import error and says so among its output), and what it said.
inline std::pair<bool, std::string> MuseScoreConverts(const TempDir& dir, const std::string& xml,
                                                      const std::string& midi)
{
    std::filesystem::create_directories(dir.Path() / "home");
    std::filesystem::create_directories(dir.Path() / "run");
    std::filesystem::permissions(dir.Path() / "run", std::filesystem::perms::owner_all);
    const auto [converted, said] =
        RunCommand("HOME=" + Quoted(dir.File("home")) + " XDG_RUNTIME_DIR=" + Quoted(dir.File("run")) +
                       " QT_QPA_PLATFORM=offscreen mscore3 -o " + Quoted(midi) + " " + Quoted(xml),
                   dir.File("mscore.txt"));
    return {converted && said.find("rror") == std::string::npos, said};
}

// Debian's interpreter, which python3-mido is installed for, whatever else comes first on the path.
inline constexpr const char* kPythonWithMido = "/usr/bin/python3";

// What mido reads in a MIDI file: "type T tracks N" and a line "KEY START" (in
// seconds, three decimals) for each note in order of time; whether it read it.
inline std::pair<bool, std::string> MidoNotes(const TempDir& dir, const std::string& midi)
{
    const std::string script = dir.File("mido_notes.py");
    std::ofstream(script) << "import sys, mido\n"
                             "m = mido.MidiFile(sys.argv[1])\n"
                             "print('type', m.type, 'tracks', len(m.tracks))\n"
                             "now = 0.0\n"
                             "for message in m:\n"
                             "    now += message.time\n"
                             "    if message.type == 'note_on' and message.velocity > 0:\n"
                             "        print(message.note, '%.3f' % now)\n";
    return RunCommand(std::string(kPythonWithMido) + " " + Quoted(script) + " " + Quoted(midi),
                      dir.File("mido.txt"));
}

}  // namespace harkwell::testing
