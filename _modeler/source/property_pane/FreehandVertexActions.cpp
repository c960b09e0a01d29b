/*
 * Changes the per-vertex lists of a CVertexEditor and carries wind rigging between levels of
 * detail. m_vecStates sets the vertex count; moves, rotations and rig records are matched to it by
 * index but may be shorter, so their sizes are tested or adjusted before use. TransferRigging
 * reaches the source mesh through a CRigTransferScene alone, which it starts before the first
 * query and ends after the last; CRayCastRigScene answers those queries with a CRayCast.
 */
#include "property_pane/FreehandVertexActions.h"

#include "forces/RayCast.h"
#include "nodes/core/Skin.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaBox.h"

#include <algorithm>
#include <cfloat>
#include <set>

void SelectAllVertices(CVertexEditor& editor, bool bSelected)
{
    for (SVertexState& sState : editor.m_vecStates)
    {
        sState.bSelected = bSelected;
        sState.fStrength = 0.0f;
    }
    // Every state has just received the same flag, so the count is either the full size or 0 and
    // needs no counting.
    editor.m_nSelectedCount = bSelected ? static_cast<int>(editor.m_vecStates.size()) : 0;
    editor.UpdateInfoText();
}

bool SelectVerticesByMatchingColor(CVertexEditor& editor, const std::vector<OxaVec3>& vecColors)
{
    // The colours are matched to the states by index, so a different count would pair them wrongly
    // or read past the end.
    if (editor.m_nSelectedCount == 0 || vecColors.size() != editor.m_vecStates.size())
        return false;
    // Different colours of equal length share a key: (1, 0, 0) and (0, 0, 1) both give 1. Keys are
    // compared as exact floats, without a tolerance.
    auto key = [](const OxaVec3& vecColor) { return vecColor.x * vecColor.x + vecColor.y * vecColor.y + vecColor.z * vecColor.z; };
    std::set<float> setKeys;
    for (size_t i = 0; i < vecColors.size(); ++i)
        if (editor.m_vecStates[i].bSelected)
            setKeys.insert(key(vecColors[i]));
    for (size_t i = 0; i < vecColors.size(); ++i)
        if (!editor.m_vecStates[i].bSelected && setKeys.count(key(vecColors[i])) > 0)
            editor.m_vecStates[i].bSelected = true;
    editor.UpdateSoftSelection(false);
    return true;
}

void RemoveEditsOfSelection(CVertexEditor& editor)
{
    for (size_t i = 0; i < editor.m_vecStates.size(); ++i)
    {
        SVertexState& sState = editor.m_vecStates[i];
        if (!sState.bSelected)
            continue;
        sState.fStrength = 0.0f;
        // Either list can be shorter than the states; a vertex beyond its end has no entry to
        // reset.
        if (i < editor.m_vecMoves.size())
            editor.m_vecMoves[i] = OxaVec3(0.0f, 0.0f, 0.0f);
        if (i < editor.m_vecRotations.size())
            editor.m_vecRotations[i] = OxaMatrix3();
    }
    editor.m_bEdited = true;
}

void SetRigActionOfSelection(CVertexEditor& editor, float fAction)
{
    // The list only grows, so existing records keep their contents and a longer list is not cut.
    if (editor.m_vecRigRecords.size() < editor.m_vecStates.size())
        editor.m_vecRigRecords.resize(editor.m_vecStates.size());
    for (size_t i = 0; i < editor.m_vecStates.size(); ++i)
    {
        const SVertexState& sState = editor.m_vecStates[i];
        // A soft weight counts only while soft selection is on; weights left over from earlier are
        // ignored otherwise.
        if (sState.bSelected || (editor.m_bSoftSelection && sState.fStrength > 0.0f))
            editor.m_vecRigRecords[i].fAction = fAction;
    }
    editor.m_bEdited = true;
}

namespace
{
float RigSquaredDistance(const OxaVec3& a, const OxaVec3& b)
{
    const OxaVec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

OxaVec3 RigVertexPosition(const CSkin& skin, uint32_t uiVertex)
{
    const OxaVec4& v = skin.m_pVertices[uiVertex].in_vPosition;
    return OxaVec3(v.x, v.y, v.z);
}
} // namespace

int NearestTriangleCorner(const OxaVec3& vecPoint, const OxaVec3& vecCorner0, const OxaVec3& vecCorner1,
                          const OxaVec3& vecCorner2)
{
    const float f0 = RigSquaredDistance(vecPoint, vecCorner0);
    const float f1 = RigSquaredDistance(vecPoint, vecCorner1);
    const float f2 = RigSquaredDistance(vecPoint, vecCorner2);
    // Both tests are strict, so a tie between corners 1 and 2 ends at corner 0 whatever its own
    // distance: squared distances 4, 1, 1 give 0.
    if (f1 < f0 && f1 < f2)
        return 1;
    if (f2 < f0 && f2 < f1)
        return 2;
    return 0;
}

CRayCastRigScene::CRayCastRigScene() : m_pCaster(new CRayCast) {}

CRayCastRigScene::~CRayCastRigScene()
{
    // This End also runs when Start was never called or End was already called after a transfer,
    // so CRayCast::End has to cope with both.
    m_pCaster->End();
    delete m_pCaster;
}

void CRayCastRigScene::Start(const CSkin& source)
{
    m_pCaster->Start(&source, 1);
}

bool CRayCastRigScene::CastRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, OxaVec3& vecHit,
                               uint32_t& uiFirstIndex)
{
    SRayCastHit sHit;
    SSkinVertex sVertex;
    // On a miss or an unready caster the output arguments stay as they were. The caster also fills
    // sVertex, which is not used here.
    if (!m_pCaster->IsReady() || !m_pCaster->CastRay(vecOrigin, vecDirection, sHit, sVertex, nullptr))
        return false;
    vecHit = sHit.m_vecPoint;
    uiFirstIndex = sHit.m_uiFirstIndex;
    return true;
}

bool CRayCastRigScene::FindClosestPoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, uint32_t& uiFirstIndex)
{
    uint32_t uiTriangle = 0;
    if (!m_pCaster->FindClosestPoint(vecPoint, vecClosest, uiTriangle))
        return false;
    // The caster returns a triangle number, while the scene interface promises a position in the
    // index list: triangle 4 starts at index 12.
    uiFirstIndex = 3 * uiTriangle;
    return true;
}

void CRayCastRigScene::End()
{
    m_pCaster->End();
}

bool TransferRigging(const std::vector<SRigTransferLevel>& vecLevels, int nSource, CRigTransferScene& scene)
{
    if (nSource < 0 || static_cast<size_t>(nSource) >= vecLevels.size())
        return false;
    const SRigTransferLevel& source = vecLevels[static_cast<size_t>(nSource)];
    if (source.m_pEditor == nullptr || source.m_pGeometry == nullptr)
        return false;
    const CVertexEditor& sourceEditor = *source.m_pEditor;
    const CSkin& sourceSkin = *source.m_pGeometry;

    // A small offset along the normal so that a vertex lying on the source surface still meets it.
    OxaBox box;
    sourceSkin.ExpandBounds(box);
    float fEps = 0.0f;
    if (box.IsValid())
    {
        const OxaVec3 vecSize = box.m_vecMax - box.m_vecMin;
        // A thousandth of the longest box side keeps the offset in proportion to the mesh: a 2 x
        // 10 x 3 box gives 0.01. With an invalid box it stays 0 and both rays start at the vertex
        // itself.
        fEps = 0.001f * std::max({vecSize.x, vecSize.y, vecSize.z});
    }
    const bool bHasTriangles = sourceSkin.m_uiNumIndices >= 3 && sourceSkin.m_pIndices != nullptr;

    bool bStarted = false;
    for (size_t l = 0; l < vecLevels.size(); ++l)
    {
        CVertexEditor* pTarget = vecLevels[l].m_pEditor;
        // Editors are compared, not level numbers, so another level sharing the source's editor is
        // skipped too.
        if (pTarget == nullptr || pTarget == source.m_pEditor)
            continue;
        // Equal counts are taken to mean equal vertex order; the geometry of the target is not
        // looked at.
        if (pTarget->m_vecStates.size() == sourceEditor.m_vecStates.size())
        {
            pTarget->m_vecRigRecords = sourceEditor.m_vecRigRecords;
            pTarget->m_bEdited = true;
            continue;
        }
        const CSkin* pGeometry = vecLevels[l].m_pGeometry;
        if (pGeometry == nullptr)
            continue;
        // The scene is started only for the first level that needs queries; when all counts match
        // it is never built.
        if (!bStarted)
        {
            scene.Start(sourceSkin);
            bStarted = true;
        }
        for (uint32_t i = 0; i < pGeometry->m_uiNumVertices; ++i)
        {
            const OxaVec3 vecP = RigVertexPosition(*pGeometry, i);
            const OxaVec4& v4Normal = pGeometry->m_pVertices[i].in_vNormal;
            const OxaVec3 vecN(v4Normal.x, v4Normal.y, v4Normal.z);
            OxaVec3 vecHit;
            uint32_t uiFirst = 0;
            bool bFound = false;
            if (bHasTriangles)
            {
                OxaVec3 vecHitA, vecHitB;
                uint32_t uiFirstA = 0, uiFirstB = 0;
                // Ray A starts slightly behind the vertex and runs along the normal, ray B starts
                // slightly in front and runs against it, so each passes through the vertex's own
                // position.
                const bool bA = scene.CastRay(vecP - vecN * fEps, vecN, vecHitA, uiFirstA);
                const bool bB = scene.CastRay(vecP + vecN * fEps, vecN * -1.0f, vecHitB, uiFirstB);
                if (bA && bB)
                {
                    // Distances are measured from the vertex, not from the ray origins, so the
                    // offset favours neither ray; a tie takes B.
                    const bool bTakeA = RigSquaredDistance(vecHitA, vecP) < RigSquaredDistance(vecHitB, vecP);
                    vecHit = bTakeA ? vecHitA : vecHitB;
                    uiFirst = bTakeA ? uiFirstA : uiFirstB;
                    bFound = true;
                }
                else if (bA || bB)
                {
                    vecHit = bA ? vecHitA : vecHitB;
                    uiFirst = bA ? uiFirstA : uiFirstB;
                    bFound = true;
                }
            }
            if (!bFound)
                bFound = scene.FindClosestPoint(vecP, vecHit, uiFirst);
            // This also drops a closest point reported for a source without a full triangle,
            // before its indices are read.
            if (!bFound || uiFirst + 2 >= sourceSkin.m_uiNumIndices || sourceSkin.m_pIndices == nullptr)
                continue;
            const uint32_t auiCorners[3] = {sourceSkin.m_pIndices[uiFirst], sourceSkin.m_pIndices[uiFirst + 1],
                                            sourceSkin.m_pIndices[uiFirst + 2]};
            if (auiCorners[0] >= sourceSkin.m_uiNumVertices || auiCorners[1] >= sourceSkin.m_uiNumVertices ||
                auiCorners[2] >= sourceSkin.m_uiNumVertices)
                continue;
            const int nCorner = NearestTriangleCorner(vecHit, RigVertexPosition(sourceSkin, auiCorners[0]),
                                                      RigVertexPosition(sourceSkin, auiCorners[1]),
                                                      RigVertexPosition(sourceSkin, auiCorners[2]));
            const uint32_t k = auiCorners[nCorner];
            // No record list grows here, unlike in the copy above: a vertex beyond the end of the
            // target's list gets no record.
            if (i < pTarget->m_vecRigRecords.size() && k < sourceEditor.m_vecRigRecords.size())
            {
                pTarget->m_vecRigRecords[i] = sourceEditor.m_vecRigRecords[k];
                pTarget->m_bEdited = true;
            }
        }
    }
    if (bStarted)
        scene.End();
    // True means that the source was usable, not that any record was carried over.
    return true;
}
