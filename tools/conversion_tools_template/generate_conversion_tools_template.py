#!/usr/bin/env python3
"""Writes the mesh converter's property template from conversion_tools_properties.tsv.

The table lists the 37 properties of the conversion tools node in the order the property pane shows them; the
first column is each property's record number (its index in the template and in a node's value slots). "flags"
is the first flag word (hex), "profile_preset" the preset of a curve's profile, "options" the combo texts
separated by "|" or "@masks" for the tree model's blend-mask names (filled when the template is built). The
script checks the table (every record number 0..36 exactly once, unique names and code identifiers, known
types, curve flags that match the presets, options only on Integer properties) and writes

    _core/source/nodes/ConversionToolsNode/ConversionToolsNodeTemplate.h    the record numbers as named constants
    _core/source/nodes/ConversionToolsNode/ConversionToolsNodeTemplate.cpp  the rows and the template builder

Run it from anywhere after changing the table; the build reads only the generated files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "node_template"))
from template_table import TemplateTable, cxx_float, cxx_string  # noqa: E402

OUT_DIR = os.path.join(ROOT, "_core", "source", "nodes", "ConversionToolsNode")
RECORD_COUNT = 37
TYPES = {"bool": "eConversionToolsBool", "int": "eConversionToolsInt", "real": "eConversionToolsReal"}
MASKS = "@masks"

TABLE = TemplateTable("conversion_tools", "eConversionRecord", RECORD_COUNT, TYPES, [], kind="ConversionTools")
fail = TABLE.fail


def read_rows():
    rows = TABLE.read(os.path.join(HERE, "conversion_tools_properties.tsv"))
    for r in rows:
        r["parent_preset"] = ""
        TABLE.check_curve_presets(r)
        TABLE.check_integer_options(r)
    return rows


def source(rows):
    out = TABLE.source_head([
        "// The mesh converter's property template: no random seeds and 37 records, listed in the order the",
        "// property pane shows them.",
    ], [])
    out += [
        "struct SConversionToolsRecordRow",
        "{",
        "        int nRecord;",
        "        const char* szName;",
        "        int eType;",
        "        float fDefault; // the value of an Integer or Boolean property as a whole number",
        "        float fMin;",
        "        float fMax;",
        "        int nProfilePreset; // 0: the record's default",
        "        uint32_t uiFlags;",
        "        const char* const* pszOptions; // option texts; null without options",
        "        int nOptionCount;",
        "        bool bBlendMasks; // the options are the tree model's blend-mask names",
        "};",
        "",
    ]
    fixed = [r for r in rows if r["options"] and r["options"] != MASKS]
    out += TABLE.option_arrays(fixed)
    out += ["", "// In display order.", "constexpr SConversionToolsRecordRow c_asConversionToolsRows[] = {"]
    for r in rows:
        masks = r["options"] == MASKS
        texts = r["options"].split("|") if r["options"] and not masks else []
        fields = [
            r["record"],
            cxx_string(r["name"]),
            TYPES[r["type"]],
            cxx_float(r["default"]),
            cxx_float(r["min"] or "0"),
            cxx_float(r["max"] or "1"),
            r["profile_preset"] or "0",
            "0x%08Xu" % int(r["flags"], 16),
            ("c_aszConversionToolsOptions" + r["record"]) if texts else "nullptr",
            str(len(texts)),
            "true" if masks else "false",
        ]
        out.append("    {" + ", ".join(fields) + "},")
    out += [
        "};",
        "",
        "// A table of another length cannot build: the value slots and the pane order rely on it.",
        "static_assert(std::size(c_asConversionToolsRows) == eConversionToolsRecordCount);",
        "",
        "void FillConversionToolsRecord(SPropertyRecord& sRecord, const SConversionToolsRecordRow& sRow)",
        "{",
        "    sRecord.m_strName = sRow.szName;",
        "    sRecord.m_eType = sRow.eType;",
        "    sRecord.SetDefaultForType(sRow.fDefault);",
        "    sRecord.m_fMin = sRow.fMin;",
        "    sRecord.m_fMax = sRow.fMax;",
        "    if (sRow.nProfilePreset != 0)",
        "        sRecord.m_eProfileCurvePreset = sRow.nProfilePreset;",
        "    sRecord.m_sFlags.SetFirstWord(sRow.uiFlags);",
        "    if (sRow.pszOptions)",
        "        sRecord.m_vecOptionTexts.assign(sRow.pszOptions, sRow.pszOptions + sRow.nOptionCount);",
        "    // The masks known now; masks found later reach these lists only with the next process.",
        "    if (sRow.bBlendMasks)",
        "        sRecord.m_vecOptionTexts = g_vecBlendMaskNames;",
        "}",
        "} // namespace",
        "",
    ]
    out += TABLE.build_template()
    return "\n".join(out) + "\n"


def main():
    rows = read_rows()
    # The blend-mask lists come from the tables of the tree model.
    def source_with_tables(rs):
        text = source(rs)
        return text.replace('#include "oxacommon/OxaProperty.h"\n',
                            '#include "oxacommon/OxaProperty.h"\n#include "tables/CoreTables.h"\n', 1)
    TABLE.write(OUT_DIR, rows, source_with_tables)


if __name__ == "__main__":
    main()
