#include "TreeGeometryKit.h"

#include <algorithm>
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
    m_pGeometry->SetTexturePacker(&m_packer);
}

bool CTreeGeometryKit::CPacker::PackTextures(CTreeGeometry& geometry, const CAssets::SMaterial& material,
                                             const std::string& strExportFile, std::vector<SPackedTexture>& vecResult,
                                             int32_t nFlags, std::vector<std::string>* pSuffixes)
{
    if (m_setFailing.count(material.Name) != 0)
        return false;
    const auto it = m_mapSlots.find(material.Name);
    if (it != m_mapSlots.end())
        vecResult = it->second;
    if (pSuffixes != nullptr)
        *pSuffixes = m_vecSuffixes;
    return true;
}

bool CTreeGeometryKit::CPacker::AddBillboardLod(CTreeGeometry& geometry, const std::string& strBaseName,
                                                const std::vector<int32_t>& vecChannels)
{
    m_vecBillboardBaseNames.push_back(strBaseName);
    m_vecBillboardChannels.push_back(vecChannels);
    if (!m_bRendersBillboards)
        return false;
    const int32_t nId = geometry.Materials.empty() ? 0 : std::max(0, geometry.Materials.rbegin()->first + 1);
    CAssets::SMaterial& sMaterial = geometry.Materials[nId];
    sMaterial.ID = nId;
    sMaterial.Name = strBaseName + "_Billboard_Mat";
    const std::string strName = geometry.RootBatch.Name + "_Billboard_LOD" +
                                std::to_string(geometry.RootBatch.Children.size());
    STreeGeometryBatch& batch = geometry.RootBatch.AddChild(strName, eTreeGeometryMeshes);
    for (const OxaVec3& vecPosition : {OxaVec3(-1, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 0, 2)})
    {
        STreeGeometryVertex sVertex;
        StoreTreeGeometryVec3(sVertex.Anchor, vecPosition);
        sVertex.Normal[1] = -1.0f;
        batch.Vertices.push_back(sVertex);
        batch.Bounds.ExpandToInclude(vecPosition);
    }
    batch.TrianglesByMaterial[nId].push_back({0, 1, 2});
    batch.TriangleCount = 1;
    if (m_bBillboardFaces)
    {
        batch.PointIndices = {0, 1, 2};
        SFace sFace;
        for (int c = 0; c < 3; ++c)
            sFace.Points[c] = sFace.Vertices[c] = c;
        batch.FacesByMaterial[nId].push_back(sFace);
        batch.PolygonCount = batch.FaceCount = 1;
    }
    return true;
}

STreeGeometryBatch& CTreeGeometryKit::AddBatch(const std::string& strName, STreeGeometryBatch* pParent,
                                               int32_t nTypeCode)
{
    STreeGeometryBatch& parent = pParent != nullptr ? *pParent : m_pGeometry->RootBatch;
    return parent.AddChild(strName, nTypeCode);
}

void CTreeGeometryKit::SetVertexWind(STreeGeometryBatch& batch, int32_t nVertex, const std::array<float, 16>& afWords,
                                     uint8_t nGeometryType, uint8_t nWindLeaf2)
{
    STreeGeometryVertex& sVertex = batch.Vertices.at(size_t(nVertex));
    std::copy(afWords.begin(), afWords.end(), sVertex.WindWords());
    sVertex.GeometryType = nGeometryType;
    sVertex.WindLeaf2 = nWindLeaf2;
}

void CTreeGeometryKit::SetVertexFrame(STreeGeometryBatch& batch, int32_t nVertex, const OxaVec3& vecLodOffset,
                                      const OxaVec3& vecOffset, const OxaVec3& vecBinormal, const OxaVec3& vecTangent,
                                      const OxaVec2& vecLightmap)
{
    STreeGeometryVertex& sVertex = batch.Vertices.at(size_t(nVertex));
    StoreTreeGeometryVec3(sVertex.LodOffset, vecLodOffset);
    StoreTreeGeometryVec3(sVertex.Offset, vecOffset);
    StoreTreeGeometryVec3(sVertex.Binormal, vecBinormal);
    StoreTreeGeometryVec3(sVertex.Tangent, vecTangent);
    sVertex.Lightmap[0] = vecLightmap.x;
    sVertex.Lightmap[1] = vecLightmap.y;
}

void CTreeGeometryKit::AddCollision(const OxaVec3& vecPos1, const OxaVec3& vecPos2, float fRadius,
                                    const std::string& strUserData)
{
    STreeGeometryCollision& sCollision = m_pGeometry->CollisionObjects.emplace_back();
    StoreTreeGeometryVec3(sCollision.Pos1, vecPos1);
    StoreTreeGeometryVec3(sCollision.Pos2, vecPos2);
    sCollision.Radius = fRadius;
    sCollision.UserData = strUserData;
}

void CTreeGeometryKit::SetLightmapResolution(int32_t nResolution)
{
    m_pGeometry->LightmapResolution = nResolution;
}

void CTreeGeometryKit::AttachModel(CTreeModel* pModel)
{
    m_pGeometry->Model = pModel;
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
                                              const OxaVec3& vecEnd, int nOwner, float fRadius, float fMass)
{
    STreeGeometrySpine& sBone = m_pGeometry->Spines[nId];
    sBone.ID = nId;
    sBone.ParentID = nParentId;
    // Only compared, never followed: a distinct key per owner number.
    sBone.Owner = reinterpret_cast<CNode*>(uintptr_t(nOwner) * 256u);
    StoreTreeGeometryVec3(sBone.Start, vecStart);
    StoreTreeGeometryVec3(sBone.End, vecEnd);
    sBone.Radius = fRadius;
    sBone.Mass = fMass;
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

void CTreeGeometryKit::FillTiny()
{
    const float afIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    SetAxisMatrix(afIdentity);
    AddMaterial(0, "Bark");
    STreeGeometryBatch& level = AddBatch("LOD0");
    AddVertex(level, {0, 0, 0}, {0, 0, 1}, {0, 0});
    AddVertex(level, {1, 0, 0}, {0, 0, 1}, {1, 0});
    AddVertex(level, {0, 1, 0}, {0, 0, 1}, {0, 1});
    AddFace(level, 0, {0, 1, 2});
    Finish();
}
