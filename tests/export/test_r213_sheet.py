#!/usr/bin/env python3
"""The R213 report as a spreadsheet (`kavro-r213 export --xlsx`), read back
with openpyxl and set against the report's data as `kavro-r213 data` prints
it: every product group and records row, numbers as numbers, dates as dates,
the Portuguese header; the sheet's outline, frozen header and columns; the
file written whole or not at all.

    test_r213_sheet.py TOOL --scale N [unittest options]

--scale 1 (the 13-page demo report) runs every test; a larger scale runs the
cell-by-cell comparison only."""

import argparse
import datetime
import os
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from export_support import (FILTER, demo_db, groups_of, iso, page_date, page_number,  # noqa: E402
                            report_data, require_openpyxl, run)

TOOL = ""
SCALE = 1

TITLE = "RELATÓRIO DE PRÉ-EMBARQUE DE CARNE FRESCA EXPORTADAS PARA "
HEADINGS = ["Registros Analisados", "Revisão do\nRegistro", "No. Código de\nRastreabilidade",
            "Animais / Meias\nCarcaças\nDesclassificadas", "Animais / Meias\nCarcaças\nHabilitadas",
            "Data de\nProdução", "No. de\nVolumes", "Peso Líquido", "Resultado\nConferência",
            "Rubrica Resp.\nRevisão"]
HEADING_ROW = 7           # 1-based: six header rows above it
WEIGHT_OR_DASH = '#,##0.000;-#,##0.000;"-"'


def export_sheet(folder, db, name="r213.xlsx", filter_args=FILTER):
    path = os.path.join(folder, name)
    run([TOOL, "export", "--db", db] + filter_args + ["--xlsx", path], expect_output=False)
    return path


def sheet_rows(path):
    """The sheet's rows as lists of ten read-only cells (values and formats)."""
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        for row in book.active.iter_rows(max_col=10):
            cells = list(row)
            yield cells + [None] * (10 - len(cells))
    finally:
        book.close()


def value(cell):
    return None if cell is None else cell.value


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


class SheetComparison:
    """Walks the sheet once against the report data."""

    def check_header(self, rows, data):
        first = data["relatorio"][0]
        texts = [value(next(rows)[0]) for _ in range(4)]
        self.assertEqual(texts, [first["ESTABELECIMENTO"], first["LOCALIZACAO"], first["SIF"],
                                 TITLE + first["TITULO_RELATORIO"]])
        r5 = [value(c) for c in next(rows)[:6]]
        self.assertEqual(r5, ["Empresa:", data["filtro"]["codigo_empresa"], "Data de Faturamento:",
                              datetime.datetime.fromisoformat(data["filtro"]["data"]), "Destino:",
                              first["TITULO_RELATORIO"]])
        r6 = [value(c) for c in next(rows)[:6]]
        self.assertEqual([r6[0], r6[1], r6[2], r6[4], r6[5]],
                         ["Usuário:", first["USUARIO"], "Emissão:", "Pedido:", "<Todos>"])
        self.assertIsInstance(r6[3], datetime.datetime, "print time as a date")
        self.assertEqual([value(c) for c in next(rows)], HEADINGS)

    def check_body(self, rows, data):
        groups = groups_of(data)
        seen_groups = seen_records = 0
        for g in groups:
            first = g["rows"][0]
            head = [value(c) for c in next(rows)]
            where = f"group {seen_groups + 1} ({first['CODIGO_PRODUTO']})"
            self.assertEqual(head[0], f"{first['CODIGO_PRODUTO']} - {first['DESCRICAO_PRODUTO']}", where)
            self.assertEqual(head[4:8], ["Pedido:", first["SEQUENCIAL_PEDIDO"], first["QUANTIDADE_CAIXA_TOTAL"],
                                         first["PESO_TOTAL"]], where)
            self.assertTrue(all(is_number(v) for v in head[5:8]), where)
            seen_groups += 1
            # The records list once per order row of the group, as on paper.
            for _ in g["rows"]:
                for rec in g["records"]:
                    cells = next(rows)
                    got = [value(c) for c in cells]
                    where = f"records row {seen_records + 1} of {where}"
                    producao = rec["DATA_PRODUCAO"]
                    expected = [" ".join(rec["DESCRICAO_TIPO"].split()), iso(rec["REVISAO_REGISTRO"]),
                                rec["CODIGO_RASTREABILIDADE"], page_number(rec["NAO_HABILITADO"]),
                                page_number(rec["HABILITADO"]),
                                "-" if producao == "-" else page_date(producao),
                                page_number(rec["VOLUMES"]), page_number(rec["PESO_LIQUIDO"]), None, None]
                    self.assertEqual(got, expected, where)
                    self.assertTrue(all(is_number(v) for v in got[3:5] + got[6:8]), where)
                    self.assertIsInstance(got[1], datetime.datetime, where)
                    if producao != "-":
                        self.assertIsInstance(got[5], datetime.datetime, where)
                    self.assertEqual(cells[7].number_format, WEIGHT_OR_DASH, where)
                    seen_records += 1
        left = next(rows, None)
        self.assertIsNone(left, f"a row after the last group: {[value(c) for c in left or []]}")
        return seen_groups, seen_records


class DemoSheet(unittest.TestCase, SheetComparison):
    @classmethod
    def setUpClass(cls):
        require_openpyxl()
        cls.dir = tempfile.TemporaryDirectory()
        cls.db = demo_db(TOOL, cls.dir.name, SCALE)
        cls.data = report_data(TOOL, cls.db)
        cls.xlsx = export_sheet(cls.dir.name, cls.db)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_every_group_and_records_row_equals_the_report_data(self):
        rows = sheet_rows(self.xlsx)
        self.check_header(rows, self.data)
        groups, records = self.check_body(rows, self.data)
        expected = groups_of(self.data)
        self.assertEqual(groups, len(expected))
        self.assertEqual(records, sum(len(g["rows"]) * len(g["records"]) for g in expected))
        print(f"scale {SCALE}: {groups} product groups, {records} records rows", file=sys.stderr)


class DemoSheetLayout(unittest.TestCase):
    """The sheet as a clerk opens it; on the 13-page demo report."""

    @classmethod
    def setUpClass(cls):
        require_openpyxl()
        import openpyxl
        cls.dir = tempfile.TemporaryDirectory()
        cls.db = demo_db(TOOL, cls.dir.name, 1)
        cls.data = report_data(TOOL, cls.db)
        cls.xlsx = export_sheet(cls.dir.name, cls.db)
        cls.sheet = openpyxl.load_workbook(cls.xlsx).active

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_header_frozen_and_products_as_an_outline(self):
        ws = self.sheet
        self.assertEqual(ws.title, "Pré Embarque")
        self.assertEqual(ws.freeze_panes, f"A{HEADING_ROW + 1}")
        self.assertFalse(ws.sheet_properties.outlinePr.summaryBelow, "outline buttons on the product's row")
        levels = [ws.row_dimensions[r].outline_level for r in range(HEADING_ROW + 1, ws.max_row + 1)]
        heads = [r for r in range(HEADING_ROW + 1, ws.max_row + 1) if ws.cell(r, 5).value == "Pedido:"]
        self.assertEqual(len(heads), len(groups_of(self.data)))
        for r, level in zip(range(HEADING_ROW + 1, ws.max_row + 1), levels):
            self.assertEqual(level, 0 if r in heads else 1, f"row {r}")

    def test_formats_are_the_pages(self):
        ws = self.sheet
        head = HEADING_ROW + 1
        self.assertEqual((ws.cell(head, 7).number_format, ws.cell(head, 8).number_format), ("#,##0", "#,##0.000"))
        # A records row with a production date (the slaughter records have none).
        record = next(r for r in range(head + 1, ws.max_row + 1)
                      if isinstance(ws.cell(r, 6).value, datetime.datetime))
        self.assertEqual([ws.cell(record, c).number_format for c in (2, 4, 5, 6, 7, 8)],
                         ["dd/mm/yyyy", '0;-0;"-"', '0;-0;"-"', "dd/mm/yy", "0", WEIGHT_OR_DASH])
        self.assertEqual(ws.cell(5, 4).number_format, "dd/mm/yyyy")
        self.assertEqual(ws.cell(6, 4).number_format, "dd/mm/yyyy hh:mm")

    def test_columns_fit_their_widest_value(self):
        ws = self.sheet
        for col in "ABCDEFGHIJ":
            width = ws.column_dimensions[col].width
            cells = [ws[f"{col}{r}"].value for r in range(HEADING_ROW + 1, ws.max_row + 1)]
            texts = [c for c in cells if isinstance(c, str)] + \
                    [line for line in ws[f"{col}{HEADING_ROW}"].value.split("\n")]
            # Product headings run over the empty cells beside them.
            texts = [t for t in texts if " - " not in t]
            widest = max(len(t) for t in texts)
            self.assertGreaterEqual(width, widest * 0.9, f"column {col}")
            self.assertLessEqual(width, widest * 1.6 + 4, f"column {col}")

    def test_selection_without_shipment_says_so(self):
        path = export_sheet(self.dir.name, self.db, "vazio.xlsx",
                            ["--company", "1", "--date", "01/01/2020", "--destination", "2", "--order", "7"])
        rows = [[value(c) for c in r] for r in sheet_rows(path)]
        self.assertEqual(rows[3][0], TITLE + "CHINA")
        self.assertEqual(rows[HEADING_ROW - 1], HEADINGS)
        self.assertEqual([r[0] for r in rows[HEADING_ROW:]],
                         ["Nenhum embarque encontrado",
                          "Não há embarque de carne fresca faturado em 01/01/2020 para CHINA no pedido 7."])
        self.assertEqual(rows[4][5], "CHINA")
        self.assertEqual(rows[5][5], 7)


class SafeWriting(unittest.TestCase):
    """A sheet that cannot be written leaves no file, and an existing one as it was."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.db = demo_db(TOOL, cls.dir.name, 1)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def export(self, target, limit_blocks=None):
        import subprocess
        args = [TOOL, "export", "--db", self.db] + FILTER + ["--xlsx", target]
        if limit_blocks is not None:
            # Writing past the file-size limit fails (EFBIG) instead of killing the process.
            args = ["sh", "-c", f"trap '' XFSZ; ulimit -f {limit_blocks}; exec \"$@\"", "sh"] + args
        return subprocess.run(args, capture_output=True, text=True, timeout=300)

    def leftovers(self, folder):
        return sorted(n for n in os.listdir(folder) if n.startswith("."))

    def test_unwritable_targets_fail_with_a_clear_error(self):
        base = tempfile.mkdtemp(dir=self.dir.name)
        a_file = os.path.join(base, "arquivo")
        open(a_file, "w").close()
        os.mkdir(os.path.join(base, "pasta.xlsx"))
        cases = {
            "missing folder": (os.path.join(base, "nao-existe", "r213.xlsx"), "a pasta não existe"),
            "folder is a file": (os.path.join(a_file, "r213.xlsx"), "a pasta não existe"),
            "target is a folder": (os.path.join(base, "pasta.xlsx"), "é uma pasta"),
            # Not writable even by root: a read-only file system.
            "read-only folder": ("/proc/r213.xlsx", "Não foi possível gravar a planilha '/proc/r213.xlsx'"),
        }
        for name, (target, message) in cases.items():
            with self.subTest(name):
                p = self.export(target)
                self.assertEqual(p.returncode, 1, p.stderr)
                self.assertIn(message, p.stderr)
                self.assertTrue(p.stderr.startswith("kavro-r213 export: "), p.stderr)
                self.assertFalse(os.path.isfile(target))
        self.assertEqual(self.leftovers(base), [])

    def test_failure_mid_write_leaves_no_file_and_keeps_the_old_one(self):
        base = tempfile.mkdtemp(dir=self.dir.name)
        new = os.path.join(base, "novo.xlsx")
        old = os.path.join(base, "antigo.xlsx")
        with open(old, "wb") as f:
            f.write(b"the previous sheet")
        os.chmod(old, 0o640)
        for target in (new, old):
            with self.subTest(target=os.path.basename(target)):
                p = self.export(target, limit_blocks=8)   # 4 KiB: the workbook outgrows it
                self.assertEqual(p.returncode, 1, p.stderr)
                self.assertIn("Não foi possível gravar a planilha", p.stderr)
        self.assertFalse(os.path.exists(new))
        with open(old, "rb") as f:
            self.assertEqual(f.read(), b"the previous sheet")
        self.assertEqual(self.leftovers(base), [])
        # Unlimited, the same export replaces the old file and keeps its permissions.
        p = self.export(old)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(old).st_mode), 0o640)
        with open(old, "rb") as f:
            self.assertEqual(f.read(2), b"PK")


def main():
    global TOOL, SCALE
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("--scale", type=int, default=1)
    args, rest = parser.parse_known_args()
    TOOL, SCALE = os.path.abspath(args.tool), args.scale
    if not [a for a in rest if not a.startswith("-")]:
        rest += ["DemoSheet"] if SCALE != 1 else ["DemoSheet", "DemoSheetLayout", "SafeWriting"]
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
