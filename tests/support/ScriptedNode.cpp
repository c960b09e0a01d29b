#include "ScriptedNode.h"

#include "nodes/core/GrowthState.h"

namespace
{
std::vector<std::string> s_vecDeclaredSeeds;
std::vector<SPropertyRecord> s_vecDeclaredRecords;
std::vector<int> s_vecDeclaredOrder;

constexpr SGuid c_guidClass = SGuid::FromHalves(0x5C1A7E0D00000001ull, 0x7E57000000000001ull);
constexpr SGuid c_guidType = SGuid::FromHalves(0x5C1A7E0D00000002ull, 0x7E57000000000002ull);
} // namespace

CScriptedNode::CScriptedNode(const std::string& strLabel) : m_strLabel(strLabel)
{
    GetLifeLog().push_back("+" + m_strLabel);
}

CScriptedNode::~CScriptedNode()
{
    GetLifeLog().push_back("-" + m_strLabel);
}

void CScriptedNode::DeclareTemplate(const std::vector<std::string>& vecSeedNames,
                                    const std::vector<SPropertyRecord>& vecRecords, const std::vector<int>& vecOrder)
{
    s_vecDeclaredSeeds = vecSeedNames;
    s_vecDeclaredRecords = vecRecords;
    s_vecDeclaredOrder = vecOrder;
}

void CScriptedNode::ResetTemplate()
{
    GetTemplate() = SNodeTypeTemplate();
    DeclareTemplate({}, {}, {});
}

std::vector<std::string>& CScriptedNode::GetLifeLog()
{
    static std::vector<std::string> s_vecLog;
    return s_vecLog;
}

void CScriptedNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

SGuid CScriptedNode::GetClassGuid() const
{
    return c_guidClass;
}

std::string CScriptedNode::GetClassName() const
{
    return "Scripted";
}

std::string CScriptedNode::GetDisplayName() const
{
    return "Scripted";
}

SGuid CScriptedNode::GetTypeGuid() const
{
    return c_guidType;
}

void CScriptedNode::BuildPropertyTemplate()
{
    SNodeTypeTemplate& sTemplate = GetTemplate();
    if (!sTemplate.m_vecRecords.empty())
        return;
    sTemplate.m_vecSeedNames = s_vecDeclaredSeeds;
    sTemplate.m_vecRecords = s_vecDeclaredRecords;
    sTemplate.m_uiRecordCount = static_cast<uint32_t>(sTemplate.m_vecRecords.size());
    sTemplate.m_vecOrder.resize(sTemplate.m_uiRecordCount);
    for (size_t i = 0; i < s_vecDeclaredOrder.size() && i < sTemplate.m_vecOrder.size(); ++i)
        sTemplate.m_vecOrder[i] = s_vecDeclaredOrder[i];
    CheckPropertyTemplate(*this, "ScriptedNode", sTemplate.m_uiRecordCount, s_vecDeclaredOrder.size());
}

bool CScriptedNode::EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                                  float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                                  SWeldPoint* /*pWeldPoint*/, uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/,
                                  int /*nMode*/)
{
    if (m_fnEvaluateFrame)
    {
        if (m_fnAttachRadius)
            fAttachRadius = m_fnAttachRadius(fStartPercent);
        return m_fnEvaluateFrame(*this, nAnchorIndex, fStartPercent, fAngle, vecPos, matFrame);
    }
    return EvaluatePlacedNodeFrame(*this, vecPos, matFrame, matAttachFrame, fDistance, fAttachRadius);
}

bool CScriptedNode::ComputePlacement()
{
    m_vecCalls.push_back("ComputePlacement");
    return m_fnComputePlacement ? m_fnComputePlacement(*this) : CNode::ComputePlacement();
}

void CScriptedNode::ComputeGeometry()
{
    m_vecCalls.push_back("ComputeGeometry");
    if (m_fnComputeGeometry)
        m_fnComputeGeometry(*this);
    else
        CNode::ComputeGeometry();
}

void CScriptedNode::ComputeGrowth()
{
    m_vecCalls.push_back("ComputeGrowth");
    CNode::ComputeGrowth();
}

void CScriptedNode::ComputeSubD()
{
    m_vecCalls.push_back("ComputeSubD");
    CNode::ComputeSubD();
}

void CScriptedNode::BuildBones(SBone* pParentBone, bool bFlag, float fValue)
{
    if (!m_fnBuildBones)
    {
        CNode::BuildBones(pParentBone, bFlag, fValue);
        return;
    }
    SBone* pChildrenBone = m_fnBuildBones(*this, pParentBone);
    for (size_t i = 0; i < GetChildObjectCount(); ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->BuildBones(pChildrenBone, bFlag, fValue);
}

float CScriptedNode::GetLength() const
{
    ++m_nLengthCalls;
    return m_fnLength ? m_fnLength(*this) : CNode::GetLength();
}

float CScriptedNode::GetEffectiveSizeScalar() const
{
    return m_fnEffectiveSizeScalar ? m_fnEffectiveSizeScalar(*this) : CNode::GetEffectiveSizeScalar();
}

float CScriptedNode::GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const
{
    return m_fnGenerationScale ? m_fnGenerationScale(*this) : CNode::GetGenerationScale(pGenerator, vecProperties);
}

bool CScriptedNode::IsWelded() const
{
    return m_fnIsWelded ? m_fnIsWelded(*this) : CNode::IsWelded();
}

bool CScriptedNode::IsValidPosition() const
{
    return m_fnIsValidPosition ? m_fnIsValidPosition(*this) : CNode::IsValidPosition();
}

int CScriptedNode::GetSeedingVersion() const
{
    return m_fnSeedingVersion ? m_fnSeedingVersion(*this) : CNode::GetSeedingVersion();
}

float CScriptedNode::GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const
{
    return m_fnGenerationWeight ? m_fnGenerationWeight(*this) : CNode::GetGenerationWeight(vecProperties);
}

bool CScriptedNode::IsRootType() const
{
    return m_fnIsRootType ? m_fnIsRootType(*this) : CNode::IsRootType();
}

bool CScriptedNode::IsBranchType() const
{
    return m_fnIsBranchType ? m_fnIsBranchType(*this) : CNode::IsBranchType();
}

bool CScriptedNode::CanBeStitched() const
{
    return m_fnCanBeStitched ? m_fnCanBeStitched(*this) : CNode::CanBeStitched();
}

CNode* CScriptedNode::GetSurfaceNode()
{
    return m_fnSurfaceNode ? m_fnSurfaceNode(*this) : CNode::GetSurfaceNode();
}

bool CScriptedNode::SkipsGeneration() const
{
    return m_fnSkipsGeneration ? m_fnSkipsGeneration(*this) : CNode::SkipsGeneration();
}

bool CScriptedNode::IsPlacementHelper() const
{
    return m_fnIsPlacementHelper ? m_fnIsPlacementHelper(*this) : CNode::IsPlacementHelper();
}

bool CScriptedNode::ModifiesParentGeometry() const
{
    return m_fnModifiesParentGeometry ? m_fnModifiesParentGeometry(*this) : CNode::ModifiesParentGeometry();
}

int CScriptedNode::GetGeometryGroupCount() const
{
    return m_fnGeometryGroupCount ? m_fnGeometryGroupCount(*this) : CNode::GetGeometryGroupCount();
}

void CScriptedNode::CollectVertexBufferSkins(int /*nLod*/, std::vector<CSkin*>& vecSkins, bool /*bForce*/)
{
    vecSkins.insert(vecSkins.end(), m_vecBufferSkins.begin(), m_vecBufferSkins.end());
}

CSkin* CScriptedNode::GetLodGeometry(int nGroup, int nLod)
{
    return m_fnLodGeometry ? m_fnLodGeometry(*this, nGroup, nLod) : CNode::GetLodGeometry(nGroup, nLod);
}

bool CScriptedNode::IsSubDSkin() const
{
    return m_bIsSubDSkin;
}

std::vector<SCagePolygon>* CScriptedNode::GetSubDMesh()
{
    return m_fnSubDMesh ? m_fnSubDMesh(*this) : CNode::GetSubDMesh();
}

CSkin* CScriptedNode::GetSubDSkin(int nGroup)
{
    return nGroup == 0 || nGroup == 1 ? m_apSubDSkins[nGroup] : nullptr;
}

void CScriptedNode::GetOwnWindData(float* pWindData) const
{
    if (m_fnOwnWindData)
        m_fnOwnWindData(*this, pWindData);
    else
        CNode::GetOwnWindData(pWindData);
}

void CScriptedNode::GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                                float fPosition) const
{
    if (m_fnWindData)
        nLevels = m_fnWindData(*this, pWindData);
    else
        CNode::GetWindData(pWindData, nAnchorIndex, nChildIndex, nLevels, bFlag, fPosition);
}

int CScriptedNode::GetWindLevel() const
{
    return m_fnWindLevel ? m_fnWindLevel(*this) : CNode::GetWindLevel();
}

void CScriptedNode::MarkSubDDirty()
{
    m_bSubDDirty = true;
}

bool CScriptedNode::IsSubDCageSource() const
{
    return m_bIsSubDCageSource;
}

bool CScriptedNode::HasCollisionGeometry() const
{
    return m_bHasCollisionGeometry;
}

bool CScriptedNode::HasOwnSurface() const
{
    return m_bHasOwnSurface;
}

int CScriptedNode::GetAlignmentMode() const
{
    return m_nAlignmentMode;
}

bool CScriptedNode::SkipsAnchorPlacement() const
{
    return m_bSkipsAnchorPlacement;
}

OxaVec3 CScriptedNode::GetAnchorPoint() const
{
    return m_fnAnchorPoint ? m_fnAnchorPoint(*this) : CNode::GetAnchorPoint();
}

bool CScriptedNode::UnifiesChildOrientations() const
{
    return m_bUnifiesChildOrientations;
}

bool CScriptedNode::AttachesToSubD() const
{
    return m_bAttachesToSubD;
}

bool CScriptedNode::FindAttachment(OxaVec3& vecPos, OxaMatrix3& matFrame, float& fDistance, uint32_t uiSiblingIndex,
                                   CGenerator* pGenerator, float fStart, float fAngle)
{
    if (!m_fnFindAttachment)
        return CNode::FindAttachment(vecPos, matFrame, fDistance, uiSiblingIndex, pGenerator, fStart, fAngle);
    return m_fnFindAttachment(*this, fStart, fAngle, vecPos, matFrame);
}

float CScriptedNode::GetAlignmentStrength() const
{
    return m_fAlignmentStrength;
}

int CScriptedNode::GetSeedBlockPosition() const
{
    return m_nSeedBlockPosition;
}

std::string CScriptedNode::GetSeedDisplayName(int nSeed) const
{
    return nSeed >= 0 && static_cast<size_t>(nSeed) < m_vecSeedDisplayNames.size()
               ? m_vecSeedDisplayNames[static_cast<size_t>(nSeed)]
               : std::string();
}

bool CScriptedNode::IsBaseRefType() const
{
    return m_bIsBaseRefType;
}

bool CScriptedNode::IsBaseType() const
{
    return m_bIsBaseType;
}

bool CScriptedNode::IsStitchType() const
{
    return m_bIsStitchType;
}

bool CScriptedNode::GetExtensionShapeStyle() const
{
    return m_bExtensionShapeStyle;
}

int CScriptedNode::GetExtensionEndCount() const
{
    return static_cast<int>(m_vecExtensionEnds.size());
}

bool CScriptedNode::GetExtensionEnd(int nIndex, OxaVec3& vecPoint, OxaVec3& vecAxis, bool& bSkinny, bool& bBreak) const
{
    if (nIndex < 0 || nIndex >= GetExtensionEndCount())
        return false;
    const SExtensionEnd& sEnd = m_vecExtensionEnds[static_cast<size_t>(nIndex)];
    vecPoint = OxaVec3(0.0f, 0.0f, 0.0f);
    vecAxis = OxaVec3(0.0f, 0.0f, sEnd.m_fLength);
    bSkinny = sEnd.m_bSkinny;
    bBreak = sEnd.m_bBreak;
    return true;
}

void CScriptedNode::GetBifurcationInfo(int& nForks, float& fPosition) const
{
    nForks = m_nForks;
    fPosition = m_fForkPosition;
}

void CScriptedNode::GetSpineSegment(std::vector<std::pair<float, float>>& vecBends) const
{
    vecBends = m_vecSpineBends;
}

void CScriptedNode::FindBifurcationPoints(std::vector<std::pair<float, float>>& vecPoints, bool bUsePreEditSpine,
                                          float fThreshold, float fFraction, float fHalfSpacing, float fLocality) const
{
    {
        const std::lock_guard<std::mutex> lock(m_mutexBifurcationQuery);
        ++m_nBifurcationQueries;
        m_sBifurcationQuery = {bUsePreEditSpine, fThreshold, fFraction, fHalfSpacing, fLocality};
    }
    vecPoints = m_vecBifurcationPoints;
}

bool CScriptedNode::IsMeshBased() const
{
    return m_bIsMeshBased;
}

void CScriptedNode::PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t /*uiSeedOffset*/,
                                int nAnchorChoice, float /*fFirst*/, float /*fLast*/)
{
    m_nLastAnchorChoice = nAnchorChoice;
    for (SChildPlacement sPlacement : m_vecAnchorPlacements)
    {
        sPlacement.m_pGenerator = pGenerator;
        queue.push_back(sPlacement);
    }
}

void CScriptedNode::AddClickedPlacements(ChildPlacementQueue& queue, CGenerator* pGenerator, int /*nMode*/,
                                         float /*fFirst*/, float /*fLast*/)
{
    for (SChildPlacement sPlacement : m_vecClickedPlacements)
    {
        sPlacement.m_pGenerator = pGenerator;
        sPlacement.m_ucFlags |= SChildPlacement::c_ucExplicitAnchor;
        queue.push_back(sPlacement);
    }
}

void CScriptedNode::SetNumChildrenEdit(float fOffset)
{
    int16_t& nIndex = m_anEditIndex[ePlacementEditNumChildren];
    if (nIndex < 0)
    {
        m_aEdits.emplace_back();
        nIndex = static_cast<int16_t>(m_aEdits.size() - 1);
    }
    m_aEdits[static_cast<size_t>(nIndex)].fOffset = fOffset;
}

void CScriptedNode::RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore)
{
    if (bRestore)
        m_vecCollisionCalls.push_back("Restore");
    if (m_fnCollisionRestore)
        m_fnCollisionRestore(*this);
    for (const SCollisionRecord& sRecord : m_vecCollisionRecords)
        AppendCollisionRecord(mapCollision[m_vecCollisionKey], sRecord, m_nCollisionKind, 0);
}

void CScriptedNode::CollectCollisionObjects(std::vector<SBranchCollisionRecord>& vecRecords)
{
    m_vecCollisionCalls.push_back("CollectCollisionObjects");
    vecRecords.insert(vecRecords.end(), m_vecBranchRecords.begin(), m_vecBranchRecords.end());
    CNode::CollectCollisionObjects(vecRecords);
}

void CScriptedNode::CollisionUpdate()
{
    m_vecCollisionCalls.push_back("CollisionUpdate");
    CNode::CollisionUpdate();
}

void CScriptedNode::MarkCollided()
{
    m_vecCollisionCalls.push_back("MarkCollided");
    CNode::MarkCollided();
}

void CScriptedNode::SetCulled(bool bCulled)
{
    m_vecCollisionCalls.push_back(bCulled ? "SetCulled(1)" : "SetCulled(0)");
    CNode::SetCulled(bCulled);
}

void CScriptedNode::ResetCollisionSpread()
{
    m_vecCollisionCalls.push_back("ResetCollisionSpread");
    CNode::ResetCollisionSpread();
}

float CScriptedNode::GetAttachmentWidth(uint32_t uiSiblingIndex, float& fSecond, float fPosition) const
{
    if (!m_fnAttachmentWidth)
        return CNode::GetAttachmentWidth(uiSiblingIndex, fSecond, fPosition);
    fSecond = -1.0f;
    return m_fnAttachmentWidth(*this, fPosition);
}

OxaVec3 CScriptedNode::GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                              float fPosition) const
{
    return m_fnVertexColor ? m_fnVertexColor(*this, nAnchorIndex, bEndPlacement, fPosition)
                           : CNode::GetVertexColorAtAnchor(nAnchorIndex, bEndPlacement, vecPos, fPosition);
}

bool CScriptedNode::RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                  SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                                  float fMaxDistance)
{
    m_fLastRayMaxDistance = fMaxDistance;
    if (!m_fnRayCast)
        return CNode::RayCastAttach(vecOrigin, vecDirection, sVertex, sData, uiSeedId, pHintTriangle, fLodFraction,
                                    fMaxDistance);
    OxaVec3 vecHit;
    if (!m_fnRayCast(*this, vecOrigin, vecDirection, vecHit))
        return false;
    sVertex.in_vPosition = OxaVec4(vecHit, 1.0f);
    return true;
}

bool CScriptedNode::RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                        OxaMatrix3& matFrame)
{
    if (!m_fnRayCast)
        return CNode::RayCastSurfacePoint(vecOrigin, vecDirection, sVertex, matFrame);
    OxaVec3 vecHit;
    if (!m_fnRayCast(*this, vecOrigin, vecDirection, vecHit))
        return false;
    sVertex.in_vPosition = OxaVec4(vecHit, 1.0f);
    return true;
}

void CScriptedNode::GetLodSkinRecords(int nSide, int nLod, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin,
                                      CSkin*& pBlendSkin, bool& bMainSide, bool& bBroken, bool bForward)
{
    CNode::GetLodSkinRecords(nSide, nLod, pRings, pSkin, pBlendSkin, bMainSide, bBroken, bForward);
    const auto it = m_mapRingLists.find(nSide);
    if (nLod != 0 || it == m_mapRingLists.end())
        return;
    pRings = &it->second;
    pSkin = &m_cRingSkin;
}

float CScriptedNode::GetSkinStartRadius() const
{
    return m_fSkinStartRadius;
}

bool CScriptedNode::GetGrowthInfo(SGrowthState& sState) const
{
    return m_fnGrowthInfo ? m_fnGrowthInfo(*this, sState) : CNode::GetGrowthInfo(sState);
}

float CScriptedNode::GetGrowthDelay(float fLength) const
{
    return m_fnGrowthDelay ? m_fnGrowthDelay(*this, fLength) : CNode::GetGrowthDelay(fLength);
}

bool CScriptedNode::EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& vecExtra,
                                        float fPosition, float fRoll)
{
    if (m_fnEvaluateGrowthFrame)
        return m_fnEvaluateGrowthFrame(*this, nAnchorIndex, fPosition, vecPoint, matFrame);
    return CNode::EvaluateGrowthFrame(nAnchorIndex, vecPoint, matFrame, vecExtra, fPosition, fRoll);
}
