#pragma once
// CSampleTreeKit: a whole tree built in code from a recipe, for the tests that need a computed tree and for the
// benchmark of whole trees: the root, one trunk (a branch generator, or another node type's generator), N
// branches on it, M twigs on each branch and K leaf meshes on each twig, placed by Classic placement with fixed
// counts and fixed seeds. The generators' clocks are pinned
// for the kit's lifetime (as the tests pin them): the time seeds are taken from, so that every seed is the same
// on every run, and the wall clock the compute measures itself with, so that what the model keeps of that
// measure (its compute style, saved in the model file) does not depend on the machine's load.
//
// The host (g_pSysApp) is the caller's: install one (CSysAppScope) before making the kit. The tree is built in
// the kit's own model, or in a model the caller holds (a document's, to save it as a model file), which then
// must outlive the kit's use of it.
#include "generators/Generator.h"
#include "geometry/ExportSettings.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBox.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBranchNode;
class CProjector;
struct SUVArea;
class CSkin;
struct STreeGeometryBatch;

// How many of each level a sample tree has: branches on the trunk, twigs per branch, leaves per twig. Zero
// branches make a lone trunk (with no twig or leaf generator).
struct SSampleTreeRecipe
{
        std::string m_strName;
        int m_nBranches = 0;
        int m_nTwigsPerBranch = 0;
        int m_nLeavesPerTwig = 0;
        // The trunk generator's node type (its class name); the trunk's segment, length and radius settings
        // are those of the branch type.
        const char* m_szTrunkType = "Branch";
        // The leaf generator's node type (its class name), placed on the twigs, or on the branches without twigs.
        const char* m_szLeafType = "Leaf Mesh";
        // A library material of this name on the trunk's "Materials:Branch" list; none when empty.
        std::string m_strTrunkMaterial = {};

        static SSampleTreeRecipe Trunk() { return {"trunk", 0, 0, 0}; }
        static SSampleTreeRecipe Small() { return {"small", 4, 4, 10}; }
        static SSampleTreeRecipe Medium() { return {"medium", 30, 10, 10}; }
        static SSampleTreeRecipe Large() { return {"large", 60, 20, 10}; }
        static SSampleTreeRecipe ExtraLarge() { return {"x-large", 120, 40, 10}; }
        // A lone spine generator on the root, with the spine type's own settings.
        static SSampleTreeRecipe Spine() { return {"spine", 0, 0, 0, "Spine"}; }
        // 20 branches with 50 batched leaves each, one "Leaves:Type" row (the built-in card).
        static SSampleTreeRecipe Batched() { return {"batched", 20, 0, 50, "Branch", "BatchedLeaf"}; }
        // Four branches of three twigs each, no leaves: the tree of the model-file round trip.
        static SSampleTreeRecipe Twigs() { return {"twigs", 4, 3, 0}; }
        // Three branches carrying 20 cards each, no twigs; the cards' material is the caller's
        // (UseLeafMaterial).
        static SSampleTreeRecipe Cards() { return {"cards", 3, 0, 20, "Branch", "Card"}; }
        // The trunk of the exported-branch model on the library material "Bark": seven rings of six vertices,
        // 60 triangles. The batch jobs' tests run the program on it.
        static SSampleTreeRecipe BarkTrunk() { return {"bark-trunk", 0, 0, 0, "Branch", "Leaf Mesh", "Bark"}; }
        // The same trunk with 20 branches of 10 leaf meshes each, no twigs.
        static SSampleTreeRecipe BarkTrunkLeaves()
        {
            return {"bark-trunk-leaves", 20, 0, 10, "Branch", "Leaf Mesh", "Bark"};
        }
        // Small, medium, large and x-large, in that order.
        static std::vector<SSampleTreeRecipe> BenchmarkSizes();
};

class CSampleTreeKit
{
    public:
        explicit CSampleTreeKit(const SSampleTreeRecipe& sRecipe = SSampleTreeRecipe::Trunk());
        CSampleTreeKit(const SSampleTreeRecipe& sRecipe, CTreeModel& model);
        ~CSampleTreeKit();
        CSampleTreeKit(const CSampleTreeKit&) = delete;
        CSampleTreeKit& operator=(const CSampleTreeKit&) = delete;

        // Sets a generator property by its colon path: a curve property's value (variance 0), else the number
        // as the property's type stores it. False (and the name kept in GetErrors) when there is no such
        // property.
        bool Set(CGenerator* pGenerator, const std::string& strName, float fValue);
        // The trunk's property.
        bool SetTrunk(const std::string& strName, float fValue) { return Set(m_pTrunk, strName, fValue); }
        // Stands the trunk up and lets branches and twigs leave their parents at 45 degrees with an absolute
        // radius of 0.6, so that the tree shows its whole shape in a view (pictures, the draw benchmark).
        void SpreadForViewing();
        // Shapes the recipe as a tree a user recognises, the shape of the bundled samples: the trunk stands up
        // (+Z) on the root's centre; branches leave it at c_fTreeStartAngle between 30 % and 90 % of its length,
        // short of its thin tip (where the length-to-radius kill ratio would remove them), 4 units plus 30 % of
        // the trunk's length long; twigs leave the branches alike; leaves sit on the outer 80 % of the branches
        // (or twigs).
        void ShapeAsTree();
        // Closes the ends of the trunk, the branches and the twigs as bark closes a grown tip: each one's radius
        // falls to fTipRadius of its start radius at the tip (not to a point), and a cap generator below it
        // ("Generation:Shared:Extend parent" "Any", one cap per end, not displaced) closes the open end ring.
        // Answers the cap generators in that order (trunk, branches, twigs; none for a missing level).
        std::vector<CGenerator*> CloseTips(float fTipRadius);
        // The start angle of ShapeAsTree's and SpreadForViewing's branches and twigs, a fraction of 180
        // degrees: 45 degrees.
        static constexpr float c_fTreeStartAngle = 0.25f;
        // Adds a library material with the UV areas and appends it to the generator's "Materials:Branch" list
        // (into its empty first entry when it has one), every one of its areas a candidate tile. Answers the
        // material's id; the list's name goes to GetErrors when the generator has none.
        int32_t AddBranchMaterial(CGenerator* pGenerator, const std::string& strName,
                                  const std::vector<SUVArea>& vecAreas);
        // Appends the library material nId to the branch generator's "Materials:Branch" list (into its empty first
        // entry when it has one), every one of its areas a candidate tile; false (and the list's name in
        // GetErrors) when the generator has no such list.
        bool UseBranchMaterial(CGenerator* pGenerator, int32_t nId);
        // Adds a library mesh (no files) and makes it the Geometry of the first entry (made when the list is
        // empty) of the generator's material list strList, a list with a Geometry column; that entry's Material
        // becomes nMaterialId. Answers the mesh's id; the list's name goes to GetErrors when the generator has
        // no such list.
        int32_t UseLibraryMesh(CGenerator* pGenerator, const std::string& strList, const std::string& strMesh,
                               int32_t nMaterialId);
        // Adds a library material whose cut-out mesh is nCutoutMesh (-1: none) and makes it the one row of the
        // generator's "Leaves:Type" list. Answers the material's id; "Leaves:Type" goes to GetErrors when the
        // generator has no such list.
        int32_t UseLeafMaterial(CGenerator* pGenerator, const std::string& strMaterial, int32_t nCutoutMesh);
        // Adds a library mask (no picture) and a "Generation:Masks" entry of the generator that chooses it.
        // Answers the mask's id; "Generation:Masks" goes to GetErrors when the generator has no mask list.
        int32_t UseLibraryMask(CGenerator* pGenerator, const std::string& strMask);

        // Computes the tree as the batch export does (ComputeSynchronously), then CountOutput.
        void ComputeSynchronously();
        // Counts what the export takes of the computed tree (below) and takes the model's box.
        void CountOutput();
        // Computes through the model's plain compute; answers the trunk's branch node when there is exactly one.
        CBranchNode* ComputeTrunk();
        // The generator's nodes that are branch nodes, in node order.
        static std::vector<CBranchNode*> BranchNodes(const CGenerator& generator);
        // The generator's one node as a T; null when it has none, several, or one of another type.
        template <class T>
        static T* OnlyNode(const CGenerator* pGenerator)
        {
            return pGenerator != nullptr && pGenerator->m_vecNodes.size() == 1
                       ? dynamic_cast<T*>(pGenerator->m_vecNodes.front())
                       : nullptr;
        }
        // A generator of the node template szTemplate below pParent at level nLevel, with Classic placement of
        // nCount per parent when nCount > 0 (fronds on the trunk, say).
        CGenerator* AddChildGenerator(const char* szTemplate, CGenerator* pParent, int nLevel, int nCount)
        {
            return AddGenerator(szTemplate, pParent, nLevel, nCount);
        }

        CTreeModel& Model() { return m_model; }
        CGenerator* Trunk() const { return m_pTrunk; }
        CGenerator* Branches() const { return m_pBranches; }
        CGenerator* Twigs() const { return m_pTwigs; }
        CGenerator* Leaves() const { return m_pLeaves; }
        const SSampleTreeRecipe& Recipe() const { return m_sRecipe; }
        // Property names the set-up did not find; empty when the tree is as the recipe says.
        const std::vector<std::string>& GetErrors() const { return m_vecErrors; }

        // After ComputeSynchronously: the model's box, and the vertices and triangles of every skin the export
        // takes at level of detail 0.
        OxaBox GetBox() const { return m_box; }
        size_t GetOutputVertexCount() const { return m_nOutputVertices; }
        size_t GetOutputTriangleCount() const { return m_nOutputTriangles; }
        // Those skins, each once, in the order the export collects them.
        const std::vector<CSkin*>& GetOutputSkins() const { return m_vecOutputSkins; }

        // Exports the computed tree to a file as the export driver does (geometry collected from the model with
        // its material table, prepared by the export manager, written by the exporter of the file's extension).
        // With pDigest, the prepared batches' digest (DigestTreeGeometryBatches) goes there. The export options
        // are the defaults, or the given ones.
        bool Export(const std::string& strPath, uint64_t* pDigest = nullptr);
        bool Export(const std::string& strPath, const SExportSettings& sSettings, uint64_t* pDigest = nullptr);

    private:
        CSampleTreeKit(const SSampleTreeRecipe& sRecipe, CTreeModel* pModel);
        // The trunk grows up from the ground plane; branches and twigs leave their parents at c_fTreeStartAngle.
        void StandUp();
        CGenerator* AddGenerator(const char* szTemplate, CGenerator* pParent, int nLevel, int nCount);

        CGenerator::TimeSource m_pfnPreviousTime = nullptr;
        CGenerator::WallClock m_pfnPreviousWallClock = nullptr;
        SSampleTreeRecipe m_sRecipe;
        std::unique_ptr<CTreeModel> m_pOwnModel; // empty when the tree is built in the caller's model
        CTreeModel& m_model;
        CGenerator* m_pTrunk = nullptr;
        CGenerator* m_pBranches = nullptr;
        CGenerator* m_pTwigs = nullptr;
        CGenerator* m_pLeaves = nullptr;
        std::vector<std::string> m_vecErrors;
        OxaBox m_box;
        size_t m_nOutputVertices = 0;
        size_t m_nOutputTriangles = 0;
        std::vector<CSkin*> m_vecOutputSkins;
};

// Builds the recipe's tree in a new document, lets fnAdjust change it (when given) and saves it with
// CTreeDocument::SaveModelFile. False, with what went wrong in the error text, when the set-up missed a name or
// the file was not written. The host (g_pSysApp) is the caller's.
bool WriteSampleTreeModelFile(const SSampleTreeRecipe& sRecipe, const std::string& strPath, std::string& strError,
                              const std::function<void(CSampleTreeKit&)>& fnAdjust = {});
// Shapes a kit of the Spine recipe as the spine model of the spine export and journey tests: the spine stands up
// on the root's centre, 12 units long, unbroken and unforked, with its end cap and three fronds round its upper
// part, cut into three bones.
void ShapeSpineWithFronds(CSampleTreeKit& kit);
// That model written as a model file; false with the reason in strError.
bool WriteSpineFrondModelFile(const std::string& strPath, std::string& strError);

// A standing trunk of radius 1 with 16 radial segments, a Base generator computed after it with a short thin
// branch on each of its nodes, and a disk projector of radius 0.5 at (5, 0, 3) whose local -Z points along
// world -X, aimed at the trunk and feeding the Base generator (ten rays).
struct SProjectedTrunk
{
        CGenerator* m_pBase = nullptr;
        CGenerator* m_pSprigs = nullptr;
        CProjector* m_pProjector = nullptr;
};
SProjectedTrunk ShapeProjectedTrunk(CSampleTreeKit& kit);
// That model written as a model file; false with the reason in strError.
bool WriteProjectedTrunkModelFile(const std::string& strPath, std::string& strError);

// The branch nodes of a generator that hold a valid position, in the generator's order (none for null).
std::vector<CBranchNode*> PlacedBranchNodes(const CGenerator* pGenerator);
// The model's first generator of that name (the bundled samples name theirs "Trunk", "Branches", "Leaves");
// null when there is none.
const CGenerator* FindNamedGenerator(const CTreeModel& model, const std::string& strName);

// Exports any computed model as CSampleTreeKit::Export exports the kit's.
bool ExportComputedModel(CTreeModel& model, const std::string& strPath, const SExportSettings& sSettings,
                         uint64_t* pDigest = nullptr);

// A digest of a batch tree: every batch's name, type, counts and bounds, its vertex records (but the owner
// pointer), points, faces and triangles by material, its children in order. Equal trees give equal digests
// in any process.
uint64_t DigestTreeGeometryBatches(const STreeGeometryBatch& batch);
// FNV-1a of a file's bytes; 0 for a file that cannot be read.
uint64_t HashFileBytes(const std::string& strPath);
