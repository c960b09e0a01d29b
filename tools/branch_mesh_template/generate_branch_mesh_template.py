#!/usr/bin/env python3
"""Writes the branch mesh node's property template from branch_mesh_properties.tsv.

The table lists the 45 branch mesh properties in the order the property pane shows them; the first column is
each property's record number (its index in the template and in a node's value slots). Besides the columns the
decal table has, "values" gives the item values of a choice whose items are not numbered 0, 1, 2, ... and
"display" the text the pane shows instead of the name. The script checks the table (every record number 0..44
exactly once, unique names and code identifiers, known types and seed groups, curve flags that match the presets,
options only on Integer properties, one value per option) and writes

    _core/source/nodes/BranchMeshNode/BranchMeshNodeTemplate.h    the record numbers as named constants
    _core/source/nodes/BranchMeshNode/BranchMeshNodeTemplate.cpp  the rows and the template builder

Run it from anywhere after changing the table; the build reads only the generated files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "node_template"))
from template_table import TemplateTable, cxx_float, cxx_string  # noqa: E402

OUT_DIR = os.path.join(ROOT, "_core", "source", "nodes", "BranchMeshNode")
RECORD_COUNT = 45
SEEDS = ["Geometry", "LOD", "Vertex colors"]
TYPES = {"bool": "eBranchMeshBool", "int": "eBranchMeshInt", "real": "eBranchMeshReal"}
FRESH_MIN, FRESH_MAX, FRESH_PARENT, FRESH_PROFILE = "0", "1", "1", "4"

TABLE = TemplateTable("branch_mesh", "eBranchMeshRecord", RECORD_COUNT, TYPES, SEEDS, kind="BranchMesh")
fail = TABLE.fail


def read_rows():
    rows = TABLE.read(os.path.join(HERE, "branch_mesh_properties.tsv"))
    for r in rows:
        TABLE.check_curve_presets(r)
        TABLE.check_integer_options(r)
        if r["values"] and len(r["values"].split("|")) != len(r["options"].split("|")):
            fail("%s: not one value per option" % r["name"])
        if r["aux"] and int(r["aux"]) != 0:
            fail("%s: the branch mesh has one auxiliary pair (0)" % r["name"])
    return rows


def source(rows):
    out = TABLE.source_head([
        "// The branch mesh node's property template: its three random seeds and its 45 records, listed in the",
        "// order the property pane shows them.",
    ], [])
    out += [
        "struct SBranchMeshRecordRow",
        "{",
        "        int nRecord;",
        "        const char* szName;",
        "        const char* szDisplayName; // shown instead of the name's last part; null: none",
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
        "        const int32_t* pnOptionValues; // item values; null: 0, 1, 2, ... in item order",
        "        int nOptionCount;",
        "        int nAux; // the node's auxiliary pair the generator fills; -1 none",
        "};",
        "",
    ]
    out += TABLE.option_arrays(rows)
    out += ["constexpr int32_t c_anBranchMeshValues%s[] = {%s};" % (r["record"], ", ".join(r["values"].split("|")))
            for r in rows if r["values"]]
    out += ["", "// In display order.", "constexpr SBranchMeshRecordRow c_asBranchMeshRows[] = {"]
    for r in rows:
        texts = r["options"].split("|") if r["options"] else []
        fields = [
            r["record"],
            cxx_string(r["name"]),
            cxx_string(r["display"]) if r["display"] else "nullptr",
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
            ("c_aszBranchMeshOptions" + r["record"]) if texts else "nullptr",
            ("c_anBranchMeshValues" + r["record"]) if r["values"] else "nullptr",
            str(len(texts)),
            r["aux"] or "-1",
        ]
        out.append("    {" + ", ".join(fields) + "},")
    out += [
        "};",
        "",
        "void FillBranchMeshRecord(SPropertyRecord& sRecord, const SBranchMeshRecordRow& sRow)",
        "{",
        "    sRecord.m_strName = sRow.szName;",
        "    if (sRow.szDisplayName)",
        "        sRecord.m_strDisplayName = sRow.szDisplayName;",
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
        "    if (sRow.pnOptionValues)",
        "        sRecord.m_vecOptionValues.assign(sRow.pnOptionValues, sRow.pnOptionValues + sRow.nOptionCount);",
        "}",
        "",
        "// A table of another length cannot build: the value slots and the pane order rely on it.",
        "static_assert(std::size(c_asBranchMeshRows) == eBranchMeshRecordCount);",
        "} // namespace",
        "",
    ]
    out += TABLE.build_template()
    return "\n".join(out) + "\n"


def header(rows, plain_header=TABLE.header):
    return plain_header(rows).replace("branch_mesh node", "branch mesh node").replace(
        "branch_mesh generator", "branch mesh generator")


def main():
    TABLE.header = header
    TABLE.write(OUT_DIR, read_rows(), source)


if __name__ == "__main__":
    main()
