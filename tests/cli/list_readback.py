#!/usr/bin/env python3
"""kalvimo-cli list and history read back by other programs: a generated
result file with awkward design lines (commas, quotes, blanks, umlauts,
bytes of another code page), its CSV read by Python's csv module and its
JSON parsed by "python3 -m json.tool", give the results of the file.

    list_readback.py PATH-TO-kalvimo-cli
"""
import csv
import io
import json
import random
import subprocess
import sys
import tempfile
from pathlib import Path

cli = str(Path(sys.argv[1]).resolve())
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(folder, *args):
    done = subprocess.run([cli, *args], cwd=folder, capture_output=True)
    check(done.returncode == 0, f"{args}: exit status {done.returncode}: {done.stderr!r}")
    return done.stdout


def json_tool(data):
    done = subprocess.run([sys.executable, "-m", "json.tool"], input=data, capture_output=True)
    check(done.returncode == 0, f"json.tool refused the output: {done.stderr!r}")
    return json.loads(done.stdout)


rng = random.Random(21)
pieces = ["a", "b", "7", ",", '"', " ", ";", "ü", "ß", "\t", "x=1"]
results = []  # (design bytes, percent text, points text)
for k in range(3000):
    design = "".join(rng.choice(pieces) for _ in range(rng.randint(1, 12)))
    # Some lines of another code page: Latin-1 bytes that are no UTF-8.
    raw = design.encode("latin-1") if k % 97 == 0 else design.encode()
    percent = f"{rng.randint(0, 20)}.{rng.randint(0, 999999):06d}"
    points = f"{rng.randint(0, 99999)}.{rng.randint(0, 9)}"
    results.append((raw, percent, points))

with tempfile.TemporaryDirectory(prefix="kalvimo-readback-") as folder:
    Path(folder, "results.dat").write_bytes(
        b"".join(d + b"\r\n" + f"{p} ({m} Mpts)".encode() + b"\r\n" for d, p, m in results))

    def expected_design(raw):
        return raw.decode("utf-8", "replace")

    # The CSV as a spreadsheet reads it: one row per result, the header first.
    text = run(folder, "list", "results.dat", "--format", "csv").decode("utf-8")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    check(rows[0] == ["position", "percent", "points", "design"], f"CSV header {rows[0]}")
    check(len(rows) == len(results) + 1, f"CSV has {len(rows)} rows")
    for k, (row, (raw, percent, points)) in enumerate(zip(rows[1:], results), start=1):
        check(row == [str(k), row[1], row[2], expected_design(raw)], f"CSV row {k}: {row!r}")
        check(float(row[1]) == float(percent) and float(row[2]) == float(points), f"CSV numbers {k}: {row!r}")

    # The JSON of list and of history parse, with the same results.
    listed = json_tool(run(folder, "list", "results.dat", "--format", "json"))
    check(len(listed) == len(results), f"JSON has {len(listed)} results")
    for k, (entry, (raw, percent, points)) in enumerate(zip(listed, results), start=1):
        check(entry == {"position": k, "percent": float(percent), "points": float(points),
                        "design": expected_design(raw)}, f"JSON result {k}: {entry!r}")

    history = json_tool(run(folder, "history", "results.dat", "--format", "json"))
    best = None
    for k, (entry, (_, percent, points)) in enumerate(zip(history, results), start=1):
        best = float(percent) if best is None else max(best, float(percent))
        check(entry == {"position": k, "percent": float(percent), "points": float(points), "best": best},
              f"history {k}: {entry!r}")
    check(len(history) == len(results), f"history has {len(history)} points")

    rows = list(csv.DictReader(io.StringIO(run(folder, "history", "results.dat").decode(), newline="")))
    check([float(r["best"]) for r in rows] == [e["best"] for e in history], "history CSV differs from its JSON")

    # The ranked list of a spreadsheet reader is that of the JSON.
    ranked = list(csv.reader(io.StringIO(
        run(folder, "list", "results.dat", "--by", "points", "--format", "csv").decode(), newline="")))[1:]
    points_in_order = [float(r[2]) for r in ranked]
    check(points_in_order == sorted(points_in_order, reverse=True), "the ranking by points is not descending")

    stats = json_tool(run(folder, "stats", "results.dat", "--format", "json"))
    check(stats[0]["results"] == len(results) and stats[0]["best"] == max(float(p) for _, p, _ in results),
          f"stats JSON {stats!r}")

for f in failures[:20]:
    print("list_readback:", f, file=sys.stderr)
if failures:
    sys.exit(1)
print("list_readback: the CSV and JSON read back as the file's results")
