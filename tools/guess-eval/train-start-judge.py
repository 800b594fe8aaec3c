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
from sklearn.ensemble import HistGradientBoostingClassifier

TREES = 600
DEPTH = 6
RATE = 0.1
L2 = 1.0
# Fewer notes to a leaf learn the renders' own quirks.
LEAST_IN_LEAF = 100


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
    # Without the L2 term a leaf that holds only notes judged with near
    # certainty takes a Newton step of hundreds, and the trees after it find
    # no split at all: boosting stops learning early.
    model = HistGradientBoostingClassifier(max_iter=TREES, max_depth=DEPTH, learning_rate=RATE,
                                           l2_regularization=L2, min_samples_leaf=LEAST_IN_LEAF, early_stopping=False,
                                           random_state=0).fit(signs, right)
    bias = float(model._baseline_prediction.ravel()[0])
    nodes, firsts = [], []
    for (tree,) in model._predictors:
        firsts.append(len(nodes))
        for node in tree.nodes:
            leaf = bool(node["is_leaf"])
            nodes.append("    {%d, %d, %d, %.17g, %.17g}," % (
                -1 if leaf else node["feature_idx"], 0 if leaf else node["left"], 0 if leaf else node["right"],
                0.0 if leaf else node["num_threshold"], node["value"] if leaf else 0.0))
    # The leaves hold their values already shrunk by the learning rate; the
    # tables must foretell what the model does.
    def walk(tree, row):
        at = 0
        while not tree.nodes[at]["is_leaf"]:
            node = tree.nodes[at]
            at = node["left"] if row[node["feature_idx"]] <= node["num_threshold"] else node["right"]
        return tree.nodes[at]["value"]
    sample = signs[:: max(len(signs) // 500, 1)]
    walked = [bias + sum(walk(tree, row) for (tree,) in model._predictors) for row in sample]
    if not np.allclose(walked, model.decision_function(sample), atol=1e-9):
        sys.exit("the exported trees do not foretell what the model does")
    with open(sys.argv[1], "w") as out:
        out.write("// Written by tools/guess-eval/train-start-judge.py from %d notes heard in rendered bars; do not edit.\n"
                  % len(right))
        out.write("constexpr int kJudgeSigns = %d;\n" % signs.shape[1])
        out.write("constexpr int kJudgeTreeCount = %d;\n" % len(firsts))
        out.write("constexpr double kJudgeBias = %.17g;\n" % bias)
        out.write("constexpr int kJudgeTreeFirst[] = {%s};\n" % ", ".join(str(f) for f in firsts))
        out.write("constexpr JudgeNode kJudgeNodes[] = {\n%s\n};\n" % "\n".join(nodes))
    print("trained on %d notes, %d starts; %d trees, %d nodes" % (len(right), right.sum(), len(firsts), len(nodes)))


if __name__ == "__main__":
    main()
