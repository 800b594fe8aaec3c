/*
 * Drives a WaveOutPort through a ring of equal, zero-filled buffers held by WaveBufferSet. Open
 * gives the port a done callback, and QueueAll pauses the port and queues every buffer silent.
 * Restart calls the port's restart, and Requeue puts a finished buffer back into the queue.
 * WriteFrames fills the ring frame by frame across buffer ends. The control_ mutex orders Requeue,
 * Reset and the clearing of open_ in Close, so a done notice that arrives after a close is turned
 * away. Port failures are shown through the message sink.
 */
#include "audio/WaveOutDevice.h"

#include "common/ErrorReport.h"
#include "common/TextMarks.h"

#include <string>

#include <algorithm>
#include <cstring>
#include <new>

namespace harkwell {

WaveBufferSet::WaveBufferSet(std::uint32_t bufferSize, std::uint32_t bufferCount, MessageSink& messages)
    : bufferSize_(bufferSize), bufferCount_(bufferCount)
{
    // Each buffer is attempted even after a failure, so both lists hold bufferCount entries, some
    // of them possibly null. Any failure marks the set not ready and shows a single message.
    bool allocated = true;
    for (std::uint32_t i = 0; i < bufferCount; ++i) {
        headers_.emplace_back(new (std::nothrow) WaveBufferHeader);
        // The trailing () zero-fills each buffer, so a buffer never written plays silence.
        data_.emplace_back(new (std::nothrow) std::uint8_t[bufferSize]());
        allocated = allocated && headers_.back() && data_.back();
    }
    ready_ = allocated;
    if (!allocated) ShowPlainMessage(messages, HARKWELL_TEXT("harkwell::Messages", "バッファの確保に失敗しました。"));
}

int WaveBufferSet::IndexOf(const WaveBufferHeader* header) const
{
    // Matches by address, so a header from another set gives -1.
    for (std::size_t i = 0; i < headers_.size(); ++i)
        if (headers_[i].get() == header) return static_cast<int>(i);
    return -1;
}

void WaveBufferSet::Clear()
{
    // A set that is not ready may hold null buffers, so nothing is cleared then.
    if (!ready_) return;
    for (auto& data : data_) std::memset(data.get(), 0, bufferSize_);
}

WaveOutDevice::WaveOutDevice(WaveOutPort& port, MessageSink& messages, int deviceId, const WaveFormat& format,
                             std::uint32_t bufferSize, std::uint32_t bufferCount)
    : port_(port), messages_(messages), deviceId_(deviceId), format_(format), buffers_(bufferSize, bufferCount, messages)
{
}

WaveOutDevice::~WaveOutDevice()
{
    // The port must not keep buffers that are about to be freed.
    if (open_) {
        port_.Reset();
        (void)port_.Close();  // nobody is left to tell
    }
}

std::uint32_t WaveOutDevice::FramesPerBuffer() const
{
    // 4096-byte buffers of 16-bit stereo, block size 4, hold 1024 frames. A zero block size gives
    // 0, which WriteFrames takes as nothing to do.
    return format_.blockAlign == 0 ? 0 : buffers_.BufferSize() / format_.blockAlign;
}

bool WaveOutDevice::QueryFormat()
{
    if (port_.Supports(deviceId_, format_)) return true;
    // Which device, which format and why, so the user knows what to change.
    std::string text = HARKWELL_TEXT(
        "harkwell::Messages", "オーディオデバイスがないか、サポートされていないフォーマットです。");
    text += " [device ";
    text += std::to_string(deviceId_) + ", " + std::to_string(format_.samplesPerSec) + " Hz, " +
            std::to_string(format_.bitsPerSample) + " bits, " + std::to_string(format_.channels) + " channel(s)";
    // The port's own reason is added only when it gives one.
    if (const std::string cause = port_.RefusalCause(deviceId_, format_); !cause.empty()) text += ": " + cause;
    ShowPlainMessage(messages_, text + "]");
    return false;
}

bool WaveOutDevice::Open(WaveOutPort::BufferDone onDone)
{
    if (open_) {
        ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "再生デバイスはオープン済みです。"));
        return false;
    }
    // A failed open leaves open_ false, so every call below that needs the port does nothing or
    // refuses.
    if (!port_.Open(deviceId_, format_, std::move(onDone))) {
        ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "再生デバイスのオープンに失敗しました。"));
        return false;
    }
    open_ = true;
    return true;
}

bool WaveOutDevice::QueueAll()
{
    if (!buffers_.Ready() || !open_) return false;
    // Every buffer starts silent, and the port is paused while the buffers are queued.
    buffers_.Clear();
    port_.Pause();
    for (std::uint32_t i = 0; i < buffers_.BufferCount(); ++i) {
        WaveBufferHeader& header = buffers_.Header(i);
        header.data = buffers_.Data(i);
        header.length = buffers_.BufferSize();
        // Headers are reset before Prepare so no flags from an earlier round remain. The first
        // failure stops the loop and leaves the buffers before it queued.
        header.user = 0;
        header.loops = 0;
        header.flags = 0;
        if (!port_.Prepare(header)) {
            ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "バッファが再生用に準備できませんでした。"));
            return false;
        }
        if (!port_.Write(header)) {
            ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "バッファを再生キューに登録できませんでした。"));
            return false;
        }
    }
    return true;
}

void WaveOutDevice::Restart()
{
    if (open_) port_.Restart();
}

bool WaveOutDevice::Requeue(WaveBufferHeader* header)
{
    bool released = true;
    bool prepared = true;
    bool written = true;
    {
        std::lock_guard lock(control_);
        // A notice may outlive the ring it came from: only this ring's buffers count.
        if (!open_ || buffers_.IndexOf(header) < 0) return false;
        const std::uint32_t flags = header->flags;
        // Only a buffer the port has prepared and marked done is requeued; a repeated or early
        // notice gives false and changes nothing.
        if ((flags & kBufferPrepared) == 0 || (flags & kBufferDone) == 0) return false;
        released = port_.Unprepare(*header);
        // The flags are cleared between the release and the prepare, so the port gets the buffer
        // back as new.
        header->flags = 0;
        prepared = port_.Prepare(*header);
        written = port_.Write(*header);
    }
    // Shown after the lock is let go: a message box waits for the user, and
    // the worker's reset must not wait with it.
    if (!released) ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "再生用バッファの開放に失敗しました。"));
    if (!prepared) ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "バッファを再生用に準備できませんでした。"));
    if (!written) ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "バッファを再生キューに登録できませんでした。"));
    // Only the final write decides the result; a failed release or prepare is shown, but the write
    // is still tried.
    return written;
}

void WaveOutDevice::Reset()
{
    std::lock_guard lock(control_);
    if (!buffers_.Ready() || !open_) return;
    // This runs under the lock, so no Requeue can come between the port's reset and the release of
    // buffers it marked prepared and done.
    port_.Reset();
    for (std::uint32_t i = 0; i < buffers_.BufferCount(); ++i) {
        WaveBufferHeader& header = buffers_.Header(i);
        const std::uint32_t flags = header.flags;
        // A release that fails here is not reported: the buffers go with the device.
        if ((flags & kBufferPrepared) != 0 && (flags & kBufferDone) != 0) (void)port_.Unprepare(header);
    }
}

bool WaveOutDevice::Close()
{
    {
        std::lock_guard lock(control_);
        if (!open_) return true;
        // open_ is cleared under the lock before the port closes, so a Requeue or Reset that
        // follows finds the device closed. The close itself runs outside the lock.
        open_ = false;
    }
    if (!port_.Close()) {
        ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "再生デバイスのクローズに失敗しました。"));
        return false;
    }
    return true;
}

void WaveOutDevice::WriteFrames(std::uint32_t index, std::uint32_t offset, const std::uint8_t* source,
                                std::uint32_t count)
{
    const std::uint32_t n = buffers_.BufferCount();
    const std::uint32_t f = FramesPerBuffer();
    if (!buffers_.Ready() || n == 0 || f == 0) return;
    const std::uint32_t frameBytes = format_.blockAlign;
    // Index and offset are clamped into the ring, so index 9 in a ring of 4 becomes 3. Count is
    // capped at the whole ring, n × f frames, so at most one full pass is written, and the last
    // part lands in buffer index below offset.
    index = std::min(index, n - 1);
    offset = std::min(offset, f - 1);
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::uint64_t{n} * f));

    const auto copy = [&](std::uint32_t buffer, std::uint32_t at, std::uint32_t frames) {
        std::memcpy(buffers_.Data(buffer) + std::size_t{at} * frameBytes, source, std::size_t{frames} * frameBytes);
        source += std::size_t{frames} * frameBytes;
    };
    if (count <= f - offset) {
        copy(index, offset, count);
        return;
    }
    // Fills the first buffer from offset to its end, then whole buffers, then the rest from the
    // start of the next one, wrapping to buffer 0. With 4 buffers of 1024 frames, index 3, offset
    // 1000 and 2100 frames go as 24 into buffer 3, 1024 into 0, 1024 into 1 and 28 into 2.
    copy(index, offset, f - offset);
    std::uint32_t rest = count - (f - offset);
    std::uint32_t next = (index + 1) % n;
    while (rest >= f) {
        copy(next, 0, f);
        next = (next + 1) % n;
        rest -= f;
    }
    if (rest > 0) copy(next, 0, rest);
}

void WaveOutDevice::MarkWritten(std::uint32_t endFrame)
{
    // This and the port queries below are guarded by open_ and give nothing, 0 or false on a
    // closed device.
    if (open_) port_.MarkWritten(endFrame);
}

std::uint32_t WaveOutDevice::PlayedFrames() const
{
    return open_ ? port_.PlayedFrames() : 0;
}

bool WaveOutDevice::Failed() const
{
    return open_ && port_.Failed();
}

bool WaveOutDevice::HoldsQueuedBuffers()
{
    if (!open_ || !buffers_.Ready()) return false;
    // True when any buffer still carries the port's queued flag.
    for (std::uint32_t i = 0; i < buffers_.BufferCount(); ++i)
        if ((buffers_.Header(i).flags & kBufferQueued) != 0) return true;
    return false;
}

}  // namespace harkwell
