#pragma once
// STemplateRecordRow: the fields one row of a template-record table gives for a record of a node type's template,
// and the check of a record against it. Each table keeps the columns of its own (name, flag byte, option texts,
// slots) beside these and checks them itself.
#include <cstdint>

struct SPropertyRecord;

struct STemplateRecordRow
{
        int32_t eType;
        float fDefault; // as a whole number for Integer and Boolean records
        float fVariance;
        float fMin, fMax;
        int32_t nSeed;
        int32_t nParentPreset, nProfilePreset;
        uint32_t uiFlags; // the first flag word
};

// Expects the record's kind, its default read as the row's kind says (the float of a Real, the whole number of
// every other kind), the default's variance, the range, the seed, both curve presets and the first flag word.
void ExpectTemplateRecord(const SPropertyRecord& sRecord, const STemplateRecordRow& sRow);
