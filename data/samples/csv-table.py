#!/usr/bin/env python3
"""Shows a CSV file as a table with aligned columns; numbers are right-aligned."""
import csv
import sys


def is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def main(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = [row for row in csv.reader(f) if row]
    if not rows:
        return
    columns = max(len(row) for row in rows)
    rows = [row + [""] * (columns - len(row)) for row in rows]
    widths = [max(len(row[c]) for row in rows) for c in range(columns)]
    for n, row in enumerate(rows):
        cells = [cell.rjust(w) if is_number(cell) else cell.ljust(w) for cell, w in zip(row, widths)]
        print(" | ".join(cells).rstrip())
        if n == 0:
            print("-+-".join("-" * w for w in widths))


if __name__ == "__main__":
    main(sys.argv[1])
