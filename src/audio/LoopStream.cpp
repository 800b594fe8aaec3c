/*
 * Read alternates between giving frames of the stretch and writing gap silence, rewinding the
 * stretch for each new repeat. ReadAhead keeps up to a fade's length of frames buffered past what
 * is given, so a repeat's end is seen before its last frames go out. Give copies from that buffer,
 * applies the fade gains, shifts the buffer and hands on the matching heard spans. The live loop
 * flag is read when a repeat's end is read, the gap length when its buffered frames run out.
 */
#include "audio/LoopStream.h"

#include "audio/SampleFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace harkwell {

LoopStream::LoopStream(std::unique_ptr<RepeatableStream> stretch, std::shared_ptr<const LiveListening> live)
    : stretch_(std::move(stretch)), live_(std::move(live)),
      fade_(std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(kFadeSeconds * stretch_->Format().samplesPerSec))))
{
}

std::uint64_t LoopStream::ExpectedFrames() const
{
    const std::uint64_t stretch = stretch_->ExpectedFrames();
    const std::uint64_t read = repeatFrame_ + aheadFrames_;
    // Frames given, gap still owed, frames buffered, and what this repeat has yet to read; repeats
    // that may follow are not counted.
    return given_ + gapLeft_ + aheadFrames_ + (stretch > read ? stretch - read : 0);
}

void LoopStream::StartRepeat()
{
    stretch_->Rewind();
    stretchEnded_ = false;
    // Every repeat after the first fades in from gain 0.
    fadesIn_ = true;
    repeatFrame_ = 0;
}

void LoopStream::ReadAhead(std::uint32_t wanted)
{
    if (stretchEnded_) return;
    // A fade's length beyond what is wanted is asked for, so the frames that may need fading out
    // stay buffered.
    const std::uint32_t needed = wanted + fade_;
    if (aheadFrames_ >= needed) return;
    const std::uint16_t align = Format().blockAlign;
    ahead_.resize(std::size_t{needed} * align);
    readSpans_.clear();
    const std::uint32_t asked = needed - aheadFrames_;
    const std::uint32_t got = stretch_->Read(ahead_.data() + std::size_t{aheadFrames_} * align, asked, readSpans_);
    aheadFrames_ += got;
    for (const HeardSpan& span : readSpans_) aheadSpans_.push_back(span);
    if (got < asked) {
        stretchEnded_ = true;
        // Sampled once per repeat: this decides both the fade-out and whether another repeat
        // follows.
        repeats_ = live_->loop.load();
    }
}

void LoopStream::Give(std::uint8_t* out, std::uint32_t count, std::vector<HeardSpan>& spans)
{
    const WaveFormat& format = Format();
    const std::uint16_t align = format.blockAlign;
    const std::uint16_t bits = format.bitsPerSample;
    const std::uint32_t bytesPerSample = bits / 8u;
    std::memcpy(out, ahead_.data(), std::size_t{count} * align);
    const bool fadesOut = stretchEnded_ && repeats_;
    if (fadesIn_ || fadesOut) {
        for (std::uint32_t i = 0; i < count; ++i) {
            float gain = 1.0f;
            const std::uint64_t intoRepeat = repeatFrame_ + i;
            // The fade-in gain runs 0, 1/fade, 2/fade and so on over the repeat's first fade
            // frames.
            if (fadesIn_ && intoRepeat < fade_) gain *= static_cast<float>(intoRepeat) / static_cast<float>(fade_);
            const std::uint32_t left = aheadFrames_ - i;  // this frame and those after it
            // With left - 1 the repeat's last frame gets gain 0; with a fade of 221, the frame 221
            // from the end gets 220/221.
            if (fadesOut && left <= fade_) gain *= static_cast<float>(left - 1) / static_cast<float>(fade_);
            if (gain == 1.0f) continue;
            std::uint8_t* frame = out + std::size_t{i} * align;
            for (std::uint16_t c = 0; c < format.channels; ++c) {
                std::uint8_t* sample = frame + c * bytesPerSample;
                FloatToSample(SampleToFloat(sample, bits) * gain, sample, bits);
            }
        }
    }
    // Moves the frames not yet given to the front of the buffer.
    std::memmove(ahead_.data(), ahead_.data() + std::size_t{count} * align, std::size_t{aheadFrames_ - count} * align);
    aheadFrames_ -= count;
    repeatFrame_ += count;
    // Spans are handed on for exactly count frames, splitting the front one and moving its
    // tuneFrame on by take times its step.
    for (std::uint32_t left = count; left > 0 && !aheadSpans_.empty();) {
        HeardSpan& front = aheadSpans_.front();
        const std::uint32_t take = std::min(left, front.frames);
        AppendSpan(spans, {take, front.tuneFrame, front.tuneStep});
        front.tuneFrame += take * front.tuneStep;
        front.frames -= take;
        left -= take;
        if (front.frames == 0) aheadSpans_.pop_front();
    }
}

std::uint32_t LoopStream::Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans)
{
    const WaveFormat& format = Format();
    std::uint32_t produced = 0;
    while (produced < frames && !ended_) {
        std::uint8_t* to = out + std::size_t{produced} * format.blockAlign;
        if (gapLeft_ > 0) {
            const auto silent = static_cast<std::uint32_t>(std::min<std::uint64_t>(gapLeft_, frames - produced));
            std::memset(to, SilenceByte(format.bitsPerSample), std::size_t{silent} * format.blockAlign);
            AppendSpan(spans, {silent, 0, 0});
            gapLeft_ -= silent;
            produced += silent;
            if (gapLeft_ == 0) StartRepeat();
            continue;
        }
        ReadAhead(frames - produced);
        // Until the end is read, the last fade frames are held back, since they may turn out to be
        // the fade-out.
        const std::uint32_t ready = stretchEnded_ ? aheadFrames_ : aheadFrames_ - std::min(aheadFrames_, fade_);
        const std::uint32_t count = std::min(ready, frames - produced);
        Give(to, count, spans);
        produced += count;
        // The repeat has been given in full.
        if (stretchEnded_ && aheadFrames_ == 0) {
            // A stretch with no frames at all is not repeated forever.
            if (!repeats_ || repeatFrame_ == 0) {
                ended_ = true;
                break;
            }
            const double gap = std::max(0.0, live_->gapSeconds.load());
            // 0.5 s at 48000 Hz owes 24000 frames of silence; a gap of 0 starts the next repeat at
            // once.
            gapLeft_ = static_cast<std::uint64_t>(std::llround(gap * format.samplesPerSec));
            if (gapLeft_ == 0) StartRepeat();
        } else if (count == 0 && !stretchEnded_) {
            break;  // nothing came: the stretch gives no more now
        }
    }
    // given_ feeds ExpectedFrames.
    given_ += produced;
    return produced;
}

}  // namespace harkwell
