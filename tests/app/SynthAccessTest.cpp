/*
 * Checks SynthAccess, which opens the built-in synth through a MidiOutDevices list the first time
 * its port is asked for, keeps that port, and on destruction resets and closes it. A failed open
 * is reported once through the message sink, and the notice is remembered by the device list.
 * OpenAhead starts the open on another thread; a later Port call collects the result, and the
 * reset and close run on that same thread. The recording fakes count open attempts, resets, closes
 * and sounding notes, and the gated fake holds an open until the test releases it.
 */
#include "app/SynthAccess.h"

#include "score/MidiControler.h"

#include "fakes/GatedMidiDevices.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/RecordingMidiPort.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::RecordingMidiDevices;

// The exact text the sink receives for a device that cannot be opened; the tests compare whole
// strings.
const std::string kCannotOpen = "MDCT07000001 Can not open Midi device!";

TEST(SynthAccess, OpensTheBuiltInSynthOnFirstUseKeepsItAndSilencesAndClosesItAtTheEnd)
{
    RecordingMessageSink sink;
    RecordingMidiDevices devices;
    {
        SynthAccess synth(devices, sink);
        EXPECT_TRUE(devices.openAttempts.empty()) << "nothing opens before it is used";
        MidiOutPort* port = synth.Port();
        ASSERT_NE(port, nullptr);
        // A second Port call returns the same pointer without a second open attempt.
        EXPECT_EQ(synth.Port(), port);
        EXPECT_EQ(devices.openAttempts, std::vector<int>{MidiOutDevices::kBuiltInSynth});
        // A short MIDI message packs the status in the low byte, the note in the second and the
        // velocity in the third: 0x90 | 60<<8 | 100<<16 = 0x643C90, a note-on for note 60 on
        // channel 0. This leaves a note sounding for the end to silence.
        ASSERT_TRUE(port->SendShort(0x90 | 60 << 8 | 100 << 16));
        EXPECT_EQ(devices.resets, 0);
    }
    // Leaving the scope resets the device once, which stops the note, and closes the only open
    // port, all without a message.
    EXPECT_TRUE(devices.SoundingNotes().empty());
    EXPECT_EQ(devices.resets, 1);
    EXPECT_EQ(devices.closes, 1);
    EXPECT_EQ(devices.openPorts, 0);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(SynthAccess, AMissingSynthIsReportedOncePerRunAndNotAskedForAgain)
{
    RecordingMessageSink sink;
    RecordingMidiDevices devices;
    devices.failingDevices = {MidiOutDevices::kBuiltInSynth};
    {
        SynthAccess synth(devices, sink);
        // Three requests make one attempt: the failure is remembered and the port stays null.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(synth.Port(), nullptr);
        EXPECT_EQ(devices.openAttempts.size(), 1u);
    }
    // One message, and it is of the system-modal kind.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{kCannotOpen});
    EXPECT_EQ(sink.messages[0].kind, MessageKind::SystemModal);

    // The notice belongs to the device list: another user of the same list
    // in the same run finds no synth either and says nothing more.
    SynthAccess again(devices, sink);
    EXPECT_EQ(again.Port(), nullptr);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{kCannotOpen});
}

// The keys say once that nothing sounds them; every score played says it again.
TEST(SynthAccess, TheKeysSayOnceThatNothingSoundsThemAndAScoreEveryTime)
{
    RecordingMessageSink sink;
    RecordingMidiDevices devices;
    // With no devices and device 0 also failing, MidiControler cannot open anything either.
    devices.deviceCount = 0;
    devices.failingDevices = {MidiOutDevices::kBuiltInSynth, 0};
    SynthAccess synth(devices, sink);
    EXPECT_EQ(synth.Port(), nullptr);
    EXPECT_EQ(synth.Port(), nullptr);
    EXPECT_FALSE(MidiControler(devices, sink).IsOpen());
    EXPECT_FALSE(MidiControler(devices, sink).IsOpen());
    // The synth reports once for its two requests, and each of the two MidiControler constructions
    // reports again: 1 + 2 = 3 messages.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>(3, kCannotOpen));
}

// Opening takes the synth a while: ahead of its first use it opens on a
// thread of its own, and is silenced and closed there at the end.
TEST(SynthAccess, OpensAheadOnAThreadOfItsOwnWithoutWaitingAndOnlyOnce)
{
    RecordingMessageSink sink;
    RecordingMidiDevices recording;
    testing::GatedMidiDevices devices(recording);
    // Hold makes the open block until Release, so the test can see that OpenAhead returns while
    // the open is still running.
    devices.Hold();
    {
        SynthAccess synth(devices, sink);
        synth.OpenAhead();  // returns while the synth is still opening
        // WaitForOpening confirms that the open has started on the other thread before the second
        // OpenAhead call.
        ASSERT_TRUE(devices.WaitForOpening());
        // A second call while the open is in progress starts nothing new, as the single entry in
        // OpenThreads shows.
        synth.OpenAhead();
        devices.Release();
        // Port waits for and returns the port that was opened ahead.
        MidiOutPort* port = synth.Port();
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(synth.Port(), port);
        ASSERT_EQ(devices.OpenThreads().size(), 1u) << "opened once";
        EXPECT_NE(devices.OpenThreads()[0], std::this_thread::get_id());
        ASSERT_TRUE(port->SendShort(0x90 | 60 << 8 | 100 << 16));
    }
    EXPECT_TRUE(recording.SoundingNotes().empty());
    // Two end calls, the reset and the close, are recorded, and both ran on the thread that opened
    // the port.
    EXPECT_EQ(devices.EndThreads(), (std::vector<std::thread::id>(2, devices.OpenThreads()[0])))
        << "silenced and closed where it was opened";
    EXPECT_EQ(recording.openPorts, 0);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(SynthAccess, AMissingSynthOpenedAheadIsReportedWhenItIsAskedFor)
{
    RecordingMessageSink sink;
    RecordingMidiDevices recording;
    recording.failingDevices = {MidiOutDevices::kBuiltInSynth};
    testing::GatedMidiDevices devices(recording);
    SynthAccess synth(devices, sink);
    synth.OpenAhead();
    // A failure from opening ahead is reported only when the port is asked for, and the second
    // request adds nothing.
    EXPECT_EQ(synth.Port(), nullptr);
    EXPECT_EQ(synth.Port(), nullptr);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{kCannotOpen});
    // One open attempt in all, made on the ahead thread.
    EXPECT_EQ(devices.OpenThreads().size(), 1u);
}

}  // namespace
}  // namespace harkwell
