#include "nodes/core/RecordCurves.h"

#include "generators/Generator.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <vector>

const OxaBezierSpline* FindRecordProfile(const CGenerator* pGenerator, int nRecord)
{
    if (pGenerator == nullptr || nRecord < 0)
        return nullptr;
    const std::vector<OxaProperty*>& vecProperties = pGenerator->GetDerivedProperties();
    OxaProperty* pProperty = static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[nRecord] : nullptr;
    return pProperty != nullptr && pProperty->IsSplineProperty()
               ? static_cast<CSplineProperty*>(pProperty)->GetProfileSpline()
               : nullptr;
}

float EvaluateRecordCurve(const OxaBezierSpline* pProfile, const SNodeEdit* pEdit, float x, float fMissing)
{
    if (pEdit != nullptr && pEdit->pProfile != nullptr)
        return pEdit->pProfile->Evaluate(pProfile, x);
    return pProfile != nullptr ? pProfile->Evaluate(nullptr, x) : fMissing;
}

void DistributeRecordCurve(const OxaBezierSpline* pProfile, const SNodeEdit* pEdit, unsigned nCount,
                           std::vector<float>& vecPositions)
{
    vecPositions.clear();
    if (pEdit != nullptr && pEdit->pProfile != nullptr)
        pEdit->pProfile->ComputeDistribution(nCount, vecPositions, pProfile);
    else if (pProfile != nullptr)
        pProfile->ComputeDistribution(nCount, vecPositions, nullptr);
    else
        for (unsigned k = 0; k <= nCount; ++k)
            vecPositions.push_back(nCount > 0 ? static_cast<float>(k) / static_cast<float>(nCount) : 0.0f);
}
