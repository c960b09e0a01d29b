// The branch mesh node type: identity, the property-bar tabs and rows, the levels of detail and their choice,
// and what the node answers of itself to its children, the stitch nodes below it and the painting tools.
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr SGuid c_guidBranchMeshClass = SGuid::FromWords(0x4275D2961BF46C60ull, 0x650683E29EABE496ull);
constexpr SGuid c_guidBranchMeshType = SGuid::FromWords(0x4CCDA51EECD0E107ull, 0x6748E95DBE5806BAull);

// The records that never show in the property bar: no computation reads them.
constexpr int c_anBranchMeshHiddenRecords[] = {eBranchMeshRecordWeldGeometrySpacing, eBranchMeshRecordWeldGeometryStretch,
                                     eBranchMeshRecordWeldGeometryShift, eBranchMeshRecordVertexColorHiddenGreenValue};

// The match is made anywhere in the name, so a name with a further prefix before "Vertex Color:"
// counts as well.
bool IsMeshVertexColorName(const std::string& strName)
{
    return strName.find("Vertex Color:") != std::string::npos;
}

// The box's extents |dx|, |dy|, |dz|; false for a box that holds no point.
bool ValidMeshExtents(const OxaBox& box, float afExtent[3])
{
    const OxaVec3& a = box.m_vecMin;
    const OxaVec3& b = box.m_vecMax;
    // One corner component still at its starting extreme is enough to reject the box; subtracting
    // the two extremes would overflow to infinity.
    if (a.x == FLT_MAX || a.y == FLT_MAX || a.z == FLT_MAX || b.x == -FLT_MAX || b.y == -FLT_MAX || b.z == -FLT_MAX)
        return false;
    // An inverted box is rejected, while a flat one passes with an extent of 0 on that axis.
    if (a.x > b.x || a.y > b.y || a.z > b.z)
        return false;
    afExtent[0] = std::fabs(b.x - a.x);
    afExtent[1] = std::fabs(b.y - a.y);
    afExtent[2] = std::fabs(b.z - a.z);
    return true;
}
} // namespace

CBranchMeshNode::CBranchMeshNode() = default;

CBranchMeshNode::~CBranchMeshNode()
{
    FreeLodRecords();
    m_cRayCast.End();
}

SGuid CBranchMeshNode::GetClassGuid() const
{
    return c_guidBranchMeshClass;
}

std::string CBranchMeshNode::GetClassName() const
{
    return "BranchMesh";
}

std::string CBranchMeshNode::GetDisplayName() const
{
    return "Mesh";
}

SGuid CBranchMeshNode::GetTypeGuid() const
{
    return c_guidBranchMeshType;
}

OxaVec4 CBranchMeshNode::GetTypeColor() const
{
    return OxaVec4(148.0f / 255.0f, 84.0f / 255.0f, 31.0f / 255.0f, 1.0f);
}

const char* CBranchMeshNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_branch_mesh_node.tga";
}

void CBranchMeshNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // The icon is built on the first bind and shared by the nodes of this type from then on.
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

void CBranchMeshNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    // The generation tab appears only while an application object exists and its edit mode is
    // below 1.
    if (g_pSysApp != nullptr && g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Mesh", "Mesh:|Lightmap:|Deformation:|Orientation:", "", ""});
    vecGroups.push_back({"Weld", "Weld:", "", ""});
    vecGroups.push_back({"Material", "Mesh:Material:|Mesh:Render Material:|Vertex Color:|Tools:", "", ""});
    vecGroups.push_back({"Wind", "Wind:", "", ""});
    vecGroups.push_back({"LOD", "Dynamic LOD:", "", ""});
}

bool CBranchMeshNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const std::string strName = pProperty->GetName();
    if (strName == "Common:Number of children")
        return false;
    // The hidden records are recognised by property pointer, not by name, which needs the node's
    // own edit set to exist.
    if (m_pNodeEditProperties != nullptr)
        for (int nRecord : c_anBranchMeshHiddenRecords)
            if (pProperty == GetRecordEditProperty(nRecord))
                return false;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    // With vertex colours computed, the remaining properties all show. Without a generator or
    // model the vertex colour rows are hidden, as if the model computed none.
    if (pModel != nullptr && pModel->m_bComputeVertexColors)
        return true;
    return !IsMeshVertexColorName(strName);
}

// The generator-level counterpart of IsPropertyVisible. It answers true for null where the
// node-level test answers false, and it also changes state: asking about a length row refreshes
// whether that row is enabled.
bool CBranchMeshNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                                 bool /*bHandDrawn*/, bool bComputeVertexColors) const
{
    if (pProperty == nullptr)
        return true;
    // The record number doubles as the index into the property list, so it is checked against the
    // size in case the list is shorter.
    for (int nRecord : c_anBranchMeshHiddenRecords)
        if (static_cast<size_t>(nRecord) < vecProperties.size() && vecProperties[static_cast<size_t>(nRecord)] == pProperty)
            return false;
    const std::string strName = pProperty->GetName();
    if (!bComputeVertexColors && IsMeshVertexColorName(strName))
        return false;
    if (IsForcesPropertyName(strName))
        return false;
    if (strName == "Mesh:Scale" || strName == "Mesh:+ % of parent")
    {
        // A mesh that follows a branch takes its length from the branch.
        const CNode* pTemplate = m_pGenerator != nullptr && m_pGenerator->m_pTemplateNode != nullptr
                                     ? m_pGenerator->m_pTemplateNode
                                     : this;
        // A template node of another type gives null here, which leaves the row enabled.
        const auto* pMesh = dynamic_cast<const CBranchMeshNode*>(pTemplate);
        pProperty->SetEnabled(pMesh == nullptr || pMesh->m_pBranchNode == nullptr);
    }
    return true;
}

void CBranchMeshNode::PropertiesChanged()
{
    if (TestState(c_uiStateDeleted))
        return;
    RunNodeTypePropertiesChanged(*this);
}

// The backup is the one copy skin whatever the level, while the skin to stitch belongs to the
// level asked for and is null when that level has no record.
void CBranchMeshNode::GetStitchSkins(int nLod, CSkin*& pBackup, CSkin*& pSkin)
{
    pBackup = &m_cCopySkin;
    SMeshNodeRecord* pRecord = GetLodRecord(nLod);
    pSkin = pRecord != nullptr ? &pRecord->m_acSkins[SMeshNodeRecord::c_nMeshSkin] : nullptr;
}

void CBranchMeshNode::SetStitchFlag(bool bFlag)
{
    // Only the baking bit changes; the anchor and weld bits in the same byte keep their values.
    m_uiMeshFlags = bFlag ? (m_uiMeshFlags | c_uiFlagBaking) : (m_uiMeshFlags & ~c_uiFlagBaking);
}

float CBranchMeshNode::GetLength() const
{
    float afExtent[3];
    if (!ValidMeshExtents(GetBoundingBox(), afExtent))
        return 0.0f;
    // The longest side counts: a box of 2 x 3 x 8 with a child scale of 0.5 gives a length of 4.
    return std::max({afExtent[0], afExtent[1], afExtent[2]}) * EffectiveFloat(eBranchMeshRecordMeshChildRelativeScale);
}

float CBranchMeshNode::GetAttachmentLength() const
{
    float afExtent[3];
    if (!ValidMeshExtents(GetBoundingBox(), afExtent))
        return 0.0f;
    // A quarter of the shortest side: the same 2 x 3 x 8 box with scale 0.5 gives 2 * 0.25 * 0.5 =
    // 0.25.
    return std::min({afExtent[0], afExtent[1], afExtent[2]}) * 0.25f *
           EffectiveFloat(eBranchMeshRecordMeshChildRelativeScale);
}

float CBranchMeshNode::GetGeometrySize() const
{
    const CSkin& skin = m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    float fArea = 0.0f;
    // The size is the summed triangle area of level 0. The bound skips an incomplete last triangle
    // and gives 0 for an empty skin.
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const OxaVec3 p0 = skin.m_pVertices[skin.m_pIndices[i]].in_vPosition.GetXYZ();
        const OxaVec3 p1 = skin.m_pVertices[skin.m_pIndices[i + 1]].in_vPosition.GetXYZ();
        const OxaVec3 p2 = skin.m_pVertices[skin.m_pIndices[i + 2]].in_vPosition.GetXYZ();
        fArea += 0.5f * Cross(p0 - p1, p2 - p1).Length();
    }
    return fArea;
}

float CBranchMeshNode::GetGenerationWeight(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return 1.0f;
}

int CBranchMeshNode::GetMaterialForProperty(int /*nCode*/, int& /*nUvArea*/)
{
    // A render material of 0 or -1 counts as unset and falls back to the node's own material;
    // nUvArea is left as the caller set it.
    return m_nRenderMaterialId > 0 ? m_nRenderMaterialId : m_nMaterialId;
}

void CBranchMeshNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        // The materials of the generator's collection are added to the set, not just the one this
        // node picked, and the base class then adds its own.
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

float CBranchMeshNode::GetDynamicLodWeight() const
{
    return EffectiveFloat(eBranchMeshRecordDynamicLODWeight);
}

int CBranchMeshNode::GetGeometryType() const
{
    // A node edit of the choice holds the item itself, -1 for none.
    const SNodePropertyValue& sSlot = m_pPropertyValues[eBranchMeshRecordDynamicLODTreatAs];
    int nItem = sSlot.nValue;
    if (const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex); pEdit != nullptr && pEdit->nOffset != -1)
        nItem = pEdit->nOffset;
    // Items: 0 Branches, 1 Leaves, 2 Fronds, 3 Decorators, 4 Mesh.
    constexpr int c_anTypes[] = {0, 2, 3, 1, 8};
    // An item outside the list is treated as Mesh, type 8.
    return nItem >= 0 && nItem <= 4 ? c_anTypes[nItem] : 8;
}

bool CBranchMeshNode::FindStartAndAngle(const OxaVec3& /*vecPoint*/, float& fStart, float& fAngle, int& /*nValue*/,
                                       const OxaVec3& /*vecUp*/, const OxaVec3& /*vecRight*/, const OxaVec3& /*vecView*/)
{
    fStart = 0.0f;
    fAngle = 0.0f;
    return true;
}

CSkin* CBranchMeshNode::GetPaintSkin(int /*nLevel*/)
{
    // GetPaintCoordinates reads this same skin, so triangle indices found on it stay valid there;
    // the two must keep using one skin.
    return &m_cCopySkin;
}

bool CBranchMeshNode::GetPaintCoordinates(int nFirstIndex, OxaVec2& vecUv, float& fVScale, OxaVec3& vecNormal,
                                          float fU, float fV) const
{
    const CSkin& skin = m_cCopySkin;
    // The sum is made in 64 bits because adding 2 to the largest int would overflow; the negative
    // test has to come before the cast to unsigned.
    if (nFirstIndex < 0 || static_cast<uint64_t>(nFirstIndex) + 2 >= skin.m_uiNumIndices)
        return false;
    const SSkinVertex* apCorner[3];
    for (uint32_t c = 0; c < 3; ++c)
    {
        // All three corners are checked before any output is written, so a false answer leaves the
        // caller's values untouched.
        const uint32_t uiVertex = skin.m_pIndices[static_cast<uint32_t>(nFirstIndex) + c];
        if (uiVertex >= skin.m_uiNumVertices)
            return false;
        apCorner[c] = &skin.m_pVertices[uiVertex];
    }
    // The weights sum to 1: fU = 0.25 and fV = 0.25 leave 0.5 for the first corner.
    const float w0 = 1.0f - fU - fV;
    const OxaVec4& t0 = apCorner[0]->in_vTexCoords;
    const OxaVec4& t1 = apCorner[1]->in_vTexCoords;
    const OxaVec4& t2 = apCorner[2]->in_vTexCoords;
    vecUv = OxaVec2(w0 * t0.x + fU * t1.x + fV * t2.x, w0 * t0.y + fU * t1.y + fV * t2.y);
    const OxaVec3 n = apCorner[0]->in_vNormal.GetXYZ() * w0 + apCorner[1]->in_vNormal.GetXYZ() * fU +
                      apCorner[2]->in_vNormal.GetXYZ() * fV;
    const float fLength = n.Length();
    // Opposed corner normals can cancel to zero length; the zero vector is then returned instead
    // of dividing by 0.
    vecNormal = fLength != 0.0f ? n * (1.0f / fLength) : n;
    fVScale = 1.0f;
    return true;
}

float CBranchMeshNode::GetBrushScale(const OxaVec3& /*vecPoint*/, float /*fParameter*/, OxaVec3& /*vecNormal*/) const
{
    float afExtent[3];
    if (!ValidMeshExtents(GetBoundingBox(), afExtent))
        return 0.0f;
    // A tenth of the longest side, without the child scale that GetLength applies.
    return 0.1f * std::max({afExtent[0], afExtent[1], afExtent[2]});
}

std::string CBranchMeshNode::GetGeometryGroupName(int nGroup) const
{
    return nGroup == 0 ? "Mesh" : "Error";
}

OxaMatrix3 CBranchMeshNode::GetFrame(int /*nVertex*/) const
{
    return m_matFrame;
}

void CBranchMeshNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    vecSkins.push_back(&m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin]);
}

void CBranchMeshNode::FreeLodRecords()
{
    // The array and its count are reset together, since GetLodRecord relies on the count alone
    // before indexing the array.
    m_pLods.reset();
    m_nLodRecordCount = 0;
}

void CBranchMeshNode::AllocateLodRecords(int nCount)
{
    // The old records go first, so pointers taken from GetLodRecord or GetLodGeometry for levels
    // above 0 do not survive this call.
    FreeLodRecords();
    m_sLod0.m_bEmpty = false;
    if (nCount < 2)
        return;
    // nCount includes level 0, which lives in the node: a count of 4 allocates three records, for
    // levels 1 to 3.
    m_nLodRecordCount = nCount - 1;
    m_pLods = std::make_unique<SMeshNodeRecord[]>(static_cast<size_t>(m_nLodRecordCount));
}

SMeshNodeRecord* CBranchMeshNode::GetLodRecord(int nLod)
{
    if (nLod == 0)
        return &m_sLod0;
    // Level k is element k - 1; a negative level or one past the last record gives null.
    return nLod >= 1 && nLod <= m_nLodRecordCount ? &m_pLods[static_cast<size_t>(nLod - 1)] : nullptr;
}

CSkin* CBranchMeshNode::GetLodGeometry(int nGroup, int nLod)
{
    if (nGroup != 0)
        return nullptr;
    SMeshNodeRecord* pRecord = GetLodRecord(nLod);
    return pRecord != nullptr ? &pRecord->m_acSkins[SMeshNodeRecord::c_nMeshSkin] : nullptr;
}

int CBranchMeshNode::ChooseMeshLod(const SMeshInfo* pMesh, float fMeshIndex) const
{
    if (pMesh == nullptr || pMesh->Lods.empty())
        return c_nNoMeshLod;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    // The resolution is clamped to 0..1 before it is looked up on the curve, and counts as 0
    // without a model.
    const float r = pModel != nullptr ? std::clamp(pModel->m_fResolution, 0.0f, 1.0f) : 0.0f;
    const OxaBezierSpline* pCurve = FindRecordProfile(m_pGenerator, eBranchMeshRecordMeshResolutionMeshLOD);
    // Without a curve e is 1, so the resolution has no influence on the choice.
    const float e = pCurve != nullptr ? pCurve->Evaluate(nullptr, r) : 1.0f;
    const int o = EffectiveInt(eBranchMeshRecordMeshResolutionMeshLODOffset);
    const auto hasVertices = [pMesh](int i) {
        return i >= 0 && static_cast<size_t>(i) < pMesh->Lods.size() && !pMesh->Lods[static_cast<size_t>(i)].Vertices.empty();
    };
    const int n = static_cast<int>(pMesh->Lods.size());
    if (n == 3)
    {
        // Meshes with exactly three levels use their own thresholds. With offset 0, e * fMeshIndex
        // = 1 gives 0.75 and level 0, 0.5 gives 1.75 and level 1, and 0 gives 2.75 and level 2.
        const float c = 2.0f - 2.0f * e * fMeshIndex + 0.75f;
        const int g = o + static_cast<int>(c);
        if (g < 1)
            return 0;
        // The offset can push g past the last level, hence the cap. An empty level falls back to a
        // finer one, ending at level 0, which is returned without a vertex check.
        const int i = std::min(g, 2);
        if (hasVertices(i))
            return i;
        return g >= 2 && hasVertices(1) ? 1 : 0;
    }
    // Three-level meshes have already returned, so this way of dropping the mesh applies to other
    // level counts only.
    if (e <= 0.0f && m_pGenerator != nullptr && m_pGenerator->m_bNoVisibleChildren)
        return c_nNoMeshLod;
    const float c = static_cast<float>(n - 1);
    // Adding 0.5 rounds to the nearest level: with five levels and e * fMeshIndex = 0.5, 4 * 0.5 +
    // 0.5 = 2.5 gives level 2. The offset is added after the rounding.
    int i = std::min(o + static_cast<int>(c * (1.0f - e * fMeshIndex) + 0.5f), n - 1);
    // Empty levels are skipped towards finer ones. The final max turns a negative result, possible
    // with a negative offset, into level 0.
    while (i >= 1 && !hasVertices(i))
        --i;
    return std::max(i, 0);
}

void CBranchMeshNode::ReportNodeMessage(int32_t nMessage) const
{
    // The collector belongs to the generator, so a node without one drops the message.
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, nMessage,
                      static_cast<CGrovanithBaseObject*>(const_cast<CBranchMeshNode*>(this)));
}
