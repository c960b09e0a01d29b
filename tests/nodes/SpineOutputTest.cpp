// What a spine node hands on: its skins to the generator's vertex buffers and the views' skin lists, its
// instance data to the model file and back, and its skins and bones to the export geometry.
#include "SampleTreeKit.h"
#include "SpineNodeFixture.h"
#include "geometry/TreeGeometry.h"
#include "model/Bone.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaXMLInterface.h"
#include "model/TreeBuffer.h"

#include <pugixml.hpp>

#include <cstring>
#include <functional>

namespace
{
// A host that can pretend to write an autosave or to restore an undo record.
class CSpineSavingSysApp : public CWindTypeSysApp
{
    public:
        // Both flags start false, so a test sets just the condition it wants and the other keeps
        // its default.
        bool IsAutoSaving() override { return m_bAutoSaving; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }
        bool m_bAutoSaving = false;
        bool m_bRestoring = false;
};

// Supplies a node whose skins, frond tables and physics settings are put together by hand, so the
// output methods can be checked against known vertex counts and ids without running a compute.
// Bones are not part of the setup: a test that needs them calls RunBonePass first.
class SpineOutputTest : public CSpineNodeFixture
{
    protected:
        SpineOutputTest()
        {
            // Assigns the whole state word rather than adding bits, so the node starts out neither
            // hidden nor already in the vertex buffers.
            m_node.m_uiState = CNode::c_uiStateHierarchyValid | CNode::c_uiStateValidPosition;
            // Three different numbers, so a material found in a file element or an export item
            // shows which of these fields it was taken from.
            m_node.m_nBranchMaterial = 11;
            m_node.m_nCapMaterial = 12;
            m_node.m_nFrondMaterial = 13;
            m_node.m_nMeshOffset = 0;
            // Two bones share the part length of 2, so the first one ends at z = 1 and the change
            // from one bone to the next lies at parameter 0.5.
            SetInt(eSpineRecordPhysicsBones, 2);
            SetValue(eSpineRecordPhysicsDensity, 1.0f);
            SetValue(eSpineRecordPhysicsRadiusScalar, 1.0f);
            SetValue(eSpineRecordPhysicsLengthScalar, 1.0f);
            Dress(0);
            m_pRoot = m_model.m_pRootNode;
            // The saved file holds skins and bones only while this property is 1. The root may be
            // null, so each use of m_pRoot is guarded.
            if (m_pRoot != nullptr)
                m_pRoot->m_pPropertyValues[CStartNode::eRecordFileEmbedGeometry].nValue = 1;
        }
        // Part k with rings along +z, a cap of three vertices and a frond strip of two blades of three points by
        // two guides (each skin with one triangle).
        void Dress(int k, const OxaVec3& vecBase = OxaVec3())
        {
            // Three rings of four vertices give the branch skin twelve vertices, numbered ring by
            // ring; the bone checks rely on that order.
            LayRings(k, std::vector<int>(3, 4), false, vecBase);
            SSpinePart& sPart = *Part(k);
            sPart.m_fLength = 2.0f;
            sPart.m_pBranchSkin->SetTriangleIndexCount(3);
            sPart.m_pCap = std::make_unique<SSpineCap>();
            sPart.m_pCap->m_cSkin.SetVertexCount(3);
            sPart.m_pCap->m_cSkin.SetTriangleIndexCount(3);
            sPart.m_pFrondSkin = std::make_unique<CSkin>();
            sPart.m_pFrondSkin->SetVertexCount(12);
            sPart.m_pFrondSkin->SetTriangleIndexCount(3);
            sPart.m_nFrondCount = 2;
            for (size_t i = 0; i < sPart.m_vecPoints.size(); ++i)
            {
                // The first word is the point's first frond vertex within a blade and the second
                // its number of guides. Point 1 gets 2 and 2, so it owns vertices 2 and 3 in the
                // first blade and, six further on, 8 and 9 in the second.
                sPart.m_vecPoints[i].m_anNodeWords[0] = static_cast<int32_t>(2 * i);
                sPart.m_vecPoints[i].m_anNodeWords[1] = 2;
            }
            // Runs after the cap and frond skin exist and have their index counts, because it
            // dereferences both and writes m_uiNumIndices entries into each skin.
            for (CSkin* pSkin : {sPart.m_pBranchSkin.get(), &sPart.m_pCap->m_cSkin, sPart.m_pFrondSkin.get()})
                for (uint32_t i = 0; i < pSkin->m_uiNumIndices; ++i)
                    pSkin->m_pIndices[i] = i;
        }
        // Gives an already dressed part a four-vertex frond mesh. m_pfMeshVertexParams holds one
        // position along the spine per vertex, from 0 to 1, so its length has to match the vertex
        // count.
        void AddFrondMesh(int k)
        {
            SSpinePart& sPart = *Part(k);
            sPart.m_pFrondMeshSkin = std::make_unique<CSkin>();
            sPart.m_pFrondMeshSkin->SetVertexCount(4);
            sPart.m_pFrondMeshSkin->SetTriangleIndexCount(3);
            for (uint32_t i = 0; i < 3; ++i)
                sPart.m_pFrondMeshSkin->m_pIndices[i] = i;
            sPart.m_pfMeshVertexParams = {0.0f, 0.2f, 0.6f, 1.0f};
        }
        // Turns the node into a fork. The two sides start at z = 2, the tip of the main part, one
        // unit to either side, and part 0 keeps its skins and bones.
        void ForkDressed()
        {
            m_node.m_uiSpineFlags |= CSpineNode::c_uSpineBifurcated;
            m_node.m_fBifurcationSpot = 1.0f;
            Dress(1, OxaVec3(-1.0f, 0.0f, 2.0f));
            Dress(2, OxaVec3(1.0f, 0.0f, 2.0f));
        }
        // Replaces the model's bones with a single fresh one that serves as parent, then builds
        // the node's bones. The id counter is a global, so without the reset the ids would depend
        // on what ran before; with it the node's two bones are 1 and 2.
        void RunBonePass()
        {
            m_model.m_vecBones.clear();
            m_model.m_vecBones.push_back(std::make_unique<SBone>());
            g_nNextBoneId = 1;
            m_node.BuildBones(m_model.m_vecBones.front().get(), false, 0.0f);
        }
        // The order is branch, cap, frond strip, and tests index into it. The part must have a
        // cap, since the cap is dereferenced without a check.
        std::vector<CSkin*> Skins(int k)
        {
            SSpinePart& sPart = *Part(k);
            return {sPart.m_pBranchSkin.get(), &sPart.m_pCap->m_cSkin, sPart.m_pFrondSkin.get()};
        }
        // The node's element after a save.
        pugi::xml_node Save(OxaMasterXMLInterface& xml)
        {
            // The returned pugi node is a handle into the document held by xml and owns nothing,
            // so the caller has to keep xml alive while reading it. The method also relies on
            // SaveXml ending on the element it started from.
            xml.NewDocument("Node", "");
            m_node.SaveXml(xml);
            return xml.GetCurrentElement();
        }
        static int CountChildren(const pugi::xml_node& node, const char* szName)
        {
            int n = 0;
            for (pugi::xml_node child = node.child(szName); child; child = child.next_sibling(szName))
                ++n;
            return n;
        }

        CStartNode* m_pRoot = nullptr;
};
} // namespace

TEST_F(SpineOutputTest, SkinsEnterTheBuffersByKind)
{
    m_pGenerator->ResetVertexBuffers(1);
    // Bones come before the skins are added, because the branch buffer's first counter is expected
    // to reach 2, the number of bones on the part.
    RunBonePass();
    m_node.AddToVertexBuffer(0, 0, 0, 1, false);
    EXPECT_TRUE(m_node.TestState(CNode::c_uiStateInVertexBuffer));
    const std::vector<CSkin*> vecSkins = Skins(0);
    for (size_t i = 0; i < 3; ++i)
        ASSERT_NE(vecSkins[i]->m_pVertexBuffer, nullptr) << i;
    EXPECT_EQ(vecSkins[0]->m_pVertexBuffer->m_nKind, 0);
    EXPECT_EQ(vecSkins[1]->m_pVertexBuffer->m_nKind, 4);
    EXPECT_EQ(vecSkins[2]->m_pVertexBuffer->m_nKind, 6);
    EXPECT_EQ(vecSkins[0]->m_pVertexBuffer->m_auiCounters[0], 2u) << "the branch skin carries the bones";
    EXPECT_EQ(vecSkins[2]->m_pVertexBuffer->m_auiCounters[0], 0u);

    // Leaf-style fronds by wind group; a frond mesh replaces the strip.
    for (const int nGroup : {0, 1})
    {
        SCOPED_TRACE(nGroup);
        SetInt(eSpineRecordGeometryTypesLeafStyleFronds, 1);
        SetInt(eSpineRecordWindGroup, nGroup);
        AddFrondMesh(0);
        // The earlier add left a buffer pointer in the strip. Clearing it by hand makes the null
        // check below show that this add passed the strip over.
        Part(0)->m_pFrondSkin->m_pVertexBuffer = nullptr;
        m_pGenerator->ResetVertexBuffers(1);
        m_node.AddToVertexBuffer(0, 0, 0, 1, true);
        ASSERT_NE(Part(0)->m_pFrondMeshSkin->m_pVertexBuffer, nullptr);
        EXPECT_EQ(Part(0)->m_pFrondMeshSkin->m_pVertexBuffer->m_nKind, nGroup == 1 ? 10 : 8);
        EXPECT_EQ(Part(0)->m_pFrondSkin->m_pVertexBuffer, nullptr) << "the strip stays out";
    }
    // Without the mesh and the leaf style, part 0 is back to its strip, so Skins names exactly
    // what the node adds. With the mesh left in place the listed skins would not equal vecAll.
    Part(0)->m_pFrondMeshSkin.reset();
    SetInt(eSpineRecordGeometryTypesLeafStyleFronds, 0);

    // A bifurcated node adds every part's three skins; the views list them level by level.
    ForkDressed();
    m_pGenerator->ResetVertexBuffers(1);
    m_node.AddToVertexBuffer(0, 0, 0, 1, true);
    std::vector<CSkin*> vecAll;
    for (int k = 0; k < 3; ++k)
        for (CSkin* pSkin : Skins(k))
        {
            EXPECT_NE(pSkin->m_pVertexBuffer, nullptr) << k;
            vecAll.push_back(pSkin);
        }
    std::vector<CSkin*> vecListed;
    m_node.CollectVertexBufferSkins(0, vecListed, false);
    // Compares order as well as content: parts 0, 1 and 2, each as branch, cap and frond, nine
    // pointers in total.
    EXPECT_EQ(vecListed, vecAll);
    vecListed.clear();
    m_node.CollectVertexBufferSkins(3, vecListed, true);
    EXPECT_TRUE(vecListed.empty()) << "a level the node does not keep";

    // Another slot's node, a hidden one and one already in the buffers add nothing.
    for (CSkin* pSkin : vecAll)
        pSkin->m_pVertexBuffer = nullptr;
    // The pointers were just cleared, so any add would show. Bucket 1 of two does not match slot
    // 0, which stops the first call. The second has the bucket back at 0, and there the node's
    // in-buffer state, together with the false last argument, keeps it out.
    m_node.m_nBufferBucket = 1;
    m_node.AddToVertexBuffer(0, 0, 0, 2, true);
    m_node.m_nBufferBucket = 0;
    m_node.AddToVertexBuffer(0, 0, 0, 1, false);
    for (CSkin* pSkin : vecAll)
        EXPECT_EQ(pSkin->m_pVertexBuffer, nullptr);
}

// The sections share one node and build on each other: the fork, the leaf style and the offset of
// -2 set in the second are still in force in the later ones. That gives the absence of MeshOffset
// there its meaning, since a plain save would write it.
TEST_F(SpineOutputTest, ModelFileElements)
{
    RunBonePass();
    {
        SCOPED_TRACE("plain");
        OxaMasterXMLInterface xml;
        const pugi::xml_node node = Save(xml);
        EXPECT_FALSE(node.child("WindGroup"));
        EXPECT_FALSE(node.child("MeshOffset"));
        const pugi::xml_node lods = node.child("LODs");
        ASSERT_TRUE(lods);
        EXPECT_EQ(lods.attribute("Count").as_int(), 1);
        const pugi::xml_node lod = lods.child("LOD");
        // The default of -1 keeps a missing attribute from passing as level 0. The bone checks
        // below use it for the same reason.
        EXPECT_EQ(lod.attribute("Level").as_int(-1), 0);
        EXPECT_EQ(CountChildren(lod, "Part"), 1);
        const pugi::xml_node part = lod.child("Part");
        for (const char* szSkin : {"BranchSkin", "CapSkin", "FrondSkin"})
            EXPECT_TRUE(part.child(szSkin)) << szSkin;
        EXPECT_EQ(part.child("BranchSkin").child("Material").text().as_int(), 11);
        EXPECT_TRUE(part.child("FrondSkin").child("WindExtra"));
        EXPECT_FALSE(part.child("BranchSkin").child("WindExtra"));
        const pugi::xml_node bones = part.child("Bones");
        EXPECT_EQ(bones.attribute("Count").as_int(), 2);
        const pugi::xml_node bone = bones.child("Bone");
        EXPECT_EQ(bone.attribute("ID").as_int(), 1);
        EXPECT_EQ(bone.child("ParentID").text().as_int(-1), 0);
        // The first of two bones on a length of 2 ends halfway, at z = 1. The second is the end of
        // the chain and so has no children.
        EXPECT_FLOAT_EQ(bone.child("End").child("Z").text().as_float(), 1.0f);
        EXPECT_EQ(bone.next_sibling("Bone").child("NumChildren").text().as_int(-1), 0);
    }
    {
        SCOPED_TRACE("leaf style, mesh offset, fork");
        SetInt(eSpineRecordGeometryTypesLeafStyleFronds, 1);
        SetInt(eSpineRecordWindGroup, 1);
        m_node.m_nMeshOffset = -2;
        ForkDressed();
        // Only part 0 gets a mesh, so one save shows both forms: a mesh element in the first part
        // and a strip element in the second.
        AddFrondMesh(0);
        OxaMasterXMLInterface xml;
        const pugi::xml_node node = Save(xml);
        // The wind group property is 1 here and the file holds 2.
        EXPECT_EQ(node.child("WindGroup").text().as_int(), 2);
        EXPECT_EQ(node.child("MeshOffset").text().as_int(), -2);
        const pugi::xml_node lod = node.child("LODs").child("LOD");
        EXPECT_EQ(CountChildren(lod, "Part"), 3);
        EXPECT_TRUE(lod.child("Part").child("LeafMeshSkin"));
        EXPECT_FALSE(lod.child("Part").child("LeafFrondSkin")) << "the mesh replaces the strip";
        EXPECT_TRUE(lod.child("Part").next_sibling("Part").child("LeafFrondSkin"));
    }
    // Each pass switches on one condition by comparing its own name, and any one of the four is
    // enough to leave the geometry out of the file.
    for (const char* szWriter : {"autosave", "undo record", "smart save", "hidden"})
    {
        SCOPED_TRACE(szWriter);
        CSpineSavingSysApp host;
        // Declared after host, so it is destroyed first and the host is still alive when the scope
        // ends. Both are renewed on each pass.
        CSysAppScope scope{host};
        host.m_bAutoSaving = std::string(szWriter) == "autosave";
        host.m_bRestoring = std::string(szWriter) == "undo record";
        m_node.SetState(CNode::c_uiStateCulledByGeneration, std::string(szWriter) == "hidden");
        OxaMasterXMLInterface xml;
        xml.NewDocument("Node", "");
        xml.SetSmartSave(std::string(szWriter) == "smart save");
        m_node.SaveXml(xml);
        const pugi::xml_node node = xml.GetCurrentElement();
        EXPECT_FALSE(node.child("LODs"));
        EXPECT_FALSE(node.child("MeshOffset"));
        EXPECT_TRUE(node.first_child()) << "the node core's state is written";
        // Takes the hidden state off again; the section after the loop expects levels in the file.
        m_node.SetState(CNode::c_uiStateCulledByGeneration, false);
    }
    if (m_pRoot != nullptr)
    {
        SCOPED_TRACE("geometry not embedded");
        // With embedding off, the level and part elements are still written but the part stays
        // empty.
        m_pRoot->m_pPropertyValues[CStartNode::eRecordFileEmbedGeometry].nValue = 0;
        OxaMasterXMLInterface xml;
        const pugi::xml_node node = Save(xml);
        const pugi::xml_node part = node.child("LODs").child("LOD").child("Part");
        ASSERT_TRUE(part);
        EXPECT_FALSE(part.first_child()) << "the skeleton without skins or bones";
        m_pRoot->m_pPropertyValues[CStartNode::eRecordFileEmbedGeometry].nValue = 1;
    }
}

TEST_F(SpineOutputTest, ModelFileReadsBackSkinsAndSurvivesDamagedCounts)
{
    // Two levels in the count, one level written: only what the file holds is made.
    const auto load = [this](const std::function<void(OxaMasterXMLInterface&)>& fnWrite) {
        OxaMasterXMLInterface xml;
        xml.NewDocument("Node", "");
        fnWrite(xml);
        CSpineNode node;
        node.SetGenerator(m_pGenerator.get());
        node.m_nMeshOffset = 5;
        node.LoadXml(xml);
        // The generator belongs to the fixture and outlives this local node, which is detached
        // from it before being destroyed.
        node.SetGenerator(nullptr);
        return node.m_vecLods.size() * 100 + static_cast<size_t>(node.m_nMeshOffset);
    };
    // Writes a count that need not agree with the levels that follow. Each level lists part
    // indices 7 and -1 ahead of 0; the parts used here are 0 to 2, so a load has to get past two
    // unusable entries. It ends on the node's own element, where LoadXml starts.
    const auto lods = [](OxaMasterXMLInterface& xml, int nCount, const std::vector<int>& vecLevels) {
        xml.AppendChild("LODs");
        xml.GetCurrentElement().append_attribute("Count") = nCount;
        for (const int nLevel : vecLevels)
        {
            xml.AppendChild("LOD");
            xml.GetCurrentElement().append_attribute("Level") = nLevel;
            for (const int nIndex : {7, -1, 0})
            {
                xml.AppendChild("Part");
                xml.GetCurrentElement().append_attribute("Index") = nIndex;
                xml.GoToParent();
            }
            xml.GoToParent();
        }
        xml.GoToParent();
    };
    EXPECT_EQ(load([](OxaMasterXMLInterface&) {}), 0u) << "no elements: no offset";
    EXPECT_EQ(load([&](OxaMasterXMLInterface& xml) { lods(xml, 2, {0}); }), 100u);
    EXPECT_EQ(load([&](OxaMasterXMLInterface& xml) { lods(xml, -5, {0}); }), 0u);
    // The number of levels made is the smaller of the count and the elements present, whatever
    // level numbers they carry: a billion against three elements gives 3, hence 300. A count of 2
    // with one element gives 1, and a negative count gives none.
    EXPECT_EQ(load([&](OxaMasterXMLInterface& xml) { lods(xml, 1000000000, {0, 1, -3}); }), 300u);
    EXPECT_EQ(load([&](OxaMasterXMLInterface& xml) {
                  xml.WriteChildInt("MeshOffset", -2);
                  lods(xml, 1, {5});
              }),
              100u - 2u);

    // The skins come back by name, a leaf mesh after a frond mesh replaces it, and the node recomputes.
    OxaMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    xml.AppendChild("LODs");
    xml.GetCurrentElement().append_attribute("Count") = 2;
    xml.AppendChild("LOD");
    xml.GetCurrentElement().append_attribute("Level") = 0;
    xml.AppendChild("Part");
    xml.GetCurrentElement().append_attribute("Index") = 0;
    CSkin two, three;
    // The vertex counts serve as marks: after loading, two or three entries tell which of these
    // skins a slot was filled from.
    two.SetVertexCount(2);
    three.SetVertexCount(3);
    two.SaveXml(false, xml, "Branch", 0, false);
    two.SaveXml(false, xml, "FrondMesh", 0, false);
    three.SaveXml(false, xml, "LeafMesh", 0, false);
    three.SaveXml(false, xml, "Cap", 0, false);
    // Steps out of Part, LOD and LODs, so that loading begins at the node's element.
    xml.GoToParent();
    xml.GoToParent();
    xml.GoToParent();
    // Dropping the levels means that what is checked below came from the file, and resetting the
    // state means that the dirty flag can only have been set by LoadXml.
    m_node.m_vecLods.clear();
    m_node.m_uiState = CNode::c_uiStateHierarchyValid;
    m_node.LoadXml(xml);
    ASSERT_EQ(m_node.m_vecLods.size(), 1u);
    SSpinePart* pPart = Part(0);
    ASSERT_NE(pPart, nullptr);
    ASSERT_NE(pPart->m_pBranchSkin, nullptr);
    EXPECT_EQ(pPart->m_pBranchSkin->m_vecStoredAmbientOcclusion.size(), 2u);
    ASSERT_NE(pPart->m_pFrondMeshSkin, nullptr);
    EXPECT_EQ(pPart->m_pFrondMeshSkin->m_vecStoredAmbientOcclusion.size(), 3u);
    EXPECT_EQ(pPart->m_pFrondSkin, nullptr);
    ASSERT_NE(pPart->m_pCap, nullptr);
    EXPECT_EQ(pPart->m_pCap->m_cSkin.m_vecStoredAmbientOcclusion.size(), 3u);
    EXPECT_TRUE(pPart->m_vecBones.empty()) << "bones come from the next bone pass";
    EXPECT_TRUE(m_node.TestState(CNode::c_uiStateGeometryDirty));
    std::vector<CSkin*> vecSkins;
    // The count promised two levels but one was written, so level 1 lists nothing.
    m_node.CollectVertexBufferSkins(1, vecSkins, true);
    EXPECT_TRUE(vecSkins.empty());
}

TEST_F(SpineOutputTest, ExportItemsAndBoneBindings)
{
    RunBonePass();
    ASSERT_EQ(Part(0)->m_vecBones.size(), 2u);
    {
        SCOPED_TRACE("plain");
        CTreeGeometry geometry(&m_model, SExportSettings());
        m_node.AddToGeometry(&geometry);
        ASSERT_EQ(geometry.Items.size(), 3u);
        // Items come as branch, frond, cap, unlike Skins, which puts the cap second. Instance
        // indices are fixed slots: 0 branch, 1 frond mesh, 2 strip, 3 cap. Slot 1 is skipped here
        // because the part has no mesh.
        const int32_t aKinds[] = {eTreeGeometryBranches, eTreeGeometryFronds, eTreeGeometryCaps};
        const int32_t aIndices[] = {0, 2, 3};
        const int32_t aMaterials[] = {11, 13, 12};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(geometry.Items[i]->Kind, aKinds[i]) << i;
            EXPECT_EQ(geometry.Items[i]->InstanceIndex, aIndices[i]) << i;
            EXPECT_EQ(geometry.Items[i]->MaterialID, aMaterials[i]) << i;
            EXPECT_EQ(geometry.Items[i]->Owner, &m_node);
        }
        EXPECT_EQ(geometry.Spines.size(), 2u);
        // Ring by ring: the base on the attachment bone (0 on a parent without bones), then the bone at the
        // point's parameter; the cap and the last ring on the last bone.
        const CSkin& branch = *Part(0)->m_pBranchSkin;
        // The middle ring sits at parameter 0.5, exactly where the bones meet, and goes to the
        // second one. That is why id 1 does not appear.
        const std::vector<int32_t> vecExpected = {0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2};
        for (uint32_t v = 0; v < branch.m_uiNumVertices; ++v)
            EXPECT_EQ(branch.m_pVertexData[v].nBoneId, vecExpected[v]) << v;
        for (uint32_t v = 0; v < 3; ++v)
            EXPECT_EQ(Part(0)->m_pCap->m_cSkin.m_pVertexData[v].nBoneId, 2);
        // Both blades: point i's two guides at 2i and 6 + 2i.
        const CSkin& frond = *Part(0)->m_pFrondSkin;
        EXPECT_EQ(frond.m_pVertexData[0].nBoneId, 0);
        EXPECT_EQ(frond.m_pVertexData[6].nBoneId, 0);
        // Vertices 3 and 9 are the second guide of point 1 in either blade, 2 + 1 and 6 + 3. Like
        // the middle ring they lie at 0.5 and take the second bone.
        EXPECT_EQ(frond.m_pVertexData[3].nBoneId, 2);
        EXPECT_EQ(frond.m_pVertexData[9].nBoneId, 2);
    }
    {
        SCOPED_TRACE("leaf-style mesh, fork sides without bones");
        SetInt(eSpineRecordGeometryTypesLeafStyleFronds, 1);
        AddFrondMesh(0);
        // The bone pass runs before the fork is dressed, and the sides' bone lists are emptied
        // afterwards, so only the main part has bones to bind to.
        RunBonePass();
        ForkDressed();
        for (int k = 1; k <= 2; ++k)
            Part(k)->m_vecBones.clear();
        CTreeGeometry geometry(&m_model, SExportSettings());
        m_node.AddToGeometry(&geometry);
        ASSERT_EQ(geometry.Items.size(), 9u);
        EXPECT_EQ(geometry.Items[1]->Kind, eTreeGeometryLeaves);
        EXPECT_EQ(geometry.Items[1]->InstanceIndex, 1);
        EXPECT_EQ(geometry.Items[1]->Skin, Part(0)->m_pFrondMeshSkin.get());
        // Each part takes a block of five instance indices. For part 2 the branch is 10, the strip
        // 10 + 2 = 12 and the cap 13.
        for (size_t i = 3; i < 9; ++i)
            EXPECT_EQ(geometry.Items[i]->InstanceIndex, 5 * geometry.Items[i]->Part + (i % 3 == 0 ? 0 : i % 3 == 1 ? 2 : 3))
                << i;
        const CSkin& mesh = *Part(0)->m_pFrondMeshSkin;
        // Vertex 1 has parameter 0.2, within the first bone's half, and vertex 2 has 0.6, within
        // the second's.
        EXPECT_EQ(mesh.m_pVertexData[1].nBoneId, 1);
        EXPECT_EQ(mesh.m_pVertexData[2].nBoneId, 2);
        // A side without bones follows the last bone of the main part with all its vertices, its
        // base ring included.
        const int32_t nMainLast = Part(0)->m_vecBones.back().m_nID;
        for (int k = 1; k <= 2; ++k)
            for (CSkin* pSkin : Skins(k))
                for (uint32_t v = 0; v < pSkin->m_uiNumVertices; ++v)
                    EXPECT_EQ(pSkin->m_pVertexData[v].nBoneId, nMainLast) << k;
    }
    {
        SCOPED_TRACE("selection and levels");
        SExportSettings sSettings;
        CTreeGeometry selected(&m_model, sSettings);
        selected.SelectedOnly = true;
        m_node.AddToGeometry(&selected);
        EXPECT_TRUE(selected.Items.empty());
        EXPECT_TRUE(selected.Spines.empty());
        // Selection is read from the generator, not the node. The same geometry object can be used
        // again because the refused call left it empty.
        m_pGenerator->SetSelected(true);
        m_node.AddToGeometry(&selected);
        EXPECT_FALSE(selected.Items.empty());
        m_pGenerator->SetSelected(false);
        CTreeGeometry beyond(&m_model, sSettings);
        // The node keeps level 0 alone, so an export at level 2 gets neither items nor spines from
        // it.
        beyond.CurrentLod = 2;
        m_node.AddToGeometry(&beyond);
        EXPECT_TRUE(beyond.Items.empty());
        EXPECT_TRUE(beyond.Spines.empty());
    }
    int nUvArea = 0;
    EXPECT_EQ(m_node.GetMaterialForProperty(17, nUvArea), 0);
    // The area starts at 0, so -10 shows that the call writes it even for a property that has no
    // material.
    EXPECT_EQ(nUvArea, -10);
    EXPECT_EQ(m_node.GetMaterialForProperty(eSpineRecordMaterialsCap, nUvArea), 12);
    EXPECT_EQ(m_node.GetGeometryType(), 5);
}

// Runs the whole cycle on a computed tree: record the skins, save, drop the levels, load, compute
// again and compare.
TEST(SpineOutputModel, ASavedSpineReadBackComputesTheSameSkins)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
    ShapeSpineWithFronds(tree);
    // The message is evaluated only when the assertion fails, so front is never called on an empty
    // list.
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
    tree.ComputeSynchronously();
    ASSERT_EQ(tree.Trunk()->m_vecNodes.size(), 1u);
    auto* pSpine = dynamic_cast<CSpineNode*>(tree.Trunk()->m_vecNodes.front());
    ASSERT_NE(pSpine, nullptr);
    // Records position and ambient occlusion w, four floats per vertex. The skins are collected
    // anew on each call, because clearing the levels in between destroys those seen by the first.
    const auto words = [pSpine] {
        std::vector<float> vec;
        std::vector<CSkin*> vecSkins;
        pSpine->CollectVertexBufferSkins(0, vecSkins, true);
        for (const CSkin* pSkin : vecSkins)
            for (uint32_t v = 0; v < pSkin->m_uiNumVertices; ++v)
            {
                const OxaVec3 p = pSkin->m_pVertices[v].in_vPosition.GetXYZ();
                vec.insert(vec.end(), {p.x, p.y, p.z, pSkin->m_pVertexData[v].vecAmbientOcclusion.w});
            }
        return vec;
    };
    const std::vector<float> vecBefore = words();
    // Guards the comparison at the end, which two empty lists would pass.
    ASSERT_FALSE(vecBefore.empty());

    OxaMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    pSpine->SaveXml(xml);
    pSpine->m_vecLods.clear();
    pSpine->LoadXml(xml);
    ASSERT_EQ(pSpine->m_vecLods.size(), 1u);
    // Checked before the second compute, so the cap found here was made by loading.
    EXPECT_NE(pSpine->m_vecLods.front().m_apParts[0]->m_pCap, nullptr);
    tree.ComputeSynchronously();
    const std::vector<float> vecAfter = words();
    ASSERT_EQ(vecAfter.size(), vecBefore.size());
    // A bit-for-bit comparison without tolerance. The size check above keeps it within both
    // arrays.
    EXPECT_EQ(0, std::memcmp(vecAfter.data(), vecBefore.data(), vecBefore.size() * sizeof(float)));
    EXPECT_EQ(pSpine->GetBoneCount(0), 3);
}
