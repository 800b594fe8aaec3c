/*
 * Keeps the areas of the two panel lists grouped by the stretch (owner) they belong to, so that a
 * panel shows only the areas of its current stretch. ShowStretch moves a panel's shown areas into
 * kept_ and returns those stored for the new owner. WorkAreas flattens kept and shown areas, each
 * with its owner, for the work file. Both Restore overloads rebuild shown_ and kept_ through
 * Place, which clears them first; the second matches line.dat's areas against the work file before
 * placing.
 */
#include "app/AreaOwners.h"

#include "areas/AreaColours.h"
#include "common/ShiftJis.h"

#include <algorithm>

namespace harkwell {

namespace {

WorkArea ToWork(const WaveformArea& area, std::optional<AreaOwner> owner)
{
    WorkArea work;
    work.start = area.start;
    work.end = area.end;
    work.colour = area.colour;
    work.name = area.name;
    work.owner = owner;
    return work;
}

WaveformArea ToShown(const WorkArea& area) { return {area.start, area.end, area.colour, area.name}; }

// Whether two names are one in line.dat's name field.
bool SameStoredName(const std::string& a, const std::string& b)
{
    const std::string first = Utf8ToShiftJis(a);
    const std::string second = Utf8ToShiftJis(b);
    // Names are compared as line.dat stores them: converted to Shift-JIS and cut to kMaxNameBytes,
    // so two names that differ only past the cut count as one.
    return CutShiftJis(first, WaveformAreas::kMaxNameBytes) == CutShiftJis(second, WaveformAreas::kMaxNameBytes);
}

// The stretch of the current area of a list whose frames count from `origin`, in frames of the tune.
std::optional<AreaOwner> CurrentStretch(const std::vector<WaveformArea>& areas, std::uint32_t origin)
{
    // The search runs from the back, so the last area in the current colour decides the stretch.
    const auto current = std::find_if(areas.rbegin(), areas.rend(),
                                      [](const WaveformArea& area) { return area.colour == kCurrentColour; });
    if (current == areas.rend()) return std::nullopt;
    const auto inTune = [origin](std::uint32_t frame) {
        // The sum is taken in 64 bits and capped: origin 4,294,967,000 plus frame 1,000 gives
        // UINT32_MAX instead of wrapping to a small frame.
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{origin} + frame, UINT32_MAX));
    };
    return AreaOwner{inTune(current->start), inTune(current->end)};
}

}  // namespace

std::vector<WaveformArea> AreaOwners::ShowStretch(std::size_t list, AreaOwner owner, const WaveformAreas& shown)
{
    std::optional<AreaOwner>& current = shown_.at(list);
    // Showing the same stretch again returns the shown areas unchanged and keeps nothing.
    if (current == owner) return {shown.begin(), shown.end()};
    std::vector<WaveformArea> next;
    // Areas shown under a known owner are set aside for that owner. Before any owner, they carry
    // over into the new stretch's list.
    if (current) {
        for (const WaveformArea& area : shown) Keep(list, *current, area);
    } else {
        next.assign(shown.begin(), shown.end());
    }
    std::vector<Kept>& kept = kept_.at(list);
    // The areas kept for the new owner follow any carried ones, and their entry is erased so that
    // they are not held twice.
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& entry) { return entry.owner == owner; });
    if (found != kept.end()) {
        next.insert(next.end(), found->areas.begin(), found->areas.end());
        kept.erase(found);
    }
    current = owner;
    return next;
}

void AreaOwners::Keep(std::size_t list, const AreaOwner& owner, WaveformArea area)
{
    std::vector<Kept>& kept = kept_.at(list);
    auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& entry) { return entry.owner == owner; });
    // An owner with nothing kept yet gets a new entry at the end.
    if (found == kept.end()) found = kept.insert(kept.end(), Kept{owner, {}});
    found->areas.push_back(std::move(area));
}

WorkAreaLists AreaOwners::WorkAreas(const std::array<const WaveformAreas*, kAreaListCount>& shown) const
{
    WorkAreaLists work;
    for (std::size_t list = 0; list < kAreaListCount; ++list) {
        for (const Kept& entry : kept_[list])
            for (const WaveformArea& area : entry.areas) work[list].push_back(ToWork(area, entry.owner));
        if (shown[list] == nullptr) continue;
        // The tune's list carries no owner; a panel's shown areas take the stretch it shows, which
        // may be none.
        const std::optional<AreaOwner> owner = list == 0 ? std::nullopt : shown_[list];
        for (const WaveformArea& area : *shown[list]) work[list].push_back(ToWork(area, owner));
    }
    return work;
}

ShownAreaLists AreaOwners::Restore(const WorkAreaLists& work)
{
    std::array<std::vector<Placed>, kAreaListCount> lists;
    for (std::size_t list = 0; list < kAreaListCount; ++list)
        for (const WorkArea& area : work[list]) lists[list].push_back({area, false});
    return Place(lists, {});
}

ShownAreaLists AreaOwners::Restore(const AreaLists& file, const WorkAreaLists& work)
{
    std::array<std::vector<Placed>, kAreaListCount> lists;
    // line.dat holds the lists as shown: their owners say which stretch was.
    std::array<std::optional<AreaOwner>, kAreaListCount> shownOwners;
    for (std::size_t list = 0; list < kAreaListCount; ++list) {
        std::vector<bool> taken(work[list].size(), false);
        for (const WaveformArea& area : file[list]) {
            Placed placed{ToWork(area, std::nullopt), false};
            for (std::size_t i = 0; i < work[list].size(); ++i) {
                const WorkArea& kept = work[list][i];
                // A match needs equal frames, equal colour and the same stored name. `taken` stops
                // one work area from matching two of line.dat's.
                if (taken[i] || kept.start != area.start || kept.end != area.end || kept.colour != area.colour ||
                    !SameStoredName(kept.name, area.name))
                    continue;
                taken[i] = true;
                // The work file's name is used, since line.dat's may have been cut to fit its
                // field.
                placed.area.name = kept.name;
                placed.area.owner = kept.owner;
                // The first matched owner decides which stretch the panel showed.
                if (!shownOwners[list]) shownOwners[list] = kept.owner;
                break;
            }
            lists[list].push_back(std::move(placed));
        }
        // The tune's list is line.dat's alone; the panels' keep the other stretches' areas.
        if (list == 0) continue;
        for (std::size_t i = 0; i < work[list].size(); ++i)
            if (!taken[i] && work[list][i].owner) lists[list].push_back({work[list][i], true});
    }
    return Place(lists, shownOwners);
}

ShownAreaLists AreaOwners::Place(const std::array<std::vector<Placed>, kAreaListCount>& lists,
                                 const std::array<std::optional<AreaOwner>, kAreaListCount>& shownOwners)
{
    ShownAreaLists shown;
    // Everything held before is dropped: the placed lists are the whole state from here.
    shown_ = {};
    kept_ = {};
    for (const Placed& placed : lists[0]) shown[0].push_back(ToShown(placed.area));
    // Unless the areas say whose they are, the panel showed the stretch that
    // was current in the list before.
    std::optional<AreaOwner> owner = CurrentStretch(shown[0], 0);
    for (std::size_t list = 1; list < kAreaListCount; ++list) {
        if (shownOwners[list]) owner = shownOwners[list];
        shown_[list] = owner;
        for (const Placed& placed : lists[list]) {
            const WorkArea& area = placed.area;
            // An area of another stretch is kept. One of the shown stretch or of none is shown,
            // unless only the work file had it.
            if (area.owner && area.owner != owner) {
                Keep(list, *area.owner, ToShown(area));
            } else if (!placed.fromFileOnly) {
                // Areas of no known stretch stay with the one shown.
                shown[list].push_back(ToShown(area));
            }
        }
        // The next panel's stretch is this list's current area, moved by this stretch's start
        // because panel frames count from it. With a start of 48000, a current area of 100..200
        // gives 48100..48200. With no owner or no current area, the next list has none unless
        // line.dat named one.
        owner = owner ? CurrentStretch(shown[list], owner->start) : std::nullopt;
    }
    return shown;
}

}  // namespace harkwell
