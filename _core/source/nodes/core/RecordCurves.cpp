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
