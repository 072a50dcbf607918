"""Fixtures of the orvelle module's tests: recordings written by each test,
and orvelle-render's CSV tables of them to compare with."""

import os
import subprocess

import pandas as pd
import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
RENDER = os.environ.get("ORVELLE_RENDER", "orvelle-render")
GENERATOR = os.environ.get("ORVELLE_GENERATOR", "generate_recording")

# The text columns of each table: read as texts, so that an id like 007 or
# a goal like NA stays what the file says.
TEXT_COLUMNS = ["agent", "strongest", "emotion", "goal", "belief"]


def render(*arguments):
    """Runs orvelle-render; its status and standard error."""
    done = subprocess.run([RENDER, *map(str, arguments)], capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return done.returncode, done.stderr


def csv_table(recording, kind, folder, **reading):
    """The table as orvelle-render --table writes it, read back by pandas:
    by default with pandas' parser of round-trip floats, which reads each
    number as the double the CSV's shortest text stands for (pandas' own
    default may miss it by one unit in the last place)."""
    out = os.path.join(str(folder), "%s-%s.csv" % (os.path.basename(str(recording)), kind))
    status, errors = render(recording, "--table", kind, "-o", out)
    assert status == 0, errors
    with open(out, newline="") as f:
        return pd.read_csv(f, keep_default_na=False, na_values=[""],
                           dtype={name: str for name in TEXT_COLUMNS},
                           **dict(dict(float_precision="round_trip"), **reading))


def check_lines(recording):
    """What orvelle-render --check prints, without the program's name."""
    status, errors = render(recording, "--check")
    assert status != 0
    prefix = "orvelle-render: "
    return "\n".join(line[len(prefix):] if line.startswith(prefix) else line
                     for line in errors.splitlines())


def generate(path, *options):
    """A recording from the generator in tools/, without a background."""
    done = subprocess.run([GENERATOR, "--output", str(path), "--background", "", *map(str, options)],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return path


def recording_text(frames, area=((0, 0), (10, 10)), closed=True):
    """A recording's XML: frames is a list of (time, agents), each agent
    (id, x, y, [(emotion, intensity)...], [goals], [beliefs])."""
    from xml.sax.saxutils import quoteattr
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<orvelle version="1.0">',
             " <geographic_bonduaries><type>2d_carthesian</type>",
             "  <lower_left><x>%r</x><y>%r</y></lower_left>" % area[0],
             "  <upper_right><x>%r</x><y>%r</y></upper_right>" % area[1],
             " </geographic_bonduaries>",
             ' <frame_set time_units="seg" size="%d">' % len(frames)]
    for time, agents in frames:
        lines.append('  <f t="%r">' % time)
        for ident, x, y, emotions, goals, beliefs in agents:
            lines.append(
                '   <a n=%s c="%r %r"><el>%s</el><gl>%s</gl><bl>%s</bl></a>' % (
                    quoteattr(ident), x, y,
                    "".join('<e n=%s i="%r"/>' % (quoteattr(n), i) for n, i in emotions),
                    "".join("<g d=%s/>" % quoteattr(g) for g in goals),
                    "".join("<b d=%s/>" % quoteattr(b) for b in beliefs)))
        lines.append("  </f>")
    if closed:
        lines += [" </frame_set>", "</orvelle>"]
    return "\n".join(lines) + "\n"


@pytest.fixture
def cache(tmp_path):
    """An index folder of the test's own."""
    folder = tmp_path / "index"
    folder.mkdir()
    return str(folder)


@pytest.fixture(scope="module")
def recordings(tmp_path_factory):
    """Recordings of every kind of content: generated (sparse and dense),
    and one of awkward texts, agents leaving and coming, an agent without
    emotion and an empty goal."""
    folder = tmp_path_factory.mktemp("recordings")
    made = {
        "generated": generate(folder / "generated.xml", "--frames", 60, "--agents", 14,
                              "--emotions", 9, "--seed", 3),
        "dense": generate(folder / "dense.xml", "--frames", 12, "--agents", 5, "--emotions", 3,
                          "--goals", 2, "--beliefs", 3, "--dense", "--step", 0.1),
        "awkward": folder / "awkward_texts.xml",
    }
    with open(os.path.join(HERE, "awkward_texts.xml"), encoding="utf-8") as source:
        made["awkward"].write_text(source.read(), encoding="utf-8")
    return {name: str(path) for name, path in made.items()}
