/*
 * Builds the object graph of one tree model, owns it and takes it apart again. The constructor
 * makes one template per node type, then a root generator from the first template and the root
 * node that belongs to it. Nodes are held in their generators' lists and generators are joined by
 * links, so lookups walk the link list and teardown walks the generators. Pruned nodes and changed
 * objects are queued first and dealt with later. The collision thread works on the same model, so
 * the destructor stops it before it deletes anything.
 */
#include "model/TreeModel.h"

#include "forces/Axis.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "geometry/UnwrapSettings.h"
#include "model/Bone.h"
#include "model/CollisionThread.h"
#include "model/SceneFactories.h"
#include "nodes/BaseNode.h"
#include "nodes/BaseRefNode.h"
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"
#include "nodes/BlankNode.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/CapNode/CapNode.h"
#include "nodes/CardNode/CardNode.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/DecalNode/DecalNode.h"
#include "nodes/FinNode/FinNode.h"
#include "nodes/FrondNode/FrondNode.h"
#include "nodes/KnotNode/KnotNode.h"
#include "nodes/LeafMeshNode/LeafMeshNode.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/MeshDetailNode/MeshDetailNode.h"
#include "nodes/ProxyNode.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "nodes/TargetNode/TargetNode.h"
#include "nodes/ZoneNode/ZoneNode.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/NodeTypeStatics.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "render/Light.h"
#include "tables/CoreTables.h"
#include "wind/Fan.h"
#include "wind/WindSimulation.h"

#include <unordered_set>
#include <algorithm>

// Does for a single template what CreateNodeTemplates does for each table row, except that the
// name comes from GetClassName and the template is not added to m_vecNodeTemplates. The property
// records must be built before the index map is filled, because the map is made from them. The
// pointer must not be null.
void CTreeModel::PrepareNodeTemplate(CNode* pTemplate)
{
    pTemplate->BuildPropertyTemplate();
    FillPropertyIndexMap(pTemplate->GetPropertyRecords(), pTemplate->GetPropertyIndexMap());
    pTemplate->SetName(pTemplate->GetClassName() + " Template");
}

namespace
{
// Category bits of geometry kinds 0 to 21; a kind is drawn when its bit is in the model's draw mask.
constexpr uint32_t c_auiGeometryKindCategories[CTreeModel::c_nGeometryKinds] = {
    4, 4, 4, 4, 4, 4, 8, 1, 2, 1, 2, 16, 128, 256, 32, 512, 512, 512, 4096, 2, 1024, 4};

// The timeline curves: a profile curve through two points, not in the model's property list.
CSplineProperty* CreateTimelineCurve(CTreeModel& model, const char* szName, float fStart, float fEnd)
{
    // The caller owns the returned curve. As it is not in the property list, the destructor has to
    // delete it by hand.
    auto* pCurve = new CSplineProperty();
    pCurve->SetOwner(&model);
    pCurve->SetName(szName);
    pCurve->SetOption(CSplineProperty::eOptionHasProfile, true);
    pCurve->NotifyValuesChanged();
    pCurve->AllocateProfileSpline();
    OxaBezierSpline* pProfile = pCurve->GetProfileSpline();
    pProfile->Reset();
    pProfile->Reserve(2);
    // The x values 0 and 1 are the two ends of the curve. Growth is made with 0 and 1 and so
    // climbs from 0 to 1, while Wind Strength is made with 1 and 1 and so starts and ends at full
    // strength.
    pProfile->AddControlPoint(OxaVec2(0.0f, fStart), OxaVec2(1.0f, 0.0f), 0.0f);
    pProfile->AddControlPoint(OxaVec2(1.0f, fEnd), OxaVec2(1.0f, 0.0f), 0.0f);
    return pCurve;
}

// Gives every node class a creation function of the same signature, so that the table below can
// hold plain function pointers. The caller owns the new node.
template <class T> CNode* NewTreeModelTemplate()
{
    return new T;
}

// The node types in template order, with the class names their templates are named after.
struct STreeModelTemplateType
{
        const char* szClass;
        CNode* (*pfnCreate)();
};
// The order matters: the constructor takes the first template for the root generator, so
// CStartNode has to stay in the first row. A new node type needs a row here to get a template at
// startup.
const STreeModelTemplateType c_aTreeModelTemplateTypes[] = {
    {"CStartNode", &NewTreeModelTemplate<CStartNode>},
    {"CSpineNode", &NewTreeModelTemplate<CSpineNode>},
    {"CLeafNode", &NewTreeModelTemplate<CLeafNode>},
    {"CProxyNode", &NewTreeModelTemplate<CProxyNode>},
    {"CSubDivNode", &NewTreeModelTemplate<CSubDivNode>},
    {"CBranchNode", &NewTreeModelTemplate<CBranchNode>},
    {"CLeafMeshNode", &NewTreeModelTemplate<CLeafMeshNode>},
    {"CBatchedLeafNode", &NewTreeModelTemplate<CBatchedLeafNode>},
    {"CFrondNode", &NewTreeModelTemplate<CFrondNode>},
    {"CCapNode", &NewTreeModelTemplate<CCapNode>},
    {"CFinNode", &NewTreeModelTemplate<CFinNode>},
    {"CKnotNode", &NewTreeModelTemplate<CKnotNode>},
    {"CBranchMeshNode", &NewTreeModelTemplate<CBranchMeshNode>},
    {"CConversionToolsNode", &NewTreeModelTemplate<CConversionToolsNode>},
    {"CStitchNode", &NewTreeModelTemplate<CStitchNode>},
    {"CTargetNode", &NewTreeModelTemplate<CTargetNode>},
    {"CZoneNode", &NewTreeModelTemplate<CZoneNode>},
    {"CCardNode", &NewTreeModelTemplate<CCardNode>},
    {"CCageNode", &NewTreeModelTemplate<CCageNode>},
    {"CMeshDetailNode", &NewTreeModelTemplate<CMeshDetailNode>},
    {"CDecalNode", &NewTreeModelTemplate<CDecalNode>},
    {"CBaseNode", &NewTreeModelTemplate<CBaseNode>},
    {"CBaseRefNode", &NewTreeModelTemplate<CBaseRefNode>},
    {"CBlankNode", &NewTreeModelTemplate<CBlankNode>},
};

// Without an application object the flag counts as clear, so callers then take the path of the
// unset flag.
bool IsTreeModelStateFlagSet()
{
    return g_pSysApp != nullptr && g_pSysApp->IsStateFlagSet();
}
} // namespace

// Runs with or without an application object: without one the application directory is an empty
// string and the state flag reads as clear. The templates have to exist before the root generator
// is made, since it is created from the first of them.
CTreeModel::CTreeModel()
{
    InitWindConfig(m_sWindConfig, eWindTypeLumberyard);

    // The thread object is only made and given its way back to the model here; it does not run
    // until StartCollisionThread.
    m_pCollisionThread = std::make_unique<CCollisionThread>();
    m_pCollisionThread->m_pModel = this;

    SetName("Tree Model");
    const std::string strApplicationDir = g_pSysApp != nullptr ? g_pSysApp->GetApplicationDir() : std::string();
    FillBlendMaskLists(strApplicationDir);

    m_pGrowthCurve = CreateTimelineCurve(*this, "Growth", 0.0f, 1.0f);
    // The timeline data only borrows the two curves. The model's own pointers are the ones
    // deleted, and the destructor sets these references to null afterwards.
    m_sTimelineData.m_pGrowthCurveRef = m_pGrowthCurve;
    m_pWindStrengthCurve = CreateTimelineCurve(*this, "Wind Strength", 1.0f, 1.0f);
    m_sTimelineData.m_pWindCurveRef = m_pWindStrengthCurve;

    BuildSimpleLeafMeshes();
    CreateNodeTemplates();

    CGenerator* pRootGenerator = CreateGenerator(this, m_vecNodeTemplates.front());
    pRootGenerator->SetLevel(0);
    m_pRootNode = new CStartNode();
    m_pRootNode->SetName("Tree");
    // The root is registered twice: as a display child of the model and, through AddNode, in its
    // generator's node list. The second entry is the one DeleteAllObjects follows to delete it.
    AddChild(m_pRootNode);
    m_pRootNode->SetGenerator(pRootGenerator);
    pRootGenerator->AddNode(m_pRootNode);
    pRootGenerator->ComputeNodePropertyValues(m_pRootNode, false, true);
    m_pRootNode->InvalidateGeometry();
    m_bRecomputePending = true;
    // The mask holds the bits 1, 2, 4, 8, 16, 512, 1024, 2048 and 4096. Bits 32, 128 and 256 are
    // missing, so geometry kinds 14, 12 and 13 of the category table start out hidden.
    m_uiDrawMask = 0x1E1F;

    m_pLight = new OxaLight();

    // An empty box: the scene objects take no part in the tree's extents until they draw.
    const OxaBox boxEmpty(OxaVec3(1.0f, 1.0f, 1.0f), OxaVec3(-1.0f, -1.0f, -1.0f));
    m_pFan = new CFan(this);
    m_pFan->SetBoundingBox(boxEmpty);
    m_pFan->ResetToDefaults();
    m_pAxis = new CAxis(this);
    m_pAxis->SetName("Axis");
    m_pAxis->SetBoundingBox(boxEmpty);

    for (int nKind = 0; nKind < c_nGeometryKinds; ++nKind)
    {
        m_aGeometryKinds[nKind].m_uiCategoryMask = c_auiGeometryKindCategories[nKind];
        m_aGeometryKinds[nKind].m_nOption = (nKind == 1 || nKind == 20 || nKind == 21) ? 1 : 0;
    }
}

CTreeModel::~CTreeModel()
{
    // Nothing the collision pass reads may go while it runs.
    StopCollisionThread();
    // The export's unwrap settings outlive every model; they must not keep this one.
    GetUnwrapSettings().ForgetTreeModel(this);
    // Light, fan, axis, cameras and timeline curves are in none of the lists that DeleteAllObjects
    // empties, so each is deleted here.
    delete m_pLight;
    m_pLight = nullptr;
    delete m_pFan;
    m_pFan = nullptr;
    delete m_pAxis;
    m_pAxis = nullptr;
    DeleteAllObjects(true);
    for (CSceneCamera* pCamera : m_vecSceneCameras)
    {
        pCamera->Release();
        delete pCamera;
    }
    m_vecSceneCameras.clear();
    if (g_pSysApp != nullptr)
        g_pSysApp->MakeViewContextCurrent();
    delete m_pGrowthCurve;
    m_pGrowthCurve = nullptr;
    delete m_pWindStrengthCurve;
    m_pWindStrengthCurve = nullptr;
    m_sTimelineData.m_pGrowthCurveRef = nullptr;
    m_sTimelineData.m_pWindCurveRef = nullptr;
    // DeleteAllObjects has normally deleted the root with its generator's nodes and set this
    // pointer to null, which makes this delete do nothing.
    delete m_pRootNode;
    m_pRootNode = nullptr;
}

// Empties the model. With bTemplates false the node templates survive, so new generators can still
// be made from them; the destructor passes true. Afterwards there is no root node, and a caller
// that goes on using the model has to supply one.
void CTreeModel::DeleteAllObjects(bool bTemplates)
{
    // Pruned nodes still sit in their generators' lists: they go the way they were queued for first.
    DeletePrunedNodes();
    for (CGenerator* pGenerator : m_vecGenerators)
    {
        // Display links never own: deleting a node unlinks its children, so the order does not matter.
        for (CNode* pNode : pGenerator->m_vecNodes)
            delete pNode;
        pGenerator->m_vecNodes.clear();
        pGenerator->m_vecVisibleNodes.clear();
    }
    // Links hold pointers to their source and target generators, so they go while those generators
    // still exist.
    for (CLink* pLink : m_vecLinks)
    {
        pLink->Release();
        delete pLink;
    }
    m_vecLinks.clear();
    for (CGenerator* pGenerator : m_vecGenerators)
    {
        // Every generator goes: a base-reference generator need not reset the others' placements.
        pGenerator->m_bClearBaseReferences = false;
        pGenerator->Release();
        delete pGenerator;
    }
    m_vecGenerators.clear();
    for (CForceObject* pForce : m_vecForces)
    {
        pForce->Release();
        delete pForce;
    }
    m_vecForces.clear();
    for (CCollisionObject* pObject : m_vecCollisionObjects)
    {
        pObject->Release();
        delete pObject;
    }
    m_vecCollisionObjects.clear();
    // Projectors and geometry captures, made by their factories, belong to the model too.
    for (CProjector* pProjector : m_vecProjectors)
    {
        pProjector->Release();
        delete pProjector;
    }
    m_vecProjectors.clear();
    for (CGeoCapture* pCapture : m_vecGeoCaptures)
    {
        pCapture->Release();
        delete pCapture;
    }
    m_vecGeoCaptures.clear();
    m_vecComputeOrder.clear();
    if (bTemplates)
    {
        for (CNode* pTemplate : m_vecNodeTemplates)
        {
            pTemplate->Release();
            delete pTemplate;
        }
        m_vecNodeTemplates.clear();
    }
    // The root was deleted above as an entry of its generator's node list. Clearing the pointer
    // keeps the destructor from deleting it a second time.
    m_pRootNode = nullptr;
}

void CTreeModel::CreateNodeTemplates()
{
    for (const STreeModelTemplateType& sType : c_aTreeModelTemplateTypes)
    {
        CNode* pTemplate = sType.pfnCreate();
        pTemplate->BuildPropertyTemplate();
        FillPropertyIndexMap(pTemplate->GetPropertyRecords(), pTemplate->GetPropertyIndexMap());
        pTemplate->SetName(std::string(sType.szClass) + " Template");
        m_vecNodeTemplates.push_back(pTemplate);
    }
    // The marker meshes are loaded only while the state flag is clear; without an application
    // object the load gets an empty directory.
    if (!IsTreeModelStateFlagSet())
        LoadTargetMarkerMeshes(g_pSysApp != nullptr ? g_pSysApp->GetApplicationDir() : std::string());
}

// Fills the two built-in leaf meshes, each a unit square in the z = 0 plane with the middle of its
// attachment edge at the origin. They are mirrored in y, and every value that depends on the
// direction is derived from nLeaf.
void CTreeModel::BuildSimpleLeafMeshes()
{
    for (int nLeaf = 0; nLeaf < 2; ++nLeaf)
    {
        // The hanging leaf (0) grows from its attachment edge at y = 0 down to y = -1, the standing one up.
        const float fDirection = nLeaf == 0 ? -1.0f : 1.0f;
        SMeshInfo& sMesh = m_aSimpleLeafMeshes[nLeaf];
        sMesh.Name = "Simple leaf";
        sMesh.WindX = 0.0f;
        sMesh.WindY = fDirection;
        sMesh.WindZ = 0.0f;
        sMesh.RippleDirectionIsNormal = true;
        sMesh.RippleDirX = 0.0f;
        sMesh.RippleDirY = 0.0f;
        sMesh.RippleDirZ = 1.0f;
        sMesh.Flip = 0;
        sMesh.Orient = 6;
        sMesh.SpineStyle = 0;
        sMesh.PivotStyle = 0;
        sMesh.Weight = 1.0f;
        sMesh.CollisionScale = 1.0f;
        sMesh.Unitized = false;
        sMesh.Lods.emplace_back();

        SMeshLod& sLod = sMesh.Lods[0];
        // The sign of x flips together with the direction so that both leaves keep the same
        // winding. Leaf 0 starts (0.5, 0), (-0.5, 0), (-0.5, -1) and leaf 1 starts (-0.5, 0),
        // (0.5, 0), (0.5, 1); both run counter-clockwise seen from +z, which agrees with the
        // normal (0, 0, 1).
        const float fX = nLeaf == 0 ? 0.5f : -0.5f;
        const OxaVec3 aPositions[4] = {OxaVec3(fX, 0.0f, 0.0f), OxaVec3(-fX, 0.0f, 0.0f),
                                       OxaVec3(-fX, fDirection, 0.0f), OxaVec3(fX, fDirection, 0.0f)};
        // Undoes the x flip for the texture: in both leaves u is 0 at x = 0.5 and 1 at x = -0.5,
        // while v runs from 0 at the attachment edge to 1 at the tip.
        const float fU = nLeaf == 0 ? 0.0f : 1.0f;
        const OxaVec2 aTexCoords[4] = {OxaVec2(fU, 0.0f), OxaVec2(1.0f - fU, 0.0f), OxaVec2(1.0f - fU, 1.0f),
                                       OxaVec2(fU, 1.0f)};
        sLod.Vertices.assign(4, SMeshVertex());
        sLod.VertexDistances.clear();
        sLod.Extents.SetEmpty();
        for (int i = 0; i < 4; ++i)
        {
            SMeshVertex& sVertex = sLod.Vertices[i];
            sVertex.Position = aPositions[i];
            sVertex.Normal = OxaVec3(0.0f, 0.0f, 1.0f);
            sVertex.Binormal = OxaVec3(0.0f, fDirection, 0.0f);
            sVertex.Tangent = OxaVec3(1.0f, 0.0f, 0.0f);
            sVertex.TexCoord = aTexCoords[i];
            sVertex.SecondTexCoord = aTexCoords[i];
            sVertex.VertexColor = OxaVec3(1.0f, 1.0f, 1.0f);
            sVertex.UnwrapTexCoord = aTexCoords[i];
            // One distance per vertex, in vertex order, measured from the origin: 0.5 for the two
            // attachment corners and about 1.118 for the two tip corners.
            sLod.VertexDistances.push_back(aPositions[i].Length());
            sLod.Extents.ExpandToInclude(aPositions[i]);
        }
        // The two triangles share the diagonal from vertex 0 to vertex 2 and cover the same square
        // as the single quad, so both lists must change together.
        sLod.Indices = {0, 1, 2, 0, 2, 3};
        sLod.QuadIndices = {0, 1, 2, 3};
        sLod.OrigExtents = sLod.Extents;
        sLod.OrigScale = 1.0f;
        sLod.Loaded = true;
    }
}

// The assets are set up in every case; the shader mark and the wind replay are skipped while the
// state flag is set.
void CTreeModel::InitGraphics()
{
    m_cAssets.InitGraphics();
    if (IsTreeModelStateFlagSet())
        return;
    m_bShadersStale = true;
    const float fNow = g_pSysApp != nullptr ? g_pSysApp->GetElapsedSeconds() : 0.0f;
    // The wind state starts afresh and is replayed from time 0 to now in steps of 0.2 seconds. At
    // 0.5 seconds that makes three steps, at 0, 0.2 and 0.4; with no application object it is the
    // one step at 0. The work grows with the running time, to about 3000 steps after ten minutes.
    m_sWindConfig.State = SWindState();
    // Accumulated in 32-bit floats, as a running clock would reach the same instants.
    for (float fTime = 0.0f; fTime <= fNow; fTime += 0.2f)
        StepWindSimulation(m_sWindConfig, true, fTime);
}

void CTreeModel::StartCollisionThread()
{
    if (m_pCollisionThread->isRunning())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutexCollision);
        // StopCollisionThread leaves the flag set, so it has to be cleared before the start or the
        // new pass would find an old request to abort.
        m_bAbortCollision = false;
    }
    m_pCollisionThread->start();
}

void CTreeModel::StopCollisionThread()
{
    // Batch mode and the state flag included: the model must never change under a running pass.
    if (!m_pCollisionThread->isRunning())
        return;
    {
        // The lock covers only the setting of the flag and is released before the wait. If it were
        // held during the wait, a pass that needs the same mutex could never finish.
        std::lock_guard<std::mutex> lock(m_mutexCollision);
        m_bAbortCollision = true;
    }
    m_pCollisionThread->wait();
}

// Files a changed object in one of two sets, deferred or immediate, and asks for a redraw in both
// cases. A null object is ignored and causes no redraw.
void CTreeModel::QueueObjectChange(OxaPropertyContainer* pObject)
{
    if (pObject == nullptr)
        return;
    // While the user drags with degradation on, the generators hear about the change when the drag ends.
    if (m_bDegradationEnabled && g_pSysApp->MouseAction(0))
        m_setDeferredChanges.insert(pObject);
    else
        m_setChangedObjects.insert(pObject);
    g_pSysApp->RequestRedrawAll();
}

// Queues a node for DeletePrunedNodes and answers false when it is already waiting. Refusing the
// duplicate matters because each entry is deleted once, and a second entry would point to a freed
// node.
bool CTreeModel::QueuePrunedNode(CNode* pNode)
{
    if (std::find(m_vecPrunedNodes.begin(), m_vecPrunedNodes.end(), pNode) != m_vecPrunedNodes.end())
        return false;
    m_vecPrunedNodes.push_back(pNode);
    return true;
}

void CTreeModel::DeletePrunedNodes()
{
    // Queued nodes are children of different nodes of one generator, never inside one another's subtree.
    std::vector<CNode*> vecNodes;
    // Swapping empties the queue before the first delete, so the loop walks a private list that
    // does not change even if a node is queued meanwhile.
    vecNodes.swap(m_vecPrunedNodes);
    for (CNode* pNode : vecNodes)
    {
        if (OxaDisplayObject* pParent = pNode->GetParent())
            pParent->DropChildEntry(pNode);
        // A Geometry force made of generators shares the node's skins in place: out of its scene first.
        for (CForceObject* pForce : m_vecForces)
            if (pForce != nullptr)
                pForce->ReleaseNodeGeometry(pNode);
        CNode::DeleteNodeTree(pNode, true, true);
    }
}

SGuid CTreeModel::GetClassGuid() const
{
    return SGuid::FromWords(0x4914EE35849E89E6ull, 0x913948E42D9055A5ull);
}

// Compares the class name and not the template's own name, which ends in " Template". Returns null
// when no template matches; the model keeps ownership of the result.
CNode* CTreeModel::GetNodeTemplate(const std::string& strClassName) const
{
    for (CNode* pTemplate : m_vecNodeTemplates)
        if (pTemplate != nullptr && pTemplate->GetClassName() == strClassName)
            return pTemplate;
    return nullptr;
}

// Appends in the order of the link list and does not clear vecLinks, so a caller that wants only
// these links passes an empty vector.
void CTreeModel::GetLinksFromGenerator(const CGenerator* pGenerator, std::vector<CLink*>& vecLinks) const
{
    for (CLink* pLink : m_vecLinks)
        if (pLink->GetSource() == pGenerator)
            vecLinks.push_back(pLink);
}

// Appends one entry per link, so a target reached by two links from the same generator appears
// twice. GetDescendantGenerators is the lookup that drops repeats.
void CTreeModel::GetChildGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const
{
    for (CLink* pLink : m_vecLinks)
        if (pLink->GetSource() == pGenerator)
            vecGenerators.push_back(pLink->GetTarget());
}

namespace
{
// The children of the generator that were not met before, then each one's descendants in turn.
void AppendUnvisitedDescendants(const std::vector<CLink*>& vecLinks, CGenerator* pGenerator,
                                std::vector<CGenerator*>& vecGenerators,
                                std::unordered_set<const CGenerator*>& setVisited)
{
    // Children are appended as a block before any of them is followed. With links A-B, A-C, B-C
    // and B-D, a walk from A appends B and C, then D from B; C is refused the second time because
    // it is already in the set.
    const size_t nFirst = vecGenerators.size();
    for (CLink* pLink : vecLinks)
        if (pLink->GetSource() == pGenerator && setVisited.insert(pLink->GetTarget()).second)
            vecGenerators.push_back(pLink->GetTarget());
    const size_t nEnd = vecGenerators.size();
    if (nEnd == nFirst)
        return;
    // Written only when it changes: nodes computing in parallel read the flag and may call this lookup too.
    if (!pGenerator->m_bHasDescendants)
        pGenerator->m_bHasDescendants = true;
    // The recursion appends to this same vector, which may move its storage, so the loop uses
    // indices and stops at the end of this generator's own block. A null target can be in the list
    // but is not followed.
    for (size_t i = nFirst; i < nEnd; ++i)
        if (vecGenerators[i] != nullptr)
            AppendUnvisitedDescendants(vecLinks, vecGenerators[i], vecGenerators, setVisited);
}
} // namespace

// The start generator is marked as visited from the outset, so it is not reported as its own
// descendant. Entries already in vecGenerators are kept but not counted as visited, so they can
// appear again.
void CTreeModel::GetDescendantGenerators(CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const
{
    // Each generator once: the reader and the editor refuse cycles, but a lookup that met one would never end.
    std::unordered_set<const CGenerator*> setVisited{pGenerator};
    AppendUnvisitedDescendants(m_vecLinks, pGenerator, vecGenerators, setVisited);
}
