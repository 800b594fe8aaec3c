/*
 * Keeps a playback's own copy of a stretch. Start allocates the block, copies the first piece at
 * once and hands the rest to a thread that copies piece by piece, publishing the bytes done
 * through a release store. FramesAt reads that count with acquire and yields until it covers the
 * frames asked for. Adopt wraps frames already made and marks them all copied. The destructor sets
 * the stop flag, which ends copying between pieces and makes waiting readers give up, then joins.
 */
#include "audio/StretchCopy.h"

#include <algorithm>
#include <cstring>

namespace harkwell {

namespace {

// Copied at once, before Play returns; the rest follows on the thread in
// pieces of this size, each soon readable.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

}  // namespace

StretchCopy::StretchCopy(ByteBlock block, std::size_t offset, std::uint16_t blockAlign)
    : block_(std::move(block)), offset_(offset), blockAlign_(blockAlign),
      frames_(blockAlign == 0 ? 0 : static_cast<std::uint32_t>((block_.size() - offset_) / blockAlign))
{
}

std::shared_ptr<StretchCopy> StretchCopy::Adopt(ByteBlock block, std::size_t offset, std::uint16_t blockAlign)
{
    // An offset past the end would make the frame count underflow.
    if (offset > block.size()) return nullptr;
    auto copy = std::make_shared<StretchCopy>(std::move(block), offset, blockAlign);
    copy->copied_.store(copy->block_.size() - offset, std::memory_order_release);
    return copy;
}

std::shared_ptr<StretchCopy> StretchCopy::Start(std::span<const std::uint8_t> bytes, std::uint16_t blockAlign)
{
    ByteBlock block = ByteBlock::Allocate(bytes.size());
    if (!block) return nullptr;
    auto copy = std::make_shared<StretchCopy>(std::move(block), 0, blockAlign);
    const std::size_t first = std::min(kPieceBytes, bytes.size());
    std::memcpy(copy->block_.data(), bytes.data(), first);
    copy->copied_.store(first, std::memory_order_release);
    // The raw pointer stays valid because the destructor joins the thread before the copy goes.
    if (first < bytes.size()) copy->copier_ = std::thread([raw = copy.get(), bytes] { raw->CopyRest(bytes); });
    return copy;
}

StretchCopy::~StretchCopy()
{
    stop_.store(true);
    if (copier_.joinable()) copier_.join();
}

void StretchCopy::CopyRest(std::span<const std::uint8_t> bytes)
{
    // Starts after the first piece that Start already copied.
    for (std::size_t done = copied_.load(std::memory_order_relaxed); done < bytes.size();) {
        if (stop_.load(std::memory_order_relaxed)) return;
        const std::size_t piece = std::min(kPieceBytes, bytes.size() - done);
        std::memcpy(block_.data() + done, bytes.data() + done, piece);
        done += piece;
        copied_.store(done, std::memory_order_release);
    }
}

void StretchCopy::Finish()
{
    if (copier_.joinable()) copier_.join();
}

const std::uint8_t* StretchCopy::FramesAt(std::uint32_t first, std::uint32_t count) const
{
    // Example: blockAlign 4, first 10 and count 5 give end 60, counted from offset_ like copied_.
    const std::size_t end = (std::size_t{first} + count) * blockAlign_;
    if (std::size_t{first} + count > frames_) return nullptr;
    // The copy runs far ahead of any playback; this waits only at its very start.
    while (copied_.load(std::memory_order_acquire) < end) {
        if (stop_.load(std::memory_order_relaxed)) return nullptr;
        std::this_thread::yield();
    }
    return block_.data() + offset_ + std::size_t{first} * blockAlign_;
}

}  // namespace harkwell
