#!/usr/bin/env bash
# The cost of scripts/run when nothing changed (set-up check and build check, then the program)
# beside running the built program directly: `vellumark --version`, median of 9 runs each.
#
#   scripts_run.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1" build="$2"
export VELLUMARK_BUILD_DIR="$build"
"$src/scripts/run" --version >/dev/null 2>&1  # builds or records the build, once

median() {  # median of 9 wall times (seconds) of "$@"
  local times=() i start end
  for i in 1 2 3 4 5 6 7 8 9; do
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 5p
}

ours=$(median "$src/scripts/run" --version)
direct=$(median "$build/src/vellumark" --version)
printf '\nscripts/run with nothing to do, beside the program alone (median of 9)\n'
printf '%-34s %9.3f s\n' "scripts/run --version" "$ours"
printf '%-34s %9.3f s\n' "build/src/vellumark --version" "$direct"
printf '%-34s %9.3f s\n' "the no-op check" "$(echo "$ours - $direct" | bc -l)"
