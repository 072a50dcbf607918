#!/usr/bin/env bash
# Submits the whole sweep: the array over RUNS, then the merge that waits
# for it. TASKS is the number of array tasks (default 100).
#
#   scripts/slurm/sweep.sh RUNS OUT [TASKS] [CACHE]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
runs=${1:?usage: sweep.sh RUNS OUT [TASKS] [CACHE]}
out=${2:?usage: sweep.sh RUNS OUT [TASKS] [CACHE]}
tasks=${3:-100}
cache=${4:-$out/index}
mkdir -p "$out"

array=$(sbatch --parsable --array=0-$((tasks - 1)) "$here/tables.sbatch" "$runs" "$out" "$cache")
array=${array%%;*}
merge=$(sbatch --parsable --dependency=afterok:"$array" --kill-on-invalid-dep=yes "$here/merge.sbatch" "$out")
echo "array $array, merge $merge"
