#!/usr/bin/env python3
"""Writes the card node's property template from card_properties.tsv.

The table lists the 47 card properties in the order the property pane shows them; the first column is each
property's record number (its index in the template and in a node's value slots). "flags" are the record flags
set on top of a new record's (hex, the second flag word above bit 32), "variance" the record's second value and
"aux" the node's auxiliary pair the generator fills. The script checks the table (every record number 0..46
exactly once, unique names and code identifiers, known types, options only on Integer properties) and writes

    _core/source/nodes/CardNode/CardNodeTemplate.h    the record numbers as named constants
    _core/source/nodes/CardNode/CardNodeTemplate.cpp  the rows and the template builder

Run it from anywhere after changing the table; the build reads only the generated files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "node_template"))
from template_table import TemplateTable, cxx_float, cxx_string  # noqa: E402

OUT_DIR = os.path.join(ROOT, "_core", "source", "nodes", "CardNode")
RECORD_COUNT = 47
SEEDS = ["Leaves", "LOD", "Vertex colors"]
TYPES = {"bool": "eCardBool", "int": "eCardInt", "real": "eCardReal"}

TABLE = TemplateTable("card", "eCardRecord", RECORD_COUNT, TYPES, SEEDS)
fail = TABLE.fail


def read_rows():
    rows = TABLE.read(os.path.join(HERE, "card_properties.tsv"))
    for r in rows:
        TABLE.check_integer_options(r)
        if r["aux"] and int(r["aux"]) != 0:
            fail("%s: the card has one auxiliary pair (0)" % r["name"])
        int(r["flags"], 16)
    return rows


def source(rows):
    out = TABLE.source_head([
        "// The card node's property template: its three random seeds and its 47 records, listed in the order the",
        "// property pane shows them.",
    ], ["algorithm"])
    out += [
        "struct SCardRecordRow",
        "{",
        "        int nRecord;",
        "        const char* szName;",
        "        int eType;",
        "        float fDefault; // the value of an Integer or Boolean property as a whole number",
        "        float fVariance;",
        "        float fMin;",
        "        float fMax;",
        "        uint64_t uiFlags; // set on top of a new record's: the first word low, the second above bit 32",
        "        const char* const* pszOptions; // option texts; null without options",
        "        int nOptionCount;",
        "        int nAux; // the node's auxiliary pair the generator fills; -1 none",
        "};",
        "",
    ]
    out += TABLE.option_arrays(rows)
    out += ["", "// In display order.", "constexpr SCardRecordRow c_asCardRows[] = {"]
    for r in rows:
        texts = r["options"].split("|") if r["options"] else []
        fields = [
            r["record"],
            cxx_string(r["name"]),
            TYPES[r["type"]],
            cxx_float(r["default"]),
            cxx_float(r["variance"] or "0"),
            cxx_float(r["min"] or "0"),
            cxx_float(r["max"] or "1"),
            "0x%Xull" % int(r["flags"], 16),
            ("c_aszCardOptions" + r["record"]) if texts else "nullptr",
            str(len(texts)),
            r["aux"] or "-1",
        ]
        out.append("    {" + ", ".join(fields) + "},")
    out += [
        "};",
        "",
        "void FillCardRecord(SPropertyRecord& sRecord, const SCardRecordRow& sRow)",
        "{",
        "    sRecord.m_strName = sRow.szName;",
        "    sRecord.m_eType = sRow.eType;",
        "    sRecord.SetDefaultForType(sRow.fDefault);",
        "    sRecord.m_fDefaultVariance = sRow.fVariance;",
        "    sRecord.m_fMin = sRow.fMin;",
        "    sRecord.m_fMax = sRow.fMax;",
        "    sRecord.m_nAuxSlot = sRow.nAux;",
        "    sRecord.m_sFlags.SetFirstWord(sRecord.m_sFlags.GetFirstWord() | static_cast<uint32_t>(sRow.uiFlags));",
        "    sRecord.m_sFlags.SetSecondWord(static_cast<uint32_t>(sRow.uiFlags >> 32));",
        "    if (sRow.pszOptions)",
        "        sRecord.m_vecOptionTexts.assign(sRow.pszOptions, sRow.pszOptions + sRow.nOptionCount);",
        "}",
        "} // namespace",
        "",
    ]
    out += TABLE.fill_template()
    return "\n".join(out) + "\n"


def main():
    TABLE.write(OUT_DIR, read_rows(), source)


if __name__ == "__main__":
    main()
