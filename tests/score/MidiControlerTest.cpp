/*
 * Tests MidiControler against recording fakes. RecordingMidiDevices stands in for the MIDI port,
 * keeping the open attempts, resets, closes and the short and long messages sent.
 * RecordingMessageSink collects the error texts reported. Each test builds a controller over the
 * two fakes, drives it, and reads back what reached the port and what was told. Several checks run
 * after the controller's scope has ended, so that the reset and close done on destruction have
 * happened.
 */
#include "score/MidiControler.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/RecordingMidiPort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::RecordingMidiDevices;
using Bytes = std::vector<std::uint8_t>;
// The text a failed open reports; when the devices give a reason for having none, the reason
// follows in brackets.
const std::string kCannotOpen = "MDCT07000001 Can not open Midi device!";

// A score played with nothing to sound it says so each time, and what to do.
TEST(MidiControler, WithNoDeviceAtAllSaysSoEveryTimeWithWhatToCheck)
{
    RecordingMessageSink sink;
    RecordingMidiDevices devices;
    // With no devices the controller makes no open attempt, yet each of the three constructions
    // reports the failure again.
    devices.deviceCount = 0;
    devices.whyNone = "install the SoundFont";
    for (int i = 0; i < 3; ++i) {
        MidiControler midi(devices, sink);
        EXPECT_FALSE(midi.IsOpen());
        EXPECT_FALSE(midi.NoteOn(60, 100, 0));
    }
    EXPECT_EQ(sink.Texts(), std::vector<std::string>(3, kCannotOpen + " [install the SoundFont]"));
    EXPECT_TRUE(devices.openAttempts.empty());
}

TEST(MidiControler, TheSynthFallsBackToDevice0AndOtherFailuresReportEveryTime)
{
    RecordingMessageSink sink;
    RecordingMidiDevices devices;
    // openAttempts shows that device -1 is tried first. When it fails, the controller falls back
    // to device 0, opens it and reports nothing.
    devices.failingDevices = {-1};
    {
        MidiControler midi(devices, sink);
        EXPECT_TRUE(midi.IsOpen());
    }
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(devices.openAttempts, (std::vector<int>{-1, 0}));

    // With -1, 0 and 3 all failing, both the default controller and the one asked for device 3
    // stay closed, and each reports the bare text once.
    devices.failingDevices = {-1, 0, 3};
    MidiControler none(devices, sink);
    MidiControler numbered(devices, sink, 3);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(numbered.IsOpen());
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{kCannotOpen, kCannotOpen}));
}

TEST(MidiControler, SendsShortMessagesCutToBytesAndClampsVelocity)
{
    RecordingMessageSink sink;
    RecordingMidiDevices devices;
    {
        MidiControler midi(devices, sink);
        // Velocity 200 is clamped to 127. The status bytes carry the channel: 0x90 | 0 for note
        // on, 0x80 | 3 for note off, 0xC0 | 2 for program change.
        EXPECT_TRUE(midi.NoteOn(60, 200, 0));
        EXPECT_TRUE(midi.NoteOff(61, 3));
        EXPECT_TRUE(midi.ProgramChange(40, 2));
        // Only the low byte of each argument is kept, so 0x164 gives 0x64 and 0x107 gives 0x07.
        // The port receives 0xB1 first, then 0x07, then 0x64, so the third argument goes first and
        // the first argument goes last.
        EXPECT_TRUE(midi.SendShort(0x164, 0x107, 0xB1));
        EXPECT_EQ(devices.resets, 0);
    }
    EXPECT_THAT(devices.Shorts(), ::testing::ElementsAre(Bytes{0x90, 60, 127}, Bytes{0x83, 61, 0},
                                                         Bytes{0xC2, 40, 0}, Bytes{0xB1, 0x07, 0x64}));
    EXPECT_EQ(devices.resets, 1);  // closing silences the port first
    EXPECT_EQ(devices.closes, 1);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(MidiControler, AFailedProgramChangeIsReported)
{
    RecordingMessageSink sink;
    RecordingMidiDevices devices;
    // Every short message fails, so ProgramChange returns false and reports its own code text.
    devices.failShortMessages = true;
    MidiControler midi(devices, sink);
    EXPECT_FALSE(midi.ProgramChange(1, 0));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"MDCT07000003 Can not change tone with Midi device!"});
}

TEST(MidiControler, SystemExclusiveDropsTheTrackFormsLengthByte)
{
    RecordingMessageSink sink;
    RecordingMidiDevices devices;
    MidiControler midi(devices, sink);
    // The 0x05 after F0 counts the five bytes that follow it. What reaches the port is F0 and
    // those five bytes, without the count.
    const std::uint8_t gmOn[] = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_EQ(midi.SendSysEx(7, gmOn), 0);
    // ResetGM puts the same bytes on the port, as messages[1] shows.
    EXPECT_EQ(midi.ResetGM(), 0);
    // A message without F0 goes as it is; being no complete message, the port
    // refuses it and its code comes back.
    const std::uint8_t wire[] = {0x7E, 0x7F, 0x09, 0x01};
    EXPECT_EQ(midi.SendSysEx(4, wire), 1);
    // Of the four sends, only the two complete messages are recorded, and only one
    // invalid-parameter text reaches the sink.
    std::vector<std::uint8_t> tooLong(258, 0x11);
    tooLong[0] = 0xF0;
    EXPECT_NE(midi.SendSysEx(258, tooLong.data()), 0);

    const auto messages = devices.Messages();
    ASSERT_EQ(messages.size(), 2u);
    const Bytes expected{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(messages[0].isLong);
    EXPECT_EQ(messages[0].bytes, expected);
    EXPECT_EQ(messages[1].bytes, expected);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"MDCT07000005 Invalid parameter in Midi!"});
}

}  // namespace
}  // namespace harkwell
