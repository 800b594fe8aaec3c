#!/usr/bin/python3
"""Trains the judge of the bar guess: which notes heard at a sixteenth start there.

   train-start-judge.py OUT.inc SIGNS.csv [SIGNS.csv ...]

Each SIGNS.csv is what `harkwell-guess-eval --bars --signs FILE --seed S`
writes: a row per note heard at a sixteenth (family, texture, seed, bar,
position, note, whether the bar's MIDI file starts that note there, kept,
likelihood, then the signs in the order of StartSign). Train on seeds the
evaluation does not score with. The trees are written as C++ tables for
src/analysis/StartJudge.cpp. Needs python3-sklearn.
"""
import csv
import sys

import numpy as np
from sklearn.ensemble import GradientBoostingClassifier

TREES = 300
DEPTH = 3
RATE = 0.1


def read(paths):
    signs, right = [], []
    for path in paths:
        with open(path, newline="") as f:
            for row in csv.reader(f):
                right.append(int(row[6]))
                signs.append([float(v) for v in row[9:]])
    return np.array(signs, dtype=np.float32), np.array(right)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    signs, right = read(sys.argv[2:])
    model = GradientBoostingClassifier(n_estimators=TREES, max_depth=DEPTH, learning_rate=RATE,
                                       subsample=0.8, random_state=0).fit(signs, right)
    bias = float(model._raw_predict_init(signs[:1])[0, 0])
    nodes, firsts = [], []
    for (tree,) in model.estimators_:
        t = tree.tree_
        firsts.append(len(nodes))
        for i in range(t.node_count):
            leaf = t.children_left[i] < 0
            nodes.append("    {%d, %d, %d, %.17g, %.17g}," % (
                -1 if leaf else t.feature[i], 0 if leaf else t.children_left[i],
                0 if leaf else t.children_right[i], 0.0 if leaf else t.threshold[i],
                t.value[i, 0, 0] if leaf else 0.0))
    with open(sys.argv[1], "w") as out:
        out.write("// Written by tools/guess-eval/train-start-judge.py from %d notes heard in rendered bars; do not edit.\n"
                  % len(right))
        out.write("constexpr int kJudgeSigns = %d;\n" % signs.shape[1])
        out.write("constexpr int kJudgeTreeCount = %d;\n" % len(firsts))
        out.write("constexpr double kJudgeBias = %.17g;\n" % bias)
        out.write("constexpr double kJudgeRate = %.17g;\n" % RATE)
        out.write("constexpr int kJudgeTreeFirst[] = {%s};\n" % ", ".join(str(f) for f in firsts))
        out.write("constexpr JudgeNode kJudgeNodes[] = {\n%s\n};\n" % "\n".join(nodes))
    print("trained on %d notes, %d starts; %d trees, %d nodes" % (len(right), right.sum(), len(firsts), len(nodes)))


if __name__ == "__main__":
    main()
