#pragma once

#include "analysis/ScoreGrid.h"

#include <string>

namespace harkwell::testing {

// The bar as its runs, for comparing grids at a glance: "60,64/4 r/12" is a
// quarter-note chord of 60 and 64 and a rest of twelve sixteenths.
inline std::string Runs(const ScoreGrid& grid)
{
    std::string runs;
    for (int p = 0; p < grid.BarLength(); p += grid.LengthAt(p)) {
        if (!runs.empty()) runs += ' ';
        if (grid.IsRestAt(p)) runs += 'r';
        for (int i = 0; grid.IsNoteAt(p) && i < grid.At(p).count; ++i)
            runs += (i > 0 ? "," : "") + std::to_string(grid.At(p).entries[static_cast<std::size_t>(i)]);
        runs += '/' + std::to_string(grid.LengthAt(p));
    }
    return runs;
}

}  // namespace harkwell::testing
