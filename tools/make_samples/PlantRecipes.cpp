#include "PlantRecipes.h"

#include "CappedTrunk.h"
#include "DecalTrunk.h"
#include "FinnedTrunk.h"
#include "KnottedTrunk.h"
#include "MeshDetailTrunk.h"
#include "StitchedTrunk.h"
#include "SubDivTree.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <QDir>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace
{
using TSettings = std::initializer_list<std::pair<const char*, float>>;

void SetAll(CSampleTreeKit& kit, CGenerator* pGenerator, TSettings settings)
{
    for (const auto& [szName, fValue] : settings)
        kit.Set(pGenerator, szName, fValue);
}

// The picture's path in the bundled textures folder (the model stores it relative to itself).
std::string TexturePath(const QString& strFolder, const char* szFile)
{
    return QDir(strFolder).filePath(QStringLiteral("samples/textures/") + QString::fromUtf8(szFile)).toStdString();
}

// The material's colour map (and its alpha as the opacity, or a normal map) from the bundled pictures.
void MapMaterial(CSampleTreeKit& kit, int32_t nMaterial, const QString& strFolder, const char* szColor,
                 const char* szNormal, bool bAlpha)
{
    CAssets::SMaterial* pMaterial = kit.Model().GetAssets().FindMaterial(nMaterial);
    if (pMaterial == nullptr)
        return;
    const std::string strColor = TexturePath(strFolder, szColor);
    pMaterial->Maps[eChannelColor].ResetToFile(eChannelColor, strColor);
    if (bAlpha)
    {
        pMaterial->Maps[eChannelOpacity].ResetToFile(eChannelOpacity, strColor);
        pMaterial->Maps[eChannelOpacity].TexSource = 4; // the picture's alpha
        pMaterial->TwoSided = true;
    }
    if (szNormal != nullptr)
        pMaterial->Maps[eChannelNormal].ResetToFile(eChannelNormal, TexturePath(strFolder, szNormal));
}

// A new library material as the first entry's material of one of the generator's material lists.
int32_t UseListMaterial(CSampleTreeKit& kit, CGenerator* pGenerator, const char* szList, const char* szMaterial)
{
    std::string strName = szMaterial;
    CAssets& assets = kit.Model().GetAssets();
    const int32_t nId = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))].ID;
    auto* pList = pGenerator != nullptr ? dynamic_cast<OxaMultiProperty*>(pGenerator->FindProperty(szList)) : nullptr;
    if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
    {
        std::fprintf(stderr, "make_samples: no material list %s\n", szList);
        return -1;
    }
    kit.Model().RefreshMaterialReferences(true, true);
    pList->GetChildProperty(0, 0)->SetClampedInt(nId);
    return nId;
}

// An existing library material as the first entry's material of one of the generator's material lists.
void SetListMaterial(CGenerator* pGenerator, const char* szList, int32_t nId)
{
    auto* pList = pGenerator != nullptr ? dynamic_cast<OxaMultiProperty*>(pGenerator->FindProperty(szList)) : nullptr;
    if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
    {
        std::fprintf(stderr, "make_samples: no material list %s\n", szList);
        return;
    }
    pList->GetChildProperty(0, 0)->SetClampedInt(nId);
}

// The bark of a branch generator: a library material on its "Materials:Branch" list with the colour and normal
// pictures of one kind of bark.
int32_t UseBark(CSampleTreeKit& kit, CGenerator* pGenerator, const QString& strFolder, const char* szName,
                const char* szColor, const char* szNormal)
{
    const int32_t nId = kit.AddBranchMaterial(pGenerator, szName, {});
    MapMaterial(kit, nId, strFolder, szColor, szNormal, false);
    return nId;
}

// The leaf pictures on the leaf generator's "Leaves:Type" row.
void UseLeafPicture(CSampleTreeKit& kit, CGenerator* pLeaves, const QString& strFolder, const char* szName,
                    const char* szPicture)
{
    MapMaterial(kit, kit.UseLeafMaterial(pLeaves, szName, -1), strFolder, szPicture, nullptr, true);
}

// A curve over the position on the parent, from fBase at its start to fTip at its end (the value scales it).
void SetAlongParent(CGenerator* pGenerator, const char* szName, float fBase, float fTip)
{
    auto* pCurve = pGenerator != nullptr ? dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szName)) : nullptr;
    if (pCurve == nullptr)
        return;
    pCurve->ResizeParentSplines(1);
    OxaBezierSpline& spline = pCurve->m_vecParentSplines[0];
    spline.Reset();
    spline.AddControlPoint(OxaVec2(0.0f, fBase), OxaVec2(1.0f, 0.0f), 0.0f);
    spline.AddControlPoint(OxaVec2(1.0f, fTip), OxaVec2(1.0f, 0.0f), 0.0f);
    pCurve->NotifyValuesChanged();
}

// The trunk's and branches' radius ends at a ring (no point) so that their tips close with caps.
void KeepRadiusToTip(CGenerator* pGenerator, const char* szName)
{
    auto* pCurve = pGenerator != nullptr ? dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szName)) : nullptr;
    if (pCurve == nullptr)
        return;
    pCurve->AllocateProfileSpline();
    OxaBezierSpline& spline = *pCurve->GetProfileSpline();
    spline.Reset();
    spline.AddControlPoint(OxaVec2(0.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    spline.AddControlPoint(OxaVec2(1.0f, 0.35f), OxaVec2(1.0f, 0.0f), 0.0f);
    pCurve->NotifyValuesChanged();
}

bool Report(CSampleTreeKit& kit, const char* szPlant)
{
    // The wind moves every part of the plant that takes wind, in every wind mode (a new generator keeps it off).
    for (CGenerator* pGenerator : kit.Model().m_vecGenerators)
        for (const char* szName : {"Wind:Apply", "Wind:VFX:Apply", "Wind:Games:Apply", "Wind:Legacy UE4/Zelmo:Apply",
                                   "Wind:Lumberyard:Apply"})
            if (pGenerator != nullptr && pGenerator->FindProperty(szName) != nullptr)
                kit.Set(pGenerator, szName, 1.0f);
    for (const std::string& strName : kit.GetErrors())
        std::fprintf(stderr, "make_samples: %s: not found: %s\n", szPlant, strName.c_str());
    return kit.GetErrors().empty();
}

// A tall broadleaf: a trunk carrying three knots, branches in three levels (some broken off and capped), broad
// leaves on the twigs.
bool ShapeBroadleaf(CSampleTreeKit& kit, const QString& strFolder)
{
    kit.ShapeAsTree();
    SetAll(kit, kit.Trunk(), {{"Spine:Length:Absolute", 16.0f}, {"Skin:Radius:Absolute", 0.9f},
                              {"Segments:Radial:Absolute", 10.0f}, {"Segments:Length:Absolute", 12.0f}});
    SetAll(kit, kit.Branches(), {{"Generation:First", 0.4f}, {"Generation:Last", 0.95f},
                                 {"Spine:Length:Absolute", 7.0f}, {"Spine:Length:+ % of parent", 0.0f},
                                 {"Spine:Orientation:Start angle", 0.22f}, {"Spine:Shape:Gravity", 0.1f},
                                 {"Segments:Radial:Absolute", 6.0f}, {"Segments:Length:Absolute", 8.0f}});
    SetAlongParent(kit.Branches(), "Spine:Length:Absolute", 1.0f, 0.55f);
    SetAll(kit, kit.Twigs(), {{"Generation:First", 0.3f}, {"Generation:Last", 0.9f}, {"Spine:Length:Absolute", 2.0f},
                              {"Spine:Length:+ % of parent", 0.0f}, {"Spine:Orientation:Start angle", 0.25f},
                              {"Skin:Radius:Absolute", 0.06f}, {"Skin:Radius:+ % of parent", 0.0f}});
    SetAll(kit, kit.Leaves(), {{"Leaves:Size", 0.9f}});
    UseBark(kit, kit.Trunk(), strFolder, "Bark", "bark_rough.png", "bark_rough_normal.png");
    UseBark(kit, kit.Branches(), strFolder, "Branch bark", "bark_rough.png", "bark_rough_normal.png");
    UseLeafPicture(kit, kit.Leaves(), strFolder, "Leaf", "leaf_broad.png");
    // The branches end in a ring (cut), closed by a cap.
    KeepRadiusToTip(kit.Branches(), "Skin:Radius:Absolute");
    if (CGenerator* pCaps = kit.AddChildGenerator("Cap", kit.Branches(), 3, 0))
    {
        pCaps->SetName("Caps");
        SetAll(kit, pCaps, {{"Generation:Shared:Extend parent", 1.0f}, {"Generation:Shared:Extend parent:Count", 1.0f},
                            {"Displacement:Amount", 0.0f}});
    }
    if (CGenerator* pKnots = kit.AddChildGenerator("Knot", kit.Trunk(), 2, 3))
    {
        pKnots->SetName("Knots");
        SetAll(kit, pKnots, {{"Generation:First", 0.1f}, {"Generation:Last", 0.35f}});
    }
    return Report(kit, "broadleaf");
}

// A birch: a slender pale trunk with dark bands, thin branches hanging from it and many small batched leaves.
bool ShapeBirch(CSampleTreeKit& kit, const QString& strFolder)
{
    kit.ShapeAsTree();
    SetAll(kit, kit.Trunk(), {{"Spine:Length:Absolute", 22.0f}, {"Skin:Radius:Absolute", 0.45f},
                              {"Segments:Radial:Absolute", 8.0f}, {"Segments:Length:Absolute", 12.0f}});
    SetAll(kit, kit.Branches(), {{"Generation:First", 0.3f}, {"Generation:Last", 0.97f},
                                 {"Spine:Length:Absolute", 6.0f}, {"Spine:Length:+ % of parent", 0.0f},
                                 {"Skin:Radius:Absolute", 0.1f}, {"Skin:Radius:+ % of parent", 0.0f},
                                 {"Spine:Orientation:Start angle", 0.3f}, {"Spine:Shape:Gravity", 0.6f},
                                 {"Segments:Radial:Absolute", 4.0f}, {"Segments:Length:Absolute", 8.0f}});
    SetAlongParent(kit.Branches(), "Spine:Length:Absolute", 1.0f, 0.4f);
    SetAll(kit, kit.Leaves(), {{"Leaves:Size", 0.7f}, {"Generation:First", 0.1f}});
    UseBark(kit, kit.Trunk(), strFolder, "Pale bark", "bark_pale.png", "bark_pale_normal.png");
    UseBark(kit, kit.Branches(), strFolder, "Twig bark", "bark_rough.png", "bark_rough_normal.png");
    UseLeafPicture(kit, kit.Leaves(), strFolder, "Leaf", "leaf_broad.png");
    return Report(kit, "birch");
}

// A conifer: a straight trunk with whorls of branches, longest at the bottom, covered in needle cards.
bool ShapeConifer(CSampleTreeKit& kit, const QString& strFolder)
{
    kit.ShapeAsTree();
    SetAll(kit, kit.Trunk(), {{"Spine:Length:Absolute", 24.0f}, {"Skin:Radius:Absolute", 0.6f},
                              {"Segments:Radial:Absolute", 8.0f}, {"Segments:Length:Absolute", 12.0f}});
    SetAll(kit, kit.Branches(), {{"Generation:First", 0.15f}, {"Generation:Last", 0.95f},
                                 {"Generation:Steps:Enabled", 1.0f}, {"Generation:Steps:Number", 10.0f},
                                 {"Spine:Length:Absolute", 8.0f}, {"Spine:Length:+ % of parent", 0.0f},
                                 {"Skin:Radius:Absolute", 0.15f}, {"Skin:Radius:+ % of parent", 0.0f},
                                 {"Spine:Orientation:Start angle", 0.4f}, {"Spine:Shape:Gravity", 0.15f},
                                 {"Segments:Radial:Absolute", 4.0f}, {"Segments:Length:Absolute", 6.0f}});
    SetAlongParent(kit.Branches(), "Spine:Length:Absolute", 1.0f, 0.12f);
    SetAll(kit, kit.Leaves(), {{"Leaves:Size", 1.6f}, {"Generation:First", 0.05f}});
    UseBark(kit, kit.Trunk(), strFolder, "Bark", "bark_rough.png", "bark_rough_normal.png");
    UseBark(kit, kit.Branches(), strFolder, "Branch bark", "bark_rough.png", "bark_rough_normal.png");
    UseLeafPicture(kit, kit.Leaves(), strFolder, "Needles", "needles.png");
    return Report(kit, "conifer");
}

// A palm: a tall bare trunk, slightly leaning, with a crown of frond stalks at its top drooping under their
// weight, each carrying a frond of leaflets along its length.
bool ShapePalm(CSampleTreeKit& kit, const QString& strFolder)
{
    kit.ShapeAsTree();
    SetAll(kit, kit.Trunk(), {{"Spine:Length:Absolute", 16.0f}, {"Skin:Radius:Absolute", 0.45f},
                              {"Spine:Orientation:Start angle", 0.48f}, {"Segments:Radial:Absolute", 10.0f},
                              {"Segments:Length:Absolute", 12.0f}});
    KeepRadiusToTip(kit.Trunk(), "Skin:Radius:Absolute");
    // The stalks: all from the trunk's top, leaning out and bent down by gravity.
    SetAll(kit, kit.Branches(), {{"Generation:First", 0.97f}, {"Generation:Last", 1.0f},
                                 {"Spine:Length:Absolute", 6.0f}, {"Spine:Length:+ % of parent", 0.0f},
                                 {"Skin:Radius:Absolute", 0.06f}, {"Skin:Radius:+ % of parent", 0.0f},
                                 {"Spine:Orientation:Start angle", 0.3f}, {"Spine:Shape:Gravity", 0.12f},
                                 {"Segments:Radial:Absolute", 4.0f}, {"Segments:Length:Absolute", 10.0f}});
    UseBark(kit, kit.Trunk(), strFolder, "Palm bark", "bark_rough.png", "bark_rough_normal.png");
    UseBark(kit, kit.Branches(), strFolder, "Stalk bark", "bark_rough.png", "bark_rough_normal.png");
    CGenerator* pFronds = kit.AddChildGenerator("Frond", kit.Branches(), 3, 1);
    if (pFronds == nullptr)
        return Report(kit, "palm");
    pFronds->SetName("Fronds");
    SetAll(kit, pFronds, {{"Shape:Boundary:Start", 0.1f}, {"Shape:Boundary:End", 1.0f},
                          {"Shape:Scale:Width", 0.5f}, {"Shape:Fold", 0.3f}, {"Segments:Accuracy", 60.0f},
                          {"Segments:Width:Absolute", 2.0f}, {"Material:Two sided", 1.0f}});
    const int32_t nFrond = UseListMaterial(kit, pFronds, "Material:Frond", "Palm frond");
    MapMaterial(kit, nFrond, strFolder, "palm_leaflet.png", nullptr, true);
    return Report(kit, "palm");
}

// A shrub: many stems from the ground, side shoots flooding them, dense leaves.
bool ShapeShrub(CSampleTreeKit& kit, const QString& strFolder)
{
    kit.ShapeAsTree();
    // Nine stems spread over the root's area, leaning out.
    SetAll(kit, kit.Trunk(), {{"Generation:Mode", 0.0f}, {"Generation:Style", 0.0f}, {"Generation:Frequency", 9.0f},
                              {"Generation:First", 0.0f}, {"Generation:Last", 0.25f},
                              {"Spine:Orientation:Start angle", 0.45f}, {"Spine:Length:Absolute", 8.0f},
                              {"Skin:Radius:Absolute", 0.2f}, {"Segments:Radial:Absolute", 6.0f},
                              {"Segments:Length:Absolute", 8.0f}});
    // Side shoots by Flood placement.
    SetAll(kit, kit.Branches(), {{"Generation:Mode", 8.0f}, {"Generation:Flood:Absolute", 6.0f},
                                 {"Generation:First", 0.2f}, {"Generation:Last", 0.95f},
                                 {"Spine:Length:Absolute", 2.5f}, {"Spine:Length:+ % of parent", 0.0f},
                                 {"Skin:Radius:Absolute", 0.06f}, {"Skin:Radius:+ % of parent", 0.0f},
                                 {"Segments:Radial:Absolute", 4.0f}, {"Segments:Length:Absolute", 4.0f}});
    SetAll(kit, kit.Leaves(), {{"Leaves:Size", 0.6f}, {"Generation:First", 0.05f}});
    UseBark(kit, kit.Trunk(), strFolder, "Bark", "bark_rough.png", "bark_rough_normal.png");
    UseBark(kit, kit.Branches(), strFolder, "Shoot bark", "bark_rough.png", "bark_rough_normal.png");
    UseLeafPicture(kit, kit.Leaves(), strFolder, "Leaf", "leaf_broad.png");
    return Report(kit, "shrub");
}

// Where the showcase's SubDiv trunk stands on the root's area (0 its centre, 1 its rim).
constexpr float c_fShowcaseSubDivPlace = 0.9f;

// The showcase: a bark trunk with buttress fins at its foot, a decal and mesh details on its bark and a branch
// joined to it by a stitch; beside it a young SubDiv trunk with a SubDiv limb grows from a cage.
bool ShapeShowcase(CSampleTreeKit& kit, const QString& strFolder)
{
    // The bark trunk stands on the root's centre, so that the SubDiv trunk can stand clear of it.
    SetAll(kit, kit.Trunk(), {{"Generation:First", 0.0f}, {"Generation:Last", 0.0f}});
    // A Wrap stitch (style 0) that seals the joint halfway.
    const SStitchedTrunk sStitched = AddTrunkStitch(kit, 0, 0.5f);
    if (sStitched.m_pStitches != nullptr)
    {
        sStitched.m_pStitches->SetName("Stitch");
        sStitched.m_pChildren->SetName("Stitched branch");
        SetAll(kit, sStitched.m_pChildren, {{"Spine:Orientation:Start angle", 0.25f}, {"Spine:Length:Absolute", 8.0f},
                                            {"Skin:Radius:Absolute", 0.35f}});
        UseBark(kit, sStitched.m_pChildren, strFolder, "Branch bark", "bark_rough.png", "bark_rough_normal.png");
        // The branch ends in a ring closed by a cap, as a cut branch does.
        KeepRadiusToTip(sStitched.m_pChildren, "Skin:Radius:Absolute");
        if (CGenerator* pCaps = kit.AddChildGenerator("Cap", sStitched.m_pChildren, 4, 0))
        {
            pCaps->SetName("Cap");
            SetAll(kit, pCaps, {{"Generation:Shared:Extend parent", 1.0f},
                                {"Generation:Shared:Extend parent:Count", 1.0f}, {"Displacement:Amount", 0.0f}});
        }
    }
    if (CGenerator* pFins = AddTrunkFins(kit, 5, c_fFileFinSize, c_fFileFinStartAngle))
        pFins->SetName("Fins");
    if (CGenerator* pDecals = AddTrunkDecals(kit, 1, 0.6f))
        pDecals->SetName("Decal");
    if (CGenerator* pDetails = AddTrunkMeshDetails(kit, 4, 0.4f))
        pDetails->SetName("Mesh details");
    const SSubDivTree sSubDiv = AddSubDivTree(kit);
    kit.Trunk()->SetHidden(false);
    if (sSubDiv.m_pTrunks != nullptr)
    {
        sSubDiv.m_pCages->SetName("Cage");
        sSubDiv.m_pTrunks->SetName("SubDiv trunk");
        sSubDiv.m_pChildren->SetName("SubDiv limb");
        kit.Set(sSubDiv.m_pTrunks, "Spine:Length", 14.0f);
        kit.Set(sSubDiv.m_pTrunks, "Branch:Absolute radius", 0.7f);
        kit.Set(sSubDiv.m_pChildren, "Branch:Absolute radius", 0.3f);
        kit.Set(sSubDiv.m_pChildren, "Spine:Length", 5.0f);
        // The SubDiv trunk stands out on the root's area (its cage hands it the root's frames), beside the bark
        // trunk, not inside it, and on the side away from the stitched branch.
        SetAll(kit, sSubDiv.m_pTrunks, {{"Generation:First", c_fShowcaseSubDivPlace},
                                        {"Generation:Last", c_fShowcaseSubDivPlace},
                                        {"Generation:Shared:Rotation", 0.5f}});
        const int32_t nSubDivBark = UseListMaterial(kit, sSubDiv.m_pTrunks, "Materials:Branch", "SubDiv bark");
        MapMaterial(kit, nSubDivBark, strFolder, "bark_rough.png", "bark_rough_normal.png", false);
        SetListMaterial(sSubDiv.m_pChildren, "Materials:Branch", nSubDivBark);
    }
    UseBark(kit, kit.Trunk(), strFolder, "Bark", "bark_rough.png", "bark_rough_normal.png");
    return Report(kit, "showcase");
}
} // namespace

const std::vector<SPlantSample>& PlantSamples()
{
    static const std::vector<SPlantSample> s_vecPlants = {
        {"samples/birch.gvm", {"birch", 24, 0, 60, "Branch", "BatchedLeaf"}, &ShapeBirch},
        {"samples/broadleaf.gvm", {"broadleaf", 9, 6, 8, "Branch", "Leaf Mesh"}, &ShapeBroadleaf},
        {"samples/conifer.gvm", {"conifer", 40, 0, 14, "Branch", "Leaf Mesh"}, &ShapeConifer},
        {"samples/palm.gvm", {"palm", 14, 0, 0}, &ShapePalm},
        {"samples/showcase.gvm", {"showcase", 0, 0, 0}, &ShapeShowcase},
        {"samples/shrub.gvm", {"shrub", 1, 0, 10, "Branch", "Leaf Mesh"}, &ShapeShrub},
    };
    return s_vecPlants;
}
