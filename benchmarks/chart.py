#!/usr/bin/env python3
"""Turns parse_benchmark's JSON output into a bar chart (SVG, via gnuplot):
nanoseconds per parse for each case, one bar per parser, log scale.
usage: benchmarks/chart.py RESULTS.json OUTPUT.svg"""
import json
import pathlib
import subprocess
import sys
import tempfile

CASES = ["iso", "rfc", "us12h", "fail"]


def main(results_path, svg_path):
    runs = json.loads(pathlib.Path(results_path).read_text())["benchmarks"]
    times = {}
    parsers = []
    for run in runs:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        case, parser = run["run_name"].split("/", 1)
        if parser not in parsers:
            parsers.append(parser)
        times[(case, parser)] = run["cpu_time"]
    with tempfile.TemporaryDirectory() as scratch:
        data = pathlib.Path(scratch) / "times.dat"
        rows = ["case " + " ".join(f'"{p}"' for p in parsers)]
        for case in CASES:
            rows.append(case + " " + " ".join(f"{times.get((case, p), 'NaN')}" for p in parsers))
        data.write_text("\n".join(rows) + "\n")
        columns = ", ".join(
            f"'{data}' using {i + 2}:xtic(1) title columnheader({i + 2})" for i in range(len(parsers)))
        script = f"""
set terminal svg size 900,460 font 'sans,12' background rgb 'white'
set output '{svg_path}'
set title 'Time per parse (lower is better; log scale)'
set ylabel 'ns per parse'
set logscale y
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.9 border -1
set key top left
set grid ytics
plot {columns}
"""
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
