#pragma once

#include "app/AreaFile.h"
#include "audio/WaveformAreas.h"
#include "transcription/Transcription.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace harkwell {

// The area lists as the tune's work file keeps them, and as the pictures show them.
using WorkAreaLists = std::array<std::vector<WorkArea>, kWorkAreaLists>;
using ShownAreaLists = std::array<std::vector<WaveformArea>, kAreaListCount>;

// The areas of the two panels' lists belong to an area of the list before:
// a piece analysed in the area panel to the copied-down stretch the panel
// showed, a selection in the analyze dialog to the piece that it showed. A
// panel's list holds the areas of the stretch it shows, counted from that
// stretch's start; those of every other stretch wait here until theirs is
// shown again. An owner is named by its start and end in frames of the tune.
class AreaOwners {
public:
    // The panel of `list` (1 or 2) now shows the stretch `owner`: the areas
    // it showed are kept for the stretch they belong to, and the areas kept
    // for `owner` are returned, to be shown instead. Areas whose stretch is
    // not known (an area file of an earlier run without a work file beside
    // it) stay with the first stretch shown.
    std::vector<WaveformArea> ShowStretch(std::size_t list, AreaOwner owner, const WaveformAreas& shown);

    // The stretch whose areas the list shows; none before the first.
    std::optional<AreaOwner> Shown(std::size_t list) const { return shown_.at(list); }

    // The lists as the work file keeps them: the tune's as shown, the panels'
    // with the areas of every stretch, each naming its owner.
    WorkAreaLists WorkAreas(const std::array<const WaveformAreas*, kAreaListCount>& shown) const;

    // A tune's work comes back from its work file. The panels show the areas
    // of the stretches last worked on (the current area of the list before),
    // and areas of no known stretch; the rest is kept here. Returns what the
    // three lists show.
    ShownAreaLists Restore(const WorkAreaLists& work);

    // The same from line.dat, which holds the lists as they were shown: an
    // area of it that the work file holds too (same frames and colour, a name
    // of the same Shift-JIS form) takes the work file's whole name and its
    // owner; the owner of these tells which stretch the panel showed. The
    // work file's areas of the stretches that were not shown are kept here;
    // those of the shown stretches are line.dat's.
    ShownAreaLists Restore(const AreaLists& file, const WorkAreaLists& work);

private:
    struct Placed {
        WorkArea area;
        bool fromFileOnly = false;  // the work file has it, line.dat did not show it
    };
    // Shows the areas of the stretches the panels showed (`shownOwners`
    // where known), and keeps the rest.
    ShownAreaLists Place(const std::array<std::vector<Placed>, kAreaListCount>& lists,
                         const std::array<std::optional<AreaOwner>, kAreaListCount>& shownOwners);
    void Keep(std::size_t list, const AreaOwner& owner, WaveformArea area);

    struct Kept {
        AreaOwner owner;
        std::vector<WaveformArea> areas;
    };
    std::array<std::optional<AreaOwner>, kAreaListCount> shown_;
    std::array<std::vector<Kept>, kAreaListCount> kept_;
};

}  // namespace harkwell
