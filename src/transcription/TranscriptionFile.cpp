/*
 * Reads, checks and writes the JSON work file of one tune, and finds the file that belongs to a
 * tune. Loading runs OpenTuneWork, then TuneContentKey and WorkFileName, then ReadWorkFile,
 * LoadWorkFile, TranscriptionFromJson and ReadDocument. Each member reader throws Untrusted on the
 * first bad member, and TranscriptionFromJson catches it once, so one refusal names one member.
 * Saving runs SaveTuneWork, WriteWorkFile and WorkFileJson; the built document is read back before
 * anything is written. Members the readers do not know go into each object's `unknown` and are
 * written back with it.
 */
#include "transcription/TranscriptionFile.h"

#include "common/BrokenCopy.h"
#include "common/ErrorReport.h"
#include "common/Files.h"
#include "audio/ListeningChecks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <span>
#include <vector>

namespace harkwell {

namespace {

using Json = nlohmann::ordered_json;

// A work file larger than this is not a work file.
constexpr std::size_t kMaxWorkFileBytes = 64u << 20;
// Upper bound for `sampleRate` on reading; the lower bound is 1.
constexpr std::uint32_t kMaxSampleRate = 1'000'000;
// Size of the block hashed from the start and from the end of the tune for its content key.
constexpr std::size_t kKeyBlock = 1u << 20;
// Most bytes of the tune's file name kept at the front of its work file name.
constexpr std::size_t kMaxStemBytes = 160;

// What makes a member untrustworthy: thrown while reading a document, caught
// once, and told as "member: reason".
struct Untrusted {
    // The whole message, already in the form "member: reason".
    std::string cause;
};

// Never returns, so a reader can use a value unchecked on the line after its Refuse.
[[noreturn]] void Refuse(const std::string& where, const std::string& reason) { throw Untrusted{where + ": " + reason}; }

// Builds the member's path, e.g. ("separators[0]", "start") gives "separators[0].start"; an empty
// `where` gives the bare name for top-level members.
std::string Member(const std::string& where, std::string_view name)
{
    return where.empty() ? std::string(name) : where + "." + std::string(name);
}

// Adds a list index, e.g. ("bars", 2) gives "bars[2]".
std::string Element(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

// Returns a reference into `object`, so the result lives only as long as the document being read.
const Json& Require(const Json& object, const std::string& where, std::string_view name)
{
    const auto found = object.find(name);
    if (found == object.end()) Refuse(Member(where, name), "missing");
    return *found;
}

const Json& RequireObject(const Json& value, const std::string& where)
{
    if (!value.is_object()) Refuse(where, "not an object");
    return value;
}

const Json& RequireArray(const Json& value, const std::string& where)
{
    if (!value.is_array()) Refuse(where, "not a list");
    return value;
}

// The JSON library keeps non-negative integers as unsigned, so both kinds are handled; a number
// above the int64 range would turn negative if read as int64.
std::int64_t Integer(const Json& value, const std::string& where, std::int64_t low, std::int64_t high)
{
    if (!value.is_number_integer()) Refuse(where, "not a whole number");
    bool inRange = false;
    std::int64_t number = 0;
    if (value.is_number_unsigned()) {
        const auto unsignedNumber = value.get<std::uint64_t>();
        // `high >= 0` keeps a negative bound from becoming a huge unsigned one. E.g. 200 against
        // 0..127 fails here and is refused as "200 is outside 0..127".
        inRange = unsignedNumber <= static_cast<std::uint64_t>(high) && high >= 0;
        number = inRange ? static_cast<std::int64_t>(unsignedNumber) : 0;
        inRange = inRange && number >= low;
    } else {
        number = value.get<std::int64_t>();
        inRange = number >= low && number <= high;
    }
    if (!inRange) Refuse(where, value.dump() + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return number;
}

std::string Text(const Json& value, const std::string& where)
{
    if (!value.is_string()) Refuse(where, "not a text");
    return value.get<std::string>();
}

// The members of an object that the reader does not know; null when none.
Json Unknown(const Json& object, std::initializer_list<std::string_view> known)
{
    // Keeps the members in their order; an object with no extras gives null, like a default-made
    // `unknown`, so a read work compares equal to a built one.
    Json rest = Json::object();
    for (const auto& [name, value] : object.items())
        if (std::find(known.begin(), known.end(), name) == known.end()) rest[name] = value;
    return rest.empty() ? Json() : rest;
}

// Reads one separator. `start` is capped at the int32 maximum, though it is stored as uint32.
WorkSeparator ReadSeparator(const Json& value, const std::string& where)
{
    RequireObject(value, where);
    WorkSeparator separator;
    separator.start = static_cast<std::uint32_t>(
        Integer(Require(value, where, "start"), Member(where, "start"), 0, std::numeric_limits<std::int32_t>::max()));
    const std::string time = Text(Require(value, where, "time"), Member(where, "time"));
    const std::optional<int> timeIndex = TimeSignatureFromName(time);
    if (!timeIndex) Refuse(Member(where, "time"), "\"" + time + "\" is not 4/4, 3/4, 2/4 or 6/8");
    separator.time = *timeIndex;
    const std::string base = Text(Require(value, where, "base"), Member(where, "base"));
    const std::optional<int> baseIndex = BaseNoteFromName(base);
    if (!baseIndex) Refuse(Member(where, "base"), "\"" + base + "\" is not eighth, quarter, half or whole");
    separator.base = *baseIndex;
    // A base length of 0 frames or below is refused here, before the bar-length check below.
    separator.baseLength = static_cast<std::int32_t>(Integer(Require(value, where, "baseLength"),
                                                             Member(where, "baseLength"), 1,
                                                             std::numeric_limits<std::int32_t>::max()));
    // A sixteenth of at least one frame: shorter bars cannot be drawn or played.
    if (BarFrames(separator) < SixteenthsPerBar(separator.time))
        Refuse(Member(where, "baseLength"), std::to_string(separator.baseLength) + " frames is too short a note");
    // Members besides these four are kept and written back unchanged.
    separator.unknown = Unknown(value, {"start", "time", "base", "baseLength"});
    return separator;
}

// `sixteenths` is the length of the bar that holds the note, set by its separator's time
// signature.
WrittenNote ReadNote(const Json& value, const std::string& where, int sixteenths)
{
    RequireObject(value, where);
    WrittenNote note;
    note.pos = static_cast<int>(Integer(Require(value, where, "pos"), Member(where, "pos"), 0, sixteenths - 1));
    note.len = static_cast<int>(Integer(Require(value, where, "len"), Member(where, "len"), 1, sixteenths));
    // Each bound alone is not enough: in a 16-sixteenth bar, pos 12 and len 8 are both in range,
    // but 12 + 8 = 20 > 16 is refused.
    if (note.pos + note.len > sixteenths)
        Refuse(where, "ends past the bar of " + std::to_string(sixteenths) + " sixteenths");
    const Json& keys = RequireArray(Require(value, where, "keys"), Member(where, "keys"));
    // A chord has 1 to 8 keys, each 0..127; repeated keys are not refused.
    if (keys.empty() || keys.size() > 8) Refuse(Member(where, "keys"), "a note has 1 to 8 keys");
    for (std::size_t k = 0; k < keys.size(); ++k)
        note.keys.push_back(static_cast<int>(Integer(keys[k], Element(Member(where, "keys"), k), 0, 127)));
    note.unknown = Unknown(value, {"pos", "len", "keys"});
    return note;
}

// The separator in force at a frame.
const WorkSeparator& SeparatorAt(const std::vector<WorkSeparator>& separators, std::uint32_t frame)
{
    // Takes the last separator whose start is at or before the frame. This works because
    // ReadDocument makes starts strictly increasing from 0. E.g. starts 0 and 48000 with frame
    // 50000 give index 1. The list must not be empty.
    std::size_t found = 0;
    for (std::size_t i = 0; i < separators.size(); ++i)
        if (separators[i].start <= frame) found = i;
    return separators[found];
}

// Bars may start at any uint32 frame. The separator in force at the bar's start fixes how many
// sixteenths its notes may use.
WrittenBar ReadBar(const Json& value, const std::string& where, const std::vector<WorkSeparator>& separators)
{
    RequireObject(value, where);
    WrittenBar bar;
    bar.start = static_cast<std::uint32_t>(Integer(Require(value, where, "start"), Member(where, "start"), 0,
                                                   std::numeric_limits<std::uint32_t>::max()));
    const int sixteenths = SixteenthsPerBar(SeparatorAt(separators, bar.start).time);
    const Json& notes = RequireArray(Require(value, where, "notes"), Member(where, "notes"));
    int end = 0;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        const std::string at = Element(Member(where, "notes"), n);
        WrittenNote note = ReadNote(notes[n], at, sixteenths);
        // `end` is where the previous note stops, so touching notes pass and overlaps fail. E.g.
        // pos 0 len 4 sets end 4; a next note at pos 3 is refused, at pos 4 accepted.
        if (note.pos < end) Refuse(at, "begins before the note before it ends");
        end = note.pos + note.len;
        bar.notes.push_back(std::move(note));
    }
    bar.unknown = Unknown(value, {"start", "notes"});
    return bar;
}

// `owned` is true for lists 1 and 2. Only those lists read an `owner`; in list 0 an `owner` member
// is left to `unknown` and is written back as it came.
WorkArea ReadArea(const Json& value, const std::string& where, bool owned)
{
    RequireObject(value, where);
    constexpr std::int64_t kFrameLimit = std::numeric_limits<std::uint32_t>::max();
    WorkArea area;
    area.start = static_cast<std::uint32_t>(Integer(Require(value, where, "start"), Member(where, "start"), 0, kFrameLimit));
    area.end = static_cast<std::uint32_t>(Integer(Require(value, where, "end"), Member(where, "end"), 0, kFrameLimit));
    // An empty area, with end equal to start, is accepted.
    if (area.end < area.start) Refuse(where, "ends before it starts");
    // Only the low 24 bits may be set, matching the 0x00BBGGRR form.
    area.colour = static_cast<std::uint32_t>(Integer(Require(value, where, "colour"), Member(where, "colour"), 0, 0xFFFFFF));
    area.name = Text(Require(value, where, "name"), Member(where, "name"));
    if (const auto owner = value.find("owner"); owner != value.end() && owned) {
        const std::string at = Member(where, "owner");
        RequireObject(*owner, at);
        AreaOwner held;
        held.start = static_cast<std::uint32_t>(Integer(Require(*owner, at, "start"), Member(at, "start"), 0, kFrameLimit));
        held.end = static_cast<std::uint32_t>(Integer(Require(*owner, at, "end"), Member(at, "end"), 0, kFrameLimit));
        area.owner = held;
    }
    // The known set differs so that an unowned area's `owner` is kept among its unknown members.
    area.unknown = owned ? Unknown(value, {"start", "end", "colour", "name", "owner"})
                         : Unknown(value, {"start", "end", "colour", "name"});
    return area;
}

// A whole number of a small range, or none: a huge unsigned number is not
// taken round to a negative one.
std::optional<long long> SmallWholeNumber(const Json& value)
{
    // Signed numbers of any size pass through; the listening checks then decide if the number is
    // usable.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() > 1000 ? std::nullopt : std::optional<long long>(value.get<long long>());
    if (value.is_number_integer()) return value.get<long long>();
    return std::nullopt;
}

// The listening settings of the work. A value of no use is no reason to
// refuse the tune's work: it falls back to its default, and is named.
WorkListening ReadListening(const Json& value, std::vector<std::string>& fallbacks)
{
    // Every member is optional. A missing one keeps its default silently; an unusable one keeps
    // its default and is recorded. If the whole value is not an object, all defaults are used and
    // nothing of it is kept.
    WorkListening kept;
    ListeningSettings& settings = kept.settings;
    // Records e.g. `listening.loop: "yes"`, with the value as found in the file.
    const auto fallBack = [&fallbacks](std::string_view name, const Json& held) {
        fallbacks.push_back("listening." + std::string(name) + ": " + held.dump());
    };
    if (!value.is_object()) {
        fallbacks.push_back("listening: not an object");
        return kept;
    }
    if (const auto engine = value.find("engine"); engine != value.end()) {
        const std::optional<StretchEngine> known =
            engine->is_string() ? listening::EngineFromName(engine->get<std::string>()) : std::nullopt;
        if (known) settings.engine = *known; else fallBack("engine", *engine);
    }
    if (const auto loop = value.find("loop"); loop != value.end()) {
        if (loop->is_boolean()) settings.loop = loop->get<bool>(); else fallBack("loop", *loop);
    }
    if (const auto gap = value.find("loopGap"); gap != value.end()) {
        // Any JSON number counts, integers included, and is read as a double.
        if (gap->is_number() && listening::IsLoopGap(gap->get<double>())) settings.loopGapSeconds = gap->get<double>();
        else fallBack("loopGap", *gap);
    }
    if (const auto semitones = value.find("semitones"); semitones != value.end()) {
        if (const auto number = SmallWholeNumber(*semitones); number && listening::IsSemitones(*number))
            settings.transposeSemitones = static_cast<int>(*number);
        else
            fallBack("semitones", *semitones);
    }
    if (const auto cents = value.find("cents"); cents != value.end()) {
        if (const auto number = SmallWholeNumber(*cents); number && listening::IsCents(*number))
            settings.transposeCents = static_cast<int>(*number);
        else
            fallBack("cents", *cents);
    }
    if (const auto a4 = value.find("a4"); a4 != value.end()) {
        if (a4->is_number() && listening::IsTuning(a4->get<double>())) settings.tuningA4Hz = a4->get<double>();
        else fallBack("a4", *a4);
    }
    kept.unknown = Unknown(value, {"engine", "loop", "loopGap", "semitones", "cents", "a4"});
    return kept;
}

// Starts from the kept unknown members and sets ours over them. Fallbacks are not written, so the
// next save replaces the unusable values with the defaults in use.
Json ListeningJson(const WorkListening& kept)
{
    const ListeningSettings& settings = kept.settings;
    Json object = kept.unknown.is_object() ? kept.unknown : Json::object();
    object["engine"] = std::string(listening::EngineName(settings.engine));
    object["loop"] = settings.loop;
    object["loopGap"] = settings.loopGapSeconds;
    object["semitones"] = settings.transposeSemitones;
    object["cents"] = settings.transposeCents;
    object["a4"] = settings.tuningA4Hz;
    return object;
}

// Reads in a fixed order. Separators come before bars, because each bar's note limits depend on
// them. Required members come before the optional ones.
Transcription ReadDocument(const Json& document)
{
    RequireObject(document, "the file");
    Transcription work;
    // Any version from 1 up to this program's is accepted; only newer ones are refused.
    const std::int64_t version = Integer(Require(document, "", "harkwell"), "harkwell", 1,
                                         std::numeric_limits<std::int32_t>::max());
    if (version > kWorkFileVersion)
        Refuse("harkwell", "version " + std::to_string(version) + " is newer than this program reads");
    work.sampleRate =
        static_cast<std::uint32_t>(Integer(Require(document, "", "sampleRate"), "sampleRate", 1, kMaxSampleRate));
    work.instrument = static_cast<int>(Integer(Require(document, "", "instrument"), "instrument", 0, 127));

    const Json& separators = RequireArray(Require(document, "", "separators"), "separators");
    // The count is bounded by the table's capacity, so SeparatorsToTable does not drop any
    // separator of a read work.
    if (separators.empty() || separators.size() > static_cast<std::size_t>(kMaxSeparators))
        Refuse("separators", "there are 1 to " + std::to_string(kMaxSeparators) + " separators");
    // A default Transcription holds one default separator, which must not stay in front of the
    // file's.
    work.separators.clear();
    for (std::size_t i = 0; i < separators.size(); ++i) {
        WorkSeparator separator = ReadSeparator(separators[i], Element("separators", i));
        // A first separator at frame 0 and strictly rising starts mean SeparatorAt always finds
        // one in force.
        if (i == 0 && separator.start != 0) Refuse("separators[0].start", "the first separator starts at frame 0");
        if (i > 0 && separator.start <= work.separators.back().start)
            Refuse(Element("separators", i) + ".start", "starts do not increase");
        work.separators.push_back(std::move(separator));
    }

    const Json& bars = RequireArray(Require(document, "", "bars"), "bars");
    for (std::size_t i = 0; i < bars.size(); ++i) {
        WrittenBar bar = ReadBar(bars[i], Element("bars", i), work.separators);
        // Strictly rising starts match the order `bars` keeps and exclude two bars at one frame.
        if (!work.bars.empty() && bar.start <= work.bars.back().start)
            Refuse(Element("bars", i) + ".start", "bars are not in the order of their starts, or two share one");
        work.bars.push_back(std::move(bar));
    }

    // Optional members: when absent, the defaults of Transcription remain.
    if (const auto path = document.find("tunePath"); path != document.end()) work.tunePath = Text(*path, "tunePath");
    if (const auto frames = document.find("frames"); frames != document.end())
        work.frames = static_cast<std::uint64_t>(Integer(*frames, "frames", 0, std::numeric_limits<std::uint32_t>::max()));
    if (const auto key = document.find("contentKey"); key != document.end()) work.contentKey = Text(*key, "contentKey");
    // A speed that is not a number, not finite, or not above 0 refuses the whole file. A positive
    // speed the controls reject only falls back to 1.0 and is recorded.
    if (const auto speed = document.find("speed"); speed != document.end()) {
        if (!speed->is_number() || !std::isfinite(speed->get<double>()) || speed->get<double>() <= 0)
            Refuse("speed", "not a positive number");
        // A speed the controls cannot show is played at the standard one.
        if (listening::IsSpeed(speed->get<double>()))
            work.speed = speed->get<double>();
        else
            work.listening.fallbacks.push_back("speed: " + speed->dump());
    }
    if (const auto kept = document.find("listening"); kept != document.end()) {
        // A speed fallback may already be recorded here. ReadListening builds a new WorkListening,
        // so the list is moved out and handed back to be kept.
        std::vector<std::string> fallbacks = std::move(work.listening.fallbacks);
        work.listening = ReadListening(*kept, fallbacks);
        work.listening.fallbacks = std::move(fallbacks);
    }
    // A list that is absent is left empty; lists after the first are read with owners.
    if (const auto areas = document.find("areas"); areas != document.end()) {
        RequireObject(*areas, "areas");
        for (std::size_t list = 0; list < kWorkAreaLists; ++list) {
            const auto found = areas->find(kWorkAreaListNames[list]);
            if (found == areas->end()) continue;
            const std::string where = Member("areas", kWorkAreaListNames[list]);
            RequireArray(*found, where);
            for (std::size_t a = 0; a < found->size(); ++a)
                work.areas[list].push_back(ReadArea((*found)[a], Element(where, a), list > 0));
        }
    }
    // Every member read above is listed, so only foreign members are carried in `unknown`.
    work.unknown = Unknown(document, {"harkwell", "sampleRate", "instrument", "separators", "bars", "tunePath",
                                      "frames", "contentKey", "speed", "listening", "areas"});
    return work;
}

// The owner is written only when it was read, i.e. only for lists 1 and 2.
Json AreaJson(const WorkArea& area)
{
    Json object = area.unknown.is_object() ? area.unknown : Json::object();
    object["start"] = area.start;
    object["end"] = area.end;
    object["colour"] = area.colour;
    object["name"] = area.name;
    if (area.owner) object["owner"] = Json{{"start", area.owner->start}, {"end", area.owner->end}};
    return object;
}

// The unknown members first, then ours in a fixed order over them.
Json Base(const Json& unknown) { return unknown.is_object() ? unknown : Json::object(); }

// Renames a refused file out of the way; the new name, or empty when it could not go.
std::string SetAside(const std::string& path, std::string& failure)
{
    // BrokenFileName picks a name not yet in use. When the rename fails, `failure` holds the
    // reason and the result is empty.
    const std::string aside = BrokenFileName(path);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        failure = FileDetail(path, std::strerror(errno));
        return {};
    }
    return aside;
}

std::string FileNameOf(std::string_view path)
{
    // Only '/' counts as a separator; a path without one is returned whole.
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The first `limit` bytes of a UTF-8 text, never half a character.
std::string CutUtf8(const std::string& text, std::size_t limit)
{
    // Backs up over continuation bytes (10xxxxxx) so the cut falls before a lead byte. E.g. limit
    // 160 with a three-byte character at bytes 158..160: text[160] and text[159] are
    // continuations, so 158 bytes are kept.
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// One FNV-1a pass over the bytes with the 64-bit prime. The previous hash is passed in, so several
// spans chain into one value.
std::uint64_t Fnv1a(std::uint64_t hash, std::span<const unsigned char> bytes)
{
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

// Writes every member on each save, including all three area lists even when empty. Nested objects
// start from their unknown members, with ours set over them.
Json WorkFileJson(const Transcription& work)
{
    Json document = Json::object();
    document["harkwell"] = kWorkFileVersion;
    document["sampleRate"] = work.sampleRate;
    document["instrument"] = work.instrument;
    Json separators = Json::array();
    for (const WorkSeparator& separator : work.separators) {
        Json object = Base(separator.unknown);
        object["start"] = separator.start;
        object["time"] = std::string(TimeSignatureName(separator.time));
        object["base"] = std::string(BaseNoteName(separator.base));
        object["baseLength"] = separator.baseLength;
        separators.push_back(std::move(object));
    }
    document["separators"] = std::move(separators);
    Json bars = Json::array();
    for (const WrittenBar& bar : work.bars) {
        Json object = Base(bar.unknown);
        object["start"] = bar.start;
        Json notes = Json::array();
        for (const WrittenNote& note : bar.notes) {
            Json noteObject = Base(note.unknown);
            noteObject["pos"] = note.pos;
            noteObject["len"] = note.len;
            // Written as a JSON array of the MIDI numbers.
            noteObject["keys"] = note.keys;
            notes.push_back(std::move(noteObject));
        }
        object["notes"] = std::move(notes);
        bars.push_back(std::move(object));
    }
    document["bars"] = std::move(bars);
    document["tunePath"] = work.tunePath;
    document["frames"] = work.frames;
    document["contentKey"] = work.contentKey;
    document["speed"] = work.speed;
    document["listening"] = ListeningJson(work.listening);
    Json areas = Json::object();
    for (std::size_t list = 0; list < kWorkAreaLists; ++list) {
        Json entries = Json::array();
        for (const WorkArea& area : work.areas[list]) entries.push_back(AreaJson(area));
        areas[std::string(kWorkAreaListNames[list])] = std::move(entries);
    }
    document["areas"] = std::move(areas);
    // Members of later versions or other programs come after ours, as they were.
    const Json unknown = Base(work.unknown);
    // A name this program already wrote wins over a kept one of the same name.
    for (const auto& [name, value] : unknown.items())
        if (!document.contains(name)) document[name] = value;
    return document;
}

// Also catches the JSON library's own errors, e.g. a type error while reading, so no exception
// from either source escapes.
std::optional<Transcription> TranscriptionFromJson(const Json& document, std::string& cause)
{
    try {
        return ReadDocument(document);
    } catch (const Untrusted& untrusted) {
        cause = untrusted.cause;
    } catch (const nlohmann::json::exception& error) {
        cause = error.what();
    }
    return std::nullopt;
}

// The name is stamped with the current time; if that name exists, numbers from 2 up are tried
// until one is free.
std::string BrokenFileName(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::string name = harkwell::BrokenFileName(path, now);
    for (int n = 2; FileExists(name); ++n) name = harkwell::BrokenFileName(path, now, n);
    return name;
}

// An empty `cause` means "fine so far"; each check runs only while it stays empty, and the first
// reason found is the one reported.
std::optional<Transcription> LoadWorkFile(const std::string& path, std::string& cause)
{
    cause = NotRegularFileCause(path);
    if (cause.empty() && !FileExists(path)) cause = "there is no such file";
    std::string text;
    if (cause.empty()) {
        FilePtr file = OpenForReading(path, &cause);
        if (file) {
            char block[65536];
            std::size_t count = 0;
            // Stops reading once the text has passed the limit, so at most one block beyond it is
            // held before the file is refused.
            while ((count = std::fread(block, 1, sizeof block, file.get())) > 0 && text.size() <= kMaxWorkFileBytes)
                text.append(block, count);
            // errno may be 0 after a failed read, so EIO stands in for a reason.
            if (std::ferror(file.get()) != 0)
                cause = std::strerror(errno != 0 ? errno : EIO);
            else if (text.size() > kMaxWorkFileBytes)
                cause = "larger than a work file can be";
        } else if (cause.empty()) {
            cause = "cannot be opened";
        }
    }
    if (!cause.empty()) return std::nullopt;
    try {
        // Syntax errors give the byte offset; every check after parsing reports through
        // TranscriptionFromJson.
        return TranscriptionFromJson(Json::parse(text), cause);
    } catch (const nlohmann::json::parse_error& error) {
        cause = "not valid JSON (at byte " + std::to_string(error.byte) + ")";
    }
    return std::nullopt;
}

// Three outcomes: nothing there, read, or refused and set aside. The rest of the work always goes
// on.
WorkFileRead ReadWorkFile(const std::string& path, MessageSink& sink)
{
    WorkFileRead result;
    // A missing file is the normal case for a new tune: the default result comes back with no
    // message. A path that exists but is not a regular file goes on and is refused.
    if (NotRegularFileCause(path).empty() && !FileExists(path)) return result;
    std::string cause;
    if (std::optional<Transcription> work = LoadWorkFile(path, cause)) {
        result.state = WorkFileState::Read;
        result.work = std::move(*work);
        if (!result.work.listening.fallbacks.empty()) {
            std::string named;
            for (const std::string& fallback : result.work.listening.fallbacks)
                named += (named.empty() ? "" : ", ") + fallback;
            ShowPlainMessage(sink, "Listening settings of the tune's work file are of no use and take their defaults [" +
                                       FileDetail(path, named) + "]");
        }
        return result;
    }

    result.state = WorkFileState::Refused;
    std::string failure;
    // A refused file is moved aside so the next save does not overwrite it.
    result.setAside = SetAside(path, failure);
    std::string message = "The tune's work file cannot be trusted and is not used [" + FileDetail(path, cause) + "]. ";
    if (!result.setAside.empty())
        message += "It was set aside as " + result.setAside + "; the work starts afresh.";
    else
        message += "It could not be set aside [" + failure + "]; it is kept as it is and the work starts afresh.";
    ShowPlainMessage(sink, message);
    return result;
}

// Reads back the document it built with the same reader. A work this program could not load again
// is not written, and the file on disk stays as it was.
bool WriteWorkFile(const std::string& path, const Transcription& work, MessageSink& sink)
{
    const Json document = WorkFileJson(work);
    std::string cause;
    if (!TranscriptionFromJson(document, cause)) {
        ShowPlainMessage(sink, "The tune's work is not saved, as it would not be read again [" +
                                   FileDetail(path, cause) + "]");
        return false;
    }
    // Tab indentation, one tab per level, with a final newline.
    const std::string text = document.dump(1, '\t') + "\n";
    return WriteWholeFile(sink, path,
                          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The key comes from the file size and the first and last kKeyBlock bytes, not the whole file.
// E.g. a 3 MiB file hashes its size, then bytes 0..1 MiB, then 2..3 MiB. A file up to 1 MiB is
// hashed twice over from 0.
std::optional<std::string> TuneContentKey(const std::string& tunePath, std::string* cause)
{
    std::string why;
    FilePtr file = OpenForReading(tunePath, &why);
    const auto fail = [&](std::string reason) -> std::optional<std::string> {
        if (cause != nullptr) *cause = FileDetail(tunePath, reason.empty() ? "cannot be opened" : reason);
        return std::nullopt;
    };
    if (!file) return fail(why);
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return fail(std::strerror(errno));
    const long end = std::ftell(file.get());
    if (end < 0) return fail(std::strerror(errno));
    const auto size = static_cast<std::uint64_t>(end);

    std::uint64_t hash = 0xcbf29ce484222325ULL;
    unsigned char sizeBytes[8];
    // The size goes in low byte first, so the key does not depend on the machine's byte order.
    for (std::size_t i = 0; i < 8; ++i) sizeBytes[i] = static_cast<unsigned char>(size >> (8 * i));
    hash = Fnv1a(hash, sizeBytes);

    std::vector<unsigned char> block(kKeyBlock);
    const auto hashBlock = [&](std::uint64_t from) -> bool {
        if (std::fseek(file.get(), static_cast<long>(from), SEEK_SET) != 0) return false;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kKeyBlock, size - from));
        if (std::fread(block.data(), 1, want, file.get()) != want) return false;
        hash = Fnv1a(hash, std::span(block.data(), want));
        return true;
    };
    // A short read with no stream error means the file shrank or ended before its reported size.
    if (!hashBlock(0) || !hashBlock(size > kKeyBlock ? size - kKeyBlock : 0))
        return fail(std::ferror(file.get()) != 0 ? std::strerror(errno != 0 ? errno : EIO) : "ends early");

    char text[17];
    // 16 lowercase hex digits, zero-padded.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text);
}

// An empty settings folder gives a relative "work"; a trailing slash is not doubled.
std::string WorkFolder(const std::string& settingsFolder)
{
    if (settingsFolder.empty()) return "work";
    return settingsFolder.back() == '/' ? settingsFolder + "work" : settingsFolder + "/work";
}

// E.g. "/music/song.wav" with key K gives "song.wav.K.json". A path ending in '/' has an empty
// stem and uses "tune" instead.
std::string WorkFileName(std::string_view tunePath, std::string_view contentKey)
{
    std::string stem = CutUtf8(FileNameOf(tunePath), kMaxStemBytes);
    if (stem.empty()) stem = "tune";
    return stem + "." + std::string(contentKey) + ".json";
}

// If the tune cannot be hashed, the work holds only the tune path and `path` stays empty, so
// SaveTuneWork refuses to save it.
TuneWorkFile OpenTuneWork(const std::string& settingsFolder, const std::string& tunePath, MessageSink& sink)
{
    TuneWorkFile result;
    std::string cause;
    const std::optional<std::string> key = TuneContentKey(tunePath, &cause);
    if (!key) {
        ShowPlainMessage(sink, "The tune's work cannot be found, as the tune cannot be read [" + cause + "]");
        result.work.tunePath = tunePath;
        return result;
    }
    const std::string folder = WorkFolder(settingsFolder);
    result.path = folder + "/" + WorkFileName(tunePath, *key);

    std::string moved;
    // The folder is searched only when nothing is at the expected name. A missing folder gives an
    // error code and no entries, not an exception.
    if (!FileExists(result.path) && NotRegularFileCause(result.path).empty()) {
        // A tune moved or renamed keeps its work: the newest file of its key.
        const std::string ending = "." + *key + ".json";
        std::error_code error;
        std::filesystem::file_time_type newest{};
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            std::error_code kindError;
            if (name.size() <= ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0 ||
                !entry.is_regular_file(kindError))
                continue;
            const auto written = entry.last_write_time(kindError);
            // The first match is always taken, and later ones replace it only when newer.
            if (moved.empty() || written > newest) {
                moved = entry.path().string();
                newest = written;
            }
        }
    }

    WorkFileRead read = ReadWorkFile(moved.empty() ? result.path : moved, sink);
    result.state = read.state;
    // The work is stale when it was found under another name, or when its stored path or key
    // differ from the tune's.
    const bool stale = read.state == WorkFileState::Read && (!moved.empty() || read.work.tunePath != tunePath ||
                                                             read.work.contentKey != *key);
    if (read.state == WorkFileState::Read) result.work = std::move(read.work);
    result.work.tunePath = tunePath;
    result.work.contentKey = *key;
    // The work follows the tune: the new path inside, under the tune's new name.
    if (stale && SaveTuneWork(result, sink) && !moved.empty()) std::remove(moved.c_str());
    return result;
}

bool SaveTuneWork(const TuneWorkFile& tuneWork, MessageSink& sink)
{
    // A work with no path, e.g. of a tune that could not be read, is never saved.
    if (tuneWork.path.empty()) return false;
    const auto slash = tuneWork.path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        std::error_code error;
        // Errors here are ignored; the write that follows reports any failure.
        std::filesystem::create_directories(tuneWork.path.substr(0, slash), error);
    }
    return WriteWorkFile(tuneWork.path, tuneWork.work, sink);
}

}  // namespace harkwell
