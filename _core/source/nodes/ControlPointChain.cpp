/*
 * Turns a node's drawn spine points into control-point objects, wires them into a chain and clears
 * the node edits that would move the spine away from its stroke. The first two functions share the
 * owner's point vector: one fills it and the other reads it, so linking has to follow whenever the
 * vector was rebuilt. The model lists the same objects that the vector holds, which is why they
 * must leave its list before they are freed.
 */
#include "nodes/ControlPointChain.h"

#include "forces/ControlPoint.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <cstdint>

bool MakeControlPointObjects(CNode& owner, CTreeModel* pModel, std::vector<CControlPoint*>& vecPoints, size_t n,
                             const std::function<void(size_t, CControlPoint&)>& fnPlace)
{
    // Reuse depends on the count alone, and a reused entry is dereferenced without a test, so a
    // vector of the right size must hold no nulls.
    const bool bReuse = vecPoints.size() == n;
    if (!bReuse)
    {
        // The model lets go of the points before the loop below deletes what the vector still
        // holds; the other way round its list would point at freed objects.
        if (!vecPoints.empty() && pModel != nullptr)
            pModel->RemoveControlPoints(&owner, true);
        // Points the model did not list (or no model) are still the owner's to free.
        for (CControlPoint* pPoint : vecPoints)
            delete pPoint;
        vecPoints.assign(n, nullptr);
    }
    for (size_t i = 0; i < n; ++i)
    {
        CControlPoint* pPoint = bReuse ? vecPoints[i] : new CControlPoint();
        // A new point is filled before it is listed, so the model never receives one without its
        // data.
        fnPlace(i, *pPoint);
        if (!bReuse)
        {
            vecPoints[i] = pPoint;
            if (pModel != nullptr)
                pModel->AddControlPoint(pPoint);
        }
    }
    // Shrinking to no points answers false, although old objects were removed.
    return !bReuse && n > 0;
}

void LinkControlPointChain(const std::vector<CControlPoint*>& vecPoints)
{
    // The indices are signed because m - 4 and the like go below 0 near the start; at() turns both
    // ends' overruns into null links.
    const int64_t n = static_cast<int64_t>(vecPoints.size());
    const auto at = [&](int64_t k) -> CControlPoint* {
        return k >= 0 && k < n ? vecPoints[static_cast<size_t>(k)] : nullptr;
    };
    // With seven points the knots are 0, 3 and 6. Point 4 is the handle after knot 3 and gets main
    // neighbours 0 and 6; point 5 is the handle before knot 6 and gets 3 and null, since 9 does
    // not exist.
    for (int64_t m = 0; m < n; ++m)
    {
        CControlPoint* pPoint = vecPoints[static_cast<size_t>(m)];
        if (pPoint == nullptr)
            continue;
        switch (m % 3)
        {
        case 0:
            pPoint->SetRole(CControlPoint::eRoleAnchor);
            pPoint->SetPointNeighbours(at(m - 1), at(m + 1));
            pPoint->SetMainNeighbours(at(m - 3), at(m + 3));
            break;
        case 1:
            pPoint->SetRole(CControlPoint::eRoleHandleAfter);
            pPoint->SetPointNeighbours(at(m - 1), nullptr);
            pPoint->SetMainNeighbours(at(m - 4), at(m + 2));
            break;
        default:
            pPoint->SetRole(CControlPoint::eRoleHandleBefore);
            pPoint->SetPointNeighbours(nullptr, at(m + 1));
            pPoint->SetMainNeighbours(at(m - 2), at(m + 4));
            break;
        }
    }
}

void KeepDrawnSpineShape(CNode& node, int nPerturbanceRecord, int nRollRecord)
{
    if (node.m_pNodeEditProperties != nullptr)
    {
        if (!g_pSysApp->IsLoadingDocument() && !g_pSysApp->IsRestoringSnapshot())
        {
            // Values are compared before they are set, so an edit that already fits is not written
            // again.
            if (OxaProperty* pPerturbance = node.GetRecordEditProperty(nPerturbanceRecord))
                if (pPerturbance->GetInt() != 2)
                    pPerturbance->SetInt(2);
            if (OxaProperty* pAllowForces = node.m_pNodeEditProperties->m_pAllowForces)
                if (pAllowForces->GetClampedBool())
                    pAllowForces->SetClampedInt(0);
        }
        // The roll is cleared during loading and restoring too, unlike the two edits above.
        if (OxaProperty* pRoll = node.GetRecordEditProperty(nRollRecord))
            if (pRoll->GetFloat() != 0.0)
                pRoll->SetAsFloat(0.0);
    }
    for (const CNode::EPlacementEdit eEdit : {CNode::ePlacementEditPosition, CNode::ePlacementEditRotation})
        if (const SNodeEdit* pEdit = node.GetPlacementEdit(eEdit))
            const_cast<SNodeEdit*>(pEdit)->fOffset = 0.0f;
}
