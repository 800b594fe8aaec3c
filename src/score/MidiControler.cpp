/*
 * Wraps one MIDI output port for playing a score. The constructor opens the port, the message
 * methods pack status and data bytes and send them, and Close resets and releases it. Once no port
 * is open, the send methods return false or kNoPort instead of sending, so a score without a
 * device still runs through its calls.
 */
#include "score/MidiControler.h"

#include "score/ScoreReports.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace harkwell {

namespace {

constexpr std::size_t kLongMessageSize = 256;
constexpr int kNoPort = -1;
constexpr int kInvalidMessage = -2;


}  // namespace

MidiControler::MidiControler(MidiOutDevices& devices, MessageSink& sink, int device) : sink_(sink)
{
    // A score that cannot sound says so, and why, every time it is played.
    if (devices.Count() == 0) {
        ReportMidiDeviceError(sink_, MidiDeviceError::CannotOpen, devices.WhyNone());
        return;
    }
    port_ = devices.Open(device);
    // When the built-in synth cannot open, the first listed device is tried in its place.
    if (!port_ && device == MidiOutDevices::kBuiltInSynth) port_ = devices.Open(0);
    if (!port_) ReportMidiDeviceError(sink_, MidiDeviceError::CannotOpen, devices.WhyNone());
}

MidiControler::~MidiControler() { Close(); }

void MidiControler::Close()
{
    if (!port_) return;
    // Reset and Close each run and each report their own failure, and the port is dropped even if
    // either of them fails.
    if (!port_->Reset()) ReportMidiDeviceError(sink_, MidiDeviceError::CannotClose);
    if (!port_->Close()) ReportMidiDeviceError(sink_, MidiDeviceError::CannotClose);
    port_.reset();
}

bool MidiControler::NoteOn(int note, int velocity, int channel)
{
    // Velocities above 127 are cut to the MIDI data maximum, and the channel is added to the
    // note-on status.
    return SendShort(std::min(velocity, 127), note, 0x90 + channel);
}

// A note off is sent with a velocity of 0.
bool MidiControler::NoteOff(int note, int channel) { return SendShort(0, note, 0x80 + channel); }

bool MidiControler::ProgramChange(int program, int channel)
{
    if (port_ && port_->SendShort(PackShortMessage(0xC0 + channel, program, 0))) return true;
    ReportMidiDeviceError(sink_, MidiDeviceError::CannotChangeTone);
    return false;
}

// The data bytes are taken in reverse order, second then first, before the status, while
// PackShortMessage takes the status first.
bool MidiControler::SendShort(int data2, int data1, int status)
{
    return port_ && port_->SendShort(PackShortMessage(status, data1, data2));
}

int MidiControler::ResetGM()
{
    // These bytes are in track form: the byte after F0 is a length, which SendSysEx drops, so
    // these 7 bytes go out as 6.
    static constexpr std::uint8_t kGmSystemOn[7] = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    return SendSysEx(7, kGmSystemOn);
}

int MidiControler::SendSysEx(int length, const std::uint8_t* bytes)
{
    if (!port_) return kNoPort;
    if (bytes == nullptr || length < 1) {
        ReportMidiDeviceError(sink_, MidiDeviceError::InvalidParameter);
        return kInvalidMessage;
    }
    std::array<std::uint8_t, kLongMessageSize> message{};
    std::size_t size = 0;
    const auto count = static_cast<std::size_t>(length);
    // For example, F0 05 7E with a length of 3 is sent as F0 7E, with a size of 2. A message too
    // long for the 256-byte buffer is refused before anything is copied.
    if (bytes[0] == 0xF0) {
        // The track form carries a length byte after F0; the wire form has none.
        if (count < 2 || count - 1 > kLongMessageSize) {
            ReportMidiDeviceError(sink_, MidiDeviceError::InvalidParameter);
            return kInvalidMessage;
        }
        message[0] = 0xF0;
        std::memcpy(message.data() + 1, bytes + 2, count - 2);
        size = count - 1;
    } else {
        if (count > kLongMessageSize) {
            ReportMidiDeviceError(sink_, MidiDeviceError::InvalidParameter);
            return kInvalidMessage;
        }
        std::memcpy(message.data(), bytes, count);
        size = count;
    }
    // Returns the port's own result; the negative codes above are used only for a missing port or
    // bad input.
    return port_->SendLong(message.data(), size);
}

}  // namespace harkwell
