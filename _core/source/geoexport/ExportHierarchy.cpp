#include "geoexport/ExportHierarchy.h"

#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/Node.h"

#include <cmath>
#include <cstdio>
#include <deque>

namespace
{
// A display object's scene-graph parent when that is a node.
const CNode* ParentNode(OxaDisplayObject* pObject)
{
    OxaDisplayObject* pParent = pObject != nullptr ? pObject->GetParent() : nullptr;
    return pParent != nullptr && pParent->IsNode() ? static_cast<const CNode*>(pParent) : nullptr;
}

std::string GeneratorName(const CNode* pNode)
{
    const CGenerator* pGenerator = pNode->GetGenerator();
    return pGenerator != nullptr ? pGenerator->GetName() : std::string();
}

// A row vector times the export transform.
OxaVec3 ToExportSpace(const float (&afMatrix)[3][3], const OxaVec3& v)
{
    return OxaVec3(v.x * afMatrix[0][0] + v.y * afMatrix[1][0] + v.z * afMatrix[2][0],
                   v.x * afMatrix[0][1] + v.y * afMatrix[1][1] + v.z * afMatrix[2][1],
                   v.x * afMatrix[0][2] + v.y * afMatrix[1][2] + v.z * afMatrix[2][2]);
}

// The unit vector, or zero for a vector of length 0.
OxaVec3 Normalised(const OxaVec3& v)
{
    const float fLength = std::sqrt(Dot(v, v));
    return fLength > 0.0f ? v * (1.0f / fLength) : OxaVec3(0.0f, 0.0f, 0.0f);
}
} // namespace

uintptr_t CExportHierarchy::KeyOf(const STreeGeometryItem& sItem)
{
    if (sItem.SceneObject != nullptr)
        return KeyOf(sItem.SceneObject);
    return KeyOf(sItem.Owner) + uintptr_t(uint32_t(sItem.InstanceIndex));
}

void CExportHierarchy::Clear()
{
    m_mapEntries.clear();
    m_mapNameCounts.clear();
    m_nNumbered = 0;
}

SExportHierarchyEntry& CExportHierarchy::AddEntry(uintptr_t uiKey, std::string strName, const CNode* pParent,
                                                  const CNode* pRoot)
{
    std::string strPrefix;
    int32_t nBaseDepth = 0;
    if (pParent != nullptr && pParent != pRoot)
    {
        const SExportHierarchyEntry& sParent = RegisterNode(pParent, pRoot);
        strPrefix = sParent.Path + "/";
        nBaseDepth = sParent.Depth;
    }
    for (char& c : strName)
        if (c == ' ')
            c = '_';
    const auto [it, bNew] = m_mapNameCounts.emplace(strName, 1);
    if (!bNew)
    {
        char acSuffix[16];
        std::snprintf(acSuffix, sizeof(acSuffix), "_%d", ++it->second);
        strName += acSuffix;
    }
    SExportHierarchyEntry& sEntry = m_mapEntries[uiKey];
    sEntry.Index = -1;
    sEntry.Depth = nBaseDepth + 1;
    sEntry.Path = strPrefix + strName;
    return sEntry;
}

const SExportHierarchyEntry& CExportHierarchy::RegisterNode(const CNode* pNode, const CNode* pRoot)
{
    const uintptr_t uiKey = KeyOf(pNode);
    const auto it = m_mapEntries.find(uiKey);
    if (it != m_mapEntries.end())
        return it->second;
    return AddEntry(uiKey, GeneratorName(pNode), ParentNode(const_cast<CNode*>(pNode)), pRoot);
}

void CExportHierarchy::RegisterItem(const STreeGeometryItem& sItem, const CNode* pRoot)
{
    const uintptr_t uiKey = KeyOf(sItem);
    if (m_mapEntries.count(uiKey) != 0)
        return;
    if (sItem.SceneObject != nullptr)
    {
        AddEntry(uiKey, sItem.SceneObject->GetName(), nullptr, pRoot);
        return;
    }
    if (sItem.Owner == nullptr)
        return;
    const std::string strName =
        sItem.NamingObject != nullptr ? sItem.NamingObject->GetName() : GeneratorName(sItem.Owner);
    const CNode* pParent = nullptr;
    if (sItem.ParentObject != nullptr)
        pParent = sItem.ParentObject->IsNode() ? static_cast<const CNode*>(sItem.ParentObject) : nullptr;
    else
        pParent = ParentNode(sItem.Owner);
    AddEntry(uiKey, strName, pParent, pRoot);
}

void CExportHierarchy::Build(const CTreeGeometry& geometry, bool bFullOwnerEntries)
{
    Clear();
    const CNode* pRoot = geometry.Model != nullptr ? geometry.Model->m_pRootNode : nullptr;
    for (const auto& pItem : geometry.Items)
        RegisterItem(*pItem, pRoot);

    // The nodes among the owners, by key: a batch's owner is one of its items' owners or scene objects.
    std::map<uintptr_t, const CNode*> mapOwnerNodes;
    if (bFullOwnerEntries)
        for (const auto& pItem : geometry.Items)
            if (pItem->Owner != nullptr)
                mapOwnerNodes.emplace(KeyOf(pItem->Owner), pItem->Owner);

    const auto& afAxes = geometry.AxisMatrix;
    std::deque<const STreeGeometryBatch*> queBatches{&geometry.RootBatch};
    while (!queBatches.empty())
    {
        const STreeGeometryBatch& batch = *queBatches.front();
        queBatches.pop_front();
        for (const auto& pChild : batch.Children)
            queBatches.push_back(pChild.get());
        if (bFullOwnerEntries && batch.Owner != nullptr && m_mapEntries.count(KeyOf(batch.Owner)) == 0)
        {
            const auto itNode = mapOwnerNodes.find(KeyOf(batch.Owner));
            if (itNode != mapOwnerNodes.end())
                RegisterNode(itNode->second, pRoot);
        }
        const OxaVec3 vecOrigin(batch.AbsPosition[0], batch.AbsPosition[1], batch.AbsPosition[2]);
        for (const STreeGeometryItem* pItem : batch.Items)
        {
            if (pItem->Owner != nullptr)
            {
                const CNode& node = *pItem->Owner;
                OxaVec3 vecPosition = node.GetPosition();
                const float* m = node.m_matFrame.m;
                OxaVec3 aAxes[3] = {{m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]}};
                const bool bSpine = pItem->SpinePoints != nullptr && !pItem->SpinePoints->empty();
                if (bSpine)
                {
                    const SFrameVertex& sFirst = pItem->SpinePoints->front();
                    vecPosition = sFirst.m_vecPosition;
                    aAxes[0] = sFirst.m_vecAxisA;
                    aAxes[1] = sFirst.m_vecAxisB;
                    aAxes[2] = sFirst.m_vecAxisC;
                }
                for (OxaVec3& vecAxis : aAxes)
                    vecAxis = ToExportSpace(afAxes, vecAxis);
                const OxaVec3 x = Normalised(aAxes[0]);
                const OxaVec3 y = Normalised(aAxes[1] - x * Dot(x, aAxes[1]));
                const OxaVec3 z = Normalised(aAxes[2] - x * Dot(x, aAxes[2]) - y * Dot(y, aAxes[2]));
                const OxaVec3 p = ToExportSpace(afAxes, vecPosition - vecOrigin);
                const uintptr_t uiKey = KeyOf(pItem->Owner);
                if (bFullOwnerEntries && m_mapEntries.count(uiKey) == 0)
                    RegisterNode(pItem->Owner, pRoot);
                SExportHierarchyEntry& sEntry = m_mapEntries[uiKey];
                const OxaVec3 aRows[4] = {x, y, z, p};
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 3; ++c)
                        sEntry.Frame[r][c] = double((&aRows[r].x)[c]);
                if (bSpine)
                    for (const SFrameVertex& sPoint : *pItem->SpinePoints)
                    {
                        const OxaVec3 q = ToExportSpace(afAxes, sPoint.m_vecPosition - vecOrigin);
                        char acPoint[96];
                        std::snprintf(acPoint, sizeof(acPoint), "{%g, %g, %g}", double(q.x), double(q.y), double(q.z));
                        if (!sEntry.Spine.empty())
                            sEntry.Spine += ", ";
                        sEntry.Spine += acPoint;
                    }
            }
            else if (pItem->SceneObject != nullptr)
            {
                // The object's local matrix (column vectors) as rows for row vectors, times the export transform.
                OxaMatrix4 matLocal;
                pItem->SceneObject->GetMatrix(matLocal);
                double adAxes[4][4] = {};
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        adAxes[r][c] = double(afAxes[r][c]);
                adAxes[3][3] = 1.0;
                SExportHierarchyEntry& sEntry = m_mapEntries[KeyOf(pItem->SceneObject)];
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                    {
                        double dSum = 0.0;
                        for (int k = 0; k < 4; ++k)
                            dSum += double(matLocal.m[r * 4 + k]) * adAxes[k][c];
                        sEntry.Frame[r][c] = dSum;
                    }
            }
        }
    }

    m_nNumbered = 0;
    for (auto& [uiKey, sEntry] : m_mapEntries)
        sEntry.Index = m_nNumbered++;
}

std::vector<const SExportHierarchyEntry*> CExportHierarchy::Numbered() const
{
    std::vector<const SExportHierarchyEntry*> vecEntries(size_t(m_nNumbered), nullptr);
    for (const auto& [uiKey, sEntry] : m_mapEntries)
        if (sEntry.Index >= 0 && sEntry.Index < m_nNumbered)
            vecEntries[size_t(sEntry.Index)] = &sEntry;
    return vecEntries;
}

std::vector<std::string> CExportHierarchy::Paths() const
{
    std::vector<std::string> vecPaths;
    for (const SExportHierarchyEntry* pEntry : Numbered())
        vecPaths.push_back(pEntry->Path);
    return vecPaths;
}

std::vector<std::string> CExportHierarchy::Spines() const
{
    std::vector<std::string> vecSpines;
    for (const SExportHierarchyEntry* pEntry : Numbered())
        vecSpines.push_back(pEntry->Spine);
    return vecSpines;
}
