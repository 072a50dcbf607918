"""Emotion-map recordings in numpy and pandas.

Reads an Orvelle recording (a multi-agent simulation in one XML file) with
the program's own loader, straight into numpy arrays and pandas DataFrames:
no export step, no CSV in between.

    >>> import orvelle
    >>> run = orvelle.open("emotional_map.xml")
    >>> len(run), run.emotions[:3]
    (241, ['happy', 'curious', 'unhappy'])
    >>> emotions = run.table("emotions")      # one row per emotion of an agent
    >>> x, y = run.positions()                # (frames, agents), NaN where absent

open() reads a recording; a Recording gives its frame times, area, emotion
names and agent ids at once, and its tables (agents, emotions, goals,
beliefs, frames) as DataFrames equal to what `orvelle-render --table KIND`
writes, read back with pandas.read_csv(f, keep_default_na=False,
na_values=[""]). A recording read once leaves its index in the cache
Orvelle's window uses, so that it opens again without reading the XML.

A file that does not load raises LoadError, whose text is what
`orvelle-render FILE --check` prints.
"""

import operator as _operator
import os as _os
import warnings as _warnings

import numpy as _numpy
import pandas as _pandas

from . import _core

__all__ = ["open", "study", "Recording", "LoadError", "TABLES"]

LoadError = _core.LoadError
LoadError.__module__ = __name__
LoadError.__doc__ = """A recording that cannot be opened.

Its text is what `orvelle-render FILE --check` prints, one line per problem,
each naming the file: why it cannot be read, that it is still being written
(with the number of complete frames), its parse error with line and column,
or each of its content problems."""

TABLES = tuple(_core.table_kinds())
"""The tables of Recording.table(): agents, emotions, goals, beliefs, frames."""

_UNITS = {"": 1, "K": 1 << 10, "M": 1 << 20, "G": 1 << 30, "T": 1 << 40}


def _bytes(budget):
    """A memory budget in bytes, from a number of bytes or a text like '300M'."""
    if budget is None:
        return None
    if isinstance(budget, bool):
        raise TypeError("memory_budget is a number of bytes or a size like '300M', not a bool")
    if isinstance(budget, int):
        size = budget
    elif isinstance(budget, str):
        text = budget.strip().upper()
        unit = text[-1:] if text[-1:] in _UNITS else ""
        number = text[: len(text) - len(unit)]
        try:
            size = int(float(number) * _UNITS[unit])
        except ValueError:
            raise ValueError(
                "memory_budget %r is no size; write bytes or a number with K, M, G or T"
                % budget) from None
    else:
        raise TypeError("memory_budget is a number of bytes or a size like '300M'")
    if size <= 0:
        raise ValueError("memory_budget must be more than 0 bytes, not %r" % budget)
    return size


def _frame(names, arrays):
    # The arrays are the module's own, made for this frame: pandas takes them
    # as they are instead of copying them into blocks.
    return _pandas.DataFrame(dict(zip(names, arrays)), copy=False)


def open(path, cache=True, memory_budget=None, partial=False):
    """Opens a recording and returns it as a Recording.

    path -- the recording's file (str or os.PathLike).
    cache -- True keeps and uses the recording's index in the user's cache
        (where Orvelle's window keeps it), so that a second open reads no
        XML until a table needs the agents' full data; a folder (str or
        os.PathLike) keeps indexes there instead, like --cache-dir; False
        reads the file and keeps no index.
    memory_budget -- None, or the bytes (an int, or a text like '300M' or
        '2G') the recording may keep in memory between calls. A recording
        whose full model is larger is not kept: each table that needs it
        reads the file again.
    partial -- for a file still being written (its root element not closed
        yet): True opens its complete frames; False raises LoadError.

    Raises LoadError when the file cannot be opened, with the text
    `orvelle-render --check` prints. Python's other threads run while the
    file is read.
    """
    folder = ""
    if isinstance(cache, (str, _os.PathLike)):
        folder = _os.fspath(cache)
        if not folder:
            raise ValueError("cache names no folder")
    elif not isinstance(cache, bool):
        raise TypeError("cache is True, False or a folder")
    core = _core.open(_os.fspath(path), bool(cache), folder, _bytes(memory_budget), bool(partial))
    return Recording(core)


def study(path, kind="shares", by=None, group=None, step=None):
    """A study of many runs as a DataFrame, as `orvelle-render --study` writes it.

    path -- a folder whose subfolders of recordings are the conditions, or a
        manifest CSV with a `file` column and parameter columns.
    kind -- 'shares' (the share of agents whose strongest emotion is each
        one) or 'average' (the mean intensity of each emotion).
    by -- the manifest's columns that make a condition (a name or a list);
        None for every parameter column.
    group -- a group expression applied inside each run, e.g.
        'fear > 0.5 and x < 10'; None for every agent.
    step -- the time grid's step; None for the union of the runs' times.

    The columns are condition, time, emotion, n, mean, sd, ci_low and
    ci_high, with the rows and values of the CSV that `orvelle-render
    --study PATH --plot KIND -o OUT.csv` writes read back by pandas: sd and
    the interval are NaN where a condition has a single run there. The runs
    are read on every core, without holding the GIL.

    A run that cannot be read is left out, as the command line leaves it
    out: each one gives a UserWarning (warnings module) naming the file and
    why, and the study of the other runs is returned. Raises LoadError,
    with the command line's text, when the study cannot be made (no
    recordings, a manifest without its file column, an unknown column in
    by, a group expression that does not parse, too many times for step).
    """
    if kind not in ("shares", "average"):
        raise ValueError("kind is 'shares' or 'average', not %r" % (kind,))
    columns = [] if by is None else [by] if isinstance(by, str) else list(by)
    names, arrays, left_out = _core.study(_os.fspath(path), kind, columns, group or "",
                                          None if step is None else float(step))
    for problem in left_out:
        _warnings.warn(problem, UserWarning, stacklevel=2)
    return _frame(names, arrays)


class Recording:
    """An opened recording: its frames, area, emotions and agents, and its tables.

    Made by orvelle.open(). len(recording) is its number of frames. The
    times, area, emotions and agents come at once, from the index when there
    is one; the tables, positions and frames need the agents' full data,
    which is read from the file the first time one is asked for. The memory
    is given back when the Recording goes.
    """

    def __init__(self, core):
        self._core = core
        self._times = None

    def __len__(self):
        return self._core.frame_count

    def __repr__(self):
        return "<orvelle.Recording %r: %d frames, %d agents, %d emotions>" % (
            self.path, len(self), len(self.agents), len(self.emotions))

    @property
    def path(self):
        """The recording's file, as it was opened."""
        return self._core.path

    @property
    def times(self):
        """Each frame's time, in file order (numpy float64, read-only)."""
        if self._times is None:
            self._times = self._core.times
            self._times.flags.writeable = False
        return self._times

    @property
    def area(self):
        """The area as ((x0, y0), (x1, y1)): its lower left and upper right corners."""
        return self._core.area

    @property
    def emotions(self):
        """The emotions' names, in the order of their first appearance."""
        return self._core.emotions

    @property
    def agents(self):
        """The agents' ids, in the order of their first appearance."""
        return self._core.agents

    @property
    def partial(self):
        """True when these are the complete frames of a file still being written."""
        return self._core.partial

    def table(self, kind):
        """One of the recording's tidy tables as a pandas.DataFrame.

        kind -- one of orvelle.TABLES:
          agents   -- frame, time, agent, x, y, strongest, intensity: one row
                      per agent per frame, with its strongest emotion;
          emotions -- frame, time, agent, emotion, intensity: one row per
                      emotion of an agent in a frame;
          goals    -- frame, time, agent, goal;
          beliefs  -- frame, time, agent, belief;
          frames   -- frame, time, agents, then count:E (agents whose
                      strongest emotion is E) and mean:E (E's mean
                      intensity) for each emotion E.

        Rows are in file order; frame is the 0-based index of the frame.
        The values are those of `orvelle-render --table KIND` read back
        with pandas.read_csv(f, keep_default_na=False, na_values=[""]):
        a missing number, an agent without emotion and an empty text are
        NaN.
        """
        names, arrays = self._core.table(kind)
        return _frame(names, arrays)

    def positions(self):
        """The agents' positions as (x, y), numpy float64 arrays of shape (frames, agents).

        Columns follow Recording.agents; NaN where an agent is absent from
        a frame.
        """
        return self._core.positions()

    def frame(self, index):
        """The agents of frame `index` (0-based; negative counts from the end)
        as a DataFrame with the agents table's columns."""
        count = len(self)
        position = _operator.index(index)
        if position < 0:
            position += count
        if not 0 <= position < count:
            raise IndexError("frame %d is not in a recording of %d frames" % (index, count))
        names, arrays = self._core.frame_agents(position)
        return _frame(names, arrays)

