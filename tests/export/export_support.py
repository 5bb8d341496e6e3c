"""What the export tests share: the tool, the programs they run, and the
report's data as `kavro-r213 data` prints it.

A program a test needs that is not installed fails the test with a line
naming it (and the Debian package that brings it); a program that fails or
writes nothing fails it with its own error output."""

import datetime
import json
import os
import re
import shutil
import subprocess

PACKAGES = {
    "qpdf": "qpdf",
    "pdffonts": "poppler-utils",
    "pdfinfo": "poppler-utils",
    "pdftotext": "poppler-utils",
}


class MissingTool(AssertionError):
    pass


def require(program):
    path = shutil.which(program)
    if not path:
        raise MissingTool(f"{program} is not installed (Debian package {PACKAGES.get(program, program)}); "
                          "scripts/setup.sh installs it")
    return path


def require_openpyxl():
    try:
        import openpyxl  # noqa: F401
    except ImportError as e:
        raise MissingTool(f"the Python module openpyxl is not installed (Debian package python3-openpyxl; "
                          f"scripts/setup.sh installs it): {e}")


def run(args, expect_output=True, env=None, timeout=900):
    """Runs a program; its standard output, or an AssertionError with its error output."""
    if not os.path.isabs(args[0]):
        require(args[0])
    p = subprocess.run(args, capture_output=True, env=env, timeout=timeout)
    if p.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, args))} failed ({p.returncode}): "
                             f"{p.stderr.decode(errors='replace').strip()}")
    if expect_output and not p.stdout.strip():
        raise AssertionError(f"{' '.join(map(str, args))} wrote nothing")
    return p.stdout


FILTER = ["--company", "1", "--date", "04/03/2026", "--destination", "2"]


def demo_db(tool, folder, scale):
    path = os.path.join(folder, f"demo-{scale}.db")
    if not os.path.exists(path):
        run([tool, "demo-db", path, "--scale", str(scale)], expect_output=False)
    return path


def report_data(tool, db, filter_args=FILTER):
    return json.loads(run([tool, "data", "--db", db] + filter_args))


def groups_of(data):
    """The report's product groups as it breaks them: a new one at each change
    of AGRUPAMENTO; each with its main rows and its product's records."""
    records = {e["sequencial_produto"]: e["rows"] for e in data["registros"]}
    groups = []
    for row in data["relatorio"]:
        if not groups or groups[-1]["rows"][0]["AGRUPAMENTO"] != row["AGRUPAMENTO"]:
            groups.append({"rows": [], "records": records[row["SEQUENCIAL_PRODUTO"]]})
        groups[-1]["rows"].append(row)
    return groups


def page_number(text):
    """A number as the records query prints it ("1.234,567", "-" for zero)."""
    if text == "-":
        return 0.0
    return float(text.replace(".", "").replace(",", "."))


def page_date(text):
    """A date in the session's format DD/MM/RR (this century)."""
    m = re.fullmatch(r"(\d\d)/(\d\d)/(\d\d)", text)
    return datetime.datetime(2000 + int(m.group(3)), int(m.group(2)), int(m.group(1)))


def iso(text):
    return datetime.datetime.fromisoformat(text)
