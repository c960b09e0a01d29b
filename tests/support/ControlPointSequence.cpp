#include "ControlPointSequence.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

CControlPointSequence::CControlPointSequence(CNode* pOwner, CTreeModel* pModel,
                                             const std::vector<OxaVec3>& vecPositions)
    : m_pModel(pModel)
{
    for (size_t i = 0; i < vecPositions.size(); ++i)
    {
        auto pPoint = std::make_unique<CControlPoint>();
        pPoint->SetOwner(0, pOwner);
        pPoint->m_nIndex = static_cast<int>(i);
        pPoint->SetName(FormatString("cp.%d", static_cast<int>(i)));
        pPoint->SetPosition(vecPositions[i], vecPositions[i], vecPositions[i]);
        if (pModel != nullptr)
            pModel->AddControlPoint(pPoint.get());
        m_vecPoints.push_back(std::move(pPoint));
    }
    const int nCount = static_cast<int>(m_vecPoints.size());
    const auto at = [&](int n) { return n >= 0 && n < nCount ? m_vecPoints[static_cast<size_t>(n)].get() : nullptr; };
    for (int i = 0; i < nCount; ++i)
    {
        CControlPoint& point = *m_vecPoints[static_cast<size_t>(i)];
        const int nMain = i % 3 == 0 ? i : i % 3 == 1 ? i - 1 : i + 1;
        if (i % 3 == 0)
        {
            point.SetRole(CControlPoint::eRoleAnchor);
            point.m_pBefore = at(i - 1);
            point.m_pAfter = at(i + 1);
        }
        else if (i % 3 == 1)
        {
            point.SetRole(CControlPoint::eRoleHandleAfter);
            point.m_pBefore = at(nMain);
        }
        else
        {
            point.SetRole(CControlPoint::eRoleHandleBefore);
            point.m_pAfter = at(nMain);
        }
        point.SetMainNeighbours(at(nMain - 3), at(nMain + 3));
    }
}

CControlPointSequence::~CControlPointSequence()
{
    Release();
}

void CControlPointSequence::Release()
{
    OxaDisplaySystem* pView = g_pSysApp != nullptr ? g_pSysApp->GetActiveDisplaySystem() : nullptr;
    for (const auto& pPoint : m_vecPoints)
    {
        if (pView != nullptr && pPoint->m_bRegistered)
            pView->ForgetObject(pPoint.get());
        if (m_pModel != nullptr)
            std::erase(m_pModel->m_vecControlPoints, pPoint.get());
    }
    m_vecPoints.clear();
}
