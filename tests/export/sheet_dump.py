#!/usr/bin/env python3
"""Prints a spreadsheet as JSON for comparing two of them: every cell's value
(typed) and number format, each row's outline level, the frozen panes; the
print time (row 6, column D) masked, since two writings differ in it.

    sheet_dump.py FILE.xlsx"""

import datetime
import json
import sys


def main():
    try:
        import openpyxl
    except ImportError as e:
        sys.exit(f"the Python module openpyxl is not installed (Debian package python3-openpyxl): {e}")
    ws = openpyxl.load_workbook(sys.argv[1]).active
    rows = []
    for r in range(1, ws.max_row + 1):
        cells = []
        for c in range(1, ws.max_column + 1):
            cell = ws.cell(r, c)
            v = cell.value
            if (r, c) == (6, 4):
                v = "<emissão>" if isinstance(v, datetime.datetime) else f"not a date: {v!r}"
            elif isinstance(v, datetime.datetime):
                v = "date " + v.isoformat()
            cells.append([v, cell.number_format])
        rows.append({"level": ws.row_dimensions[r].outline_level, "cells": cells})
    json.dump({"sheet": ws.title, "freeze": ws.freeze_panes, "rows": rows}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
