#pragma once
// Values of the records as the scene reader takes them: numbers of any stored type, arrays of either kind (the
// ASCII reader keeps whole-number arrays as integers), texts; floats become whole numbers only through the
// checked conversion.
#include "fbx/FbxRecordReader.h"
#include "oxacommon/CheckedConversion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FbxSceneReaderValues
{
inline int64_t IntOf(const SFbxValue& value)
{
    if (value.cType == 'F' || value.cType == 'D')
        return CheckedFloatToInt64(value.dValue, INT64_MIN, INT64_MAX, 0);
    return value.nInt;
}

inline std::vector<double> DoublesOf(const SFbxValue* pValue)
{
    if (!pValue)
        return {};
    if (pValue->cType == 'f' || pValue->cType == 'd')
        return pValue->aDoubles;
    if (pValue->cType == 'i' || pValue->cType == 'l' || pValue->cType == 'b')
        return std::vector<double>(pValue->aInts.begin(), pValue->aInts.end());
    return {};
}

inline std::vector<int64_t> IntsOf(const SFbxValue* pValue)
{
    if (!pValue)
        return {};
    if (pValue->cType == 'i' || pValue->cType == 'l' || pValue->cType == 'b')
        return pValue->aInts;
    std::vector<int64_t> aInts;
    if (pValue->cType == 'f' || pValue->cType == 'd')
        for (double d : pValue->aDoubles)
            aInts.push_back(CheckedFloatToInt64(d, INT64_MIN, INT64_MAX, 0));
    return aInts;
}

inline std::string StringOf(const SFbxValue* pValue)
{
    return pValue && (pValue->cType == 'S' || pValue->cType == 'R') ? pValue->strBytes : std::string();
}

// The first value of the record's first child of that name.
inline const SFbxValue* ChildValue(const SFbxRecord& record, const char* szChild)
{
    const SFbxRecord* pChild = record.Find(szChild);
    return pChild ? pChild->Property(0) : nullptr;
}
} // namespace FbxSceneReaderValues
