#!/usr/bin/env python3
"""Writes the branch node's property template from branch_properties.tsv.

The table lists the 280 branch properties in the order the generator creates them and the property pane
shows them; the first column is each property's record number (its index in the template and in a node's
value slots). The script checks the table (every record number 0..279 exactly once, unique names and code
identifiers, known types, seed groups and flags, option values that match their texts) and writes

    _core/source/nodes/BranchNode/BranchNodeTemplate.h    the record numbers as named constants
    _core/source/nodes/BranchNode/BranchNodeTemplate.cpp  the rows and the template builder

Run it from anywhere after changing the table; the build reads only the generated files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "node_template"))
from template_table import TemplateTable, cxx_float, cxx_string  # noqa: E402

OUT_DIR = os.path.join(ROOT, "_core", "source", "nodes", "BranchNode")
RECORD_COUNT = 280
SEEDS = ["Spine", "Branch", "LOD", "Vertex colors", "Welding"]
TYPES = {  # table type -> (property type code, curve)
    "bool": ("eBranchBool", False),
    "int": ("eBranchInt", False),
    "real-curve": ("eBranchReal", True),
    "int-curve": ("eBranchInt", True),
    "material-list": ("eBranchInt", False),
}
FRESH_MIN, FRESH_MAX, FRESH_PARENT, FRESH_PROFILE = "0", "1", 1, 4


TABLE = TemplateTable("branch", "eBranchRecord", RECORD_COUNT, TYPES, SEEDS)
fail = TABLE.fail


def read_rows():
    rows = TABLE.read(os.path.join(HERE, "branch_properties.tsv"))
    for r in rows:
        where = r["name"]
        flags = int(r["flags"], 16)
        if not flags & 0x1000000:
            fail("%s: flag 0x1000000 missing" % where)
        curve = bool(flags & 0x100003)
        if curve != TYPES[r["type"]][1]:
            fail("%s: curve flags do not match the type" % where)
        if r["type"] == "material-list" and not flags & 0x200:
            fail("%s: material list without flag 0x200" % where)
        if r["options"] and r["type"] != "int":
            fail("%s: options on a property that is not a plain Integer" % where)
        texts = r["options"].split("|") if r["options"] else []
        valued = [t for t in texts if "=" in t]
        if valued and len(valued) != len(texts):
            fail("%s: some options carry values and some do not" % where)
        if int(r["extra_flags"], 16) & ~0x1F:
            fail("%s: extra flags beyond the low five bits" % where)
        for link in ("link", "link2"):
            if r[link] and not 0 <= int(r[link]) < RECORD_COUNT:
                fail("%s: %s outside the template" % (where, link))
    return rows


def source(rows):
    out = TABLE.source_head([
        "// The branch node's property template: its five random seeds and its 280 records, listed in the order",
        "// the generator creates them and the property pane shows them.",
    ], [])
    out += [
        "struct SBranchRecordRow",
        "{",
        "        int nRecord;",
        "        const char* szName;",
        "        const char* szDisplayName; // empty: the pane shows the name",
        "        int eType;",
        "        float fDefault; // the value of an Integer, Boolean or option property as a whole number",
        "        float fVariance;",
        "        float fMin;",
        "        float fMax;",
        "        int nProfilePreset;",
        "        int nParentPreset;",
        "        int nSeed; // index into the seed names; -1 none",
        "        uint32_t uiFlags;",
        "        uint32_t uiExtraFlags;",
        "        const char* const* pszOptions; // option texts; null without options",
        "        int nOptionCount;",
        "        const int32_t* pnOptionValues; // the stored value of each option; null: option k stores k",
        "        int nLink;  // the record that receives a dropped displacement source; -1 none",
        "        int nLink2; // a linked record of the same template; -1 none",
        "};",
        "",
    ]
    for r in rows:
        texts = r["options"].split("|") if r["options"] else []
        if not texts:
            continue
        out.append("constexpr const char* c_aszBranchOptions%s[] = {%s};" % (
            r["record"], ", ".join(cxx_string(t.split("=", 1)[0]) for t in texts)))
        if "=" in texts[0]:
            out.append("constexpr int32_t c_anBranchOptionValues%s[] = {%s};" % (
                r["record"], ", ".join(t.split("=", 1)[1] for t in texts)))
    out += [
        "",
        "// In display order.",
        "constexpr SBranchRecordRow c_asBranchRows[] = {",
    ]
    for r in rows:
        texts = r["options"].split("|") if r["options"] else []
        values = [t.split("=", 1)[1] for t in texts if "=" in t]
        texts = [t.split("=", 1)[0] for t in texts]
        fields = [
            r["record"],
            cxx_string(r["name"]),
            cxx_string(r["display_name"]),
            TYPES[r["type"]][0],
            cxx_float(r["default"]),
            cxx_float(r["variance"] or "0"),
            cxx_float(r["min"] or FRESH_MIN),
            cxx_float(r["max"] or FRESH_MAX),
            r["profile_preset"] or str(FRESH_PROFILE),
            r["parent_preset"] or str(FRESH_PARENT),
            str(SEEDS.index(r["seed"])) if r["seed"] else "-1",
            "0x%08Xu" % int(r["flags"], 16),
            "0x%02Xu" % int(r["extra_flags"], 16),
            ("c_aszBranchOptions" + r["record"]) if texts else "nullptr",
            str(len(texts)),
            ("c_anBranchOptionValues" + r["record"]) if values else "nullptr",
            r["link"] or "-1",
            r["link2"] or "-1",
        ]
        out.append("    {" + ", ".join(fields) + "},")
    out += [
        "};",
        "",
        "static_assert(std::size(c_asBranchRows) == eBranchRecordCount);",
        "",
        "void FillBranchRecord(SPropertyRecord& sRecord, const SBranchRecordRow& sRow)",
        "{",
        "    sRecord.m_strName = sRow.szName;",
        "    sRecord.m_strDisplayName = sRow.szDisplayName;",
        "    sRecord.m_eType = sRow.eType;",
        "    sRecord.SetDefaultForType(sRow.fDefault);",
        "    sRecord.m_fDefaultVariance = sRow.fVariance;",
        "    sRecord.m_fMin = sRow.fMin;",
        "    sRecord.m_fMax = sRow.fMax;",
        "    sRecord.m_eProfileCurvePreset = sRow.nProfilePreset;",
        "    sRecord.m_eParentCurvePreset = sRow.nParentPreset;",
        "    sRecord.m_nSeedIndex = sRow.nSeed;",
        "    sRecord.m_nDropTargetIndex = sRow.nLink;",
        "    sRecord.m_nLinkedRecord = sRow.nLink2;",
        "    sRecord.m_sFlags.SetFirstWord(sRow.uiFlags);",
        "    sRecord.m_sFlags.SetSecondWord(sRow.uiExtraFlags);",
        "    if (sRow.pszOptions)",
        "        sRecord.m_vecOptionTexts.assign(sRow.pszOptions, sRow.pszOptions + sRow.nOptionCount);",
        "    if (sRow.pnOptionValues)",
        "        sRecord.m_vecOptionValues.assign(sRow.pnOptionValues, sRow.pnOptionValues + sRow.nOptionCount);",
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
