// The base answers of the node operation table that carry no behaviour of their
// own: what a node type without such a feature answers (false, 0, -1 for a
// missing setting, 1.0 for weights and scales, null). The operations that walk
// the node tree pass the call on to every child node.
#include "nodes/core/Node.h"
#include "nodes/core/GrowthState.h"

// Lets code work on a node without first asking what type it is: bodies that have nothing to do
// ignore their arguments and return a constant. Many leave reference parameters as the caller
// passed them, while some overwrite them with fixed values, so check which applies before reading
// an output. A little real state runs through it: the generator pointer, the start percents, the
// sink, the position and frame, and flags reached through SetState and TestState. A few answers
// are built from other methods, such as GetAnchorPoint from GetPosition. The tree walks go depth
// first in child index order and hand the same accumulators down by reference.
OxaVec4 CNode::GetTintColor() const
{
    // White with full alpha leaves a colour unchanged when it is multiplied in.
    return OxaVec4(1.0f, 1.0f, 1.0f, 1.0f);
}

OxaVec4 CNode::GetTypeColor() const
{
    // Alpha is zero as well, so this is fully transparent and not the same as opaque black (0, 0,
    // 0, 1).
    return OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
}

bool CNode::IsReservedType() const
{
    return false;
}

bool CNode::ShowsTypeInHeader() const
{
    return false;
}

bool CNode::IsBaseType() const
{
    return false;
}

bool CNode::IsBaseRefType() const
{
    return false;
}

bool CNode::IsStitchType() const
{
    return false;
}

bool CNode::IsRootType() const
{
    return false;
}

bool CNode::IsAreaType() const
{
    return false;
}

bool CNode::IsBranchMeshType() const
{
    return false;
}

bool CNode::ModifiesParentGeometry() const
{
    return false;
}

bool CNode::IsHelperType() const
{
    return false;
}

bool CNode::IsBranchType() const
{
    return false;
}

bool CNode::SkipsAnchorPlacement() const
{
    return false;
}

OxaVec3 CNode::GetAnchorPoint() const
{
    // Asks GetPosition instead of reading m_vecPos, so a node type that answers GetPosition in its
    // own way moves its anchor point along with it.
    return GetPosition();
}

bool CNode::IsConversionToolsType() const
{
    return false;
}

bool CNode::HighlightsChildren() const
{
    return false;
}

// Writes no vertices, in step with GetBufferVertexCount and GetBufferExtraCount, which both report
// 0. A type that fills the buffer has to keep its counts in line with what it writes.
void CNode::AddToVertexBuffer(int /*nNodeIndex*/, int /*nLod*/, int /*nSlot*/, int /*nSlotCount*/, bool /*bFullRefill*/)
{
}

// Skins that other nodes have already put into the list stay there; the list is neither cleared
// nor extended.
void CNode::CollectVertexBufferSkins(int /*nLod*/, std::vector<CSkin*>& /*vecSkins*/, bool /*bForce*/) {}

int CNode::GetBufferVertexCount() const
{
    return 0;
}

int CNode::GetBufferExtraCount() const
{
    return 0;
}

void CNode::DrawSkinPoints(int /*nLod*/) {}

void CNode::DrawCageQuads() {}

void CNode::DrawLineOverlay(int /*nLod*/) {}

void CNode::SetGenerator(CGenerator* pGenerator)
{
    // Stores the bare pointer: no previous generator is released and no ownership is taken here.
    // Null is accepted and then comes back from GetGenerator, so users of the getter have to allow
    // for it.
    m_pGenerator = pGenerator;
}

CGenerator* CNode::GetGenerator() const
{
    return m_pGenerator;
}

int CNode::GetSeedingVersion() const
{
    return 7;
}

bool CNode::HasMeshSkin(CGenerator* /*pGenerator*/) const
{
    // Answers true, unlike most yes/no questions around it, and does not look at the generator. A
    // type without a mesh skin has to say so itself.
    return true;
}

std::string CNode::GetSeedDisplayName(int /*nSeed*/) const
{
    return std::string();
}

int CNode::GetSeedBlockPosition() const
{
    return 0;
}

int32_t* CNode::GetSeedCursor(int /*nSeed*/)
{
    // There is no cursor for whatever seed number is asked, so the result has to be tested before
    // it is read or advanced.
    return nullptr;
}

int CNode::GetMasterRecordIndex() const
{
    return -1;
}

bool CNode::SharesMaterialRow() const
{
    return false;
}

void CNode::BuildPropertyTemplate() {}

// The value is dropped. GetAuxPrimary still answers 0 after SetAuxPrimary(0, 5).
void CNode::SetAuxPrimary(int /*nSlot*/, int32_t /*nValue*/) {}

void CNode::SetAuxSecondary(int /*nSlot*/, int32_t /*nValue*/) {}

bool CNode::IsAuxSecondaryUnset(int /*nSlot*/) const
{
    // Stays true even after SetAuxSecondary, because that setter keeps nothing. This is what
    // separates the 0 from GetAuxSecondary, which here means no value, from a 0 that a node type
    // really stored.
    return true;
}

int32_t CNode::GetAuxPrimary(int /*nSlot*/) const
{
    return 0;
}

int32_t CNode::GetAuxSecondary(int /*nSlot*/) const
{
    return 0;
}

// Copies nothing from pFrom to pTo and reads neither pointer.
void CNode::MapLegacyPropertyName(OxaPropertyContainer* /*pFrom*/, OxaPropertyContainer* /*pTo*/) const {}

bool CNode::UsesZoneAssets() const
{
    return false;
}

void CNode::OnMeshAssetAssigned(const std::vector<OxaProperty*>& /*vecProperties*/) {}

void CNode::OnMaterialAssigned(const std::vector<OxaProperty*>& /*vecProperties*/) {}

void CNode::SetRelativeStartPercent(float fValue)
{
    // Both fields are written together: after a call with 0.25 both getters return 0.25. Code that
    // needs a different value for the parent curve has to set it after this call, or it is
    // overwritten.
    m_fRelativeStartPercent = fValue;
    m_fRelativeStartPercentForParentCurve = fValue;
}

float CNode::GetRelativeStartPercent() const
{
    return m_fRelativeStartPercent;
}

float CNode::GetRelativeStartPercentForParentCurve() const
{
    return m_fRelativeStartPercentForParentCurve;
}

void CNode::SetAbsoluteStartPercent(float fValue)
{
    // Independent of the relative start: neither value is recomputed from the other here, so a
    // caller that changes one has to update the other itself. The number is stored as given, with
    // no clamping.
    m_fAbsoluteStartPercent = fValue;
}

float CNode::GetAbsoluteStartPercent() const
{
    return m_fAbsoluteStartPercent;
}

void CNode::SetAngleStartPercent(float fValue)
{
    m_fAngleStartPercent = fValue;
}

float CNode::GetAngleStartPercent() const
{
    return m_fAngleStartPercent;
}

void CNode::SetSink(float fValue)
{
    // No range check is made, so negative or very large values pass straight through to GetSink.
    m_fSink = fValue;
}

float CNode::GetSink() const
{
    return m_fSink;
}

float CNode::GetLineageOffset() const
{
    return m_fLineageOffset;
}

float CNode::GetTypeOffset() const
{
    // A constant for the type, whereas GetLineageOffset reads a field of the individual node.
    return 0.0f;
}

CNode* CNode::GetReferencedNode() const
{
    // Null says that this node refers to no other. GetReferenceTarget answers the node itself in
    // the same situation, so use this one to find out whether a reference exists.
    return nullptr;
}

CNode* CNode::AsNode()
{
    return this;
}

CNode* CNode::GetSurfaceNode()
{
    return this;
}

CNode* CNode::GetReferenceTarget()
{
    // An ordinary node is its own target, so callers can follow the result without handling nodes
    // that are no references as a special case.
    return this;
}

// The three floats are not written. The caller has to fill them with usable values first, since
// those are what it reads afterwards.
void CNode::GetPlacementParameters(CNode* /*pParent*/, float& /*fAbsoluteStart*/, float& /*fRelativeStart*/,
                                   float& /*fAngleStart*/)
{
}

bool CNode::IsMeshBased() const
{
    return false;
}

// Adds no entry to the queue, which fits the false from IsMeshBased.
void CNode::PlaceOnMesh(ChildPlacementQueue& /*queue*/, CGenerator* /*pGenerator*/, uint32_t /*uiSeedOffset*/,
                        int /*nAnchorChoice*/, float /*fFirst*/, float /*fLast*/)
{
}

bool CNode::HasOwnSurface() const
{
    return false;
}

int CNode::GetStitchMode() const
{
    return 0;
}

// Neither output is set, so the caller needs to initialise both before the call.
void CNode::GetStitchParameters(float& /*fBlend*/, float& /*fDistance*/) const {}

void CNode::UpdateStitch() {}

// Only the node types with a mesh of their own can be stitched; they answer for their skins.
bool CNode::CanBeStitched() const
{
    return false;
}

// The two pointers are not set to null here, unlike in GetLodSkinRecords. A caller that declares
// them without a value would read an indeterminate pointer afterwards.
void CNode::GetStitchSkins(int /*nLod*/, CSkin*& /*pBackup*/, CSkin*& /*pSkin*/) {}

bool CNode::IsStitchActive() const
{
    return false;
}

void CNode::BackupSkinPositions() {}

void CNode::RestoreSkinPositions() {}

float CNode::GetLength() const
{
    return 0.0f;
}

float CNode::GetAttachmentLength() const
{
    // Follows GetLength, as GetSkinLength does: a type whose GetLength gives 5.0 answers 5.0 in
    // both places unless it treats them separately. GetSpineLength is not linked to it and stays
    // 0.
    return GetLength();
}

float CNode::GetSpineLength() const
{
    return 0.0f;
}

float CNode::GetSkinLength() const
{
    return GetLength();
}

float CNode::GetBaseRadius() const
{
    return 0.0f;
}

float CNode::GetGeometrySize() const
{
    return 0.0f;
}

float CNode::GetGenerationScale(CGenerator* /*pGenerator*/, const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    // The neutral factor: multiplying a size by it changes nothing, whereas 0 would make the node
    // vanish.
    return 1.0f;
}

float CNode::GetLocalSizeScalar() const
{
    return m_fLocalSizeScalar;
}

float CNode::GetGenerationWeight(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    // Neutral again, so a node without a weight setting counts in full when weights are multiplied
    // or compared.
    return 1.0f;
}

void CNode::SpareHookA() {}

bool CNode::HasStitchData() const
{
    return false;
}

bool CNode::GetExtensionShapeStyle() const
{
    return false;
}

void CNode::GetStitchVertices(int /*nLod*/, std::vector<SSkinVertex>& /*vecVertices*/) const {}

float CNode::GetVSkewAtEnd(float& /*fVScalar*/, float& /*fSkew*/) const
{
    // Neither fVScalar nor fSkew is touched; they keep the caller's values next to the returned 0.
    return 0.0f;
}

float CNode::GetVScale() const
{
    return 1.0f;
}

float CNode::SampleStitchProfile(float /*fPosition*/) const
{
    return 0.0f;
}

float CNode::GetRingAngle(int /*nLod*/, int /*k*/, int /*n*/, float /*u*/) const
{
    return 0.0f;
}

bool CNode::GetExtensionShape(float& /*fPullIn*/, float& /*fLength*/, float& /*fAcceptance*/) const
{
    // False tells the caller that none of the three outputs was written.
    return false;
}

void CNode::BeginParentRayCast() {}

void CNode::EndParentRayCast() {}

CRayCast* CNode::GetParentRayCaster()
{
    // Stays null even between BeginParentRayCast and EndParentRayCast, because those two set
    // nothing up here. Test the pointer after the begin call.
    return nullptr;
}

float CNode::ProjectOntoParent(const OxaVec3& /*vecOrigin*/, const OxaVec3& /*vecDirection*/,
                               const OxaVec3& /*vecStep*/, OxaVec3& /*vecNormal*/)
{
    // vecNormal is left alone, so it holds no surface normal after this answer.
    return 0.0f;
}

float CNode::EvaluateStitchBlend(float /*fPosition*/) const
{
    return 0.0f;
}

bool CNode::IsStitchTargetValid() const
{
    return false;
}

bool CNode::IsStitchBaked() const
{
    return false;
}

void CNode::SetStitchFlag(bool /*bFlag*/) {}

void CNode::ResetReference() {}

void CNode::ComputeGrowth() {}

bool CNode::GetBreakInfo(float& /*fPosition*/, float& /*fAngle*/) const
{
    return false;
}

bool CNode::ComputePlacement()
{
    // Reports that no placement was worked out, and changes neither the position nor the state
    // flags.
    return false;
}

void CNode::ComputeGeometry() {}

void CNode::ComputeSubD() {}

void CNode::ApplySpineOffsets() {}

void CNode::FindBifurcationPoints(std::vector<std::pair<float, float>>& /*vecPoints*/, bool /*bUsePreEditSpine*/,
                                  float /*fThreshold*/, float /*fFraction*/, float /*fHalfSpacing*/,
                                  float /*fLocality*/) const
{
}

void CNode::GetSpineSegment(std::vector<std::pair<float, float>>& /*vecBends*/) const {}

float CNode::GetPlacementHeight(int /*nAnchorIndex*/, float fValue)
{
    // Passes the height through whatever the anchor index is: 2.5 in gives 2.5 out. A type that
    // measures from another level adjusts fValue instead.
    return fValue;
}

void CNode::ApplyPlacementToMatrix(OxaMatrix4& /*matHandle*/) const {}

bool CNode::UnifiesChildOrientations() const
{
    return false;
}

bool CNode::FindAttachment(OxaVec3& /*vecPos*/, OxaMatrix3& /*matFrame*/, float& /*fDistance*/,
                           uint32_t /*uiSiblingIndex*/, CGenerator* /*pGenerator*/, float /*fStart*/, float /*fAngle*/)
{
    // Position, frame and distance are not written, so they may be used only after a true result.
    return false;
}

void CNode::GetLeafMeshAnchor(OxaMatrix3& /*matFrame*/, int /*nAnchorIndex*/) {}

bool CNode::SpareQueryA() const
{
    return false;
}

bool CNode::RayCastAttach(const OxaVec3& /*vecOrigin*/, const OxaVec3& /*vecDirection*/, SSkinVertex& /*sVertex*/,
                          SSkinVertexData& /*sData*/, uint32_t /*uiSeedId*/, int* /*pHintTriangle*/,
                          float /*fLodFraction*/, float /*fMaxDistance*/)
{
    // The hint is neither read nor written, so a null pHintTriangle is harmless in this body. The
    // vertex and its data stay as they were.
    return false;
}

bool CNode::RayCastSurfacePoint(const OxaVec3& /*vecOrigin*/, const OxaVec3& /*vecDirection*/, SSkinVertex& /*sVertex*/,
                                OxaMatrix3& /*matFrame*/)
{
    return false;
}

float CNode::GetAttachmentWidth(uint32_t /*uiSiblingIndex*/, float& fSecond, float /*fPosition*/) const
{
    // This output is overwritten on each call, so a caller's 3.0 becomes -1.0. The negative number
    // cannot be mistaken for a width, which marks the second value as absent while the returned
    // width is 1.0.
    fSecond = -1.0f;
    return 1.0f;
}

void CNode::GetBifurcationInfo(int& nForks, float& fPosition) const
{
    // The count is 1 and not 0, so a loop over the forks still runs once and a division by the
    // count stays defined.
    nForks = 1;
    fPosition = 1.0f;
}

int CNode::GetGenerationPasses() const
{
    // One pass, not zero: a loop driven by this number would otherwise skip the node altogether.
    return 1;
}

void CNode::GetLodSkinRecords(int /*nSide*/, int /*nLod*/, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin,
                              CSkin*& pBlendSkin, bool& bMainSide, bool& bBroken, bool /*bForward*/)
{
    // All five outputs are written, so a caller may reuse its variables from one node to the next
    // without stale pointers carrying over. Null rings and skin have to be tested for before use.
    pRings = nullptr;
    pSkin = nullptr;
    pBlendSkin = nullptr;
    bMainSide = true;
    bBroken = false;
}

int CNode::GetSkinSampling() const
{
    return 0;
}

bool CNode::IsWelded() const
{
    return false;
}

int CNode::GetMaterialForProperty(int /*nCode*/, int& /*nUvArea*/)
{
    // nUvArea keeps the caller's value, so initialise it before the call.
    return 0;
}

float CNode::GetSkinStartRadius() const
{
    return 0.0f;
}

int CNode::GetMaterialIdForProperty(int /*nPropertyIndex*/, int& /*nUvArea*/)
{
    return 0;
}

int CNode::GetSegmentPropertyIndex() const
{
    return 0;
}

bool CNode::SpareQueryB() const
{
    return false;
}

bool CNode::SpareQueryC() const
{
    return false;
}

void CNode::ApplyWindType(int /*nWindType*/) {}

// Nothing is cleared on this node itself. A type that holds wind edits has to clear its own and
// still pass the call on, or the nodes below it keep theirs.
void CNode::ClearWindEdits()
{
    // The count is taken once, before the loop, so the number of children should stay fixed while
    // the call runs. A child appended by a callee would not be visited.
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->ClearWindEdits();
}

bool CNode::ShowsCollectionProperties() const
{
    // True by default, so a type has to opt out in order to hide these properties.
    return true;
}

// The set is added to and not emptied, so the caller clears it before starting at the top. A
// material used by several nodes ends up in it once, and the order in which nodes are visited does
// not matter.
void CNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->CollectMaterials(setMaterials);
}

bool CNode::RequiresSerialGeneration() const
{
    return false;
}

bool CNode::RequiresSerialChildGeneration() const
{
    return false;
}

bool CNode::AffectsProxyCulling() const
{
    return false;
}

OxaVec3 CNode::GetVertexColorAtAnchor(int /*nAnchorIndex*/, bool /*bEndPlacement*/, const OxaVec3& /*vecPos*/,
                                      float /*fPosition*/) const
{
    return OxaVec3(0.0f, 0.0f, 0.0f);
}

float CNode::GetFrondWidth() const
{
    return 0.0f;
}

bool CNode::IsBillboard() const
{
    return false;
}

float CNode::GetBranchRadius(float /*fPosition*/) const
{
    return 0.0f;
}

void CNode::GetCollisionSpheres(std::vector<OxaVec4>& /*vecSpheres*/) const {}

bool CNode::HasCollisionData() const
{
    return false;
}

float CNode::GetCollisionRadius() const
{
    return 0.0f;
}

bool CNode::CanDrawCollision() const
{
    return false;
}

bool CNode::HitsCollision() const
{
    return false;
}

void CNode::DrawCollision() {}

OxaPropertyContainer* CNode::GetHighlightSource() const
{
    return nullptr;
}

bool CNode::HasGeneratorSpecificForce() const
{
    return false;
}

bool CNode::ComputeObstruction(const OxaVec3& /*vecPos*/, const OxaVec3& /*vecU*/, const OxaVec3& /*vecT*/,
                               OxaVec3& /*vecResult*/)
{
    return false;
}

bool CNode::FollowsTimeline() const
{
    return true;
}

bool CNode::DependsOnLightSettings() const
{
    return false;
}

float CNode::GetTextureScale() const
{
    return 0.0f;
}

int CNode::GetProportionalSegmentCount(int /*nMode*/, float /*fSize*/) const
{
    return 0;
}

void CNode::SetupLods(std::vector<CSkin*>& /*vecSkins*/) {}

void CNode::AllocateLodRecords(int /*nCount*/) {}

void CNode::ComputeLodGeometry(int /*nLevel*/, bool /*bRemoved*/, float /*fLodPosition*/, float /*fStartScale*/,
                               float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool /*bFlag*/)
{
}

float CNode::GetDynamicLodWeight() const
{
    return 0.0f;
}

int CNode::GetGeometryType() const
{
    return 4;
}

bool CNode::IsLodEmpty(int /*nLod*/) const
{
    // Answers false for whatever level is given; the number is not checked against the levels that
    // exist.
    return false;
}

bool CNode::IsValidPosition() const
{
    // Tests the same flag as HasValidPosition, so in this base version the two agree.
    return TestState(c_uiStateValidPosition);
}

void CNode::BuildBatchGeometry() {}

void CNode::ClearClickedChildren() {}

bool CNode::IsGeneratorPropertyVisible(OxaProperty* /*pProperty*/, const std::vector<OxaProperty*>& /*vecProperties*/,
                                       bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    // Visible unless a type objects. A type that hides some properties should still answer true
    // for those it does not know.
    return true;
}

bool CNode::IsSeedVisible(int /*nSeed*/, const std::vector<OxaProperty*>& /*vecProperties*/,
                          OxaProperty* /*pSeedProperty*/) const
{
    return true;
}

bool CNode::IsOwnProperty(OxaProperty* /*pProperty*/) const
{
    // False for null as well, since the pointer is not looked at.
    return false;
}

bool CNode::UsesSeasonMaterials() const
{
    return false;
}

int CNode::GetSpecialPropertyIndex() const
{
    return -1;
}

// Does nothing, in line with IsActionTarget, which claims no property. A type that handles an
// action has to answer both.
void CNode::PerformAction(OxaProperty* /*pProperty*/, const std::vector<OxaProperty*>& /*vecProperties*/) {}

bool CNode::IsActionTarget(OxaProperty* /*pProperty*/, const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return false;
}

void CNode::ConfigureGeneratorProperties(const std::vector<OxaProperty*>& /*vecProperties*/) {}

void CNode::SyncHandDrawnProperties() {}

bool CNode::CountsAsEdited() const
{
    return false;
}

int CNode::GetMeshIndex() const
{
    // -1 keeps the missing mesh apart from index 0, which can be a real entry. Check the sign
    // before using it as an index.
    return -1;
}

int CNode::GetMeshPropertyIndex() const
{
    return -1;
}

bool CNode::AcceptsDroppedMaterial() const
{
    return false;
}

// The id is ignored, which matches the false from AcceptsDroppedMaterial.
void CNode::SetDroppedMaterial(int nMaterialId) {}

void CNode::PlaceMaterialArea(int nArea, const OxaVec3& vecOrigin, const OxaVec3& vecDirection) {}

bool CNode::NeedsFullRefresh() const
{
    return false;
}

bool CNode::HandlesMultiMaterial() const
{
    return false;
}

int CNode::GetAlignmentMode() const
{
    return 1;
}

float CNode::GetAlignmentStrength() const
{
    return 1.0f;
}

void CNode::GetAlignmentVectors(OxaVec3& vecFirst, OxaVec3& vecSecond) const
{
    // Two unit axes at right angles, +Z first and +Y second. Types that supply their own vectors
    // should keep them non-zero and not parallel if a frame is to be built from the pair.
    vecFirst = OxaVec3(0.0f, 0.0f, 1.0f);
    vecSecond = OxaVec3(0.0f, 1.0f, 0.0f);
}

bool CNode::UsesParentAlignment() const
{
    return true;
}

// Reaches the whole subtree but drops nothing for this node. A type with a cache of its own must
// release it and still continue to its children.
void CNode::ClearMaskCache()
{
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->ClearMaskCache();
}

float CNode::GetSeasonPosition(bool& bFallen, bool& bDropped) const
{
    // Both flags are reset, so a true left over from the previous node cannot leak into this one.
    bFallen = false;
    bDropped = false;
    return 0.0f;
}

// The four sets are added to across many nodes; contributing nothing leaves earlier entries in
// place.
void CNode::CollectUsedAssets(std::set<uint32_t>& /*setMaterials*/, std::set<uint32_t>& /*setMeshes*/,
                              std::set<uint32_t>& /*setRoughness*/, std::set<uint32_t>& /*setMasks*/) const
{
}

void CNode::ApplyCollisionResult(InstanceListMap& /*mapInstances*/) {}

void CNode::AddToGeometry(CTreeGeometry* /*pGeometry*/) {}

void CNode::UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& /*vecProperties*/) {}

float CNode::GetCollisionPriority() const
{
    return 0.0f;
}

bool CNode::GetCollisionCapsule(float /*fFraction*/, OxaVec3& /*vecStart*/, float& /*fRadius*/, bool& /*bKeep*/,
                                OxaVec3& /*vecEnd*/) const
{
    // Start, end, radius and keep flag are not written and mean nothing after false.
    return false;
}

float CNode::GetCollisionCullScalar() const
{
    return 0.0f;
}

float CNode::GetCollisionSpreadScalar() const
{
    return 0.0f;
}

bool CNode::TakesPartInCollision() const
{
    return false;
}

void CNode::RestoreCollisionPositions(CollisionMap& /*mapCollision*/, bool /*bRestore*/) {}

void CNode::CollectCollisionSpines(std::set<const CSkin*>& /*setSkins*/) const {}

// A node without collision contributes no record but must still forward the call, or colliding
// nodes beneath it would be missing from the list. Records arrive in the order of the walk and are
// not sorted here.
void CNode::CollectCollisionObjects(std::vector<SBranchCollisionRecord>& vecRecords)
{
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->CollectCollisionObjects(vecRecords);
}

void CNode::CollisionUpdate()
{
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->CollisionUpdate();
}

void CNode::MarkCollided()
{
    // Only raises the flag. Whoever starts a new collision run has to lower it through SetState
    // first, or the mark from the last run remains.
    SetState(c_uiStateCollided, true);
}

bool CNode::HasCollisionGeometry() const
{
    return false;
}

void CNode::BuildLodBasis(CGenerator* /*pGenerator*/, const std::vector<CSplineProperty*>& /*vecCurves*/) {}

const SLodBasis* CNode::GetLodBasis(CGenerator* /*pGenerator*/) const
{
    return nullptr;
}

void CNode::MatchGeneratorLength(CGenerator* /*pGenerator*/, const std::vector<OxaProperty*>& /*vecProperties*/) {}

int CNode::GetWindLevel() const
{
    return -1;
}

void CNode::CollectWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales, float& fLeafScale)
{
    // The node adds its own share before its children, and a false answer cuts off the whole
    // branch below it. If a root has children B and C and B answers false, B's children are
    // skipped but C is still visited.
    if (!AddOwnWindExtents(vecPositionSum, nTrunkCount, pLevelScales, fLeafScale))
        return;
    const size_t nChildren = GetChildObjectCount();
    // The sums, the count and the scales are shared by the whole walk and are not reset here, so
    // the caller sets their starting values once. pLevelScales carries no length, so its owner
    // must make it large enough for the levels that node types write.
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->CollectWindExtents(vecPositionSum, nTrunkCount, pLevelScales, fLeafScale);
}

bool CNode::AddOwnWindExtents(OxaVec3& /*vecPositionSum*/, int& /*nTrunkCount*/, float* /*pLevelScales*/,
                              float& /*fLeafScale*/)
{
    // True means carry on with the children, not that something was added. Returning false here
    // would hide all descendants of plain nodes from the wind extents.
    return true;
}

void CNode::GetBatchedLeafScale(float& /*fLeafScale*/) const {}

void CNode::GetWindAnchor(OxaVec3& /*vecAnchor*/) const {}

float CNode::GetWindWeightOverride(int /*nLevel*/) const
{
    return 0.0f;
}

float CNode::EvaluateWindProfile(float /*fPosition*/) const
{
    return 0.0f;
}

int CNode::GetWindHierarchyLevel() const
{
    // Zero here, whereas GetWindLevel answers -1 when there is no level, so the two results are
    // not interchangeable.
    return 0;
}

int CNode::GetWindLevelCurveIndex() const
{
    return -1;
}

int CNode::GetWindLengthCurveIndex() const
{
    return -1;
}

void CNode::GetWindParentPoint(OxaVec3& /*vecLevel1*/, OxaVec3& /*vecLevel2*/) const {}

bool CNode::HasOwnAttachment() const
{
    return true;
}

bool CNode::IsCullable() const
{
    return false;
}

bool CNode::IsFrondType() const
{
    return false;
}

bool CNode::OffersInheritChoice() const
{
    return false;
}

bool CNode::HasSpine() const
{
    return false;
}

float CNode::GetLeafSize(bool /*bUsePlacedPosition*/, bool /*bFromGeometry*/, OxaVec3& vecCentre) const
{
    // Reads m_vecPos directly, unlike GetAnchorPoint, so a type that changes GetPosition does not
    // affect this centre. The centre is set even though the size is 0.
    vecCentre = m_vecPos;
    return 0.0f;
}

// The request is dropped, in line with IsCullable answering false. IsCulled reads the state flag,
// which this call leaves alone.
void CNode::SetCulled(bool /*bCulled*/) {}

bool CNode::IsCulled() const
{
    return TestState(c_uiStateCulled);
}

OxaVec3 CNode::ApplyLeafCulling(const OxaVec3& vecPoint)
{
    // The point is handed back unchanged: without leaf culling nothing is moved or shrunk.
    return vecPoint;
}

void CNode::ResetCollisionSpread() {}

void CNode::SetCulledByGeneration(bool bCulled)
{
    // Uses a flag constant of its own rather than the one IsCulled tests. Code that wants to know
    // whether a node is gone for either reason has to ask both methods.
    SetState(c_uiStateCulledByGeneration, bCulled);
}

bool CNode::IsCulledByGeneration() const
{
    return TestState(c_uiStateCulledByGeneration);
}

bool CNode::UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return false;
}

void CNode::SetupWindDefaults(const std::vector<OxaProperty*>& /*vecProperties*/, int /*nClass*/, bool /*bIndividual*/)
{
}

void CNode::ApplyWindPreset(const std::vector<OxaProperty*>& /*vecProperties*/, bool /*bParentHasSkin*/,
                            bool /*bWideFlatFronds*/)
{
}

bool CNode::SkipsGeneration() const
{
    return false;
}

bool CNode::UsesExtendParent() const
{
    return false;
}

int CNode::GetExtensionEndCount() const
{
    // With a count of 0 a loop over the ends does not run. GetExtensionEnd also answers false for
    // whatever index it is given.
    return 0;
}

bool CNode::GetExtensionEnd(int /*nIndex*/, OxaVec3& /*vecPoint*/, OxaVec3& /*vecAxis*/, bool& /*bSkinny*/,
                            bool& /*bBreak*/) const
{
    return false;
}

bool CNode::AvoidsBreaks() const
{
    return false;
}

float CNode::GetFixedPosition() const
{
    return 1.0f;
}

bool CNode::ContainsPoint(const OxaVec3& /*vecPoint*/) const
{
    return false;
}

bool CNode::SelectsWithGenerator() const
{
    return false;
}

void CNode::SetSelectedWithGenerator(bool /*bSelected*/) {}

bool CNode::HasNoChildren() const
{
    // This does not consult the child list: a node with no children at the moment answers false
    // too. Use GetChildObjectCount for the actual number.
    return false;
}

void CNode::UpdateManipulators(std::vector<SManipulatorHandle>& /*vecHandles*/, const SViewState* /*pView*/) {}

int CNode::PickSpinePoint(const OxaVec3& /*vecOrigin*/, const OxaVec3& /*vecDirection*/) const
{
    return -1;
}

void CNode::GetSpineCenter(OxaVec3& /*vecCenter*/) const {}

void CNode::SetMeshLod(int /*nLod*/) {}

bool CNode::HasToolActions() const
{
    return false;
}

void CNode::RunToolAction(int /*nAction*/) {}

bool CNode::SupportsHandDrawing() const
{
    return false;
}

bool CNode::IsFreehandTarget() const
{
    return false;
}

bool CNode::CarriesClickPlacements() const
{
    return false;
}

bool CNode::SupportsClickPlacement() const
{
    return true;
}

bool CNode::PlacesClicksBySurfaceHit() const
{
    return false;
}

bool CNode::FindStartAndAngle(const OxaVec3& /*vecPoint*/, float& fStart, float& fAngle, int& nValue,
                             const OxaVec3& /*vecUp*/, const OxaVec3& /*vecRight*/, const OxaVec3& /*vecView*/)
{
    // The outputs are written even though the search fails, so values from an earlier hit do not
    // survive. The return value decides whether they may be used.
    fStart = -1.0f;
    fAngle = -1.0f;
    nValue = 0;
    return false;
}

void CNode::PrepareHandDrawnGenerator(const std::vector<OxaProperty*>& /*vecProperties*/) {}

OxaVec3 CNode::GetHandDrawnUp() const
{
    // Z is up, the same direction that GetGroundPlane gives as its normal. Change them together.
    return OxaVec3(0.0f, 0.0f, 1.0f);
}

void CNode::GetSpinePoints(std::vector<OxaVec3>& /*vecPoints*/) const {}

void CNode::GetSpinePointsWithParameters(std::vector<OxaVec3>& vecPoints, std::vector<float>& vecParameters) const
{
    // The points have to come first, because the parameter list is sized from them. vecPoints is
    // not cleared here, so pass an empty vector; points that GetSpinePoints leaves in place would
    // be measured as part of the spine.
    GetSpinePoints(vecPoints);
    // Replaces old contents and gives one parameter per point, the first being 0.0. With no points
    // the list ends up empty, so check that before reading its first or last entry.
    vecParameters.assign(vecPoints.size(), 0.0f);
    // Starts at 1 because each step looks back at the point before; with zero or one point it does
    // not run. The result is running length, not a 0 to 1 fraction: points (0,0,0), (3,4,0) and
    // (3,4,2) give 0, 5 and 7. Two equal neighbours give equal parameters, so guard any division
    // by their difference.
    for (size_t i = 1; i < vecPoints.size(); ++i)
        vecParameters[i] = vecParameters[i - 1] + (vecPoints[i] - vecPoints[i - 1]).Length();
}

void CNode::GetGroundPlane(OxaVec3& vecNormal, float& fOffset) const
{
    // A unit normal along Z with offset 0 describes the plane z = 0, through the origin.
    vecNormal = OxaVec3(0.0f, 0.0f, 1.0f);
    fOffset = 0.0f;
}

void CNode::FinishStroke() {}
void CNode::BuildControlPoints() {}

void CNode::RemoveControlPoints() {}

float CNode::GetNewCurveFit() const
{
    return 1.0f;
}

int CNode::GetNewControlPointStyle() const
{
    return 1;
}

float CNode::GetResampleCurveFitScalar() const
{
    return 1.0f;
}

int CNode::GetResampleControlPointStyle() const
{
    return 1;
}

void CNode::GetSpineEnd(OxaVec3& /*vecEnd*/, float& /*fU*/, OxaVec3& /*vecDirection*/) const {}

void CNode::CopyPropertyRange(std::vector<OxaProperty*>& /*vecTarget*/, const std::vector<OxaProperty*>& /*vecSource*/)
{
}

void CNode::OnAssetChanged(int /*nAssetId*/) {}

void CNode::OnPlacedByClick(const OxaVec3& /*vecPoint*/, const OxaVec3& /*vecDirection*/, CNode* /*pParent*/) {}

bool CNode::IsBakeable() const
{
    return false;
}

// Points are appended in walk order, with nothing to mark where one node's points end and the next
// begin.
void CNode::CollectSpinePoints(std::vector<OxaVec3>& vecPoints)
{
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->CollectSpinePoints(vecPoints);
}

void CNode::CollectSkinPoints(std::vector<OxaVec3>& vecPoints)
{
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->CollectSkinPoints(vecPoints);
}

void CNode::CollectProxyGeometry(WorldInstanceMap& mapInstances, int nNameSource, OxaBox& boxBounds,
                                 const std::string& strFolder)
{
    // The map and the box are shared by reference and collect results from the entire subtree,
    // while the name source and folder go down unchanged. The box is not reset here, so it needs
    // its starting state before the first call.
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->CollectProxyGeometry(mapInstances, nNameSource, boxBounds, strFolder);
}

bool CNode::IsProxy() const
{
    return false;
}

float CNode::GetProxyRadius() const
{
    return 0.0f;
}

OxaVec3 CNode::GetPosition() const
{
    // Returned whether or not the position has been worked out; ask HasValidPosition first where
    // that matters.
    return m_vecPos;
}

bool CNode::HasValidPosition() const
{
    return TestState(c_uiStateValidPosition);
}

bool CNode::CanCollide() const
{
    // True here while TakesPartInCollision is false, so this answer alone does not put a node into
    // the collision run.
    return true;
}

float CNode::GetProxyHeight() const
{
    return 0.0f;
}

// The counters are left as they are, so running totals over several nodes stay correct.
void CNode::AccumulateMeshStats(int& /*nVertices*/, int& /*nTriangles*/) const {}

bool CNode::HasSpineGeometry() const
{
    return false;
}

bool CNode::GetWindEnabled(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return false;
}

void CNode::SetWindEnabled(bool /*bEnabled*/, const std::vector<OxaProperty*>& /*vecProperties*/) {}

void CNode::SetWindOption(bool /*bOption*/, const std::vector<OxaProperty*>& /*vecProperties*/) {}

int CNode::GetWindPropertyIndex() const
{
    return -1;
}

void CNode::GetTipPoint(OxaVec3& /*vecTip*/) const {}

void CNode::SetDefaultGrowthCurves(const std::vector<OxaProperty*>& /*vecProperties*/, bool /*bInPlace*/,
                                   int /*nLevel*/)
{
}

bool CNode::GetGrowthInfo(SGrowthState& /*sState*/) const
{
    return false;
}

// The length is ignored. A negative answer stays distinct from 0.0, so test the sign before adding
// the delay to a time.
float CNode::GetGrowthDelay(float /*fLength*/) const
{
    // A node that keeps no growth timeline never reaches any length.
    return -1.0f;
}

bool CNode::EvaluateGrowthFrame(int /*nAnchorIndex*/, OxaVec3& /*vecPoint*/, OxaMatrix3& /*matFrame*/,
                                OxaVec3& /*vecExtra*/, float /*fPosition*/, float /*fRoll*/)
{
    return false;
}

void CNode::GetGrowthOrigin(SGrowthOrigin& sOrigin) const
{
    // Replaces the whole record with a freshly constructed one, so no field from a previously
    // queried node survives.
    sOrigin = SGrowthOrigin();
}

int CNode::GetFeatureCount() const
{
    return 0;
}

bool CNode::IsLimitedByForceGenerators() const
{
    return false;
}

int CNode::GetWindWeightStyleIndex() const
{
    return -1;
}

bool CNode::IsSubDSkin() const
{
    return false;
}

bool CNode::CanCarrySubD() const
{
    return false;
}

void CNode::ValidateSubDProperty(const std::vector<OxaProperty*>& /*vecProperties*/) {}

bool CNode::IsSubDCageSource() const
{
    return false;
}

CNode* CNode::GetSubDCage() const
{
    return nullptr;
}

bool CNode::IsSubDReady() const
{
    return false;
}

bool CNode::AttachesToSubD() const
{
    return false;
}

int CNode::GetSubDFaceCount() const
{
    return 0;
}

// Nothing is recorded, so IsSubDDirty still answers false afterwards. A type that keeps such a
// mesh has to supply both.
void CNode::MarkSubDDirty() {}

bool CNode::IsSubDDirty() const
{
    return false;
}

std::vector<SCagePolygon>* CNode::GetSubDMesh()
{
    // A null pointer, not an empty list: test it before iterating.
    return nullptr;
}

int CNode::FindSubDAttachment() const
{
    return 2;
}

void CNode::ApplySubDCreases() {}

CSkin* CNode::GetSubDSkin(int /*nGroup*/)
{
    return nullptr;
}

bool CNode::AffectsSubdivision() const
{
    return false;
}

void CNode::ForgetSubDContributor(CNode* /*pNode*/) {}

void CNode::GetGeneratorPropertyGroups(std::vector<SPropertyGroup>& vecGroups,
                                       const std::vector<OxaProperty*>& /*vecProperties*/)
{
    // Falls back to the groups of the node itself and ignores the given properties. A type that
    // defines only GetPropertyGroups therefore shows the same groups for its generator.
    GetPropertyGroups(vecGroups);
}

void CNode::ResetLightmapScalars()
{
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->ResetLightmapScalars();
}

void CNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& /*vecProperties*/) {}

// Resets descendants and leaves this node's own data alone. A type with growth data resets that
// and then has to walk on, or part of the tree keeps its old growth.
void CNode::ResetGrowth()
{
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        if (CNode* pChild = GetChildNode(i))
            pChild->ResetGrowth();
}

bool CNode::IsBatched() const
{
    return false;
}

void CNode::ComputeBatch() {}

void CNode::BuildBatchVertexBuffers() {}

std::string CNode::GetInstanceCountText() const
{
    return std::string();
}

void CNode::CollectBatchInstances(std::vector<CNode*>& /*vecInstances*/) const {}

void CNode::ExportBatch(CTreeGeometry* /*pGeometry*/) {}

void CNode::BuildBatchSkins(int /*nMeshId*/) {}

void CNode::RandomizeBatch() {}

bool CNode::PickBatchInstance(int /*nLod*/, uint32_t /*uiColor*/, int& /*nMaterial*/, int& /*nKind*/)
{
    // nMaterial and nKind are not set; read them only after true.
    return false;
}

void CNode::ClearBatches() {}

int CNode::CountBatchInstances() const
{
    return 0;
}

void CNode::AddBatchStatistics(int32_t& /*nTotal*/, int32_t& /*nSelected*/, int32_t& /*nTotalPrimitive*/,
                               int32_t& /*nSelectedPrimitive*/, OxaBox& /*boxModel*/, OxaBox& /*boxSelection*/) const
{
}

void CNode::SetBatchMaterial(int /*nMaterialId*/) {}

void CNode::RefreshBatchBuffers() {}

void CNode::GetBatchExtent(OxaBox& /*box*/) const {}

int CNode::GetBatchSize() const
{
    return 8;
}

void CNode::GetTexCoordSettings(STexCoordSettings& /*sSettings*/) const {}

void CNode::GetDetailTexCoordSettings(STexCoordSettings& /*sSettings*/) const {}

int CNode::GetManipulatorMode() const
{
    return 3;
}

bool CNode::PropagatesFreehandFlag() const
{
    return false;
}

bool CNode::IsBroken() const
{
    return false;
}

void CNode::BendSpine() {}

void CNode::GetFreehandModes(bool& bFirst, bool& bSecond, bool bKeepFirst) const
{
    // bSecond is cleared on each call, but bFirst depends on bKeepFirst. With false it becomes
    // true; with true it keeps what the caller passed, so it must be initialised beforehand.
    bSecond = false;
    if (!bKeepFirst)
        bFirst = true;
}

OxaProperty* CNode::GetFreehandProperty(int /*nIndex*/) const
{
    return nullptr;
}

void CNode::GetPropertyWarning(std::string& /*strText*/, const std::vector<OxaProperty*>& /*vecProperties*/) const {}

int CNode::GetFreehandStyle() const
{
    return 0;
}

bool CNode::IsPlacementHelper() const
{
    return false;
}

OxaVec3 CNode::GetPlacementTarget() const
{
    // The origin is also a possible real target, so ask IsPlacementHelper before relying on this
    // point.
    return OxaVec3(0.0f, 0.0f, 0.0f);
}

bool CNode::CanBend() const
{
    return false;
}

bool CNode::GetBendSpinePoint(float /*fPosition*/, float /*fOffset*/, OxaVec3& /*vecPoint*/) const
{
    return false;
}

float CNode::GetBendParameterNearRay(const OxaVec3& /*vecOrigin*/, const OxaVec3& /*vecDirection*/) const
{
    return 0.0f;
}

void CNode::ApplyBend(const OxaVec3& /*vecTarget*/, const OxaVec3& /*vecPlanePoint*/, bool /*bFirstStep*/,
                      bool /*bStretch*/, float /*fRangeStart*/, float /*fRangeEnd*/, float /*fCurvature*/)
{
}

void CNode::ApplyTwist(bool /*bFirstStep*/, float /*fRangeStart*/, float /*fRangeEnd*/, float /*fAmount*/,
                       float /*fCurvature*/)
{
}

void CNode::DrawBendRange(bool /*bCurrent*/, float /*fStart*/, float /*fEnd*/, float /*fCurvature*/, int /*nWidth*/,
                          int /*nSegments*/)
{
}

void CNode::GetBendRangePoints(float /*fStart*/, float /*fEnd*/, std::vector<OxaVec3>& /*vecPoints*/) const {}

bool CNode::SupportsBending() const
{
    return false;
}

bool CNode::SupportsDisplacementPaint() const
{
    return false;
}

bool CNode::SupportsFeaturePaint() const
{
    return false;
}

bool CNode::SupportsVertexColorPaint() const
{
    return false;
}

CSkin* CNode::GetPaintSkin(int /*nLevel*/)
{
    return nullptr;
}

bool CNode::GetPaintCoordinates(int /*nFirstIndex*/, OxaVec2& /*vecUv*/, float& /*fVScale*/, OxaVec3& /*vecNormal*/,
                                float /*fWeight1*/, float /*fWeight2*/) const
{
    return false;
}

float CNode::GetBrushScale(const OxaVec3& /*vecPoint*/, float /*fParameter*/, OxaVec3& /*vecNormal*/) const
{
    // Leaves the brush at its own size. vecNormal is not filled in.
    return 1.0f;
}

void CNode::GetPaintWrap(bool& bWrapU, bool& bWrapV) const
{
    bWrapU = false;
    bWrapV = false;
}

bool CNode::PaintsInParameterSpace() const
{
    return false;
}

bool CNode::HasEditableGeometry() const
{
    return false;
}

int CNode::GetGeometryGroupCount() const
{
    return 0;
}

std::string CNode::GetGeometryGroupName(int /*nGroup*/) const
{
    return std::string();
}

CSkin* CNode::GetLodGeometry(int /*nGroup*/, int /*nLod*/)
{
    return nullptr;
}

OxaMatrix3 CNode::GetFrame(int /*nVertex*/) const
{
    // The same frame answers for whatever vertex index is passed, and the index is not checked.
    // The caller gets a copy, so changing it does not turn the node.
    return m_matFrame;
}

const std::vector<SFrameVertex>* CNode::GetSpineRecord(int /*nLod*/) const
{
    return nullptr;
}

bool CNode::HandleToolClick(const OxaVec3& /*vecOrigin*/, const OxaVec3& /*vecDirection*/)
{
    return false;
}

void CNode::SetToolPoint(int /*nIndex*/, const OxaVec3& /*vecPoint*/) {}

void CNode::DragToolPoint(int /*nIndex*/, const OxaVec3& /*vecPoint*/) {}

void CNode::ClearToolPoint(int /*nIndex*/) {}

int CNode::FindNearestSpinePoint(const OxaVec3& /*vecPoint*/) const
{
    // Zero can also be a real first point, unlike the -1 of PickSpinePoint, so it cannot serve as
    // a sign that nothing was found.
    return 0;
}

void CNode::ResetBase() {}

int CNode::MapLegacyPropertyIndex(int nIndex) const
{
    // Identity mapping: 12 stays 12, and -1 stays -1. A type whose property order has changed
    // translates the old index here.
    return nIndex;
}

void CNode::ProjectLeafMesh() {}

void CNode::PrintDebugInfo() {}

void CNode::DumpDebugImages(const std::string& /*strFolder*/) {}

bool CNode::IsSubDSource(const std::vector<OxaProperty*>& /*vecProperties*/, bool /*bState*/) const
{
    return false;
}

void CNode::QuerySubDStop(const std::vector<OxaProperty*>& /*vecProperties*/, bool bState, bool& bStop,
                          bool& bExcluded, bool& bSource) const
{
    // All three outputs are written, so the caller need not prepare them. Only bStop depends on
    // the input: bState true gives false, and bState false gives true.
    bExcluded = false;
    bStop = !bState;
    bSource = false;
}

bool CNode::IsSubDCapable() const
{
    // Derived from the branch question, so a type that answers true to IsBranchType becomes
    // capable without further code. CanCarrySubD and IsSubDSkin are separate and stay false until
    // answered themselves.
    return IsBranchType();
}

int CNode::GetCageFaceCount() const
{
    return 0;
}

int CNode::GetBatchedGeometryKind() const
{
    return -1;
}

// The pick counter is neither read nor advanced, so null does no harm here and the numbering goes
// on unbroken at the next node.
void CNode::DrawBatched(int /*nPass*/, uint32_t* /*pnPickCounter*/) {}

// None of the three lists grows, so lists that matched in length before the call still match after
// it. A type that adds a buffer should add to the other two as well.
void CNode::CollectBatchedBuffers(std::vector<CTreeBuffer*>& /*vecBuffers*/, std::vector<uint32_t>& /*vecMaterials*/,
                                  std::vector<bool>& /*vecLeafFlags*/)
{
}

float CNode::GetParentWindWeight(uint32_t /*uiInstance*/, float /*fPosition*/) const
{
    // Full weight for whatever instance and position is given, so the parent's wind is neither
    // damped nor boosted when this is multiplied in.
    return 1.0f;
}
