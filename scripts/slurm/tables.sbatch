#!/usr/bin/env bash
# One task of a job array over a folder of runs: each task indexes and
# exports its slice of the recordings, skips what an earlier attempt already
# wrote, and records what it did in a manifest of its own.
#
#   sbatch --array=0-99 scripts/slurm/tables.sbatch RUNS OUT [CACHE]
#
# RUNS    the folder of recordings (*.xml), the same listing on every node
# OUT     where the tables go: OUT/tables/NAME.frames.csv.gz and
#         OUT/manifests/task-ID.json (both folders made first)
# CACHE   a folder every node sees, where the indexes are kept for later
#         opens and studies (default OUT/index)
#
# The array may have fewer tasks than runs: task K of N takes the runs at
# positions K, K+N, K+2N, ... of the sorted listing. A task that fails or is
# pre-empted is simply submitted again with the same --array: --resume
# leaves every run whose outputs are complete and newer than it. Outputs are
# renamed into place only once whole, so a killed task leaves no half table.
#
#SBATCH --job-name=orvelle-tables
#SBATCH --cpus-per-task=1
#SBATCH --mem=4G
#SBATCH --time=02:00:00
#SBATCH --output=orvelle-tables-%A_%a.log
set -euo pipefail

runs=${1:?usage: sbatch --array=0-N tables.sbatch RUNS OUT [CACHE]}
out=${2:?usage: sbatch --array=0-N tables.sbatch RUNS OUT [CACHE]}
cache=${3:-$out/index}
render=${ORVELLE_RENDER:-orvelle-render}

mkdir -p "$out/tables" "$out/manifests" "$cache"
# The same order on every node: sorted by name, in the C locale.
mapfile -t recordings < <(LC_ALL=C find "$runs" -maxdepth 1 -name '*.xml' -type f | LC_ALL=C sort)
[ ${#recordings[@]} -gt 0 ] || { echo "no recordings in $runs" >&2; exit 1; }

# The index first, so that a study later reads no recording again.
"$render" --each --quiet --shard slurm --resume --cache-dir "$cache" \
    --manifest "$out/manifests/index-$SLURM_ARRAY_TASK_ID.json" \
    --index -- "${recordings[@]}"
"$render" --each --quiet --shard slurm --resume --cache-dir "$cache" \
    --manifest "$out/manifests/task-$SLURM_ARRAY_TASK_ID.json" \
    --table frames -o "$out/tables/{name}.frames.csv.gz" -- "${recordings[@]}"
