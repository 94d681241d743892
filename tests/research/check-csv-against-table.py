#!/usr/bin/env python3
"""The CSV of a simulated four-phase test, read back with Python's csv
module, gives the values `zeltran-cli table` shows, in every unit.

    check-csv-against-table.py ZELTRAN_CLI DATA_DIR

The test is simulated (`zeltran-cli simulate`), written as an ASCII test file
and imported, once with a viewing distance and once without one.
"""
import csv
import decimal
import os
import shutil
import struct
import subprocess
import sys
import tempfile

CLI, DATA = sys.argv[1], sys.argv[2]
PHASES = ["manual", "global", "local", "threshold", "words"]
UNITS = ["mm", "M", "points", "fraction", "visus", "logmar"]
failures = []


def run(*args, check=True):
    p = subprocess.run([CLI, *args], capture_output=True, text=True, encoding="utf-8")
    if check and p.returncode != 0:
        sys.exit(f"zeltran-cli {' '.join(args)} failed ({p.returncode}): {p.stderr}")
    return p


def f32(x):
    """The value as the program holds it: a single-precision float."""
    return struct.unpack("f", struct.pack("f", float(x)))[0]


def fixed(x, decimals, width=0):
    """printf's %W.Df as the program writes it: the exact binary value, a
    half rounded away from zero (1.25 gives 1.3)."""
    q = decimal.Decimal(1).scaleb(-decimals)
    text = str(decimal.Decimal(float(x)).quantize(q, rounding=decimal.ROUND_HALF_UP))
    return text.rjust(width)


def simulated_trials(workdir):
    out = run("simulate", "--workdir", workdir, "--protocol", "all", "--seed", "3",
              "--observer", "scotoma=0:4:1.5,threshold=3").stdout
    lines = out.split("\n\n")[0].strip().split("\n")
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


def ascii_test(trials, distance):
    names = ["Manual", "Global", "Local", "Threshold", "Words"]
    counts = [sum(1 for t in trials if t["phase"] == n) for n in names]
    lines = ["1", "Zoë", "Smith, Jr", "1", " 4.53580000000000E+0004", "09:41:07", "6:02",
             "L", "N", "1", "-1.5", distance, "8", "9", "0.5", "0.25", "S", "15", "0", "N", "N",
             "".join(f"{c:4d}" for c in counts)]
    for n, name in enumerate(names):
        for t in trials:
            if t["phase"] == name:
                lines.append(f"{n:2d} {t['eccentricity']} {t['direction']} {t['letter_mm']} "
                             f"{t['score']} {t['shown']:>5} {t['answer']:>4}")
    lines.append("0")
    return "\r\n".join(lines) + "\r\n"


def expected_cell(row, unit):
    mm = float(row["letter_mm"])
    arcmin = row["letter_arcmin"]
    if unit == "mm":
        return fixed(mm, 1, 3)
    if unit == "M":
        return fixed(f32(0.6877579) * mm, 1, 3)
    if unit == "points":
        return fixed(f32(2.8346457) * mm, 0, 3)
    if arcmin == "":
        return "-"
    snellen = float(arcmin) * 4  # 20 times the stroke (a fifth of the letter) in arcmin
    if unit == "fraction":
        return "20/" + fixed(snellen, 0, 2)
    if unit == "visus":
        return fixed(20 / snellen, 2, 3)
    text = fixed(row["logmar"], 2)
    return "0.00" if text == "-0.00" else text


def check_test(workdir, test, with_distance):
    path = os.path.join(workdir, f"test{test}.csv")
    run("csv", "--workdir", workdir, "--test", str(test), "--out", path)
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    if not rows:
        failures.append(f"test {test}: no rows")
    for row in rows:
        if (row["test"], row["subject"], row["last_name"], row["first_name"], row["eye"],
                row["date"], row["time"]) != (str(test), "1", "Smith, Jr", "Zoë", "Left",
                                              "2024-03-07", "09:41:07"):
            failures.append(f"test {test}: header columns {row}")
            break
        if (row["logmar"] == "") == with_distance or (row["letter_arcmin"] == "") == with_distance:
            failures.append(f"test {test}: angle columns {row}")
            break
    phases_seen = 0
    for phase in PHASES:
        mine = [r for r in rows if r["phase"] == phase]
        if not mine:
            continue
        phases_seen += 1
        if [int(r["trial"]) for r in mine] != list(range(1, len(mine) + 1)):
            failures.append(f"test {test} {phase}: trial numbers")
        # The table lists trials by eccentricity, then direction; ties keep
        # the order of recording.
        mine.sort(key=lambda r: (f32(r["eccentricity_deg"]), f32(r["direction_deg"])))
        for unit in UNITS:
            out = run("table", "--workdir", workdir, "--test", str(test), "--phase", phase,
                      "--unit", unit).stdout.split("\n")
            table = [line.split("\t") for line in out[1:1 + len(mine)]]
            for r, cells in zip(mine, table):
                want = [fixed(f32(r["eccentricity_deg"]), 1, 3),
                        fixed(f32(r["direction_deg"]), 1, 3),
                        r["shown"], r["answer"], fixed(int(r["score"]) * 0.5, 1),
                        expected_cell(r, unit)]
                if cells != want:
                    failures.append(f"test {test} {phase} {unit}: table {cells}, csv gives {want}")
            if len(table) != len(mine) or (len(out) > len(mine) + 1 and
                                           out[len(mine) + 1].count("\t") == 5):
                failures.append(f"test {test} {phase} {unit}: {len(mine)} rows in the csv, "
                                f"other in the table")
    if phases_seen < 4:
        failures.append(f"test {test}: only {phases_seen} phases")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        workdir = os.path.join(tmp, "work")
        shutil.copytree(DATA, workdir)
        run("create-db", "--workdir", workdir, "--alias", "Vision")
        trials = simulated_trials(workdir)
        for n, distance in enumerate(["57.3", "0"], start=1):
            path = os.path.join(tmp, f"sim{n}.txt")
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(ascii_test(trials, distance))
            flag = "--insert-name" if n == 1 else "--as-existing"
            if run("import", "--workdir", workdir, path, flag).stdout.strip() != str(n):
                sys.exit(f"the import did not store test {n}")
        check_test(workdir, 1, with_distance=True)
        check_test(workdir, 2, with_distance=False)
    for f in failures[:40]:
        print(f)
    if failures:
        sys.exit(f"{len(failures)} differences")
    print("csv and table agree")


main()
