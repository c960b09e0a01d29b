#!/usr/bin/env python3
"""Writes the mesh detail node's property template from mesh_detail_properties.tsv.

The table lists the 35 mesh detail properties in the order the property pane shows them; the first column is each
property's record number (its index in the template and in a node's value slots). Besides the columns the spine
table has, "second" is the second flag word (hex), "legacy" the name older files stored the property under and
"aux" the node's auxiliary pair the generator fills. The script checks the table (every record number 0..34
exactly once, unique names and code identifiers, known types and seed groups, curve flags that match the presets,
options only on Integer properties) and writes

    _core/source/nodes/MeshDetailNode/MeshDetailNodeTemplate.h    the record numbers as named constants
    _core/source/nodes/MeshDetailNode/MeshDetailNodeTemplate.cpp  the rows and the template builder

Run it from anywhere after changing the table; the build reads only the generated files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "node_template"))
from template_table import TemplateTable, cxx_float, cxx_string  # noqa: E402

OUT_DIR = os.path.join(ROOT, "_core", "source", "nodes", "MeshDetailNode")
RECORD_COUNT = 35
SEEDS = ["Geometry", "LOD"]
TYPES = {"bool": "eMeshDetailBool", "int": "eMeshDetailInt", "real": "eMeshDetailReal"}
FRESH_MIN, FRESH_MAX, FRESH_PARENT, FRESH_PROFILE = "0", "1", "1", "4"

TABLE = TemplateTable("mesh_detail", "eMeshDetailRecord", RECORD_COUNT, TYPES, SEEDS, kind="MeshDetail")
fail = TABLE.fail


def read_rows():
    rows = TABLE.read(os.path.join(HERE, "mesh_detail_properties.tsv"))
    for r in rows:
        TABLE.check_curve_presets(r)
        TABLE.check_integer_options(r)
        if r["aux"] and int(r["aux"]) != 0:
            fail("%s: the mesh detail has one auxiliary pair (0)" % r["name"])
    return rows


def source(rows):
    out = TABLE.source_head([
        "// The mesh detail node's property template: its two random seeds and its 35 records, listed in the order the",
        "// property pane shows them.",
    ], [])
    out += [
        "struct SMeshDetailRecordRow",
        "{",
        "        int nRecord;",
        "        const char* szName;",
        "        const char* szLegacyName; // the name older files stored; null: none",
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
    out += ["", "// In display order.", "constexpr SMeshDetailRecordRow c_asMeshDetailRows[] = {"]
    for r in rows:
        texts = r["options"].split("|") if r["options"] else []
        fields = [
            r["record"],
            cxx_string(r["name"]),
            cxx_string(r["legacy"]) if r["legacy"] else "nullptr",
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
            ("c_aszMeshDetailOptions" + r["record"]) if texts else "nullptr",
            str(len(texts)),
            r["aux"] or "-1",
        ]
        out.append("    {" + ", ".join(fields) + "},")
    out += [
        "};",
        "",
        "void FillMeshDetailRecord(SPropertyRecord& sRecord, const SMeshDetailRecordRow& sRow)",
        "{",
        "    sRecord.m_strName = sRow.szName;",
        "    if (sRow.szLegacyName)",
        "        sRecord.m_strDisplayName = sRow.szLegacyName;",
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
        "",
        "// A table of another length cannot build: the value slots and the pane order rely on it.",
        "static_assert(std::size(c_asMeshDetailRows) == eMeshDetailRecordCount);",
        "} // namespace",
        "",
    ]
    out += TABLE.build_template()
    return "\n".join(out) + "\n"


def main():
    TABLE.write(OUT_DIR, read_rows(), source)


if __name__ == "__main__":
    main()
