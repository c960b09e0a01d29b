// Wind level set-up: the generators switch their wind rows to the active wind type, the path lengths below the
// nodes of each wind hierarchy level are measured, and the games wind weight curves are set from them.
#include "model/TreeModel.h"

#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// The response curve of the weight over the path: straight, or bowed by the first point's tangent length.
void SetWindResponseCurve(OxaBezierSpline& curve, int nStyle)
{
    // Both points go into a fresh spline that then replaces the whole curve, so no earlier control
    // points of the profile survive. Styles other than 0 and 1 get the 0.3 tangent.
    OxaBezierSpline response;
    const float fFirstLength = nStyle == 0 ? 0.0f : (nStyle == 1 ? 0.2f : 0.3f);
    response.AddControlPoint(OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 0.0f), fFirstLength);
    response.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    curve = response;
}

// Level k's length (and the generators with displayable nodes on it), k from 1 to 4.
float MeasureWindLevel(const std::vector<CGenerator*>& vecOrder, int k, std::vector<CGenerator*>& vecFound)
{
    float L = 0.0f;
    for (CGenerator* pGenerator : vecOrder)
    {
        if (pGenerator == nullptr)
            continue;
        for (CNode* pNode : pGenerator->m_vecNodes)
        {
            // A generator enters vecFound only through a displayable node on level k, and the
            // search below keeps it from being listed once per node.
            if (pNode == nullptr || !pNode->IsDisplayable(true) || pNode->GetWindHierarchyLevel() != k)
                continue;
            if (std::find(vecFound.begin(), vecFound.end(), pGenerator) == vecFound.end())
                vecFound.push_back(pGenerator);
            // Each node's path starts at 0, so L runs from the level's own nodes downwards and
            // leaves out what lies above them. It stays 0 when the level has no such node.
            L = std::max(L, CTreeModel::MeasureLongestPath(pNode, 0.0f));
        }
    }
    return L;
}

// A non-null pLengths needs room for four floats, level k going to slot k - 1. The lengths are
// written even when the curves are left alone.
void MeasureWindLevels(const std::vector<CGenerator*>& vecOrder, float* pLengths, int nStyle, bool bSetCurves)
{
    for (int k = 1; k <= 4; ++k)
    {
        std::vector<CGenerator*> vecFound;
        const float L = MeasureWindLevel(vecOrder, k, vecFound);
        if (pLengths != nullptr)
            pLengths[k - 1] = L;
        // An empty level stops here, which also keeps the division by L below away from zero.
        if (!bSetCurves || L <= 0.0f)
            continue;
        for (CGenerator* pGenerator : vecFound)
        {
            CNode* pTemplate = pGenerator->m_pTemplateNode;
            if (pTemplate == nullptr)
                continue;
            const int i = pTemplate->GetWindLevelCurveIndex();
            OxaProperty* pAmount = i >= 0 ? pGenerator->GetPropertyByIndex(static_cast<uint32_t>(i)) : nullptr;
            if (pAmount != nullptr && pAmount->IsSplineProperty())
            {
                auto* pCurve = static_cast<CSplineProperty*>(pAmount);
                // The value falls as the path grows: a length of 10 gives 2, a length of 40 gives
                // 0.5.
                const float fValue = 1.0f / (0.05f * L);
                pCurve->SetValue(fValue);
                // The profile is fetched after the allocation and still tested, so a property that
                // yields none keeps just its new value.
                pCurve->AllocateProfileSpline();
                if (OxaBezierSpline* pProfile = pCurve->GetProfileSpline())
                {
                    SetWindResponseCurve(*pProfile, nStyle);
                    pCurve->NotifyValuesChanged();
                }
            }
            const int j = pTemplate->GetWindWeightStyleIndex();
            OxaProperty* pStyle = j > 0 ? pGenerator->GetPropertyByIndex(static_cast<uint32_t>(j)) : nullptr;
            if (pStyle != nullptr && pStyle->GetInt() != 1)
                pStyle->SetClampedInt(1);
        }
    }
}
} // namespace

// Returns fStart plus the longest chain of skin lengths from pNode down. A node of length 10 with
// children of 4 and 6 gives 16 from a start of 0. A node that is not displayable ends the path,
// and its children are not visited.
float CTreeModel::MeasureLongestPath(CNode* pNode, float fStart)
{
    if (pNode == nullptr || !pNode->IsDisplayable(true))
        return fStart;
    // A frond adds no length of its own but hands fStart on, so children below it still count.
    const float d = pNode->IsFrondType() ? fStart : fStart + pNode->GetSkinLength();
    float fLongest = d;
    const size_t nChildren = pNode->GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = pNode->GetChildNode(i))
            fLongest = std::max(fLongest, MeasureLongestPath(pChild, d));
    return fLongest;
}

void CTreeModel::MeasureWindLevelLengths(float* pLengths)
{
    MeasureWindLevels(m_vecComputeOrder, pLengths, 0, false);
}

// Unlike the plain measurement, this changes generator properties: nMode picks the bow of the
// profile on each level with a length above 0.
void CTreeModel::SetupWindLevelCurves(int nMode, float* pLengths)
{
    MeasureWindLevels(m_vecComputeOrder, pLengths, nMode, true);
}

// Carries the type in m_sWindConfig to the template nodes and invalidates the geometry of the
// generators' nodes. Without a root node only the property bar is refreshed.
void CTreeModel::RefreshWindProperties()
{
    if (CNode* pRoot = FindRootNode())
    {
        for (CGenerator* pGenerator : m_vecGenerators)
        {
            if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr)
                continue;
            pGenerator->m_pTemplateNode->ApplyWindType(m_sWindConfig.Type);
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (pNode != nullptr)
                    pNode->InvalidateGeometry();
        }
        // The edits are cleared after the loop, once the templates have taken the type.
        pRoot->ClearWindEdits();
    }
    g_pSysApp->RefreshPropertyBar(false, false);
}
