/*
 * Reads and writes line.dat: three area lists, each a count followed by fixed 44-byte records,
 * with names turned between UTF-8 and Shift-JIS. SerializeAreaLists and ParseAreaLists work on
 * bytes. ReadAreaFile reports how much of the file was taken and why it could not be read.
 * LoadAreaFile just keeps what it can, and SaveAreaFile writes the serialized image whole.
 */
#include "app/AreaFile.h"

#include "common/ErrorReport.h"
#include "common/Files.h"
#include "common/LittleEndian.h"
#include "common/ShiftJis.h"

#include <algorithm>

namespace harkwell {

namespace {

// Start, end and colour take 4 bytes each and the name 32: 12 + 32 = 44.
constexpr std::size_t kRecordSize = 44;
constexpr std::size_t kNameField = 32;

}  // namespace

std::vector<std::uint8_t> SerializeAreaLists(const std::array<const WaveformAreas*, kAreaListCount>& lists)
{
    std::vector<std::uint8_t> bytes;
    for (const WaveformAreas* list : lists) {
        // A null list is written as count 0, so the file always holds all three counts.
        const std::size_t count = list ? list->size() : 0;
        AppendLe32(bytes, static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const WaveformArea& area = (*list)[i];
            AppendLe32(bytes, area.start);
            AppendLe32(bytes, area.end);
            AppendLe32(bytes, area.colour);
            const std::string name = Utf8ToShiftJis(area.name);
            // The name is cut to at most 31 Shift-JIS bytes, and resize zero-fills the field, so
            // the 32-byte field always ends in a zero.
            const std::string_view cut = CutShiftJis(name, kNameField - 1);
            const std::size_t at = bytes.size();
            bytes.resize(at + kNameField, 0);
            std::copy(cut.begin(), cut.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    return bytes;
}

bool ParseAreaLists(std::span<const std::uint8_t> bytes, AreaLists& lists)
{
    bool intact = true;
    std::size_t at = 0;
    for (WaveformAreas& list : lists) {
        list.Clear();
        // Each step of `at` is checked against the size first, so `at` never passes the size and
        // this unsigned difference cannot wrap. Lists not reached before the bytes run out are not
        // cleared here.
        if (bytes.size() - at < 4) return false;
        // The count is read as signed: stored bytes of 0xFFFFFFFF give -1, read as no records and
        // marked not intact.
        auto count = static_cast<std::int32_t>(ReadLe32(&bytes[at]));
        at += 4;
        if (count < 0) {
            intact = false;
            count = 0;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            if (bytes.size() - at < kRecordSize) return false;
            const std::uint8_t* record = &bytes[at];
            at += kRecordSize;
            const auto start = static_cast<std::int32_t>(ReadLe32(record));
            const auto end = static_cast<std::int32_t>(ReadLe32(record + 4));
            const auto* name = reinterpret_cast<const char*>(record + 12);
            // The name runs to its first zero byte, or the whole 32 bytes when there is none.
            const std::string_view field(name, static_cast<std::size_t>(std::find(name, name + kNameField, '\0') - name));
            const std::string_view shiftJis = CutShiftJis(field, kNameField - 1);
            // An area past the list's capacity is dropped, but its 44 bytes were already passed,
            // so the next record still lines up.
            const bool usable = start >= 0 && end >= start && list.size() < WaveformAreas::kMaxAreas;
            // A name cut shorter than its field (32 bytes with no zero, or a cut at a character)
            // marks the file not intact, though the area is still kept.
            if (!usable || shiftJis.size() != field.size()) intact = false;
            // A usable area always fits: the list's capacity was checked.
            if (usable)
                (void)list.Add(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), ReadLe32(record + 8),
                         ShiftJisToUtf8(shiftJis));
        }
    }
    // Bytes left after the third list also make the read not intact.
    return intact && at == bytes.size();
}

AreaFileRead ReadAreaFile(MessageSink& sink, const std::string& path)
{
    AreaFileRead result;
    std::string cause;
    FilePtr file = OpenForReading(path, &cause);
    if (!file) {
        // An open failure on a file that exists is Unreadable with its cause; a path with no file
        // stays Missing with empty lists.
        if (FileExists(path)) {
            result.read = ReadExtent::Unreadable;
            result.cause = FileDetail(path, cause);
        }
        return result;
    }
    std::vector<std::uint8_t> buffer(kWorkBufferSize);
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file.get());
    // A read that fills the whole buffer is taken as too large: it is reported, and the result is
    // InPart even if parsing succeeded.
    const bool full = count == buffer.size();
    if (full) ReportGeneralError(sink, GeneralError::DataSizeTooLarge);
    // Whatever could be taken from a damaged file is kept; the rest stays empty.
    const bool intact = ParseAreaLists(std::span(buffer.data(), count), result.lists);
    result.read = intact && !full ? ReadExtent::Whole : ReadExtent::InPart;
    return result;
}

AreaLists LoadAreaFile(MessageSink& sink, const std::string& path)
{
    AreaLists lists;
    // A missing file means no areas; something that is not a file is reported by the reader.
    if (!CanOpenFile(path) && NotRegularFileCause(path).empty()) return lists;
    std::vector<std::uint8_t> buffer(kWorkBufferSize);
    std::size_t count = 0;
    // Whatever could be taken from a damaged file is kept; the rest stays empty.
    if (ReadFileUpTo(sink, path, buffer, count)) (void)ParseAreaLists(std::span(buffer.data(), count), lists);
    return lists;
}

std::size_t AreaCount(const AreaLists& lists)
{
    std::size_t count = 0;
    for (const WaveformAreas& list : lists) count += list.size();
    return count;
}

bool SaveAreaFile(MessageSink& sink, const std::string& path,
                  const std::array<const WaveformAreas*, kAreaListCount>& lists)
{
    return WriteWholeFile(sink, path, SerializeAreaLists(lists));
}

}  // namespace harkwell
