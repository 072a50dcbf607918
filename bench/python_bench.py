#!/usr/bin/python3
"""Reading a recording's emotions table in Python: the orvelle module against
the export step it replaces.

One side is orvelle.open(F, cache=False).table("emotions"); the other is
`orvelle-render F --table emotions -o F.csv` followed by pandas.read_csv of
that file, as a script would do without the module. The recording is made by
the generator in tools/ (9,000 frames of 100 agents, 5 emotions, dense: the 208 MB recording of
the load benchmarks) and
read once before anything is timed, so that both sides find it in memory.
The sides take turns; the medians are compared.

    /usr/bin/python3 bench/python_bench.py                 # build/release
    /usr/bin/python3 bench/python_bench.py --build build/dev --frames 900

Prints one row of the README's figures and exits with 1 when the ratio is
over the bound.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

BOUND = 0.5


def main():
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(source, "build", "release"),
                        help="the build tree (default build/release)")
    parser.add_argument("--frames", type=int, default=9000)
    parser.add_argument("--agents", type=int, default=100)
    parser.add_argument("--turns", type=int, default=3, help="turns of each side (default 3)")
    parser.add_argument("--folder", help="where the recording and the CSV go (default: a "
                        "temporary folder, removed afterwards)")
    options = parser.parse_args()

    build = os.path.abspath(options.build)
    sys.path.insert(0, os.path.join(build, "python"))
    import orvelle
    import pandas

    render = os.path.join(build, "src", "orvelle-render")
    generator = os.path.join(build, "tools", "generate_recording")
    with tempfile.TemporaryDirectory(prefix="orvelle-python-bench-") as scratch:
        folder = options.folder or scratch
        recording = os.path.join(folder, "python_bench_%dx%d.xml" % (options.frames, options.agents))
        table = os.path.join(folder, "python_bench_emotions.csv")
        if not os.path.exists(recording):
            subprocess.run([generator, "--frames", str(options.frames), "--agents",
                            str(options.agents), "--emotions", "5", "--goals", "1", "--beliefs",
                            "1", "--seed", "7", "--dense", "--background", "", "--output", recording],
                           check=True, stdout=subprocess.DEVNULL)
        with open(recording, "rb") as warm:
            while warm.read(1 << 24):
                pass
        size = os.path.getsize(recording) / 1e6
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")

        def exported():
            subprocess.run([render, recording, "--table", "emotions", "-o", table, "--quiet"],
                           check=True, env=environment)
            with open(table, newline="") as f:
                return len(pandas.read_csv(f, keep_default_na=False, na_values=[""]))

        def module():
            return len(orvelle.open(recording, cache=False).table("emotions"))

        timings = {exported: [], module: []}
        rows = set()
        for _ in range(options.turns):
            for side in (exported, module):
                start = time.perf_counter()
                rows.add(side())
                timings[side].append(time.perf_counter() - start)
        if len(rows) != 1:
            sys.exit("the two sides read different numbers of rows: %s" % sorted(rows))

    ours = statistics.median(timings[module])
    theirs = statistics.median(timings[exported])
    ratio = ours / theirs
    print("rows: %d; orvelle-render + pandas.read_csv: %.3f s; orvelle module: %.3f s "
          "(medians of %d)" % (rows.pop(), theirs, ours, options.turns))
    print('| `orvelle.open(F, cache=False).table("emotions")`, %.1f MB, against '
          '`orvelle-render --table emotions` and `pandas.read_csv` | %.2f x (%.3f s) | at most %g x |'
          % (size, ratio, ours, BOUND))
    return 0 if ratio <= BOUND else 1


if __name__ == "__main__":
    sys.exit(main())
