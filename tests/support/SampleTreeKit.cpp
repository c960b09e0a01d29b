/*
 * Builds whole sample trees in code, writes them as model files, and exports and fingerprints
 * computed ones. A kit's constructor pins the generators' clocks, then links trunk, branches,
 * twigs and leaves from the root outwards as the recipe asks. The shaping methods change
 * properties on those generators before a compute, and the counting and export steps read the
 * computed model. Names or lists that a set-up step misses collect in one error list rather than
 * throwing, and the model-file writers refuse to save when it is not empty. A shared byte digest
 * turns geometry batches and files into one comparable number.
 */
#include "SampleTreeKit.h"

#include "document/TreeDocument.h"
#include "export_dialog/ExportManager.h"
#include "forces/Projector.h"
#include "geometry/TreeGeometry.h"
#include "model/SceneFactories.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/UvPatchProperty.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <set>

namespace
{
int64_t PinnedSampleTreeTime()
{
    return 4321;
}

double PinnedSampleTreeWallClockMs()
{
    return 1000.0;
}

// Running 64-bit hash: xor a byte in, then multiply by the prime, wrapping modulo 2^64. The state
// carries over between calls, so feeding a buffer in pieces gives the same result as feeding it
// whole, and the order of the bytes matters.
class CSampleTreeDigest
{
    public:
        void Add(const void* pData, size_t nBytes)
        {
            const auto* p = static_cast<const unsigned char*>(pData);
            for (size_t i = 0; i < nBytes; ++i)
                m_uiHash = (m_uiHash ^ p[i]) * 1099511628211ull;
        }
        // Hashes the value's bytes as they lie in memory, so T must be a plain type without
        // padding or pointers. Equality is by bits: 0.0f and -0.0f give different digests, and
        // changing a field's width changes the result too.
        template <typename T> void AddValue(const T& value) { Add(&value, sizeof(T)); }
        // The length goes in first to mark where a text ends. Without it "ab" followed by "c"
        // would feed the same bytes as "a" followed by "bc".
        void AddText(const std::string& strText)
        {
            AddValue(strText.size());
            Add(strText.data(), strText.size());
        }
        uint64_t Get() const { return m_uiHash; }

    private:
        uint64_t m_uiHash = 1469598103934665603ull;
};

// Walks the batch tree depth first, a parent before its children. Counts go in ahead of the lists
// they describe, so an element that moves from one list to the next changes the digest even when
// the concatenated bytes would be equal. Changing the order of these steps changes the digests, so
// stored values would have to be recorded again.
void DigestSampleTreeBatch(CSampleTreeDigest& digest, const STreeGeometryBatch& batch)
{
    digest.AddText(batch.Name);
    digest.AddValue(batch.TypeCode);
    digest.AddValue(batch.Items.size());
    for (int32_t n : {batch.QuadCount, batch.TriangleCount, batch.FaceCount, batch.PolygonCount, batch.DrawCallCount})
        digest.AddValue(n);
    // A valid box adds six floats, the minimum's x, y, z and then the maximum's. An invalid one
    // adds nothing, which keeps its meaningless corner values out of the digest.
    if (batch.Bounds.IsValid())
    {
        for (const OxaVec3& vec : {batch.Bounds.m_vecMin, batch.Bounds.m_vecMax})
            for (float f : {vec.x, vec.y, vec.z})
                digest.AddValue(f);
    }
    digest.AddValue(batch.Vertices.size());
    for (const STreeGeometryVertex& v : batch.Vertices)
    {
        // The floats up to the owner pointer, then the small fields one by one (no padding bytes).
        digest.Add(&v, offsetof(STreeGeometryVertex, Owner));
        digest.AddValue(v.GeometryType);
        digest.AddValue(v.WindLeaf2);
        digest.AddValue(v.BoneID);
        digest.AddValue(v.TwoSided);
    }
    digest.AddValue(batch.PointIndices.size());
    digest.Add(batch.PointIndices.data(), batch.PointIndices.size() * sizeof(uint32_t));
    // The material id and the face count precede the faces, so the same face under another
    // material gives another digest.
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
    {
        digest.AddValue(nMaterial);
        digest.AddValue(vecFaces.size());
        digest.Add(vecFaces.data(), vecFaces.size() * sizeof(SFace));
    }
    for (const auto& [nMaterial, vecTriangles] : batch.TrianglesByMaterial)
    {
        digest.AddValue(nMaterial);
        digest.AddValue(vecTriangles.size());
        digest.Add(vecTriangles.data(), vecTriangles.size() * sizeof(STreeGeometryTriangle));
    }
    // The child count fixes the shape of the tree: a batch with two children differs from a batch
    // with one child that itself has one.
    digest.AddValue(batch.Children.size());
    for (const auto& pChild : batch.Children)
        DigestSampleTreeBatch(digest, *pChild);
}
} // namespace

std::vector<SSampleTreeRecipe> SSampleTreeRecipe::BenchmarkSizes()
{
    return {Small(), Medium(), Large(), ExtraLarge()};
}

CSampleTreeKit::CSampleTreeKit(const SSampleTreeRecipe& sRecipe) : CSampleTreeKit(sRecipe, nullptr) {}

CSampleTreeKit::CSampleTreeKit(const SSampleTreeRecipe& sRecipe, CTreeModel& model) : CSampleTreeKit(sRecipe, &model) {}

// The clocks are replaced before the model is made, so a model built here and its generators
// already see the pinned ones. Members are initialised in the order of their declaration:
// m_pOwnModel must stay ahead of m_model, because the reference binds to the owned model when the
// caller gives none.
CSampleTreeKit::CSampleTreeKit(const SSampleTreeRecipe& sRecipe, CTreeModel* pModel)
    : m_pfnPreviousTime(CGenerator::SetTimeSource(&PinnedSampleTreeTime)),
      m_pfnPreviousWallClock(CGenerator::SetWallClock(&PinnedSampleTreeWallClockMs)), m_sRecipe(sRecipe),
      m_pOwnModel(pModel == nullptr ? std::make_unique<CTreeModel>() : nullptr),
      m_model(pModel != nullptr ? *pModel : *m_pOwnModel)
{
    // The sample trees compute vertex colours (a new model's root does not), as their recorded geometry did.
    if (CGenerator* pRoot = m_model.m_pRootNode->GetGenerator())
        if (OxaProperty* pColors = pRoot->FindProperty("Compute Flags:Vertex colors"))
        {
            pColors->SetClampedInt(1);
            pRoot->RunChangePass();
        }
    // The trunk: six length and five radial segments, 20 units long, radius 1 (seven rings of six vertices).
    m_pTrunk = AddGenerator(sRecipe.m_szTrunkType, m_model.m_pRootNode->GetGenerator(), 1, 0);
    // The settings below are written for the branch type. Another trunk type keeps its template's
    // settings and gets neither material nor further levels, whatever counts the recipe holds; the
    // Spine recipe ends here with a lone trunk.
    if (std::string(sRecipe.m_szTrunkType) != "Branch")
        return;
    // Both segment counts are an absolute part plus a relative part, and zeroing the relative part
    // makes the mesh size predictable: 6 lengthwise by 5 radial segments are 30 quads, or 60
    // triangles. The parent parts of length and radius are zeroed so that the root has no
    // influence on them.
    for (const auto& [szName, fValue] :
         {std::pair<const char*, float>{"Segments:Length:Absolute", 6.0f}, {"Segments:Length: + Relative", 0.0f},
          {"Segments:Radial:Absolute", 5.0f}, {"Segments:Radial: + Relative", 0.0f},
          {"Spine:Length:+ % of parent", 0.0f}, {"Skin:Radius:Absolute", 1.0f},
          {"Skin:Radius:+ % of parent", 0.0f}})
        SetTrunk(szName, fValue);
    if (!sRecipe.m_strTrunkMaterial.empty())
        AddBranchMaterial(m_pTrunk, sRecipe.m_strTrunkMaterial, {});
    // Without branches there is no parent for twigs or leaves, so their counts are ignored.
    if (sRecipe.m_nBranches <= 0)
        return;
    // Counts are per parent and multiply down the levels: the Small recipe asks for 4 branches, 4
    // * 4 = 16 twigs and 16 * 10 = 160 leaves.
    m_pBranches = AddGenerator("Branch", m_pTrunk, 2, sRecipe.m_nBranches);
    if (sRecipe.m_nTwigsPerBranch > 0)
        m_pTwigs = AddGenerator("Branch", m_pBranches, 3, sRecipe.m_nTwigsPerBranch);
    // Leaves hang on the last level that exists: level 4 below twigs, or level 3 straight on the
    // branches. The Batched recipe has no twigs and asks for 20 * 50 = 1000 leaves.
    if (sRecipe.m_nLeavesPerTwig > 0)
        m_pLeaves = AddGenerator(sRecipe.m_szLeafType, m_pTwigs != nullptr ? m_pTwigs : m_pBranches,
                                 m_pTwigs != nullptr ? 4 : 3, sRecipe.m_nLeavesPerTwig);
    // Batched leaves need a "Leaves:Type" row to have a leaf kind: one "None" row takes the built-in card.
    auto* pTypes = m_pLeaves != nullptr && std::string(sRecipe.m_szLeafType) == "BatchedLeaf"
                       ? dynamic_cast<OxaMultiProperty*>(m_pLeaves->FindProperty("Leaves:Type")) : nullptr;
    // The append happens inside the condition, so a list that already has a row is left alone and
    // an error is noted when the append itself fails.
    if (pTypes != nullptr && pTypes->GetEntryCount() == 0 && pTypes->AppendEntry() == nullptr)
        m_vecErrors.push_back("Leaves:Type");
}

// Puts back the sources that were active when this kit was made. They are shared by all
// generators, so kits whose lifetimes overlap must end in the reverse order of their making;
// otherwise an earlier kit's pins would come back after that kit is gone.
CSampleTreeKit::~CSampleTreeKit()
{
    CGenerator::SetWallClock(m_pfnPreviousWallClock);
    CGenerator::SetTimeSource(m_pfnPreviousTime);
}

// Creates the generator from the model's node template, links it below the parent and gives it its
// level. On failure the template's name goes to the error list and the result is null, which Set
// accepts, so a caller can go on and find the problem in GetErrors.
CGenerator* CSampleTreeKit::AddGenerator(const char* szTemplate, CGenerator* pParent, int nLevel, int nCount)
{
    CGenerator* pGenerator = CreateGenerator(&m_model, const_cast<CNode*>(m_model.GetNodeTemplate(szTemplate)));
    if (pGenerator == nullptr)
    {
        m_vecErrors.push_back(szTemplate);
        return nullptr;
    }
    LinkGenerators(&m_model, pParent, pGenerator);
    pGenerator->SetLevel(nLevel);
    // With a count of 0 the template's own placement stays, as the trunk, the caps and the Base
    // generator need it. In the loop the else belongs to the inner if: it notes the property that
    // was not found.
    if (nCount > 0)
    {
        // Classic placement of a fixed number per parent.
        for (const char* szName : {"Generation:Mode", "Generation:Style"})
            if (OxaProperty* pProperty = pGenerator->FindProperty(szName))
                pProperty->SetInt(0);
            else
                m_vecErrors.push_back(szName);
        Set(pGenerator, "Generation:Frequency", float(nCount));
    }
    return pGenerator;
}

// A null generator counts as a missing property, so it is noted and answered with false. A
// property that is neither a curve nor a real takes the number cut towards zero: 2.9 is stored as
// 2, and switches are passed as 0 or 1.
bool CSampleTreeKit::Set(CGenerator* pGenerator, const std::string& strName, float fValue)
{
    OxaProperty* pProperty = pGenerator != nullptr ? pGenerator->FindProperty(strName) : nullptr;
    if (pProperty == nullptr)
    {
        m_vecErrors.push_back(strName);
        return false;
    }
    // Curves are picked out before the type test because their number lives in the curve's value,
    // beside a variance. That variance is cleared so that the nodes do not scatter around the
    // value, and the notification comes last, once both are in place.
    if (pProperty->IsSplineProperty())
    {
        auto* pCurve = static_cast<CSplineProperty*>(pProperty);
        pCurve->m_fVariance = 0.0f;
        pCurve->SetValue(fValue);
        pCurve->NotifyValuesChanged();
    }
    else if (pProperty->GetType() == OxaProperty::eTypeReal)
        pProperty->SetAsFloat(fValue);
    else
        pProperty->SetInt(static_cast<int>(fValue));
    return true;
}

// Angles are fractions of 180 degrees: 0.5 is 90 degrees for the trunk and 0.25 is 45 degrees for
// branches and twigs. Levels the recipe left out are skipped, so they add no errors.
void CSampleTreeKit::StandUp()
{
    // A start angle of half a turn turns the trunk's growth from the root's ground plane straight up.
    SetTrunk("Spine:Orientation:Start angle", 0.5f);
    for (CGenerator* pGenerator : {m_pBranches, m_pTwigs})
        if (pGenerator != nullptr)
            Set(pGenerator, "Spine:Orientation:Start angle", c_fTreeStartAngle);
}

// Radius is an absolute part plus a share of the parent's. Setting the share to 0 leaves exactly
// 0.6 on branches and twigs alike, however thick the parent is.
void CSampleTreeKit::SpreadForViewing()
{
    StandUp();
    for (CGenerator* pGenerator : {m_pBranches, m_pTwigs})
    {
        if (pGenerator == nullptr)
            continue;
        Set(pGenerator, "Skin:Radius:Absolute", 0.6f);
        Set(pGenerator, "Skin:Radius:+ % of parent", 0.0f);
    }
}

void CSampleTreeKit::ShapeAsTree()
{
    StandUp();
    // The root places its trunk at its radius times the trunk's position from its centre, the position drawn
    // between "Generation:First" and "Generation:Last": both 0 stand it on the centre.
    SetTrunk("Generation:First", 0.0f);
    SetTrunk("Generation:Last", 0.0f);
    for (CGenerator* pGenerator : {m_pBranches, m_pTwigs})
    {
        if (pGenerator == nullptr)
            continue;
        // Positions are fractions of the parent's length: on the trunk of 20 units, branches start
        // between 6 and 18 units from its base.
        Set(pGenerator, "Generation:First", 0.3f);
        Set(pGenerator, "Generation:Last", 0.9f);
        // Length is the absolute part plus the share of the parent's length. On a trunk of 20
        // units a branch gets 4 + 0.3 * 20 = 10 units, and a twig on it 4 + 0.3 * 10 = 7.
        Set(pGenerator, "Spine:Length:Absolute", 4.0f);
        Set(pGenerator, "Spine:Length:+ % of parent", 0.3f);
    }
    // The upper limit keeps the leaf type's own value; this moves just the lower one away from the
    // parent's base.
    if (m_pLeaves != nullptr)
        Set(m_pLeaves, "Generation:First", 0.2f);
}

// Levels that are missing, or that have no such radius curve, are skipped without an error. The
// result can therefore be shorter than three, and its positions do not identify the level by
// themselves.
std::vector<CGenerator*> CSampleTreeKit::CloseTips(float fTipRadius)
{
    std::vector<CGenerator*> vecCaps;
    for (CGenerator* pGenerator : {m_pTrunk, m_pBranches, m_pTwigs})
    {
        auto* pRadius = pGenerator != nullptr
                            ? dynamic_cast<CSplineProperty*>(pGenerator->FindProperty("Skin:Radius:Absolute"))
                            : nullptr;
        if (pRadius == nullptr)
            continue;
        // The profile: the start radius, kept over most of the length, then down to the tip radius.
        pRadius->AllocateProfileSpline();
        // The profile has to be allocated before it is fetched. Its points are (position along the
        // length, factor on the radius): with fTipRadius 0.2, a trunk of radius 1 ends in a ring
        // of radius 0.2. The horizontal tangents keep the curve flat at both ends.
        OxaBezierSpline* pProfile = pRadius->GetProfileSpline();
        pProfile->Reset();
        pProfile->AddControlPoint(OxaVec2(0.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
        pProfile->AddControlPoint(OxaVec2(1.0f, fTipRadius), OxaVec2(1.0f, 0.0f), 0.0f);
        pRadius->NotifyValuesChanged();
        // The cap is a child of the generator it closes, one level deeper, with count 0 because
        // the parent's ends decide its placement. If it cannot be made, the narrowed radius stays
        // and the template's name is in the errors.
        CGenerator* pCaps = AddGenerator("Cap", pGenerator, pGenerator->GetLevel() + 1, 0);
        if (pCaps == nullptr)
            continue;
        Set(pCaps, "Generation:Shared:Extend parent", 1.0f);
        Set(pCaps, "Generation:Shared:Extend parent:Count", 1.0f);
        // The model's first roughness map would displace the dome.
        Set(pCaps, "Displacement:Amount", 0.0f);
        vecCaps.push_back(pCaps);
    }
    return vecCaps;
}

int32_t CSampleTreeKit::AddBranchMaterial(CGenerator* pGenerator, const std::string& strName,
                                          const std::vector<SUVArea>& vecAreas)
{
    std::string strMaterial = strName;
    CAssets& assets = m_model.GetAssets();
    // AddMaterial answers a position in the asset list, while properties refer to a material by
    // its ID. The two numbers are not interchangeable, so the ID is read from the record.
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strMaterial, -1))];
    sMaterial.UVAreas = vecAreas;
    // Copied out before the next call, so the result does not depend on the reference into the
    // asset list. The id is returned even when the generator could not take the material;
    // GetErrors tells the difference.
    const int32_t nId = sMaterial.ID;
    UseBranchMaterial(pGenerator, nId);
    return nId;
}

bool CSampleTreeKit::UseBranchMaterial(CGenerator* pGenerator, int32_t nId)
{
    // The list the nodes read: the branch generator's derived property.
    OxaMultiProperty* pList = nullptr;
    // The size must exceed the index before the list is read. A generator with fewer derived
    // properties, or with another kind of property at that place, ends in the error below.
    if (pGenerator != nullptr && pGenerator->GetDerivedProperties().size() > BranchProperty::eMaterialsBranch)
        pList = dynamic_cast<OxaMultiProperty*>(pGenerator->GetDerivedProperties()[BranchProperty::eMaterialsBranch]);
    if (pList == nullptr)
    {
        m_vecErrors.push_back("Materials:Branch");
        return false;
    }
    // Looks at the last entry and reuses it when its material is 0, which counts as empty here.
    // With stored ids 3, 0 the new material goes into index 1; with just 3 a new entry is
    // appended, also at index 1; an empty list gives -1 and gets its first entry.
    int nEntry = pList->GetEntryCount() - 1;
    if (nEntry < 0 || pList->GetChildProperty(nEntry, 0)->GetStoredClampedInt() != 0)
    {
        if (pList->AppendEntry() == nullptr)
        {
            m_vecErrors.push_back("Materials:Branch (no entry)");
            return false;
        }
        nEntry = pList->GetEntryCount() - 1;
    }
    // The material choice offers the new material first: a choice keeps only values its options hold.
    m_model.RefreshMaterialReferences(true, true);
    pList->GetChildProperty(nEntry, 0)->SetInt(nId);
    // Sets the UV patches of this entry to accept any area, so that the choice is not tied to one
    // tile of the material.
    for (OxaProperty* pChild : pList->GetEntryProperties(nEntry))
        if (auto* pPatch = dynamic_cast<CUvPatchProperty*>(pChild))
            pPatch->m_nAreaIndex = CUvPatchProperty::c_nAnyArea;
    return true;
}

int32_t CSampleTreeKit::UseLibraryMesh(CGenerator* pGenerator, const std::string& strList, const std::string& strMesh,
                                       int32_t nMaterialId)
{
    std::string strName = strMesh;
    CAssets& assets = m_model.GetAssets();
    const int32_t nId = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))].ID;
    auto* pList = pGenerator != nullptr ? dynamic_cast<OxaMultiProperty*>(pGenerator->FindProperty(strList)) : nullptr;
    // The tests run from left to right: a missing list stops first, a row is appended just when
    // there is none, and then the row must have two columns, since both are written below. The
    // mesh is already in the library by then and stays there on failure.
    if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr) ||
        pList->GetEntryProperties(0).size() < 2)
    {
        m_vecErrors.push_back(strList);
        return nId;
    }
    // The choices offer the new assets first: a choice keeps only values its options hold.
    m_model.RefreshMaterialReferences(true, true);
    m_model.RefreshMeshReferences(true, true);
    const std::vector<OxaProperty*> vecEntry = pList->GetEntryProperties(0);
    // Column 0 is the geometry and column 1 the material. Both are ids, and nMaterialId must
    // belong to a material already in the library, because the choice holds on to offered values
    // alone.
    vecEntry[0]->SetClampedInt(nId);
    vecEntry[1]->SetClampedInt(nMaterialId);
    return nId;
}

int32_t CSampleTreeKit::UseLeafMaterial(CGenerator* pGenerator, const std::string& strMaterial, int32_t nCutoutMesh)
{
    std::string strName = strMaterial;
    CAssets& assets = m_model.GetAssets();
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    sMaterial.CutoutMeshID = nCutoutMesh;
    const int32_t nId = sMaterial.ID;
    auto* pList =
        pGenerator != nullptr ? dynamic_cast<OxaMultiProperty*>(pGenerator->FindProperty("Leaves:Type")) : nullptr;
    // An existing first row is reused, so a Batched kit keeps the row its constructor made and a
    // second call replaces the first call's material. Rows after the first are not touched.
    if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
    {
        m_vecErrors.push_back("Leaves:Type");
        return nId;
    }
    // The choice keeps only values its options hold: offer the new material first.
    m_model.RefreshMaterialReferences(true, true);
    pList->GetChildProperty(0, 0)->SetClampedInt(nId);
    return nId;
}

int32_t CSampleTreeKit::UseLibraryMask(CGenerator* pGenerator, const std::string& strMask)
{
    std::string strName = strMask;
    CAssets& assets = m_model.GetAssets();
    const int32_t nId = assets.m_asMasks[static_cast<size_t>(assets.AddMask(strName, -1))].ID;
    auto* pMasks =
        pGenerator != nullptr ? dynamic_cast<OxaMultiProperty*>(pGenerator->FindProperty("Generation:Masks")) : nullptr;
    // Unlike the leaf and mesh lists, this one grows with each successful call: two calls leave
    // two mask entries, and the id is written to the last one, the entry just appended.
    OxaProperty* pMask = pMasks != nullptr ? pMasks->AppendEntry() : nullptr;
    if (pMask == nullptr)
    {
        m_vecErrors.push_back("Generation:Masks");
        return nId;
    }
    m_model.RefreshMaskReferences();
    pMasks->GetChildProperty(pMasks->GetEntryCount() - 1, 0)->SetClampedInt(nId);
    return nId;
}

void CSampleTreeKit::ComputeSynchronously()
{
    m_model.ComputeSynchronously(1);
    CountOutput();
}

// Collects the geometry afresh with default export settings, without writing anything. The totals
// are cleared first, so it can be repeated after another compute without adding up.
void CSampleTreeKit::CountOutput()
{
    m_box = m_model.GetBoundingBox();
    m_nOutputVertices = 0;
    m_nOutputTriangles = 0;
    m_vecOutputSkins.clear();
    CTreeGeometry geometry(&m_model, SExportSettings());
    m_model.BuildGeometry(geometry);
    std::set<const CSkin*> setSeen;
    for (const auto& pItem : geometry.Items)
    {
        if (pItem->Skin == nullptr || pItem->Lod != 0)
            continue;
        // Three indices make a triangle, so an item with 180 indices adds 60.
        m_nOutputTriangles += size_t(pItem->GetIndexCount()) / 3;
        // An item with its own vertex range is counted by that range, end exclusive: 10 to 52 adds
        // 42. Without one the whole skin is counted, once, since several items can share a skin;
        // two such items on a skin of 42 vertices add 42, not 84, while the triangles of both
        // count. Skins are listed in this second case.
        if (pItem->VertexStart >= 0 && pItem->VertexEnd > pItem->VertexStart)
            m_nOutputVertices += size_t(pItem->VertexEnd - pItem->VertexStart);
        else if (setSeen.insert(pItem->Skin).second)
        {
            m_nOutputVertices += pItem->Skin->m_uiNumVertices;
            m_vecOutputSkins.push_back(pItem->Skin);
        }
    }
}

bool WriteSampleTreeModelFile(const SSampleTreeRecipe& sRecipe, const std::string& strPath, std::string& strError,
                              const std::function<void(CSampleTreeKit&)>& fnAdjust)
{
    // The document is declared before the kit so that it is destroyed after it: the kit holds a
    // reference to the document's model.
    CTreeDocument document;
    CSampleTreeKit kit(sRecipe, document.GetModel());
    if (fnAdjust)
        fnAdjust(kit);
    strError.clear();
    // Names missed by the recipe and by fnAdjust land in the same list. It is checked before
    // saving, so a tree that is not as asked leaves no file written by this call.
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (!strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

// Expects a kit whose trunk exists, because the radius is looked up on it directly. Unknown names
// do not stop the loop; they gather in the kit's errors, where the writer below picks them up.
void ShapeSpineWithFronds(CSampleTreeKit& kit)
{
    // The root hands a spine its frame upright: a start angle of 0 keeps it standing.
    for (const auto& [szName, fValue] :
         {std::pair<const char*, float>{"Spine:Length", 12.0f}, {"Spine:Start angle", 0.0f},
          {"Generation:First", 0.0f}, {"Generation:Last", 0.0f}, {"Spine:Break chance", 0.0f},
          {"Bifurcation:Chance", 0.0f}, {"Geometry Types:Cap", 1.0f}, {"Geometry Types:Frond", 1.0f},
          {"Frond:Start", 0.3f}, {"Frond:End", 1.0f}, {"Frond:Count", 3.0f}, {"Segments:Frond shape", 6.0f},
          {"Physics:Bone style", 0.0f}, {"Physics:Bones", 3.0f}})
        kit.SetTrunk(szName, fValue);
    // A radius that does not taper to nothing: the tip keeps a ring wide enough for a cap.
    if (auto* pRadius = dynamic_cast<CSplineProperty*>(kit.Trunk()->FindProperty("Branch:Radius")))
    {
        pRadius->AllocateProfileSpline();
        pRadius->GetProfileSpline()->SetPreset(1);
        pRadius->NotifyValuesChanged();
    }
}

bool WriteSpineFrondModelFile(const std::string& strPath, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Spine(), document.GetModel());
    ShapeSpineWithFronds(kit);
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (!strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

// Builds from the trunk outwards and returns early when a generator is missing, leaving the later
// pointers null. A null projector is thus the sign of an incomplete set-up.
SProjectedTrunk ShapeProjectedTrunk(CSampleTreeKit& kit)
{
    SProjectedTrunk sTree;
    for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Spine:Orientation:Start angle", 0.5f},
                                         {"Segments:Radial:Absolute", 16.0f},
                                         {"Displacement:Amount", 0.0f},
                                         {"Displacement:Flares:Radius", 0.0f}})
        kit.SetTrunk(szName, fValue);
    // The Base generator sits beside the trunk below the root, not on the trunk. Its places come
    // from the projector, so it gets no fixed count, and the sprigs below it ask for one branch
    // per node.
    sTree.m_pBase = kit.AddChildGenerator("Base", kit.Model().m_pRootNode->GetGenerator(), 1, 0);
    if (sTree.m_pBase == nullptr)
        return sTree;
    sTree.m_pBase->SetName("Spray");
    kit.Set(sTree.m_pBase, "Generation:Shared:Pass", 2.0f); // after the trunk's pass
    sTree.m_pSprigs = kit.AddChildGenerator("Branch", sTree.m_pBase, 2, 1);
    if (sTree.m_pSprigs == nullptr)
        return sTree;
    sTree.m_pSprigs->SetName("Sprigs");
    for (const auto& [szName, fValue] : {std::pair<const char*, float>{"Skin:Radius:Absolute", 0.1f},
                                         {"Skin:Radius:+ % of parent", 0.0f},
                                         {"Spine:Length:Absolute", 1.0f},
                                         {"Spine:Length:+ % of parent", 0.0f}})
        kit.Set(sTree.m_pSprigs, szName, fValue);
    sTree.m_pProjector = CreateProjector(&kit.Model(), 0);
    sTree.m_pProjector->m_pRadius->SetAsFloat(0.5f);
    sTree.m_pProjector->SetTranslation(OxaVec3(5.0f, 0.0f, 3.0f));
    // An axis and an angle in degrees: a quarter turn about +Y takes the local -Z to world -X,
    // which leads from x = 5 back towards the trunk.
    sTree.m_pProjector->SetRotation(OxaVec4(0.0f, 1.0f, 0.0f, 90.0f));
    if (OxaProperty* pTarget = sTree.m_pProjector->GetTargetCheck(*kit.Trunk()))
        pTarget->SetInt(1);
    if (OxaProperty* pBase = sTree.m_pProjector->GetBaseCheck(*sTree.m_pBase))
        pBase->SetInt(1);
    return sTree;
}

bool WriteProjectedTrunkModelFile(const std::string& strPath, std::string& strError)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    const SProjectedTrunk sTree = ShapeProjectedTrunk(kit);
    strError.clear();
    for (const std::string& strName : kit.GetErrors())
        strError += "not found: " + strName + "\n";
    if (sTree.m_pProjector == nullptr)
        strError += "no projector\n";
    if (!strError.empty())
        return false;
    if (!document.SaveModelFile(strPath))
    {
        strError = "not written: " + strPath;
        return false;
    }
    return true;
}

// Stricter than CSampleTreeKit::BranchNodes, which takes branch nodes wherever they are: here a
// node must hold a valid position as well. The type test comes before the static_cast and is what
// permits it.
std::vector<CBranchNode*> PlacedBranchNodes(const CGenerator* pGenerator)
{
    std::vector<CBranchNode*> vecNodes;
    if (pGenerator != nullptr)
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr && pNode->IsBranchType() && pNode->TestState(CNode::c_uiStateValidPosition))
                vecNodes.push_back(static_cast<CBranchNode*>(pNode));
    return vecNodes;
}

const CGenerator* FindNamedGenerator(const CTreeModel& model, const std::string& strName)
{
    for (const CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->GetName() == strName)
            return pGenerator;
    return nullptr;
}

// Does not run CountOutput, so the kit's box, counts and skins keep their earlier values.
CBranchNode* CSampleTreeKit::ComputeTrunk()
{
    m_model.Compute();
    return m_pTrunk != nullptr && m_pTrunk->m_vecNodes.size() == 1
               ? dynamic_cast<CBranchNode*>(m_pTrunk->m_vecNodes.front())
               : nullptr;
}

std::vector<CBranchNode*> CSampleTreeKit::BranchNodes(const CGenerator& generator)
{
    std::vector<CBranchNode*> vecBranches;
    for (CNode* pNode : generator.m_vecNodes)
        if (auto* pBranch = dynamic_cast<CBranchNode*>(pNode))
            vecBranches.push_back(pBranch);
    return vecBranches;
}

bool CSampleTreeKit::Export(const std::string& strPath, uint64_t* pDigest)
{
    return Export(strPath, SExportSettings(), pDigest);
}

bool CSampleTreeKit::Export(const std::string& strPath, const SExportSettings& sSettings, uint64_t* pDigest)
{
    return ExportComputedModel(m_model, strPath, sSettings, pDigest);
}

// The model must be computed already; nothing here computes it. The material table is built from
// the collected geometry, so it comes second, and both must be complete before the geometry is
// handed over.
bool ExportComputedModel(CTreeModel& model, const std::string& strPath, const SExportSettings& sSettings,
                         uint64_t* pDigest)
{
    auto pGeometry = std::make_unique<CTreeGeometry>(&model, sSettings);
    model.BuildGeometry(*pGeometry);
    pGeometry->BuildMaterialTable();
    CExportManager manager;
    manager.SetCurrentExport(&model, std::move(pGeometry), QString::fromStdString(strPath));
    if (!manager.PrepareExport())
        return false;
    // Taken through the manager because pGeometry was moved into it and is now empty. The digest
    // covers the batches after preparation and before writing, so it is set even when the write
    // then fails; when preparation fails, the caller's value is left as it was.
    if (pDigest != nullptr)
        *pDigest = DigestTreeGeometryBatches(manager.GetGeometry()->RootBatch);
    return manager.WriteExport();
}

uint64_t DigestTreeGeometryBatches(const STreeGeometryBatch& batch)
{
    CSampleTreeDigest digest;
    DigestSampleTreeBatch(digest, batch);
    return digest.Get();
}

uint64_t HashFileBytes(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return 0;
    CSampleTreeDigest digest;
    char acBuffer[1 << 16];
    // A short last read sets the stream's fail state but still delivers bytes, which gcount
    // reports. For a file of 100000 bytes the loop hashes 65536, then 34464, and stops at a read
    // that delivers none. Testing the read alone would drop the tail. An empty file yields the
    // hash's starting value, so it differs from the 0 of a file that did not open.
    while (file.read(acBuffer, sizeof(acBuffer)) || file.gcount() > 0)
        digest.Add(acBuffer, size_t(file.gcount()));
    return digest.Get();
}
