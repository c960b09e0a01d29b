#!/usr/bin/env python3
"""Writes the spine node's property template from spine_properties.tsv.

The table lists the 196 spine properties in the order the property pane shows them; the first column is each
property's record number (its index in the template and in a node's value slots). The script checks the table
(every record number 0..195 exactly once, unique names and code identifiers, known types and seed groups,
curve flags that match the presets, options only on Integer properties) and writes

    _core/source/nodes/SpineNode/SpineNodeTemplate.h    the record numbers as named constants
    _core/source/nodes/SpineNode/SpineNodeTemplate.cpp  the rows and the template builder

Run it from anywhere after changing the table; the build reads only the generated files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "node_template"))
from template_table import TemplateTable, cxx_float, cxx_string  # noqa: E402

OUT_DIR = os.path.join(ROOT, "_core", "source", "nodes", "SpineNode")
RECORD_COUNT = 196
SEEDS = ["Spine", "Branch", "Frond", "LOD"]
TYPES = {"bool": "eSpineBool", "int": "eSpineInt", "real": "eSpineReal"}
FRESH_MIN, FRESH_MAX, FRESH_PARENT, FRESH_PROFILE = "0", "1", "1", "4"


TABLE = TemplateTable("spine", "eSpineRecord", RECORD_COUNT, TYPES, SEEDS)
fail = TABLE.fail


def read_rows():
    rows = TABLE.read(os.path.join(HERE, "spine_properties.tsv"))
    for r in rows:
        TABLE.check_curve_presets(r)
        TABLE.check_integer_options(r)
        if r["link"] and not 0 <= int(r["link"]) < RECORD_COUNT:
            fail("%s: link outside the template" % r["name"])
    return rows


def source(rows):
    out = TABLE.source_head([
        "// The spine node's property template: its four random seeds and its 196 records, listed in the order",
        "// the property pane shows them.",
    ], [])
    out += [
        "struct SSpineRecordRow",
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
        "        const char* const* pszOptions; // option texts; null without options",
        "        int nOptionCount;",
        "        int nLink; // the record that receives a dropped displacement source; -1 none",
        "        int nAux;  // the node's value cell the generator fills; -1 none",
        "};",
        "",
    ]
    out += TABLE.option_arrays(rows)
    out += ["", "// In display order.", "constexpr SSpineRecordRow c_asSpineRows[] = {"]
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
            ("c_aszSpineOptions" + r["record"]) if texts else "nullptr",
            str(len(texts)),
            r["link"] or "-1",
            r["aux"] or "-1",
        ]
        out.append("    {" + ", ".join(fields) + "},")
    out += [
        "};",
        "",
        "// A table of another length cannot build: the value slots and the pane order rely on it.",
        "static_assert(std::size(c_asSpineRows) == eSpineRecordCount);",
        "",
        "void FillSpineRecord(SPropertyRecord& sRecord, const SSpineRecordRow& sRow)",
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
        "    sRecord.m_nDropTargetIndex = sRow.nLink;",
        "    sRecord.m_nAuxSlot = sRow.nAux;",
        "    sRecord.m_sFlags.SetFirstWord(sRow.uiFlags);",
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
