#include "score/HeadHit.h"

#include "score/ChordPlan.h"

namespace harkwell {

namespace {

// A pixel around a head still counts: a click on its edge is meant for it.
constexpr double kReach = 1.0;

}  // namespace

bool HitsChordHead(const StaffLayout& layout, std::int32_t span, std::int32_t time, const std::vector<int>& pitches,
                   double x, double y)
{
    std::vector<int> shown;
    for (int pitch : pitches)
        if (layout.InRange(pitch)) shown.push_back(pitch);
    if (shown.empty()) return false;
    const ChordPlan plan = PlanChord(layout, time, shown);
    // As the staff draws the chord: one column from the lowest head's left, a second's upper head shifted.
    const double column = layout.Head(plan.heads.front().pitch).left + layout.XOffset(time, span);
    for (const ChordHead& head : plan.heads) {
        const HeadBox box = layout.Head(head.pitch);
        const double left = column + head.shift;
        const double right = left + (box.right - box.left);
        if (x >= left - kReach && x <= right + kReach && y >= box.top - kReach && y <= box.bottom + kReach) return true;
    }
    return false;
}

}  // namespace harkwell
