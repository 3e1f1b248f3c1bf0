#!/usr/bin/env python3
"""Plot one column of a sweep's summary.csv against a varied input.

    scripts/plot_sweep.py DIR/summary.csv --out plot.png
        [--x inclination] [--y from_200_250_length_m] [--group burialDepth]

--x is a varied input (default: the last one), --y a result column (default:
the first path length), --group another varied input drawn as one line per
value (default: the first varied input other than --x). Cases without a value
in --y (invalid cases, searches that found no path) are left out of their
line; a path that did not reach the transmitter is drawn as an open marker.
Needs matplotlib (Debian: python3-matplotlib).
"""
import argparse
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def main():
    parser = argparse.ArgumentParser(description="Plot a sweep's summary.csv.")
    parser.add_argument("summary")
    parser.add_argument("--out", required=True, help="image to write (.png, .svg or .pdf)")
    parser.add_argument("--x", help="varied input on the horizontal axis")
    parser.add_argument("--y", help="result column on the vertical axis")
    parser.add_argument("--group", help="varied input drawn as one line per value")
    parser.add_argument("--title", default="")
    args = parser.parse_args()

    with open(args.summary, newline="") as f:
        rows = list(csv.DictReader(f))
        if not rows:
            sys.exit(f"{args.summary}: no rows")
    columns = list(rows[0].keys())
    varied = columns[: columns.index("case")]
    x = args.x or varied[-1]
    lengths = [c for c in columns if c.endswith("_length_m")]
    y = args.y or (lengths[0] if lengths else "steps")
    others = [v for v in varied if v != x]
    group = args.group or (others[0] if others else None)
    for name in [x, y] + ([group] if group else []):
        if name not in columns:
            sys.exit(f"{args.summary}: no column {name} (columns: {', '.join(columns)})")
    reached = y[: -len("_length_m")] + "_reached" if y.endswith("_length_m") else None

    open_markers = False
    lines = {}
    for r in rows:
        key = r[group] if group else ""
        lines.setdefault(key, []).append(r)

    fig, ax = plt.subplots(figsize=(6.4, 4.0), dpi=100)
    for key, members in lines.items():
        points = [(number(r[x]), number(r[y]), r.get(reached) == "1" if reached else True) for r in members]
        points = sorted(p for p in points if p[0] is not None and p[1] is not None)
        if not points:
            continue
        label = f"{group} = {key}" if group else None
        line, = ax.plot([p[0] for p in points], [p[1] for p in points], "-", label=label)
        ax.plot([p[0] for p in points if p[2]], [p[1] for p in points if p[2]], "o", color=line.get_color())
        missed = [p for p in points if not p[2]]
        open_markers = open_markers or bool(missed)
        ax.plot([p[0] for p in missed], [p[1] for p in missed], "o", markerfacecolor="white",
                color=line.get_color())
    ax.set_xlabel(x)
    ax.set_ylabel(y)
    if args.title:
        ax.set_title(args.title)
    ax.grid(True, alpha=0.3)
    if group:
        ax.legend()
    fig.tight_layout()
    if open_markers:
        fig.subplots_adjust(bottom=fig.subplotpars.bottom + 0.05)
        fig.text(0.99, 0.01, "open marker: the path did not reach the transmitter", ha="right", va="bottom",
                 fontsize=8, color="0.4")
    fig.savefig(args.out)
    print(f"plot written to {args.out}")


if __name__ == "__main__":
    main()
