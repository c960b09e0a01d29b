#!/usr/bin/env python3
"""Writes the knot node's property template from knot_properties.tsv.

The table lists the 43 knot properties in the order a new knot generator creates and lists them; the first column
is each property's record number (its index in the template and in a node's value slots). Besides the columns the
spine table has, "second" is the second flag word (hex), "options" the texts of an Integer choice ("a|b") and
"aux" the node's auxiliary pair the generator fills (0 the inner material's, 2 the core material's). The script
checks the table (every record number 0..42 exactly once, unique names and code identifiers, known types and seed
groups, curve flags that match the presets, options only on Integer properties, the flag every record carries)
and writes

    _core/source/nodes/KnotNode/KnotNodeTemplate.h    the record numbers as named constants
    _core/source/nodes/KnotNode/KnotNodeTemplate.cpp  the rows and the template builder

Run it from anywhere after changing the table; the build reads only the generated files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "node_template"))
from template_table import TemplateTable, cxx_float, cxx_string  # noqa: E402

OUT_DIR = os.path.join(ROOT, "_core", "source", "nodes", "KnotNode")
RECORD_COUNT = 43
SEEDS = ["Geometry", "LOD"]
TYPES = {"bool": "eKnotBool", "int": "eKnotInt", "real": "eKnotReal"}
FRESH_MIN, FRESH_MAX, FRESH_PARENT, FRESH_PROFILE = "0", "1", "1", "4"
AUX_PAIRS = ("0", "2")

TABLE = TemplateTable("knot", "eKnotRecord", RECORD_COUNT, TYPES, SEEDS)
fail = TABLE.fail


def read_rows():
    rows = TABLE.read(os.path.join(HERE, "knot_properties.tsv"))
    for r in rows:
        TABLE.check_curve_presets(r)
        TABLE.check_integer_options(r)
        if not int(r["flags"], 16) & 0x1000000:
            fail("%s: flag 0x1000000 missing" % r["name"])
        if r["aux"] and r["aux"] not in AUX_PAIRS:
            fail("%s: the knot's auxiliary pairs are 0 and 2" % r["name"])
    return rows


def source(rows):
    out = TABLE.source_head([
        "// The knot node's property template: its two random seeds and its 43 records, listed in the order a new",
        "// knot generator creates and lists them.",
    ], [])
    out += [
        "struct SKnotRecordRow",
        "{",
        "        int nRecord;",
        "        const char* szName;",
        "        int eType;",
        "        float fDefault; // the value of an Integer or Boolean property as a whole number",
        "        float fVariance;",
        "        float fMin;",
        "        float fMax;",
        "        int nParentPreset;",
        "        int nProfilePreset;",
        "        int nSeed; // index into the seed names; -1 none",
        "        uint32_t uiFlags;",
        "        uint32_t uiSecondFlags;",
        "        const char* const* pszOptions; // option texts; null without options",
        "        int nOptionCount;",
        "        int nAux; // the node's auxiliary pair the generator fills; -1 none",
        "};",
        "",
    ]
    out += TABLE.option_arrays(rows)
    out += ["", "// In the order of the generator's property list.", "constexpr SKnotRecordRow c_asKnotRows[] = {"]
    for r in rows:
        texts = r["options"].split("|") if r["options"] else []
        fields = [
            r["record"],
            cxx_string(r["name"]),
            TYPES[r["type"]],
            cxx_float(r["default"]),
            cxx_float(r["variance"] or "0"),
            cxx_float(r["min"] or FRESH_MIN),
            cxx_float(r["max"] or FRESH_MAX),
            r["parent_preset"] or FRESH_PARENT,
            r["profile_preset"] or FRESH_PROFILE,
            str(SEEDS.index(r["seed"])) if r["seed"] else "-1",
            "0x%08Xu" % int(r["flags"], 16),
            "0x%02Xu" % int(r["second"] or "0", 16),
            ("c_aszKnotOptions" + r["record"]) if texts else "nullptr",
            str(len(texts)),
            r["aux"] or "-1",
        ]
        out.append("    {" + ", ".join(fields) + "},")
    out += [
        "};",
        "",
        "// A table of another length cannot build: the value slots and the list order rely on it.",
        "static_assert(std::size(c_asKnotRows) == eKnotRecordCount);",
        "",
        "void FillKnotRecord(SPropertyRecord& sRecord, const SKnotRecordRow& sRow)",
        "{",
        "    sRecord.m_strName = sRow.szName;",
        "    sRecord.m_eType = sRow.eType;",
        "    sRecord.SetDefaultForType(sRow.fDefault);",
        "    sRecord.m_fDefaultVariance = sRow.fVariance;",
        "    sRecord.m_fMin = sRow.fMin;",
        "    sRecord.m_fMax = sRow.fMax;",
        "    sRecord.m_eParentCurvePreset = sRow.nParentPreset;",
        "    sRecord.m_eProfileCurvePreset = sRow.nProfilePreset;",
        "    sRecord.m_nSeedIndex = sRow.nSeed;",
        "    sRecord.m_nAuxSlot = sRow.nAux;",
        "    sRecord.m_sFlags.SetFirstWord(sRow.uiFlags);",
        "    sRecord.m_sFlags.SetSecondWord(sRow.uiSecondFlags);",
        "    if (sRow.pszOptions)",
        "        sRecord.m_vecOptionTexts.assign(sRow.pszOptions, sRow.pszOptions + sRow.nOptionCount);",
        "}",
        "} // namespace",
        "",
    ]
    out += TABLE.build_template()
    return "\n".join(out) + "\n"


def main():
    TABLE.write(OUT_DIR, read_rows(), source)


if __name__ == "__main__":
    main()
