#!/usr/bin/env bash
# Joins the tables the array wrote into one, once every task has ended
# well. Submit it after the array, waiting for it:
#
#   array=$(sbatch --parsable --array=0-99 scripts/slurm/tables.sbatch RUNS OUT)
#   sbatch --dependency=afterok:$array scripts/slurm/merge.sbatch OUT
#
# OUT/frames.csv.gz then holds every run's frames, its first column, run,
# naming the run by its file name.
#
#SBATCH --job-name=orvelle-merge
#SBATCH --cpus-per-task=1
#SBATCH --mem=8G
#SBATCH --time=01:00:00
#SBATCH --output=orvelle-merge-%j.log
set -euo pipefail

out=${1:?usage: sbatch --dependency=afterok:ARRAY merge.sbatch OUT}
render=${ORVELLE_RENDER:-orvelle-render}

mapfile -t tables < <(LC_ALL=C find "$out/tables" -maxdepth 1 -name '*.frames.csv.gz' -type f |
    LC_ALL=C sort)
"$render" --merge -o "$out/frames.csv.gz" -- "${tables[@]}"
