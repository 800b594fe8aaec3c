#include "audio/StretchedStream.h"

#include "audio/SampleFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace harkwell {

namespace {

// The least the stretcher is fed at once, so that each feed is worth its call.
constexpr std::size_t kMinFeed = 256;
// The stretcher places the first frames it is given by its start delay, but
// when slower it settles to give the frames after them early, as if its
// ratio had taken hold a few hundred frames in: up to 8 ms at half speed.
// Keeping this many frames of its start delay for each step of the time
// ratio above 1 shares the difference between the first frames and the
// rest: measured, every frame then comes within 5 ms of its place. Nothing
// more is fed before the first frame, nor dropped after it: either moves
// the first frames to where the stretcher has not settled yet, and smears
// or cuts a stretch's first attack.
constexpr double kKeptPerRatioStep = 170;
// After a change of speed, the frames the stretcher gives at the speed before:
// measured, its start delay and about this many more. Every frame's tune
// frame is then known within 7 ms after a change between 0.5 and 2.
constexpr std::size_t kChangeLag = 280;

}  // namespace

void AppendSpan(std::vector<HeardSpan>& spans, const HeardSpan& span)
{
    if (span.frames == 0) return;
    if (!spans.empty()) {
        HeardSpan& last = spans.back();
        const bool continues = last.Silent() ? span.Silent()
                                             : last.tuneStep == span.tuneStep &&
                                                   last.tuneFrame + last.frames * last.tuneStep == span.tuneFrame;
        if (continues) {
            last.frames += span.frames;
            return;
        }
    }
    spans.push_back(span);
}

StretchedStream::StretchedStream(std::shared_ptr<StretchCopy> source, const WaveFormat& format, Mapping mapping,
                                 std::shared_ptr<const LiveListening> live, bool followsSpeed,
                                 TimeStretcherFactory factory)
    : source_(std::move(source)), format_(format), mapping_(mapping), live_(std::move(live)),
      followsSpeed_(followsSpeed), factory_(std::move(factory))
{
    // A stretch that starts stretched has its stretcher made now, not on the worker.
    const double speed = Speed();
    const double pitch = live_->pitchScale.load();
    if (speed != 1.0 || pitch != 1.0) Engage(speed, pitch);
}

double StretchedStream::Speed() const { return followsSpeed_ ? live_->speed.load() : 1.0; }

void StretchedStream::Rewind()
{
    sourcePos_ = 0;
    heardPos_ = 0;
    given_ = 0;
    lastFed_ = false;
    bypass_ = true;
    const double speed = Speed();
    const double pitch = live_->pitchScale.load();
    if (speed != 1.0 || pitch != 1.0) Engage(speed, pitch);
}

std::uint64_t StretchedStream::ExpectedFrames() const
{
    if (bypass_) return given_ + static_cast<std::uint64_t>(std::max(0.0, source_->Frames() - heardPos_));
    return given_ + static_cast<std::uint64_t>(FramesLeft());
}

void StretchedStream::Engage(double speed, double pitch)
{
    if (noStretcher_ || format_.channels == 0) return;
    if (!stretcher_) {
        if (factory_) stretcher_ = factory_(format_.samplesPerSec, format_.channels);
        if (!stretcher_) {
            noStretcher_ = true;
            return;
        }
    }
    stretcher_->Reset();
    stretcher_->SetTimeRatio(1.0 / speed);
    stretcher_->SetPitchScale(pitch);
    speedSet_ = speed;
    pitchSet_ = pitch;
    bypass_ = false;
    lastFed_ = false;
    heardPos_ = sourcePos_;
    priorLeft_ = 0;
    // The frames before the start make up the latency where there are any, so
    // that a stretch taken up in its middle goes on without a dip.
    const std::size_t pad = stretcher_->StartPad();
    const std::int64_t first = static_cast<std::int64_t>(sourcePos_) - static_cast<std::int64_t>(pad);
    for (std::size_t fed = 0; fed < pad;) {
        const std::size_t count = std::min(pad - fed, stretcher_->MaxFeed());
        FeedFrames(first + static_cast<std::int64_t>(fed), count, false);
        fed += count;
    }
    const double slower = std::max(0.0, 1.0 / speed - 1.0);
    const auto kept = static_cast<std::size_t>(std::lround(slower * kKeptPerRatioStep));
    dropLeft_ = stretcher_->StartDelay() - std::min(kept, stretcher_->StartDelay());
}

void StretchedStream::FeedFrames(std::int64_t first, std::size_t count, bool last)
{
    const std::uint16_t channels = format_.channels;
    const std::uint16_t bits = format_.bitsPerSample;
    const std::uint32_t bytesPerSample = bits / 8u;
    in_.assign(count * channels, 0.0f);
    inPtrs_.resize(channels);
    for (std::uint16_t c = 0; c < channels; ++c) inPtrs_[c] = in_.data() + c * count;
    // Frames before the source's first are silence.
    const std::size_t silent = first < 0 ? std::min<std::size_t>(count, static_cast<std::size_t>(-first)) : 0;
    const std::size_t real = count - silent;
    if (real > 0) {
        const auto from = static_cast<std::uint32_t>(std::max<std::int64_t>(first, 0));
        const std::uint8_t* bytes = source_->FramesAt(from, static_cast<std::uint32_t>(real));
        if (bytes != nullptr)
            for (std::size_t i = 0; i < real; ++i)
                for (std::uint16_t c = 0; c < channels; ++c)
                    inPtrs_[c][silent + i] = SampleToFloat(bytes + i * format_.blockAlign + c * bytesPerSample, bits);
    }
    stretcher_->Feed(inPtrs_.data(), count, last);
    if (last) lastFed_ = true;
}

std::uint32_t StretchedStream::Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans)
{
    const double speed = Speed();
    const double pitch = live_->pitchScale.load();
    if (bypass_ && (speed != 1.0 || pitch != 1.0)) Engage(speed, pitch);
    const std::uint32_t got = bypass_ ? ReadExact(out, frames, spans) : ReadStretched(out, frames, spans, speed);
    given_ += got;
    return got;
}

std::uint32_t StretchedStream::ReadExact(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans)
{
    const std::uint32_t n = std::min(frames, source_->Frames() - sourcePos_);
    const std::uint8_t* bytes = source_->FramesAt(sourcePos_, n);
    if (n == 0 || bytes == nullptr) return 0;
    std::memcpy(out, bytes, std::size_t{n} * format_.blockAlign);
    AppendSpan(spans, {n, mapping_.tuneStart + sourcePos_ * mapping_.tunePerFrame, mapping_.tunePerFrame});
    sourcePos_ += n;
    heardPos_ = sourcePos_;
    return n;
}

std::uint32_t StretchedStream::ReadStretched(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans,
                                             double speed)
{
    if (speed != speedSet_) {
        stretcher_->SetTimeRatio(1.0 / speed);
        // What the stretcher holds or has begun still comes out at the speed
        // before: the heard tune frames follow that speed for as long.
        if (priorLeft_ == 0) priorSpeed_ = speedSet_;
        priorLeft_ = stretcher_->StartDelay() + kChangeLag;
        speedSet_ = speed;
    }
    const double pitch = live_->pitchScale.load();
    if (pitch != pitchSet_) {
        stretcher_->SetPitchScale(pitch);
        pitchSet_ = pitch;
    }
    // The stretcher rings on past the end of its input: the stretch ends where
    // the speed puts its last frame.
    const double left = FramesLeft();
    frames = static_cast<std::uint32_t>(std::min<double>(frames, std::floor(left + 0.5)));
    const std::uint16_t channels = format_.channels;
    const std::uint16_t bits = format_.bitsPerSample;
    const std::uint32_t bytesPerSample = bits / 8u;
    std::uint32_t produced = 0;
    while (produced < frames) {
        const int available = stretcher_->Available();
        if (available < 0) break;  // everything after the last feed is out
        if (available == 0) {
            if (lastFed_) break;
            const std::uint32_t total = source_->Frames();
            const std::size_t want =
                std::clamp<std::size_t>(stretcher_->FramesRequired(), kMinFeed, stretcher_->MaxFeed());
            const std::size_t count = std::min<std::size_t>(want, total - sourcePos_);
            FeedFrames(sourcePos_, count, sourcePos_ + count >= total);
            sourcePos_ += static_cast<std::uint32_t>(count);
            continue;
        }
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(available), dropLeft_ + frames - produced);
        out_.resize(take * channels);
        outPtrs_.resize(channels);
        for (std::uint16_t c = 0; c < channels; ++c) outPtrs_[c] = out_.data() + c * take;
        const std::size_t taken = stretcher_->Take(outPtrs_.data(), take);
        const std::size_t skip = std::min(dropLeft_, taken);
        dropLeft_ -= skip;
        for (std::size_t i = skip; i < taken; ++i, ++produced) {
            std::uint8_t* frame = out + std::size_t{produced} * format_.blockAlign;
            for (std::uint16_t c = 0; c < channels; ++c) FloatToSample(outPtrs_[c][i], frame + c * bytesPerSample, bits);
        }
        if (taken == 0) break;
    }
    const auto prior = static_cast<std::uint32_t>(std::min<std::size_t>(produced, priorLeft_));
    priorLeft_ -= prior;
    NoteHeard(prior, priorSpeed_, spans);
    NoteHeard(produced - prior, speed, spans);
    return produced;
}

void StretchedStream::NoteHeard(std::uint32_t frames, double speed, std::vector<HeardSpan>& spans)
{
    AppendSpan(spans, {frames, mapping_.tuneStart + heardPos_ * mapping_.tunePerFrame, speed * mapping_.tunePerFrame});
    heardPos_ = std::min<double>(heardPos_ + frames * speed, source_->Frames());
}

double StretchedStream::FramesLeft() const
{
    const double source = source_->Frames() - heardPos_;
    const double prior = std::min<double>(static_cast<double>(priorLeft_), source / priorSpeed_);
    return std::max(0.0, prior + (source - prior * priorSpeed_) / speedSet_);
}

}  // namespace harkwell
