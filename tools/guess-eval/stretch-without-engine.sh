#!/usr/bin/env bash
# Stands in for harkwell-cli while its stretch command takes no --engine:
# drops "--engine NAME" and runs the command line given by HARKWELL_CLI (by
# default the harkwell-cli beside this build), which stretches with the splicer.
set -euo pipefail
cli="${HARKWELL_CLI:-harkwell-cli}"
kept=()
while [ $# -gt 0 ]; do
  if [ "$1" = --engine ]; then
    shift 2 || shift
    continue
  fi
  kept+=("$1")
  shift
done
exec "$cli" "${kept[@]}"
