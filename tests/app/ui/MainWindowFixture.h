/*
 * Gives main-window tests a real CCopyDownDlg that runs on fakes for messages, file prompts, the
 * shell, wave and MIDI output, rendering, timers, a CD drive and decoding. Every fake is a fixture
 * member, so a test can script or inspect exactly the objects the window uses. WriteTune puts a
 * generated stereo wave into the fixture's temporary folder. Start builds and shows the window
 * over that folder. LoadThroughThePrompt sets the prompt's answer before clicking, so the window
 * reads that answer when it asks.
 */
#pragma once

#include "app/ui/CCopyDownDlg.h"
#include "audio/WaveFileWriter.h"
#include "widgets/ui/COffScreenPicture.h"

#include "fakes/FakeMidiRenderer.h"
#include "fakes/FakeWaveOutPort.h"
#include "fakes/GatedTuneDecoder.h"
#include "fakes/ManualTimerService.h"
#include "fakes/MouseActions.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/RecordingMidiPort.h"
#include "fakes/RecordingShell.h"
#include "fakes/ScriptedFilePrompt.h"
#include "fakes/SimulatedCdDrive.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace harkwell::testing {

// A stereo tune at 44100 Hz, written through the program's own writer.
inline std::string WriteTune(const TempDir& dir, const std::string& name, std::size_t frames)
{
    const std::string path = dir.File(name);
    RecordingMessageSink sink;
    WaveFileWriter writer(sink);
    // The file is 16-bit with 2 channels, so each frame holds two int16 samples and Write is given
    // samples.size() * 2 bytes.
    EXPECT_EQ(writer.Open(path, 44100, 16, 2), WaveFileStatus::Done);
    std::vector<std::int16_t> samples(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<std::int16_t>(8000 * std::sin(double(i) * 0.0627));
        // The right channel is the left one inverted and halved, so the two channels never hold
        // the same samples.
        samples[2 * i + 1] = static_cast<std::int16_t>(-samples[2 * i] / 2);
    }
    EXPECT_EQ(writer.Write(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2),
              WaveWriteResult::Appended);
    EXPECT_EQ(writer.Close(), WaveFileStatus::Done);
    return path;
}

// The real main window in a folder of its own, on the fakes of the desktop.
class MainWindowFixture : public ::testing::Test {
protected:
    std::unique_ptr<CCopyDownDlg> Start()
    {
        // The window holds on to these fixture members, so whoever owns it must destroy it before
        // the fixture is torn down.
        auto window =
            std::make_unique<CCopyDownDlg>(AppServices{messages_, prompt_, shell_, waveOut_, midiOut_, renderer_, timers_, cdDrive_, decoder_}, dir_.Path().string());
        window->show();
        return window;
    }

    void LoadThroughThePrompt(CCopyDownDlg& window, const std::string& path)
    {
        // The answer has to be in place before the click, because the click makes the window ask
        // the prompt.
        prompt_.answer = OpenFileChoice{path, 1};
        Click(window.ButtonHost(1));
    }

    TempDir dir_;
    RecordingMessageSink messages_;
    ScriptedFilePrompt prompt_;
    RecordingShell shell_;
    FakeWaveOutPort waveOut_;
    RecordingMidiDevices midiOut_;
    FakeMidiRenderer renderer_;
    ManualTimerService timers_;
    // Two audio tracks of a second and a half each.
    SimulatedCdDrive cdDrive_{SimulatedDisc({{110, true}, {110, true}})};
    GatedTuneDecoder decoder_;
};

}  // namespace harkwell::testing
