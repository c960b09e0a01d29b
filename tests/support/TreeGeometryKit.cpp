#include "TreeGeometryKit.h"

#include <cstdint>

SExportSettings CTreeGeometryKit::MakeSettings()
{
    SExportSettings sSettings;
    sSettings.TextureSkipWriting = true;
    return sSettings;
}

CTreeGeometryKit::CTreeGeometryKit(const SExportSettings& sSettings)
    : m_pGeometry(std::make_unique<CTreeGeometry>(nullptr, sSettings))
{
    m_pGeometry->RootBatch.Name = "tree";
}

STreeGeometryBatch& CTreeGeometryKit::AddBatch(const std::string& strName, STreeGeometryBatch* pParent)
{
    STreeGeometryBatch& parent = pParent != nullptr ? *pParent : m_pGeometry->RootBatch;
    return parent.AddChild(strName, 0);
}

int32_t CTreeGeometryKit::AddVertex(STreeGeometryBatch& batch, const OxaVec3& vecPosition, const OxaVec3& vecNormal,
                                    const OxaVec2& vecTexcoord, int32_t nSharedPoint)
{
    STreeGeometryVertex sVertex;
    StoreTreeGeometryVec3(sVertex.Anchor, vecPosition);
    StoreTreeGeometryVec3(sVertex.Normal, vecNormal);
    sVertex.Texcoord[0] = vecTexcoord.x;
    sVertex.Texcoord[1] = vecTexcoord.y;
    const int32_t nVertex = int32_t(batch.Vertices.size());
    batch.Vertices.push_back(sVertex);
    batch.Bounds.ExpandToInclude(vecPosition);
    if (nSharedPoint < 0)
    {
        nSharedPoint = int32_t(batch.PointIndices.size());
        batch.PointIndices.push_back(uint32_t(nVertex));
    }
    m_mapPointOfVertex[&batch].push_back(nSharedPoint);
    return nVertex;
}

void CTreeGeometryKit::AddFace(STreeGeometryBatch& batch, int32_t nMaterialId,
                               std::initializer_list<int32_t> listVertices)
{
    const std::vector<int32_t>& vecPoints = m_mapPointOfVertex[&batch];
    SFace sFace;
    int nCorner = 0;
    for (int32_t nVertex : listVertices)
    {
        sFace.Vertices[nCorner] = nVertex;
        sFace.Points[nCorner] = vecPoints.at(size_t(nVertex));
        ++nCorner;
    }
    batch.FacesByMaterial[nMaterialId].push_back(sFace);
    auto& vecTriangles = batch.TrianglesByMaterial[nMaterialId];
    vecTriangles.push_back({uint32_t(sFace.Vertices[0]), uint32_t(sFace.Vertices[1]), uint32_t(sFace.Vertices[2])});
    if (nCorner == 4)
    {
        vecTriangles.push_back({uint32_t(sFace.Vertices[0]), uint32_t(sFace.Vertices[2]), uint32_t(sFace.Vertices[3])});
        ++batch.QuadCount;
    }
    else
        ++batch.TriangleCount;
    batch.PolygonCount = ++batch.FaceCount;
    batch.DrawCallCount = int32_t(batch.FacesByMaterial.size());
}

CAssets::SMaterial& CTreeGeometryKit::AddMaterial(int32_t nId, const std::string& strName)
{
    CAssets::SMaterial& sMaterial = m_pGeometry->Materials[nId];
    sMaterial.ID = nId;
    sMaterial.Name = strName;
    m_pGeometry->BuildMaterialNames();
    return sMaterial;
}

void CTreeGeometryKit::SetMapImage(int32_t nMaterialId, int nChannel, const std::string& strFile)
{
    SMaterialMap& sMap = m_pGeometry->Materials[nMaterialId].Maps[nChannel];
    sMap.TexFilename = strFile;
    sMap.TexEnabled = true;
}

void CTreeGeometryKit::SetAxisMatrix(const float (&afMatrix)[3][3])
{
    for (int nRow = 0; nRow < 3; ++nRow)
        for (int nColumn = 0; nColumn < 3; ++nColumn)
            m_pGeometry->AxisMatrix[nRow][nColumn] = afMatrix[nRow][nColumn];
}

void CTreeGeometryKit::Finish()
{
    m_pGeometry->CountBatches();
}

void CTreeGeometryKit::SetVertexExtras(STreeGeometryBatch& batch, int32_t nVertex, const std::array<float, 4>& afColor,
                                       float fBlend, float fAO, int32_t nBoneId)
{
    STreeGeometryVertex& sVertex = batch.Vertices.at(size_t(nVertex));
    for (int i = 0; i < 4; ++i)
        sVertex.VertexColor[i] = afColor[size_t(i)];
    sVertex.Blend = fBlend;
    sVertex.AO = fAO;
    sVertex.BoneID = nBoneId;
}

STreeGeometrySpine& CTreeGeometryKit::AddBone(int32_t nId, int32_t nParentId, const OxaVec3& vecStart,
                                              const OxaVec3& vecEnd, int nOwner, float fRadius)
{
    STreeGeometrySpine& sBone = m_pGeometry->Spines[nId];
    sBone.ID = nId;
    sBone.ParentID = nParentId;
    // Only compared, never followed: a distinct key per owner number.
    sBone.Owner = reinterpret_cast<CNode*>(uintptr_t(nOwner) * 256u);
    StoreTreeGeometryVec3(sBone.Start, vecStart);
    StoreTreeGeometryVec3(sBone.End, vecEnd);
    sBone.Radius = fRadius;
    if (nParentId != 0)
        m_pGeometry->Spines[nParentId].Children.push_back(nId);
    return sBone;
}

STreeGeometryItem& CTreeGeometryKit::AddLeafReference(STreeGeometryBatch& batch, int32_t nMaterialId,
                                                      const OxaVec3& vecPosition, const OxaVec3& vecAxis, float fAngle,
                                                      float fScale)
{
    auto pItem = std::make_unique<STreeGeometryItem>();
    pItem->Kind = eTreeGeometryLeaves;
    pItem->MaterialID = nMaterialId;
    StoreTreeGeometryVec3(pItem->Position, vecPosition);
    StoreTreeGeometryVec3(pItem->RotAxis, vecAxis);
    pItem->RotAngle = fAngle;
    pItem->Scale = fScale;
    STreeGeometryItem& sItem = *pItem;
    m_pGeometry->Items.push_back(std::move(pItem));
    batch.LeafReferencesByMaterial[nMaterialId].push_back(&sItem);
    return sItem;
}

void CTreeGeometryKit::AddSpinePoint(STreeGeometryBatch& batch, const OxaVec3& vecPosition, float fRadius)
{
    STreeGeometrySpinePoint sPoint;
    StoreTreeGeometryVec3(sPoint.Position, vecPosition);
    sPoint.Radius = fRadius;
    batch.Spine.push_back(sPoint);
}
