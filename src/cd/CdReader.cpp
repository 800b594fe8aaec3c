/*
 * Reads CD audio by sending commands through the emulation_ command layer. Start and Stop
 * reference-count that layer. OpenCD gives CD-ROM drives handles 1 to kHandles, and each later
 * call holds that handle's lock through Lock for the whole call. Reads go from ReadAudio or
 * ReadAudioAligned to ReadSectors. ReadSectors uses the record's method, or, while that is 0, lets
 * ChooseMethod try each automatic method until one returns real data. Methods that need another
 * block length send their MODE SELECT lists once per record, and CloseCD or a failed trial puts
 * the drive back; ReadAligned keeps the tail of each read and finds it again in the next to line
 * the two up.
 */
#include "cd/CdReader.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace harkwell {

namespace {

// Lock gives up on a handle whose lock stays busy this long, so a caller never waits on another
// thread's read without end.
constexpr auto kLockWait = std::chrono::milliseconds(10000);
constexpr std::uint8_t kReadFlags = aspi::kFlagDataIn | aspi::kFlagSignal;
// MODE SELECT carries its parameter list to the drive.
constexpr std::uint8_t kModeSelectFlags = aspi::kFlagDataOut | aspi::kFlagSignal;
// The methods ChooseMethod tries, in this order; method 3 is reached only when OpenCD is given it.
constexpr std::uint8_t kAutomaticOrder[] = {2, 1, 8, 4, 5, 6, 7};
// Each automatic method gets this many reads before the next method is tried.
constexpr int kTestReads = 3;
// Reads of a piece whose overlap was not found, after the first, each from further back.
constexpr int kRereads = 3;
constexpr std::uint32_t kTestPattern = 0xAAAAAAAAu;
// A run of this many pattern words in a row counts as an untouched buffer, so a few 0xAA bytes in
// real audio are not mistaken for one.
constexpr int kTestPatternWords = 8;

constexpr std::uint8_t kModeSelectShort[] = {0x15, 0x00, 0x00, 0x00, 0x0C, 0x00};
constexpr std::uint8_t kBlockLength2352[] = {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30};
constexpr std::uint8_t kBlockLength2048[] = {0, 0, 0, 8, 0x53, 0, 0, 0, 0, 0, 0x08, 0x00};
constexpr std::uint8_t kModeSelectPage[] = {0x15, 0x10, 0x00, 0x00, 0x14, 0x00};
constexpr std::uint8_t kPageFirst[] = {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30, 0x23, 0x06, 0, 0, 0, 0, 0, 0x80};
constexpr std::uint8_t kPageSecond[] = {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30, 0x01, 0x06, 0x20, 0x07, 0, 0, 0, 0};
constexpr std::uint8_t kModeSelectVendor[] = {0x15, 0x10, 0x00, 0x00, 0x08, 0x00};
constexpr std::uint8_t kVendorBlockLength[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x09, 0x30};

constexpr std::uint8_t kLeadOutTrack = 0xAA;

// The byte of value that starts at bit shift, for writing addresses and lengths into command
// blocks.
std::uint8_t Byte(std::uint32_t value, int shift) { return static_cast<std::uint8_t>((value >> shift) & 0xFF); }

// Methods 3, 4, 7 and 8 need SetBlockLength before their first read; of these, only 7 is not
// restored by CloseCD.
bool NeedsBlockLength(std::uint8_t method) { return method == 3 || method == 4 || method == 7 || method == 8; }
bool RestoresBlockLength(std::uint8_t method) { return method == 3 || method == 4 || method == 8; }

bool HoldsTestPattern(const std::uint8_t* data, std::uint32_t length)
{
    // run counts consecutive pattern words and drops to 0 at any other word; only whole words are
    // looked at, so a tail of fewer than 4 bytes is ignored.
    int run = 0;
    for (std::uint32_t i = 0; i + 4 <= length; i += 4) {
        std::uint32_t word;
        std::memcpy(&word, data + i, sizeof word);
        run = word == kTestPattern ? run + 1 : 0;
        if (run >= kTestPatternWords) return true;
    }
    return false;
}

bool AllZero(const std::uint8_t* data, std::uint32_t length)
{
    return std::all_of(data, data + length, [](std::uint8_t b) { return b == 0; });
}

// The first offset at which the key lies in the data with at least one byte
// after it.
std::optional<std::uint32_t> FindOverlap(const std::uint8_t* data, std::uint32_t length, const std::uint8_t* key,
                                         std::uint32_t keyLength)
{
    // A key under 4 bytes has no head word to pre-check, and data not longer than the key has no
    // room for a byte after it.
    if (length <= keyLength || keyLength < 4) return std::nullopt;
    std::uint32_t head;
    std::memcpy(&head, key, sizeof head);
    // The 4-byte head word is compared first so that memcmp runs only at likely offsets; offset +
    // keyLength < length keeps at least one byte after the match.
    for (std::uint32_t offset = 0; offset + keyLength < length; ++offset) {
        std::uint32_t word;
        std::memcpy(&word, data + offset, sizeof word);
        if (word == head && std::memcmp(data + offset, key, keyLength) == 0) return offset;
    }
    return std::nullopt;
}

// The lead-out's address in a table of contents read with block addresses.
std::optional<std::uint32_t> LeadOut(const TocArea& area)
{
    // The first two bytes give the length of what follows them, hence the + 2, clamped to the
    // buffer. For example, 0x0012 gives 20 bytes, so descriptors are read at 4 and 12.
    const std::size_t length = std::min<std::size_t>((std::size_t{area[0]} << 8 | area[1]) + 2, kTocBytes);
    // Descriptors are 8 bytes long; the track number is at +2 and the big-endian address at +4.
    for (std::size_t at = 4; at + 8 <= length; at += 8)
        if (area[at + 2] == kLeadOutTrack) return BigEndian32(&area[at + 4]);
    return std::nullopt;
}

}  // namespace

std::array<std::uint8_t, 12> CdOpenRequest::Bytes() const
{
    // OpenCD reads only bytes 0 to 5, 10 and 11 of this layout; bytes 6 to 9 are carried along
    // unread.
    return {12, 1, address.adapter, address.target, address.lun, method, 1, 0, 0, 0, overlapCompare, rereadDistance};
}

bool CdReader::Start()
{
    std::lock_guard lock(libraryMutex_);
    // Only the first Start clears every record and loads the layer; later Starts only report
    // whether the layer is present.
    if (startCount_++ == 0) {
        for (auto& record : records_) record = {};
        return emulation_.Load();
    }
    return emulation_.SupportInfo() != (std::uint32_t{aspi::kStatusNoAspi} << 8);
}

void CdReader::Stop()
{
    std::lock_guard lock(libraryMutex_);
    // A Stop without a matching Start is ignored, and the layer is unloaded only by the last one.
    if (startCount_ == 0) return;
    if (--startCount_ == 0) emulation_.Unload();
}

std::optional<ScsiAddress> CdReader::FindDrive(int driveIndex) const
{
    std::lock_guard lock(libraryMutex_);
    const auto& drives = emulation_.Drives();
    if (driveIndex < 0 || driveIndex >= static_cast<int>(drives.size())) return std::nullopt;
    const AspiDriveEntry& entry = drives[static_cast<std::size_t>(driveIndex)];
    if (!entry.inUse) return std::nullopt;
    return ScsiAddress{entry.adapter, entry.target, entry.lun};
}

std::vector<AspiDriveEntry> CdReader::DriveTable() const
{
    std::lock_guard lock(libraryMutex_);
    return emulation_.Drives();
}

std::optional<CdReader::Locked> CdReader::Lock(int handle)
{
    // Handles are slot numbers plus one, so 0 is never a valid handle. On every path that returns
    // nullopt after the lock is taken, held releases it, and on success the lock moves into
    // Locked.
    if (handle < 1 || handle > kHandles) return std::nullopt;
    const auto slot = static_cast<std::size_t>(handle - 1);
    if (!locks_[slot].LockFor(kLockWait)) return std::nullopt;
    HeldDriveLock held(&locks_[slot]);
    if (!records_[slot].inUse) return std::nullopt;
    return Locked{std::move(held), records_[slot]};
}

int CdReader::OpenCD(std::span<const std::uint8_t> request)
{
    if (request.size() < 12 || request[0] < 12 || request[1] != 1) return 0;
    // openMutex_ keeps two opens from both passing the duplicate check and taking two slots for
    // one drive.
    std::lock_guard openLock(openMutex_);
    const ScsiAddress address{request[2], request[3], request[4]};
    // Each slot is locked only while it is checked, so a drive that is already open anywhere makes
    // the open fail with 0.
    for (std::size_t slot = 0; slot < records_.size(); ++slot) {
        locks_[slot].Lock();
        const HeldDriveLock recordLock(&locks_[slot]);
        const DriveRecord& record = records_[slot];
        if (record.inUse && record.address.adapter == address.adapter && record.address.target == address.target &&
            record.address.lun == address.lun)
            return 0;
    }
    aspi::GetDeviceType query;
    query.head.adapter = address.adapter;
    query.target = address.target;
    query.lun = address.lun;
    // Only a drive that answers the device-type query as a CD-ROM is given a handle.
    if (emulation_.Send(query) != aspi::kStatusComplete || query.deviceType != aspi::kDeviceTypeCdRom) return 0;

    // Free slots are searched round-robin from nextSlot_, so a just-closed handle is not handed
    // straight out again.
    for (int tried = 0; tried < kHandles; ++tried) {
        const auto slot = static_cast<std::size_t>((nextSlot_ + tried) % kHandles);
        locks_[slot].Lock();
        const HeldDriveLock recordLock(&locks_[slot]);
        DriveRecord& record = records_[slot];
        if (record.inUse) continue;
        record = {};
        record.address = address;
        record.inUse = true;
        const std::uint8_t method = request[5];
        // A method outside 1 to 8 is stored as 0, which makes the first read choose one through
        // ChooseMethod.
        record.method = method >= 1 && method <= 8 ? method : 0;
        record.overlapCompare = request[10];
        record.rereadDistance = request[11];
        nextSlot_ = static_cast<int>(slot + 1) % kHandles;
        return static_cast<int>(slot) + 1;
    }
    return 0;
}

int CdReader::CloseCD(int handle)
{
    auto locked = Lock(handle);
    if (!locked) return 0;
    DriveRecord& record = locked->record;
    // A drive that refuses the restore is left as it is: the handle goes all the same.
    if (record.restoreOnClose) (void)Restore(record);
    record = {};
    return 1;
}

int CdReader::SetParameter(int handle, int which, int value)
{
    auto locked = Lock(handle);
    if (!locked) return 0;
    DriveRecord& record = locked->record;
    // Distances beyond one read could never be aligned on.
    const bool distance = value >= 0 && value < 30;
    switch (which) {
    case kParameterMsf: record.msf = value != 0; return 1;
    case kParameterRereadDistance:
        if (!distance) return 0;
        record.rereadDistance = static_cast<std::uint32_t>(value);
        return 1;
    case kParameterOverlapCompare:
        if (!distance) return 0;
        record.overlapCompare = static_cast<std::uint32_t>(value);
        return 1;
    default: return 0;
    }
}

int CdReader::Method(int handle)
{
    auto locked = Lock(handle);
    // 0 means either a bad or busy handle or a method not yet chosen.
    return locked ? locked->record.method : 0;
}

bool CdReader::Send(const DriveRecord& record, std::span<const std::uint8_t> cdb, std::uint8_t* data,
                    std::uint32_t length, std::uint8_t flags, bool wholeTransfer)
{
    aspi::ExecuteScsiCommand block;
    block.head.adapter = record.address.adapter;
    block.head.flags = flags;
    block.target = record.address.target;
    block.lun = record.address.lun;
    block.data = data;
    block.dataLength = length;
    block.cdbLength = static_cast<std::uint8_t>(cdb.size());
    std::copy(cdb.begin(), cdb.end(), block.cdb);
    if (emulation_.Send(block) != aspi::kStatusComplete) return false;
    // With wholeTransfer, a short transfer counts as a failure; ReadTOC passes false because a
    // table of contents can be shorter than the buffer.
    return !wholeTransfer || block.transferred == length;
}

void CdReader::WaitUntilReady(const DriveRecord& record)
{
    // Asks at most kReadyQuestions times, pausing between questions only while the drive reports
    // unit attention or that it is becoming ready.
    for (int question = 0; question < kReadyQuestions; ++question) {
        aspi::ExecuteScsiCommand block;
        block.head.adapter = record.address.adapter;
        block.head.flags = aspi::kFlagSignal;
        block.target = record.address.target;
        block.lun = record.address.lun;
        block.cdbLength = 6;  // TEST UNIT READY: six zero bytes
        if (emulation_.Send(block) == aspi::kStatusComplete) return;
        // The sense key is the low nibble of sense byte 2, and the additional sense code is byte
        // 12.
        const std::uint8_t key = block.sense[2] & 0x0F;
        const bool settling = key == sense::kUnitAttention ||
                              (key == sense::kNotReady && block.sense[12] == sense::kAscBecomingReady);
        // No disc, or a drive that does not know the question: the next command says so.
        if (!settling) return;
        pause_(kReadyPause);
    }
}

CdResult CdReader::ReadTOC(int handle, TocArea& area)
{
    auto locked = Lock(handle);
    if (!locked) return CdResult::Failed;
    DriveRecord& record = locked->record;
    WaitUntilReady(record);
    // Byte 1 asks for MSF addresses when msf is set; bytes 7 and 8 give the buffer length,
    // big-endian.
    const std::uint8_t cdb[10] = {0x43, static_cast<std::uint8_t>(record.msf ? 2 : 0), 0, 0, 0, 0, 0,
                                  Byte(kTocBytes, 8), Byte(kTocBytes, 0), 0};
    if (!Send(record, cdb, area.data(), kTocBytes, kReadFlags, false)) return CdResult::Failed;
    // The lead-out is known only from block-address tables, and ReadAligned uses it to keep reads
    // from running past the disc end.
    record.leadOut = record.msf ? std::nullopt : LeadOut(area);
    return CdResult::Ok;
}

bool CdReader::SetBlockLength(DriveRecord& record)
{
    // The parameter lists are sent from copies: the command's data pointer is not const.
    const auto send = [&](std::span<const std::uint8_t> cdb, std::span<const std::uint8_t> list) {
        std::vector<std::uint8_t> copy(list.begin(), list.end());
        return Send(record, cdb, copy.data(), static_cast<std::uint32_t>(copy.size()), kModeSelectFlags, false);
    };
    switch (record.method) {
    case 3:
    case 4: return send(kModeSelectShort, kBlockLength2352);
    case 7: return send(kModeSelectVendor, kVendorBlockLength);
    // The second page is sent only if the first succeeded.
    case 8: return send(kModeSelectPage, kPageFirst) && send(kModeSelectPage, kPageSecond);
    default: return true;
    }
}

bool CdReader::Restore(DriveRecord& record)
{
    std::vector<std::uint8_t> list(std::begin(kBlockLength2048), std::end(kBlockLength2048));
    const bool restored =
        Send(record, kModeSelectShort, list.data(), static_cast<std::uint32_t>(list.size()), kModeSelectFlags, false);
    // Both flags are cleared even when the drive refuses, so the next read with a block-length
    // method sends its lists again.
    record.modeSet = false;
    record.restoreOnClose = false;
    return restored;
}

bool CdReader::ReadWithMethod(DriveRecord& record, std::uint8_t method, TrackBuffer& buffer)
{
    const std::uint32_t length = buffer.frameCount * kFrameBytes;
    // The count goes into one command byte, so 1 to 255 frames are allowed, and only as many as
    // the buffer holds.
    if (buffer.frameCount == 0 || buffer.frameCount > 0xFF || length > buffer.capacity) return false;
    // The block length is set once per record and stays set until Restore clears modeSet.
    if (NeedsBlockLength(method) && !record.modeSet) {
        if (!SetBlockLength(record)) return false;
        record.modeSet = true;
        record.restoreOnClose = RestoresBlockLength(method);
    }
    const std::uint32_t lba = buffer.startFrame;
    const auto count = static_cast<std::uint8_t>(buffer.frameCount);
    std::uint8_t cdb[12] = {};
    std::size_t cdbLength = 10;
    switch (method) {
    case 1:
    case 2:
        cdb[0] = 0xBE;
        cdb[8] = count;
        cdb[9] = method == 1 ? 0x10 : 0xF0;
        cdbLength = 12;
        break;
    case 3:
    case 4:
    case 8:
        cdb[0] = 0x28;
        cdb[1] = static_cast<std::uint8_t>(record.address.lun << 5);
        cdb[8] = count;
        break;
    case 5:
        cdb[0] = 0xD8;
        cdb[9] = count;
        cdbLength = 12;
        break;
    case 6:
    case 7:
        cdb[0] = 0xD4;
        cdb[8] = count;
        break;
    default: return false;
    }
    // The start address fills bytes 3 to 5 for every method, high byte first; the count sits in
    // byte 8 or 9 depending on the method.
    cdb[3] = Byte(lba, 16);
    cdb[4] = Byte(lba, 8);
    cdb[5] = Byte(lba, 0);
    if (!Send(record, {cdb, cdbLength}, buffer.data.data(), length, kReadFlags, true)) return false;
    buffer.startOffset = 0;
    buffer.status = 1;
    buffer.length = length;
    return true;
}

bool CdReader::ChooseMethod(DriveRecord& record, TrackBuffer& buffer)
{
    // Clipped to capacity so the fill never writes past the buffer, even when frameCount is too
    // large for ReadWithMethod to accept.
    const std::uint32_t length = std::min(buffer.frameCount * kFrameBytes, buffer.capacity);
    for (const std::uint8_t method : kAutomaticOrder) {
        // record.method stays at the method that succeeds, so later reads go straight to
        // ReadWithMethod.
        record.method = method;
        record.modeSet = false;
        record.restoreOnClose = false;
        for (int attempt = 0; attempt < kTestReads; ++attempt) {
            // A drive that takes the command but leaves the buffer alone shows the pattern.
            std::fill_n(buffer.data.begin(), length, std::uint8_t{0xAA});
            if (ReadWithMethod(record, method, buffer) && !HoldsTestPattern(buffer.data.data(), buffer.length))
                return true;
        }
        // A method that changed the block length and failed does not leave it changed.
        if (record.restoreOnClose) (void)Restore(record);
    }
    // When no method works, method 0 makes the next read run the whole trial again.
    record.method = 0;
    record.modeSet = false;
    record.restoreOnClose = false;
    buffer.length = 0;
    return false;
}

bool CdReader::ReadSectors(DriveRecord& record, TrackBuffer& buffer)
{
    if (record.method == 0) return ChooseMethod(record, buffer);
    return ReadWithMethod(record, record.method, buffer);
}

CdResult CdReader::ReadAudio(int handle, TrackBuffer& buffer)
{
    auto locked = Lock(handle);
    if (!locked) return CdResult::Failed;
    return ReadSectors(locked->record, buffer) ? CdResult::Ok : CdResult::Failed;
}

CdResult CdReader::ReadAudioAligned(int handle, TrackBuffer& buffer, TrackBuffer& overlap)
{
    auto locked = Lock(handle);
    if (!locked) return CdResult::Failed;
    return ReadAligned(locked->record, buffer, overlap) ? CdResult::Ok : CdResult::Failed;
}

bool CdReader::ReadAligned(DriveRecord& record, TrackBuffer& buffer, TrackBuffer& overlap)
{
    const std::uint32_t compare = record.overlapCompare;
    const std::uint32_t compareBytes = compare * kFrameBytes;
    const std::uint32_t wantedStart = buffer.startFrame;
    const std::uint32_t wantedCount = buffer.frameCount;
    // The overlap counts only if it holds compare frames that end right where this read begins.
    // For example, with compare 1, an overlap starting at frame 99 continues a read asked for at
    // 100.
    const bool continues = compare > 0 && overlap.capacity >= compareBytes && overlap.length >= compareBytes &&
                           overlap.startFrame + compare == wantedStart;
    if (!continues) overlap.length = 0;
    // An all-zero overlap would match any stretch of silence, so it is not searched for.
    const bool align = continues && !AllZero(overlap.data.data(), compareBytes);

    const auto keepOverlap = [&] {
        // No overlap is kept when the buffer or the piece is shorter than compare frames; the old
        // one then stays in place.
        if (compare == 0 || buffer.frameCount < compare || overlap.capacity < compareBytes) return;
        std::memcpy(overlap.data.data(), buffer.Valid() + buffer.length - compareBytes, compareBytes);
        overlap.startFrame = buffer.startFrame + buffer.frameCount - compare;
        overlap.frameCount = compare;
        overlap.length = compareBytes;
        overlap.startOffset = 0;
        overlap.status = 1;
    };

    if (!align) {
        // A silent overlap cannot be found again: the piece is read where it was asked for.
        if (!ReadSectors(record, buffer)) return false;
        keepOverlap();
        return true;
    }

    const std::uint32_t roomFrames = buffer.CapacityFrames();
    for (int attempt = 0; attempt <= kRereads; ++attempt) {
        // The first read moves back by the re-read distance; a piece not longer than
        // that is asked for together with it. Re-reads start further back and fill
        // the buffer, so that a drive that is off by more still brings the overlap.
        std::uint32_t back = record.rereadDistance * static_cast<std::uint32_t>(attempt + 1);
        std::uint32_t count = wantedCount;
        if (attempt > 0) count = roomFrames;
        else if (wantedCount <= back) count = wantedCount + back;
        // back is clamped so that the start never goes below frame 0.
        back = std::min(back, wantedStart);
        const std::uint32_t start = wantedStart - back;
        count = std::min(count, roomFrames);
        if (record.leadOut && start < *record.leadOut) count = std::min(count, *record.leadOut - start);

        buffer.startFrame = start;
        buffer.frameCount = count;
        // A failed read or a missing match uses up one of the kRereads + 1 attempts.
        if (!ReadSectors(record, buffer)) continue;
        const auto match = FindOverlap(buffer.data.data(), buffer.length, overlap.data.data(), compareBytes);
        if (!match) continue;
        // offset points just past the found overlap, where frame wantedStart begins in what the
        // drive actually sent.
        const std::uint32_t offset = *match + compareBytes;
        // Whole sectors only, and no further than the piece asked for: what lies
        // beyond it may belong to the next track.
        const std::uint32_t frames = std::min((buffer.length - offset) / kFrameBytes, wantedCount);
        // A match that leaves no whole sector after it gives nothing to return, so the read is
        // tried again from further back.
        if (frames == 0) continue;
        buffer.startOffset = offset;
        buffer.frameCount = frames;
        buffer.length = frames * kFrameBytes;
        // The returned piece starts at wantedStart by construction, though it may hold fewer than
        // wantedCount frames.
        buffer.startFrame = overlap.startFrame + compare;
        keepOverlap();
        return true;
    }
    // On failure the buffer gets back the start and count that were asked for, and holds no valid
    // data.
    buffer.startFrame = wantedStart;
    buffer.frameCount = wantedCount;
    buffer.length = 0;
    buffer.status = 0;
    return false;
}

}  // namespace harkwell
