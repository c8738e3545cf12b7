#!/usr/bin/python3
"""Prints the large-document figures of one run of bench/large-documents.sh as a table.

  report.py RESULTS_DIR

RESULTS_DIR holds bench.py's JSON lines, one file per measurement, named ROLE_WHAT.jsonl with
ROLE "app" (the program) or "bare" (the bare GTK + WebKitGTK window) and WHAT one of empty, 2K,
1M, 5M (launch runs) or type2K, type1M, type5M, type25M (typing runs, whose launch part also gives the
start and memory figures of the 25 MiB document); bare_echo, bare_editor and bare_gtkecho are the
floors of key echo, with no program figure.

Each row shows the program's figure, the bare window's figure from the same run, their ratio,
the goal and whether the program meets it. A run that did not settle before its time limit
counts as endlessly slow, so a median that falls on such a run is printed as "timeout"; a key
that never showed on the screen counts the same way.
"""
import json
import math
import os
import statistics
import sys

INF = math.inf


def load(folder, name):
    """The measured (non-warm-up) runs of one measurement; [] when it did not run."""
    path = os.path.join(folder, name + ".jsonl")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        runs = [json.loads(line) for line in f if line.strip()]
    return [r for r in runs if not r.get("warmup")]


def median(values):
    return statistics.median(values) if values else None


def start_s(runs):
    # "Drawn" is the last large screen change before the window went still; a run cut off by its
    # time limit was never still, so its last change says nothing about when it finished.
    return median([r["t_content"] if r.get("end") == "settle" and "t_content" in r else INF for r in runs])


def pss_mb(runs):
    # Taken once the screen went still (or at the time limit), so the document is in memory.
    values = [(r.get("mem_settled") or r.get("mem") or {}).get("pss_mb") for r in runs]
    return median([v for v in values if v is not None])


def key_echo(runs, share):
    """The share-quantile (0.5 median, 0.9 p90) of every key of every run, in ms."""
    lats = []
    for r in runs:
        lats += r.get("key_lat_ms", [])
        lats += [INF] * r.get("key_timeouts", 0)
    if not lats:
        return None
    lats.sort()
    return statistics.median(lats) if share == 0.5 else lats[int(share * (len(lats) - 1))]


def burst_drain_ms(runs):
    values = [r["burst_drain_ms"] if r.get("burst_status") == "ok" else INF for r in runs if "burst_status" in r]
    return median(values)


def editable(runs):
    """1 when every key typed into the document showed on the screen, 0 when one did not."""
    keys = [r for r in runs if "key_lat_ms" in r]
    if not keys:
        return None
    return 1.0 if all(r["key_lat_ms"] and not r.get("key_timeouts") for r in keys) else 0.0


def text(value, unit):
    if value is None:
        return "n/a"
    if value == INF:
        return "timeout"
    if unit == "s":
        return f"{value:.2f} s"
    if unit == "ms":
        return f"{value:.0f} ms"
    if unit == "MB":
        return f"{value:.0f} MB"
    return "yes" if value else "no"


def ratio_of(app, bare):
    if app is None or bare is None or INF in (app, bare) or bare == 0:
        return None
    return app / bare


# measure, what, unit, figure, goal text, goal check on (app, bare, ratio) or None for no goal
ROWS = [
    ("Key echo median, 1 MB", "type1M", "ms", lambda r: key_echo(r, 0.5), "<= 16 ms", lambda a, b, q: a <= 16),
    ("Key echo p90, 1 MB", "type1M", "ms", lambda r: key_echo(r, 0.9), "<= 33 ms", lambda a, b, q: a <= 33),
    ("Key echo median, 5 MB", "type5M", "ms", lambda r: key_echo(r, 0.5), "<= 16 ms", lambda a, b, q: a <= 16),
    ("Key echo p90, 5 MB", "type5M", "ms", lambda r: key_echo(r, 0.9), "<= 33 ms", lambda a, b, q: a <= 33),
    # The Problems tab and the status bar must cost the typing nothing: the same keys as above,
    # with the Problems tab shown (its figures against the row without, 2 ms of noise allowed).
    ("Key echo median, 1 MB, Problems tab shown", "type1Mlint", "ms", lambda r: key_echo(r, 0.5),
     "<= without", lambda a, b, q: a <= WITHOUT.get("median", INF) + 2),
    ("Key echo p90, 1 MB, Problems tab shown", "type1Mlint", "ms", lambda r: key_echo(r, 0.9),
     "<= without", lambda a, b, q: a <= WITHOUT.get("p90", INF) + 2),
    ("Burst of 200 keys, 1 MB, autosave off: still after last key", "type1M", "ms", burst_drain_ms, "<= 100 ms",
     lambda a, b, q: a <= 100),
    # The floor of this way of measuring: the same keys and burst typed into a 2 KB document, where
    # the bare window's figures are those of the engine and the X server alone.
    ("Key echo median, 2 KB (floor)", "type2K", "ms", lambda r: key_echo(r, 0.5), "-", None),
    ("Key echo p90, 2 KB (floor)", "type2K", "ms", lambda r: key_echo(r, 0.9), "-", None),
    ("Burst of 200 keys, 2 KB, autosave off (floor)", "type2K", "ms", burst_drain_ms, "-", None),
    # What a key costs the engine whatever the page does: a page that only shows the key, in the
    # bare window; the editor library alone with the 1 MB document, in the bare window; and the X
    # server and GTK alone, without the engine.
    ("Key echo median, a page that only shows the key", "echo", "ms", lambda r: key_echo(r, 0.5), "-", None),
    ("Key echo median, 1 MB, the editor library alone", "editor", "ms", lambda r: key_echo(r, 0.5), "-", None),
    ("Key echo p90, 1 MB, the editor library alone", "editor", "ms", lambda r: key_echo(r, 0.9), "-", None),
    ("Key echo median, a GTK label without the engine", "gtkecho", "ms", lambda r: key_echo(r, 0.5), "-", None),
    ("Start to window drawn, empty window", "empty", "s", start_s, "-", None),
    ("Start to document drawn, 2 KB", "2K", "s", start_s, "<= 1.3x bare", lambda a, b, q: q is not None and q <= 1.3),
    ("Start to document drawn, 1 MB", "1M", "s", start_s, "<= 1.5x bare", lambda a, b, q: q is not None and q <= 1.5),
    ("Start to document drawn, 5 MB", "5M", "s", start_s, "<= bare", lambda a, b, q: q is not None and q <= 1.0),
    ("Start to document drawn, 25 MiB", "type25M", "s", start_s, "<= 5 s", lambda a, b, q: a <= 5),
    ("Keys typed into 25 MiB all shown", "type25M", "", editable, "yes", lambda a, b, q: a == 1.0),
    ("Memory (PSS of tree), empty window", "empty", "MB", pss_mb, "<= 1.2x bare", lambda a, b, q: q is not None and q <= 1.2),
    ("Memory (PSS of tree), 2 KB", "2K", "MB", pss_mb, "<= 1.2x bare", lambda a, b, q: q is not None and q <= 1.2),
    ("Memory (PSS of tree), 1 MB", "1M", "MB", pss_mb, "-", None),
    ("Memory (PSS of tree), 5 MB split view", "5M", "MB", pss_mb, "<= 450 MB", lambda a, b, q: a <= 450),
    ("Memory (PSS of tree), 25 MiB", "type25M", "MB", pss_mb, "<= 1 GB", lambda a, b, q: a <= 1024),
]


# The 1 MB key echo without the Problems tab, for the rows with it.
WITHOUT = {}


def main():
    folder = sys.argv[1]
    plain = load(folder, "app_type1M")
    for name, share in (("median", 0.5), ("p90", 0.9)):
        value = key_echo(plain, share) if plain else None
        if value is not None:
            WITHOUT[name] = value
    header = ("Measure", "Program", "Bare", "Ratio", "Goal", "")
    table = [header]
    for measure, what, unit, figure, goal, check in ROWS:
        app_runs, bare_runs = load(folder, "app_" + what), load(folder, "bare_" + what)
        app = figure(app_runs) if app_runs else None
        bare = figure(bare_runs) if bare_runs else None
        ratio = ratio_of(app, bare) if unit else None
        if check is None:
            verdict = ""
        elif app is None:
            verdict = "n/a"
        else:
            verdict = "ok" if check(app, bare, ratio) else "over"
        # Rows of the bare windows alone have no figure of the program.
        shown = "-" if app is None and check is None else text(app, unit)
        table.append((measure, shown, text(bare, unit),
                      "-" if ratio is None else f"{ratio:.2f}", goal, verdict))
    widths = [max(len(row[i]) for row in table) for i in range(len(header))]
    for n, row in enumerate(table):
        print("  ".join(cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i]) if i < 4 else cell.ljust(widths[i])
                        for i, cell in enumerate(row)).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))


if __name__ == "__main__":
    main()
