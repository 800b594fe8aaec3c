#include "analysis/StartJudge.h"

#include <cmath>
#include <cstdint>

namespace harkwell {

namespace {

// One node of a tree: a split sends signs at or below the threshold to the
// left child; a leaf (feature -1) holds what it adds to the log-odds.
struct JudgeNode {
    std::int16_t feature;
    std::int16_t left;
    std::int16_t right;
    double threshold;
    double value;
};

#include "analysis/StartJudgeTrees.inc"

static_assert(kJudgeSigns == kStartSigns, "the trees were trained on another set of signs");

}  // namespace

double StartLikelihood(const StartSigns& signs)
{
    double logOdds = kJudgeBias;
    for (int t = 0; t < kJudgeTreeCount; ++t) {
        const JudgeNode* tree = kJudgeNodes + kJudgeTreeFirst[t];
        int at = 0;
        while (tree[at].feature >= 0)
            at = signs[static_cast<std::size_t>(tree[at].feature)] <= tree[at].threshold ? tree[at].left : tree[at].right;
        logOdds += tree[at].value;
    }
    return 1.0 / (1.0 + std::exp(-logOdds));
}

}  // namespace harkwell
