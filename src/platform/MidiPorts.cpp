/*
 * Lists and opens MIDI outputs: the FluidSynth synth, counted only while its SoundFont is usable,
 * then the ALSA sequencer destinations, which Count and Open each list anew.
 */
#include "platform/MidiPorts.h"

#include "common/ErrorReport.h"
#include "platform/AlsaSequencerPorts.h"

namespace harkwell {

SystemMidiDevices::SystemMidiDevices(MessageSink& sink, std::string soundFont)
    : sink_(sink), soundFont_(std::move(soundFont))
{
}

int SystemMidiDevices::Count()
{
    const int synth = IsUsableSoundFont(soundFont_) ? 1 : 0;
    return synth + static_cast<int>(ListSequencerDestinations().size());
}

std::string SystemMidiDevices::WhyNone()
{
    if (IsUsableSoundFont(soundFont_)) return {};
    return "the built-in synth needs the General MIDI SoundFont " + soundFont_ +
           ", which is missing or cannot be read: install the package " + kSoundFontPackage +
           " (sudo apt install " + kSoundFontPackage + ")";
}

std::unique_ptr<MidiOutPort> SystemMidiDevices::Open(int device)
{
    if (device == kBuiltInSynth) {
        auto port = FluidSynthMidiPort::OpenLive(soundFont_);
        // exchange(false) lets only the first soundless open of a run show the notice, even when
        // two threads open at once.
        if (port && !port->HasSound() && noSoundNoticeDue_.exchange(false)) ShowPlainMessage(sink_, kNoSoundNotice);
        return port;
    }
    if (device < 0) return nullptr;
    const auto destinations = ListSequencerDestinations();
    // The destinations are listed again here, so an index past the current list gives no port.
    if (static_cast<std::size_t>(device) >= destinations.size()) return nullptr;
    return AlsaSequencerPort::Open(destinations[static_cast<std::size_t>(device)]);
}

}  // namespace harkwell
