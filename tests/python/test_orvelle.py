"""The orvelle module against orvelle-render's own output: the tables, the
positions and frames, the errors, files still being written, the index and
the memory a recording leaves behind."""

import os
import threading
import time

import numpy as np
import pandas as pd
import pytest

import orvelle
from conftest import check_lines, csv_table, generate, recording_text, render

KINDS = ["agents", "emotions", "goals", "beliefs", "frames"]


def assert_same_table(ours, theirs, exact=True):
    """Same columns, same rows, same values; numbers exactly, or within a
    few units in the last place."""
    assert list(ours.columns) == list(theirs.columns)
    pd.testing.assert_frame_equal(ours, theirs, check_dtype=False, check_exact=exact, rtol=1e-14,
                                  atol=0)
    if len(ours):
        for name in ours.columns:
            if name in ("frame", "agents", "n") or name.startswith("count:"):
                assert ours[name].dtype == np.int64, name
            elif theirs[name].dtype == object:
                assert ours[name].dtype == object, name
            else:
                assert ours[name].dtype == np.float64, name


@pytest.mark.parametrize("name", ["generated", "dense", "awkward"])
@pytest.mark.parametrize("kind", KINDS)
def test_each_table_equals_the_csv_export(recordings, tmp_path, cache, name, kind):
    path = recordings[name]
    theirs = csv_table(path, kind, tmp_path)
    ours = orvelle.open(path, cache=False).table(kind)
    assert_same_table(ours, theirs)
    # Read with pandas' defaults, as most scripts do.
    assert_same_table(ours, csv_table(path, kind, tmp_path, float_precision=None), exact=False)
    # Once more from the index the first open left: the same table.
    orvelle.open(path, cache=cache)
    again = orvelle.open(path, cache=cache)
    assert again._core.from_index
    assert_same_table(again.table(kind), theirs)


def test_a_table_that_has_no_rows_has_the_columns(tmp_path):
    path = tmp_path / "quiet.xml"
    path.write_text(recording_text([(0, [("a", 1, 2, [], [], [])])]))
    goals = orvelle.open(str(path), cache=False).table("goals")
    assert list(goals.columns) == ["frame", "time", "agent", "goal"]
    assert len(goals) == 0
    agents = orvelle.open(str(path), cache=False).table("agents")
    assert agents["strongest"].isna().all() and agents["intensity"].isna().all()


def test_unknown_table_names_the_tables(recordings):
    with pytest.raises(ValueError, match="agents, emotions, goals, beliefs, frames"):
        orvelle.open(recordings["awkward"], cache=False).table("agent")


@pytest.mark.parametrize("name", ["generated", "awkward"])
def test_positions_follow_the_agents_table(recordings, tmp_path, name):
    run = orvelle.open(recordings[name], cache=False)
    agents = csv_table(recordings[name], "agents", tmp_path)
    x, y = run.positions()
    assert x.shape == y.shape == (len(run), len(run.agents))
    assert x.dtype == y.dtype == np.float64
    column = {ident: number for number, ident in enumerate(run.agents)}
    expected_x = np.full(x.shape, np.nan)
    expected_y = np.full(y.shape, np.nan)
    for row in agents.itertuples():
        expected_x[row.frame, column[row.agent]] = row.x
        expected_y[row.frame, column[row.agent]] = row.y
    np.testing.assert_array_equal(x, expected_x)
    np.testing.assert_array_equal(y, expected_y)


def test_the_summary_agrees_with_the_tables(recordings, tmp_path):
    path = recordings["awkward"]
    run = orvelle.open(path, cache=False)
    agents = csv_table(path, "agents", tmp_path)
    frames = csv_table(path, "frames", tmp_path)
    assert len(run) == 3
    assert run.times.dtype == np.float64
    np.testing.assert_array_equal(run.times, frames["time"].to_numpy(float))
    assert run.area == ((-5.0, 0.0), (20.5, 10.0))
    assert run.agents == ["007", "NA", "a,b", "new one"]
    assert run.agents == list(dict.fromkeys(agents["agent"]))
    assert run.emotions == ["fear", "joy, mild", "été", "fear2"]
    assert not run.times.flags.writeable


def test_a_frame_is_its_rows_of_the_agents_table(recordings, tmp_path):
    path = recordings["generated"]
    run = orvelle.open(path, cache=False)
    agents = csv_table(path, "agents", tmp_path)
    for index in (0, 17, len(run) - 1):
        rows = agents[agents["frame"] == index].reset_index(drop=True)
        assert_same_table(run.frame(index), rows)
    assert_same_table(run.frame(-1), agents[agents["frame"] == len(run) - 1].reset_index(drop=True))
    for outside in (len(run), -len(run) - 1):
        with pytest.raises(IndexError):
            run.frame(outside)


def write(path, text):
    path.write_text(text, encoding="utf-8")
    return str(path)


AGENT = ("a", 1, 1, [("fear", 0.5)], [], [])
CLOSED = recording_text([(0, [AGENT]), (1, [AGENT])])


@pytest.mark.parametrize("case", ["missing", "syntax", "no frame", "content", "unclosed"])
def test_load_error_says_what_check_prints(tmp_path, case):
    path = tmp_path / ("%s.xml" % case.replace(" ", "_"))
    if case == "syntax":
        write(path, CLOSED.replace("</f>", "</g>", 1))
    elif case == "no frame":
        write(path, recording_text([]))
    elif case == "content":
        write(path, CLOSED.replace('i="0.5"', 'i="1.5"'))
    elif case == "unclosed":
        write(path, CLOSED[: CLOSED.rindex("<f ")] + '  <f t="2">\n   <a n="a"')
    expected = check_lines(str(path))
    with pytest.raises(orvelle.LoadError) as raised:
        orvelle.open(str(path), cache=False)
    assert str(raised.value) == expected
    assert str(path) in str(raised.value)


def test_a_file_being_written_gives_its_complete_frames(tmp_path):
    frames = [(t * 0.5, [("a", t, 1, [("fear", 0.25)], ["run"], []),
                         ("b", 2, t, [("joy", 0.75)], [], ["safe"])]) for t in range(3)]
    whole = write(tmp_path / "whole.xml", recording_text(frames[:2]))
    growing = recording_text(frames, closed=False)
    growing = growing[: growing.rindex("<a ")] + '<a n="b" c="2'
    path = write(tmp_path / "growing.xml", growing)

    with pytest.raises(orvelle.LoadError, match="complete frames so far: 2"):
        orvelle.open(path, cache=False)
    run = orvelle.open(path, partial=True, cache=False)
    assert run.partial and len(run) == 2
    for kind in KINDS:
        assert_same_table(run.table(kind), csv_table(whole, kind, tmp_path))
    # A whole file opens whole, partial or not.
    assert not orvelle.open(whole, partial=True, cache=False).partial


def test_a_second_open_reads_the_index_until_a_table_needs_the_file(recordings, cache, tmp_path):
    path = str(tmp_path / "run.xml")
    with open(recordings["generated"], encoding="utf-8") as source:
        write(tmp_path / "run.xml", source.read())
    first = orvelle.open(path, cache=cache)
    assert not first._core.from_index
    assert os.listdir(cache)
    second = orvelle.open(path, cache=cache)
    assert second._core.from_index and not second._core.holds_model
    assert second.agents == first.agents and second.emotions == first.emotions
    np.testing.assert_array_equal(second.times, first.times)
    assert_same_table(second.table("frames"), first.table("frames"))
    assert not second._core.holds_model
    assert_same_table(second.table("emotions"), first.table("emotions"))

    # A file written anew is read anew, and a recording opened before no
    # longer reads it as if it were the same.
    third = orvelle.open(path, cache=cache)
    write(tmp_path / "run.xml", recording_text([(0, [AGENT])]))
    with pytest.raises(orvelle.LoadError, match="changed since it was opened"):
        third.table("agents")
    assert len(orvelle.open(path, cache=cache)) == 1


def test_an_index_with_content_problems_still_refuses(tmp_path, cache):
    path = write(tmp_path / "bad.xml", CLOSED.replace('i="0.5"', 'i="1.5"'))
    status = os.system("QT_QPA_PLATFORM=offscreen %s --index --cache-dir %s %s 2>/dev/null" % (
        os.environ.get("ORVELLE_RENDER", "orvelle-render"), cache, path))
    assert os.WEXITSTATUS(status) == 0 and os.listdir(cache)
    with pytest.raises(orvelle.LoadError) as raised:
        orvelle.open(path, cache=cache)
    assert str(raised.value) == check_lines(path)


def test_under_a_memory_budget_the_model_is_not_kept(recordings, tmp_path):
    path = recordings["generated"]
    kept = orvelle.open(path, cache=False)
    assert kept._core.holds_model
    tight = orvelle.open(path, cache=False, memory_budget="1K")
    assert not tight._core.holds_model
    assert_same_table(tight.table("emotions"), kept.table("emotions"))
    assert not tight._core.holds_model
    assert orvelle.open(path, cache=False, memory_budget="2G")._core.holds_model
    for wrong in ("lots", 0, -5):
        with pytest.raises(ValueError):
            orvelle.open(path, cache=False, memory_budget=wrong)


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_a_dropped_recording_gives_its_memory_back(tmp_path):
    path = str(generate(tmp_path / "memory.xml", "--frames", 100, "--agents", 40, "--dense"))

    def once():
        run = orvelle.open(path, cache=False)
        run.table("emotions")
        run.positions()

    for _ in range(5):
        once()
    before = resident_bytes()
    for _ in range(50):
        once()
    grown = resident_bytes() - before
    # One recording's model and tables take about 4 MB here; fifty kept
    # would take gigabytes.
    assert grown < 16 * 1024 * 1024, "resident memory grew by %d bytes" % grown


def test_other_threads_run_while_a_recording_is_read(tmp_path):
    path = str(generate(tmp_path / "slow.xml", "--frames", 800, "--agents", 100, "--dense"))
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        start = time.monotonic()
        orvelle.open(path, cache=False)
        end = time.monotonic()
    finally:
        stop.set()
        ticker.join()
    assert end - start > 0.1, "the read took %.3f s: too short to tell" % (end - start)
    during = [t for t in ticks if start + 0.02 < t < end - 0.02]
    assert len(during) > 10, "%d ticks in %.3f s of reading" % (len(during), end - start)


def study_run(path, seed):
    """A small run whose emotions and positions differ with the seed, so that
    conditions, groups and runs all give other numbers; one run of three
    holds an agent that appears late."""
    frames = []
    for f in range(4):
        agents = []
        for a in range(3 + (seed + f) % 2):
            fear = ((seed * 7 + f * 3 + a * 5) % 10) / 10
            joy = ((seed * 3 + f * 5 + a * 7) % 10) / 10
            agents.append(("a%d" % a, float(a + seed % 3), float(f), [("fear", fear), ("joy", joy)],
                           [], []))
        frames.append((0.5 * f + 0.25 * (seed % 2), agents))
    path.write_text(recording_text(frames))
    return path


def csv_study(path, tmp_path, kind, *options):
    """The study CSV of orvelle-render, read back by pandas."""
    out = tmp_path / ("study-%d.csv" % len(list(tmp_path.glob("study-*.csv"))))
    status, errors = render("--study", path, "--plot", kind, "-o", out, "--quiet", *options)
    assert status == 0, errors
    with open(out, newline="") as f:
        return pd.read_csv(f, keep_default_na=False, na_values=[""], float_precision="round_trip",
                           dtype={"condition": str, "emotion": str})


@pytest.fixture
def study_folder(tmp_path):
    """calm with three runs, crowded with one (no sd there), one run directly
    in the folder."""
    root = tmp_path / "sweep"
    for condition, seeds in (("calm", (1, 2, 3)), ("crowded", (4,))):
        (root / condition).mkdir(parents=True)
        for seed in seeds:
            study_run(root / condition / ("run%d.xml" % seed), seed)
    study_run(root / "top.xml", 5)
    return root


@pytest.fixture
def study_manifest(tmp_path):
    folder = tmp_path / "manifest"
    (folder / "runs").mkdir(parents=True)
    lines = ["file,density,speed"]
    for seed in range(1, 7):
        study_run(folder / "runs" / ("r%d.xml" % seed), seed)
        lines.append("runs/r%d.xml,%s,%d" % (seed, ["low", "high"][seed % 2], seed % 3))
    (folder / "runs.csv").write_text("\n".join(lines) + "\n")
    return folder / "runs.csv"


@pytest.mark.parametrize("kind", ["shares", "average"])
@pytest.mark.parametrize("step", [None, 0.3])
def test_a_folder_study_equals_the_csv(study_folder, tmp_path, kind, step):
    options = [] if step is None else ["--step", step]
    theirs = csv_study(study_folder, tmp_path, kind, *options)
    ours = orvelle.study(study_folder, kind=kind, step=step)
    assert_same_table(ours, theirs)
    assert ours["n"].dtype == np.int64
    assert set(ours["condition"]) == {"sweep", "calm", "crowded"}
    # A condition of one run has neither sd nor interval.
    assert ours.loc[ours["condition"] == "crowded", ["sd", "ci_low", "ci_high"]].isna().all().all()
    assert ours.loc[ours["condition"] == "calm", "sd"].notna().any()


@pytest.mark.parametrize("by, options", [
    (None, []),
    ("density", ["--by", "density"]),
    (["speed", "density"], ["--by", "speed,density"]),
])
def test_a_manifest_study_with_by_and_group_equals_the_csv(study_manifest, tmp_path, by, options):
    group = "fear > 0.3 or x < 1"
    theirs = csv_study(study_manifest, tmp_path, "average", "--group", group, *options)
    ours = orvelle.study(str(study_manifest), kind="average", by=by, group=group)
    assert_same_table(ours, theirs)
    assert len(ours) > 0
    # The group changes the numbers: the test compares what it picks.
    whole = orvelle.study(str(study_manifest), kind="average", by=by)
    assert not whole["mean"].equals(ours["mean"])


def test_a_run_that_cannot_be_read_is_left_out_with_a_warning(study_folder, tmp_path):
    broken = study_folder / "calm" / "run9.xml"
    broken.write_text("<orvelle><frame_set>")
    out = tmp_path / "cli.csv"
    status, errors = render("--study", study_folder, "--plot", "shares", "-o", out, "--quiet")
    assert status == 1
    with pytest.warns(UserWarning) as caught:
        ours = orvelle.study(study_folder)
    said = [str(w.message) for w in caught]
    assert len(said) == 1 and str(broken) in said[0] and said[0].endswith(
        "(left out of the study)")
    assert "orvelle-render: " + said[0] in errors
    with open(out, newline="") as f:
        theirs = pd.read_csv(f, keep_default_na=False, na_values=[""],
                             float_precision="round_trip")
    assert_same_table(ours, theirs)


@pytest.mark.parametrize("arguments, options", [
    (dict(by="weather"), ["--by", "weather"]),
    (dict(group="fear >"), ["--group", "fear >"]),
    (dict(step=1e-9), ["--step", "1e-9"]),
])
def test_a_study_that_cannot_be_made_raises_what_the_command_line_says(study_manifest, tmp_path,
                                                                       arguments, options):
    status, errors = render("--study", study_manifest, "--plot", "shares", "-o",
                            tmp_path / "x.csv", "--quiet", *options)
    assert status == 2, errors
    with pytest.raises(orvelle.LoadError) as raised:
        orvelle.study(study_manifest, **arguments)
    assert errors.strip() == "orvelle-render: " + str(raised.value)


def test_an_empty_folder_is_no_study(tmp_path):
    (tmp_path / "nothing").mkdir()
    status, errors = render("--study", tmp_path / "nothing", "--plot", "shares", "-o",
                            tmp_path / "x.csv")
    assert status == 2
    with pytest.raises(orvelle.LoadError) as raised:
        orvelle.study(tmp_path / "nothing")
    assert errors.strip() == "orvelle-render: " + str(raised.value)


def test_help_reads_well():
    assert "numpy and pandas" in orvelle.__doc__
    for documented in (orvelle.open, orvelle.study, orvelle.Recording, orvelle.Recording.table,
                       orvelle.Recording.positions, orvelle.Recording.frame, orvelle.LoadError):
        assert documented.__doc__ and len(documented.__doc__) > 40
    assert orvelle.LoadError.__module__ == "orvelle"
