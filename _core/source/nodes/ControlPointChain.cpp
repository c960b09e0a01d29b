#include "nodes/ControlPointChain.h"

#include "forces/ControlPoint.h"
#include "model/TreeModel.h"

#include <cstdint>

bool MakeControlPointObjects(CNode& owner, CTreeModel* pModel, std::vector<CControlPoint*>& vecPoints, size_t n,
                             const std::function<void(size_t, CControlPoint&)>& fnPlace)
{
    const bool bReuse = vecPoints.size() == n;
    if (!bReuse)
    {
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
        fnPlace(i, *pPoint);
        if (!bReuse)
        {
            vecPoints[i] = pPoint;
            if (pModel != nullptr)
                pModel->AddControlPoint(pPoint);
        }
    }
    return !bReuse && n > 0;
}

void LinkControlPointChain(const std::vector<CControlPoint*>& vecPoints)
{
    const int64_t n = static_cast<int64_t>(vecPoints.size());
    const auto at = [&](int64_t k) -> CControlPoint* {
        return k >= 0 && k < n ? vecPoints[static_cast<size_t>(k)] : nullptr;
    };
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
