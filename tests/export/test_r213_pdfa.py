#!/usr/bin/env python3
"""The archival PDF (`kavro-r213 export --pdfa`) of the demo report, checked
with what runs here (no full PDF/A validator is installed): PDF/A-1b named in
its XMP metadata, an sRGB output intent, every font embedded, no encryption,
no transparency, `qpdf --check` clean, the bookmarks intact, and the same
pages as the ordinary PDF.

    test_r213_pdfa.py TOOL [unittest options]"""

import base64
import os
import re
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from export_support import FILTER, demo_db, groups_of, report_data, require, run  # noqa: E402

TOOL = ""
PDFAID = "{http://www.aiim.org/pdfa/ns/id/}"


def qpdf_objects(path):
    """Every object of the file and its trailer, streams decoded, as qpdf's JSON gives them."""
    import json
    out = json.loads(run(["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                          "--decode-level=generalized", path]))
    return out["qpdf"][1]


def resolve(objects, ref):
    """The value of an indirect reference ("12 0 R"), or the direct value itself."""
    if isinstance(ref, str) and ref.endswith(" R"):
        return objects["obj:" + ref]
    return {"value": ref}


def walk(value):
    if isinstance(value, dict):
        yield value
        for v in value.values():
            yield from walk(v)
    elif isinstance(value, list):
        for v in value:
            yield from walk(v)


def masked_text(path):
    text = run(["pdftotext", "-layout", path, "-"]).decode()
    return re.sub(r"\d\d/\d\d/\d{4} \d\d:\d\d", "<emissão>", text)


class ArchivalPdf(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.db = demo_db(TOOL, cls.dir.name, 1)
        cls.pdfa = os.path.join(cls.dir.name, "r213-pdfa.pdf")
        cls.pdf = os.path.join(cls.dir.name, "r213.pdf")
        cls.pages = int(run([TOOL, "export", "--db", cls.db] + FILTER + ["--pdfa", cls.pdfa]))
        run([TOOL, "export", "--db", cls.db] + FILTER + ["--pdf", cls.pdf])
        require("qpdf")
        cls.objects = qpdf_objects(cls.pdfa)
        cls.trailer = cls.objects["trailer"]["value"]
        cls.catalog = resolve(cls.objects, cls.trailer["/Root"])["value"]

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def stream(self, ref):
        s = resolve(self.objects, ref)["stream"]
        return s["dict"], base64.b64decode(s["data"])

    def test_xmp_metadata_names_pdfa_1b(self):
        xmp_dict, xmp = self.stream(self.catalog["/Metadata"])
        self.assertEqual(xmp_dict.get("/Subtype"), "/XML")
        root = ET.fromstring(xmp[xmp.index(b"<x:xmpmeta"):xmp.rindex(b"</x:xmpmeta>") + len(b"</x:xmpmeta>")])
        found = {}
        for e in root.iter():
            for key in ("part", "conformance"):
                if e.tag == PDFAID + key:
                    found[key] = e.text
                if PDFAID + key in e.attrib:
                    found[key] = e.attrib[PDFAID + key]
        self.assertEqual(found, {"part": "1", "conformance": "B"})
        with open(self.pdfa, "rb") as f:
            self.assertTrue(f.read(9).startswith(b"%PDF-1.4"), "PDF/A-1 is PDF 1.4")

    def test_srgb_output_intent(self):
        intents = resolve(self.objects, self.catalog["/OutputIntents"])["value"]
        self.assertEqual(len(intents), 1)
        intent = resolve(self.objects, intents[0])["value"]
        self.assertEqual(intent["/S"], "/GTS_PDFA1")
        profile_dict, profile = self.stream(intent["/DestOutputProfile"])
        self.assertEqual(profile_dict["/N"], 3)
        self.assertEqual(profile[36:40], b"acsp", "an ICC profile")
        self.assertEqual(profile[16:20], b"RGB ")
        self.assertIn(b"sRGB", profile.replace(b"\x00", b""))

    def test_every_font_embedded(self):
        lines = run(["pdffonts", self.pdfa]).decode().splitlines()[2:]
        self.assertTrue(lines, "the report has fonts")
        for line in lines:
            # name, type (may hold spaces), encoding, emb, sub, uni, object, ID
            fields = line.split()
            self.assertEqual(fields[-5], "yes", f"not embedded: {line}")

    def test_no_encryption_no_transparency(self):
        self.assertNotIn("/Encrypt", self.trailer)
        self.assertIn("/ID", self.trailer)
        info = run(["pdfinfo", self.pdfa]).decode()
        self.assertRegex(info, r"(?m)^Encrypted:\s+no$")
        for d in walk(self.objects):
            if "/SMask" in d:
                self.assertEqual(d["/SMask"], "/None")
            for key in ("/CA", "/ca"):
                if key in d:
                    self.assertEqual(d[key], 1)
            if "/BM" in d:
                self.assertIn(d["/BM"], ("/Normal", "/Compatible"))
            if d.get("/S") == "/Transparency":
                self.fail(f"a transparency group: {d}")

    def test_qpdf_check_is_clean(self):
        out = run(["qpdf", "--check", self.pdfa]).decode()
        self.assertIn("No syntax or stream encoding errors found", out)
        self.assertNotIn("WARNING", out)

    def test_bookmarks_intact(self):
        import json
        outlines = json.loads(run(["qpdf", "--json", "--json-key=outlines", self.pdfa]))["outlines"]
        groups = groups_of(report_data(TOOL, self.db))
        self.assertEqual([o["title"] for o in outlines],
                         [f"{g['rows'][0]['CODIGO_PRODUTO']} - {g['rows'][0]['DESCRICAO_PRODUTO']}" for g in groups])
        pages = [o["destpageposfrom1"] for o in outlines]
        self.assertEqual(pages[0], 1)
        self.assertEqual(pages, sorted(set(pages)))
        self.assertLessEqual(pages[-1], self.pages)

    def test_same_pages_as_the_ordinary_pdf(self):
        self.assertEqual(masked_text(self.pdfa), masked_text(self.pdf))
        with open(self.pdf, "rb") as f:
            self.assertNotIn(b"pdfaid", f.read(), "the ordinary PDF does not claim PDF/A")


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
