#!/usr/bin/python3
"""Reads an .xlsx file with openpyxl and prints what tests check, as JSON: read_xlsx.py FILE

Every sheet in order with its kind; for worksheets the cells that hold a value or a format (address,
type "n"/"s"/"d", value, number format), the frozen-pane cell, the column widths and the embedded charts;
for chart sheets their chart. A chart gives its kind, legend, axes and series references. The active
sheet's position ends the output.
"""
import json
import sys

import openpyxl


def chart_of(chart):
    series = []
    for s in chart.series:
        name = s.tx.strRef.f if s.tx is not None and s.tx.strRef is not None else None
        categories = None
        if s.cat is not None:
            ref = s.cat.strRef or s.cat.numRef
            categories = ref.f if ref is not None else None
        values = s.val.numRef.f if s.val is not None and s.val.numRef is not None else None
        series.append({"name": name, "categories": categories, "values": values})
    legend = chart.legend.position if chart.legend is not None else None
    return {
        "kind": chart.tagname,
        "series": series,
        "legend": legend,
        "category_axis_deleted": bool(getattr(chart.x_axis, "delete", False)),
        "value_axis_deleted": bool(getattr(chart.y_axis, "delete", False)),
    }


def main(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book._sheets:
        if isinstance(sheet, openpyxl.chartsheet.Chartsheet):
            sheets.append({"name": sheet.title, "kind": "chartsheet", "charts": [chart_of(c) for c in sheet._charts]})
            continue
        cells = []
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None and cell.number_format == "General":
                    continue
                value = cell.value
                if hasattr(value, "isoformat"):
                    value = value.isoformat()
                cells.append([cell.coordinate, cell.data_type, value, cell.number_format])
        widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
        sheets.append({
            "name": sheet.title,
            "kind": "worksheet",
            "freeze": sheet.freeze_panes,
            "cells": cells,
            "widths": widths,
            "charts": [chart_of(c) for c in sheet._charts],
        })
    print(json.dumps({"sheets": sheets, "active": book._active_sheet_index}, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
