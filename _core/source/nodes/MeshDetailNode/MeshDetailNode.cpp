// The mesh detail node type: identity, the records the shared surface-mesh behaviours read, the property-bar
// tabs and the size answers.
#include "nodes/MeshDetailNode/MeshDetailNode.h"

#include "oxacommon/OxaSysApp.h"

namespace
{
constexpr SGuid c_guidMeshDetailClass = SGuid::FromWords(0x49AD137419C1D34Bull, 0xB602159BE75C35ABull);
constexpr SGuid c_guidMeshDetailType = SGuid::FromWords(0x4CEFF92288D78AB3ull, 0x70A34FDAB6715C9Bull);

// The initialiser is positional: each entry must stand in the place of the SSurfaceMeshRecords
// member it fills. Swapping two entries still compiles, and the shared surface-mesh code would
// then read the wrong property, so a member added to the struct needs its entry at the same
// position here.
constexpr SSurfaceMeshRecords c_sMeshDetailRecords = {
    eMeshDetailRecordMeshMaterial,
    eMeshDetailRecordMeshMeshLODOffset,
    eMeshDetailRecordMeshResolution,
    eMeshDetailRecordDynamicLODWeight,
    eMeshDetailRecordDynamicLODMeshIndex,
    eMeshDetailRecordGrowthSpeedScale,
    eMeshDetailRecordGrowthTimingStartPercent,
    eMeshDetailRecordGrowthTimingStyle,
    eMeshDetailRecordGrowthTimingOffset,
    eMeshDetailRecordGrowthTransitionsSize,
    eMeshDetailRecordGrowthTransitionsHeight,
    eMeshDetailRecordCollisionStyle,
    eMeshDetailRecordCollisionWeight,
    eMeshDetailRecordCollisionPivotThreshold,
    eMeshDetailRecordCollisionSphereThreshold,
    eMeshDetailRecordShadePruningStyle,
    eMeshDetailRecordShadePruningThreshold,
    eMeshDetailRecordSeasonStartOffset,
    eMeshDetailRecordSeasonTimeScale,
    eMeshDetailRecordSeasonDropTime,
};
} // namespace

CMeshDetailNode::~CMeshDetailNode() = default;

SGuid CMeshDetailNode::GetClassGuid() const
{
    return c_guidMeshDetailClass;
}

std::string CMeshDetailNode::GetClassName() const
{
    return "MeshDetail";
}

std::string CMeshDetailNode::GetDisplayName() const
{
    return "Mesh detail";
}

SGuid CMeshDetailNode::GetTypeGuid() const
{
    return c_guidMeshDetailType;
}

const char* CMeshDetailNode::GetGeneratorIconPath()
{
    return "/../app_data/generator_mesh_detail_node.tga";
}

void CMeshDetailNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    // A function-local static: the icon is made at the first bind and then shared by all mesh
    // detail nodes.
    static CNodeTypeIcon s_icon(GetGeneratorIconPath());
    s_icon.Bind();
}

const SSurfaceMeshRecords& CMeshDetailNode::GetSurfaceRecords() const
{
    return c_sMeshDetailRecords;
}

CNode* CMeshDetailNode::GetUnanchoredFrameSource() const
{
    // A node without a parent gets null, so the caller has to check the result.
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
}

void CMeshDetailNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    // No tree window answers edit mode 0: generator editing.
    if (g_pSysApp == nullptr || g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    // The second string joins property groups with "|". Placement and Blend are listed here and
    // again under tabs of their own, so a renamed group has to be changed in both places.
    vecGroups.push_back({"Mesh", "Mesh:|Placement:|Blend:", "", ""});
    vecGroups.push_back({"Orientation", "Placement:", "", ""});
    vecGroups.push_back({"Blend", "Blend:", "", ""});
    vecGroups.push_back({"Material", "Material:|Season:", "", ""});
    vecGroups.push_back({"Animation", "Growth:", "", ""});
    vecGroups.push_back({"LOD", "Dynamic LOD:", "", ""});
    vecGroups.push_back({"Post", "Post:", "", ""});
}

float CMeshDetailNode::GetGeometrySize() const
{
    // Constant, whatever the node's scale; the scaled size comes from ComputeNodeSize.
    return 1.0f;
}

OxaMatrix3 CMeshDetailNode::GetFrame(int /*nVertex*/) const
{
    // One frame serves every vertex index: the one ComputePlacement leaves after its three
    // rotation turns.
    return m_matFrame;
}

void CMeshDetailNode::RebuildGrownGeometry()
{
    // Refills the level-0 record at LOD fraction 0. Placement is not run again, so
    // ComputePlacement must already have set the position and frame.
    BuildMeshDetailGeometry(m_sLod0, 0, 0.0f);
}
