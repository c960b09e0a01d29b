/*
 * Builds and maintains a generator: its ten generation modes, its properties, the nodes it has
 * produced and the state of its collapse animation. The template node supplies the property
 * records and answers questions about the node type, so many methods branch on whether there is
 * one. Construction follows a fixed order: modes, generation properties, record properties,
 * defaults, then one change pass. Created record properties are stored by record number, parallel
 * to the records, and not in creation order. Removing a node leaves an empty slot that is closed
 * later, so loops over the node lists have to skip null entries.
 */
#include "generators/Generator.h"

#include "forces/ForceObject.h"
#include "generators/ChildPlacement.h"
#include "generators/GenAlgAbsoluteNumber.h"
#include "generators/GenAlgAbsoluteSteps.h"
#include "generators/GenAlgBifurcation.h"
#include "generators/GenAlgClassic.h"
#include "generators/GenAlgInterval.h"
#include "generators/GenAlgParent.h"
#include "generators/GenAlgPhyllotaxy.h"
#include "model/TreeModel.h"
#include "nodes/core/LodBasis.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CurveDefaults.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <omp.h>
#include <pugixml.hpp>

// The index at which a node was last removed. It is static and thus shared by all generators, so
// RemoveFromList checks it against the list at hand before using it.
uint32_t CGenerator::s_uiRemovalHint = 0;

namespace
{
using E = CSplineProperty::EOption;

int64_t GeneratorSystemTime()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// The clock behind the default seeds and the srand call. SetTimeSource replaces a null with the
// system clock, so the pointer can be called without a check.
CGenerator::TimeSource g_pfnGeneratorTime = &GeneratorSystemTime;

// A time-seeded default: a table entry scaled to the positive integers.
int TimeSeededValue(unsigned uiIndex)
{
    // An entry of 0.5 becomes 1073741824. Entries have to stay below 1, because 2147483648 itself
    // does not fit into an int.
    return static_cast<int>(RandomTable[uiIndex] * 2147483648.0);
}

constexpr const char* c_szNoTemplateError =
    "<error>[INTERNAL ERROR - '%s']No template node, computing for this generator disabled.\n";

// Curve settings of the generator's own curves after the default pass.
constexpr uint32_t c_uiCurveKinds = E::eOptionHasParentCurves | E::eOptionHasProfile;
constexpr uint32_t c_uiClamps = E::eOptionClampInput | E::eOptionClampProfile;

// The base of most settings here: parent curves on, profile off, parent curve flat at 1. Callers
// add their own option bits, and the fields not named keep the defaults of SCurveDefaults.
SCurveDefaults ParentCurve(uint32_t uiSet, uint32_t uiClear, float fValue, float fVariance)
{
    return {.m_uiSet = E::eOptionHasParentCurves | uiSet,
            .m_uiClear = E::eOptionHasProfile | uiClear,
            .m_fValue = fValue,
            .m_fVariance = fVariance,
            .m_fParentFlat = 1.0f};
}

// "Generation:First" and "Generation:Last".
SCurveDefaults BoundaryCurve(float fValue)
{
    return ParentCurve(E::eOptionClampProfile | E::eOptionHasVariance | E::eOptionParentLevelShift,
                       E::eOptionClampInput | E::eOptionProfileIsDistribution | E::eOptionWholeNumber, fValue, 0.0f);
}

// The shared rotation and position offsets.
SCurveDefaults OffsetCurve()
{
    SCurveDefaults s = ParentCurve(E::eOptionClampProfile | E::eOptionHasVariance,
                                   E::eOptionClampInput | E::eOptionProfileIsDistribution | E::eOptionWholeNumber,
                                   0.0f, 0.0f);
    s.m_fProfileFlat = 1.0f;
    return s;
}

// "Generation:Shared:Active" and "Generation:Resolution": a profile curve without value or variance.
SCurveDefaults ProfileOnlyCurve(float fProfile, float fMax)
{
    return {.m_uiSet = E::eOptionHasProfile | E::eOptionFlag16,
            .m_uiClear = E::eOptionHasParentCurves | c_uiClamps | E::eOptionWholeNumber | E::eOptionHasValue |
                         E::eOptionHasVariance,
            .m_fValue = 0.0f,
            .m_fMin = 0.0f,
            .m_fMax = fMax,
            .m_fProfileFlat = fProfile};
}

// The knockout amounts: a value on parent curves, within [0, 1].
SCurveDefaults KnockoutCurve(float fValue, float fVariance, bool bUnitRange)
{
    SCurveDefaults s = ParentCurve(E::eOptionHasValue, c_uiClamps | E::eOptionWholeNumber | E::eOptionHasVariance,
                                   fValue, fVariance);
    // Without the unit range the limits stay at the defaults of SCurveDefaults; the proximity
    // weight is set up that way.
    if (bUnitRange)
    {
        s.m_fMin = 0.0f;
        s.m_fMax = 1.0f;
    }
    return s;
}
} // namespace

// Returns the source used until now, so that a caller can put it back. The new one takes effect at
// the next reading of the clock; seeds that were already derived keep their values.
CGenerator::TimeSource CGenerator::SetTimeSource(TimeSource pfnTime)
{
    const TimeSource pfnPrevious = g_pfnGeneratorTime;
    g_pfnGeneratorTime = pfnTime != nullptr ? pfnTime : &GeneratorSystemTime;
    return pfnPrevious;
}

CGenerator::CGenerator(CTreeModel* pTreeModel, CNode* pTemplateNode)
    : m_pTemplateNode(pTemplateNode), m_pTreeModel(pTreeModel)
{
    // Read early because ApplyDefaults uses it to decide whether the size scalar gets variance and
    // parent curves.
    m_bIsRootType = m_pTemplateNode != nullptr && m_pTemplateNode->IsRootType();
    InitMessageCollector(&m_sMessageCollector);
    if (m_pTemplateNode != nullptr)
        SetName(m_pTemplateNode->GetDisplayName());
    // This reseeds the C library's generator for the whole process: constructing a generator
    // restarts the sequence that std::rand gives to other callers.
    std::srand(static_cast<unsigned>(g_pfnGeneratorTime()));

    m_pModeProperty = AddProperty("Generation:Mode", OxaProperty::eTypeInteger, true);
    if (m_pModeProperty != nullptr)
        m_pModeProperty->SetComboLists({"Classic", "Proportional", "Proportional steps", "Absolute", "Absolute steps",
                                        "Phyllotaxy", "Interval", "Bifurcation", "Flood", "Parent"},
                                       {});
    // The slot numbers have to match the entries of the mode list above, because the property's
    // value is used as the index: value 5 selects the phyllotaxy mode.
    m_apModes[0] = new CGenAlgClassic(this);
    m_apModes[1] = new CGenAlgProportional(this);
    m_apModes[2] = new CGenAlgProportionalSteps(this);
    m_apModes[3] = new CGenAlgAbsoluteNumber(this);
    m_apModes[4] = new CGenAlgAbsoluteSteps(this);
    m_apModes[5] = new CGenAlgPhyllotaxy(this);
    m_apModes[6] = new CGenAlgInterval(this);
    m_apModes[7] = new CGenAlgBifurcation(this);
    m_apModes[8] = new CGenAlgFlood(this);
    m_apModes[9] = new CGenAlgParent(this);
    // The generator's own curves, such as m_pFirst, are created further down, so a mode cannot
    // pick them up in BindProperties.
    for (CGenerationAlgorithm* pMode : m_apModes)
        pMode->BindProperties();
    m_pAnchorsProperty = AddProperty("Generation:Anchors", OxaProperty::eTypeInteger, true);
    if (m_pAnchorsProperty != nullptr)
        m_pAnchorsProperty->SetComboLists({"All anchors", "1", "2", "3", "4", "5"}, {});
    CreateGenerationProperties();
    // Without a template node the generator still gets its modes and generation properties, but
    // neither record properties nor seeds.
    if (m_pTemplateNode == nullptr)
        g_pSysApp->Print(c_szNoTemplateError, GetName().c_str());
    else
        CreateDerivedProperties();
    // The defaults are written into the properties, so this follows the creation of the last of
    // them.
    ApplyDefaults();
    // The defaults are the generator's starting state, not changes that delete or regenerate anything.
    m_bSettlingDefaults = true;
    RunChangePass();
    m_bSettlingDefaults = false;
}

// Modes and batched template belong to the generator and are deleted here. The produced nodes are
// not touched; Release removes them through ClearNodes.
CGenerator::~CGenerator()
{
    // A generator made later at this address must not find this one's level-of-detail basis.
    EraseLodBasis(this);
    DeleteVertexBuffers();
    for (CGenerationAlgorithm*& pMode : m_apModes)
    {
        delete pMode;
        pMode = nullptr;
    }
    delete m_pBatchedTemplate;
    m_pBatchedTemplate = nullptr;
}

// In the helpers the first string is the name the property is created and looked up under, the
// second the label shown for it. The two often differ, so changing a label leaves lookups alone
// while changing a name does not. A refused property stays null in its member, which is why later
// code checks these pointers.
void CGenerator::CreateGenerationProperties()
{
    const auto named = [](OxaProperty* pProperty, const char* szDisplayName) {
        if (pProperty != nullptr)
            pProperty->SetDisplayName(szDisplayName);
        return pProperty;
    };
    const auto curve = [this](const char* szName, const char* szDisplayName) {
        CSplineProperty* pCurve = AddSplineProperty(szName);
        if (pCurve != nullptr)
            pCurve->SetDisplayName(szDisplayName);
        return pCurve;
    };
    const auto combo = [this, &named](const char* szName, const char* szDisplayName,
                                      const std::vector<std::string>& vecItems) {
        OxaProperty* pProperty = named(AddProperty(szName, OxaProperty::eTypeInteger, true), szDisplayName);
        // An empty item list leaves a plain integer. Click place starts that way too and receives
        // its items with explicit values further down.
        if (pProperty != nullptr && !vecItems.empty())
            pProperty->SetComboLists(vecItems, {});
        return pProperty;
    };
    m_pFirst = curve("Generation:First", "Generation:Boundaries:First");
    m_pLast = curve("Generation:Last", "Generation:Boundaries:Last");
    m_pClip = curve("Generation:Shared:Boundaries:Clip", "Generation:Boundaries:Clip");
    m_pActive = curve("Generation:Shared:Active", "Generation:Common:Active");
    m_pPass = combo("Generation:Shared:Pass", "Generation:Common:Pass", {});
    m_pRotation = curve("Generation:Shared:Rotation", "Generation:Common:Rotation");
    m_pPosition = curve("Generation:Shared:Position", "Generation:Common:Position");
    m_pSink = curve("Generation:Sink", "Generation:Common:Sink");
    m_pPruning = curve("Generation:Pruning", "Generation:Common:Pruning");
    m_pExtendParent = combo("Generation:Shared:Extend parent", "Generation:Extend parent:Type",
                            {"None", "Any", "Split 1", "Split 2", "Skinny", "Fat", "Breaks only", "Bottom", "No breaks"});
    m_pExtendParentCount = curve("Generation:Shared:Extend parent:Count", "Generation:Extend parent:Count");
    m_pKnockout = curve("Generation:Knockout", "Generation:Knockout:Amount");
    m_pResolution = curve("Generation:Resolution", "Generation:Knockout:+ Resolution");
    // The double colon belongs to the name the property pane and rule scripts know.
    m_pProximityRange = curve("Generation:Shared:Knockout:Proximity:Range", "Generation::Knockout:Proximity:Range");
    m_pProximityWeight = curve("Generation:Shared:Knockout:Proximity:Weight", "Generation:Knockout:Proximity:Weight");
    m_pForceMeshInclude = named(AddProperty("Generation:Shared:Force Mesh Containers:Include",
                                            OxaProperty::eTypeString, true),
                                "Generation:Force Containers:Include");
    m_pForceMeshExclude = named(AddProperty("Generation:Shared:Force Mesh Containers:Exclude",
                                            OxaProperty::eTypeString, true),
                                "Generation:Force Containers:Exclude");
    m_pClickPlace = combo("Generation:Shared:Click place", "Generation:More:Click place", {});
    // The click rules read the entries' values. A new generator holds 0, which no entry shows: the choice is
    // left to the click (the group is picked then). 0 is listed as a value without an entry so that reading
    // keeps it instead of snapping it onto "Ready", which would offer every such generator to the next click.
    if (m_pClickPlace != nullptr)
        m_pClickPlace->SetComboLists({"Ready", "None", "Any", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
                                     {-3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0});
    // The order of the entries is fixed by GetMeshAlignmentDirection, which switches on the index:
    // 1 is the normal and 9 the world Z axis, while 0 gives no direction.
    m_pMeshAlignment = combo("Generation:Shared:Mesh alignment", "Generation:More:Mesh alignment",
                             {"None", "Normal", "Tangent", "Binormal", "Parent X", "Parent Y", "Parent Z", "World X",
                              "World Y", "World Z"});
    m_pSizeScalar = curve("Generation:Size scalar", "Generation:More:Size scalar");
    m_pMasks = new OxaMultiProperty("Generation:Masks", this, {":Masks %d"}, {OxaProperty::eTypeInteger}, true);
    // A refused object still belongs to this code and must be deleted. Resetting the pointer lets
    // later checks see that there are no masks.
    if (!InsertProperty(m_pMasks))
    {
        delete m_pMasks;
        m_pMasks = nullptr;
    }
    m_pAllowForces = named(AddProperty("Forces:Allow forces", OxaProperty::eTypeBoolean, true), "Forces:Forces:Allow");
}

// Creates the seed properties, either in full or in a short form without labels and without the
// style choice. It needs a template node and an m_vecSeedProperties already sized to the
// template's seed names, since the loop fills existing slots and adds none.
void CGenerator::AddRandomSeedBlock(bool bFull)
{
    m_pGenerationSeed = AddProperty("Random Seeds:Generation", OxaProperty::eTypeInteger, true);
    m_pForceSeed = AddProperty("Random Seeds:Forces", OxaProperty::eTypeInteger, true);
    const std::vector<std::string>& vecSeedNames = m_pTemplateNode->GetSeedNames();
    for (size_t j = 0; j < m_vecSeedProperties.size() && j < vecSeedNames.size(); ++j)
    {
        OxaProperty* pSeed = AddProperty(vecSeedNames[j], OxaProperty::eTypeInteger, true);
        // Stored even when null, so that index j keeps meaning the template's seed j.
        m_vecSeedProperties[j] = pSeed;
        if (pSeed == nullptr || !bFull)
            continue;
        const std::string strLabel = m_pTemplateNode->GetSeedDisplayName(static_cast<int>(j));
        if (!strLabel.empty())
            pSeed->SetDisplayName(strLabel);
    }
    m_pRandomizeAll = AddProperty("Random Seeds:Randomize all", OxaProperty::eTypeBoolean, true);
    if (!bFull)
        return;
    m_pSeedStyle = AddProperty("Random Seeds:Style", OxaProperty::eTypeInteger, true);
    if (m_pSeedStyle != nullptr)
        m_pSeedStyle->SetComboLists({"Legacy", "Optimal"}, {});
}

// Turns the template's records into properties. The order vector gives the sequence of creation,
// while results are filed under the record number. With the order 2, 0, 1 the first property
// created belongs to record 2 and goes into slot 2.
void CGenerator::CreateDerivedProperties()
{
    const size_t nSeeds = m_pTemplateNode->GetSeedNames().size();
    m_vecSeedProperties.assign(nSeeds, nullptr);
    m_vecSeedDirty.assign(nSeeds, 0);
    m_vecPropertyRecords = m_pTemplateNode->GetPropertyRecords();
    const std::vector<int>& vecOrder = m_pTemplateNode->GetPropertyOrder();
    // Leaves before anything is created, the seed block included. The derived list stays empty
    // then, which ApplyRecordDefaults copes with by bounding its loop with both sizes.
    if (vecOrder.size() != m_vecPropertyRecords.size())
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR - %s]Property order vector does not match property record vector - "
                         "no properties added.\n",
                         GetName().c_str());
        return;
    }
    m_vecDerivedProperties.assign(m_vecPropertyRecords.size(), nullptr);
    const int nSeedPosition = m_pTemplateNode->GetSeedBlockPosition();
    bool bSeedBlockAdded = false;
    for (size_t i = 0; i < vecOrder.size(); ++i)
    {
        // The seed block's place is a position in the order vector, not a record number.
        if (nSeedPosition == static_cast<int>(i))
        {
            AddRandomSeedBlock(true);
            bSeedBlockAdded = true;
        }
        const int r = vecOrder[i];
        // An order entry outside the records is skipped and its property is not created.
        if (r < 0 || static_cast<size_t>(r) >= m_vecPropertyRecords.size())
            continue;
        const SPropertyRecord& sRecord = m_vecPropertyRecords[static_cast<size_t>(r)];
        const SPropertyRecordFlags& f = sRecord.m_sFlags;
        OxaProperty* pProperty = nullptr;
        if (sRecord.IsCurve())
        {
            CSplineProperty* pCurve = AddSplineProperty(sRecord.m_strName);
            if (pCurve != nullptr)
            {
                pCurve->SetOption(E::eOptionNoVariance, f.m_bCurveAux);
                pCurve->SetOption(E::eOptionFlag19, f.m_bCurveOption19);
            }
            if (!sRecord.m_vecOptionTexts.empty())
                g_pSysApp->Print("<error>Property '%s' in generator '%s' requested enumeration names for a spline "
                                 "property.\n",
                                 sRecord.m_strName.c_str(), GetName().c_str());
            pProperty = pCurve;
        }
        else if (sRecord.IsMultiMaterial())
        {
            if (m_nFirstMultiMaterialRecord == 0)
                m_nFirstMultiMaterialRecord = r;
            std::vector<std::string> vecFormats;
            std::vector<int> vecTypes;
            // The columns come in the order geometry, material, mesh, weight, UV patch, with just
            // the flagged ones present besides material and weight. ApplyRecordDefaults lists its
            // child defaults by position, so a change here has to be made there as well.
            if (f.m_bGeometryColumn)
            {
                vecFormats.push_back(":%d:Geometry");
                vecTypes.push_back(OxaProperty::eTypeInteger);
            }
            vecFormats.push_back(":%d:Material");
            vecTypes.push_back(OxaProperty::eTypeInteger);
            if (f.m_bMeshColumn)
            {
                vecFormats.push_back(":%d:Mesh");
                vecTypes.push_back(OxaProperty::eTypeInteger);
            }
            vecFormats.push_back(":%d:Weight");
            vecTypes.push_back(OxaProperty::eTypeSpline);
            if (f.m_bUvPatchColumn)
            {
                vecFormats.push_back(":%d:UV patch");
                vecTypes.push_back(OxaProperty::eTypeUvPatch);
            }
            auto* pMulti = new OxaMultiProperty(sRecord.m_strName, this, vecFormats, vecTypes, true);
            // A refused multiproperty is deleted at once and its slot stays null.
            if (InsertProperty(pMulti))
                pProperty = pMulti;
            else
                delete pMulti;
        }
        else
        {
            pProperty = AddProperty(sRecord.m_strName, sRecord.m_eType, true);
            if (pProperty != nullptr && !sRecord.m_vecOptionTexts.empty())
            {
                // Item texts are accepted for integers alone. Their values are passed on when
                // there is one per text; otherwise an empty list is given, as for the mode choice,
                // whose values are the item positions.
                if (sRecord.m_eType != OxaProperty::eTypeInteger)
                    g_pSysApp->Print("<error>Property '%s' in generator '%s' requested enumeration names for a "
                                     "non-integer property.\n",
                                     sRecord.m_strName.c_str(), GetName().c_str());
                else
                    pProperty->SetComboLists(sRecord.m_vecOptionTexts,
                                             sRecord.m_vecOptionValues.size() == sRecord.m_vecOptionTexts.size()
                                                 ? sRecord.m_vecOptionValues
                                                 : std::vector<int>());
            }
        }
        // A failed creation leaves a null here, so the index still equals the record number and
        // readers of the list have to check.
        m_vecDerivedProperties[static_cast<size_t>(r)] = pProperty;
        if (pProperty != nullptr && !sRecord.m_strDisplayName.empty())
            pProperty->SetDisplayName(sRecord.m_strDisplayName);
    }
    // A seed position that the loop never met still yields the seeds, but in the short form
    // without labels and style.
    if (!bSeedBlockAdded)
        AddRandomSeedBlock(false);
}

void CGenerator::ApplyDefaults()
{
    SetIntegerDefault(m_pModeProperty, 0);
    // The cached index is set together with the property, since nothing has called
    // UpdateCurrentMode yet at this point of the construction.
    m_nCurrentMode = 0;
    for (CGenerationAlgorithm* pMode : m_apModes)
        pMode->ConfigureProperties();
    SetIntegerDefault(m_pAnchorsProperty, 0);
    // The clock is read once, so the seeds set in this pass derive from the same second even if
    // the pass crosses into the next one.
    const int64_t nTime = g_pfnGeneratorTime();
    const auto timeIndex = [nTime](int64_t nOffset) {
        // Taking the modulo twice keeps a negative time in range, and the result lies between 1
        // and 9999. A time of 20000 with offset 300 leaves the remainder 302 and gives 303.
        return static_cast<unsigned>(((nTime + nOffset) % 9999 + 9999) % 9999) + 1;
    };
    SetIntegerDefault(m_pForceSeed, TimeSeededValue(timeIndex(300)));

    ApplyCurveDefaults(m_pActive, ProfileOnlyCurve(1.0f, 1.0f));
    ApplyCurveDefaults(m_pFirst, BoundaryCurve(0.0f));
    ApplyCurveDefaults(m_pLast, BoundaryCurve(1.0f));
    ApplyCurveDefaults(m_pRotation, OffsetCurve());
    ApplyCurveDefaults(m_pPosition, OffsetCurve());
    SCurveDefaults sClip = ParentCurve(E::eOptionClampProfile | E::eOptionHasEnableToggle | E::eOptionParentLevelShift,
                                       E::eOptionEnabled | E::eOptionClampInput | E::eOptionHasVariance |
                                           E::eOptionProfileIsDistribution | E::eOptionWholeNumber |
                                           E::eOptionRebuildPaneOnEnable,
                                       0.025f, 0.0f);
    sClip.m_fProfileFlat = 1.0f;
    ApplyCurveDefaults(m_pClip, sClip);
    if (m_pPass != nullptr)
        m_pPass->SetClamp(1, 1073741823);
    ApplyCurveDefaults(m_pPruning, ParentCurve(E::eOptionFlag11,
                                               c_uiClamps | E::eOptionWholeNumber | E::eOptionHasValue |
                                                   E::eOptionHasVariance,
                                               1.0f, SCurveDefaults::c_fKeep));
    ApplyCurveDefaults(m_pKnockout, KnockoutCurve(0.0f, SCurveDefaults::c_fKeep, true));
    ApplyCurveDefaults(m_pResolution, ProfileOnlyCurve(0.0f, 1.0f));
    ApplyCurveDefaults(m_pProximityRange, KnockoutCurve(0.0f, SCurveDefaults::c_fKeep, true));
    ApplyCurveDefaults(m_pProximityWeight, KnockoutCurve(1.0f, 0.5f, false));
    SetIntegerDefault(m_pExtendParent, 0);
    SCurveDefaults sCount = ParentCurve(E::eOptionHasVariance | E::eOptionWholeNumber, 0, 1.0f, SCurveDefaults::c_fKeep);
    sCount.m_fMin = 1.0f;
    sCount.m_fMax = 1073741824.0f;
    ApplyCurveDefaults(m_pExtendParentCount, sCount);
    SetIntegerDefault(m_pClickPlace, 0);
    SCurveDefaults sSizeScalar =
        ParentCurve(E::eOptionHasVariance, c_uiClamps | E::eOptionWholeNumber, 1.0f, 0.0f);
    sSizeScalar.m_fMin = 0.0f;
    sSizeScalar.m_fMax = FLT_MAX;
    ApplyCurveDefaults(m_pSizeScalar, sSizeScalar);
    ApplyCurveDefaults(m_pSink, ParentCurve(E::eOptionHasVariance, c_uiClamps | E::eOptionWholeNumber, 0.0f, 0.0f));
    SetBooleanDefault(m_pAllowForces, true);
    SetIntegerDefault(m_pMeshAlignment, 0);

    // Generators made within the same second share their seeds: every seed derives from the time in seconds.
    unsigned k = static_cast<unsigned>(((nTime % 9999) + 9999) % 9999);
    for (OxaProperty* pSeed : m_vecSeedProperties)
    {
        // Successive seeds use neighbouring table entries, and 9999 is followed by 0. A time of
        // 20000 leaves the remainder 2, so the first seed takes entry 3 and the second entry 4.
        k = k + 1 > 9999 ? 0 : k + 1;
        SetIntegerDefault(pSeed, TimeSeededValue(k));
    }
    SetIntegerDefault(m_pGenerationSeed, TimeSeededValue(timeIndex(1000)));

    // Comes before the two size scalar lines below, so that these have the last word on that
    // curve's options.
    ApplyRecordDefaults();

    // The root's size scalar scales the whole tree: no variance and no parent curves.
    SetCurveOptions(m_pSizeScalar, E::eOptionHasVariance | E::eOptionHasParentCurves, !m_bIsRootType);
    SetCurveOptions(m_pSizeScalar, E::eOptionHasProfile, false);
}

// Writes the defaults of the template's records into the properties created from them. The kind is
// decided by the record and then checked against the property before a cast, because the two lists
// are tied together by index alone.
void CGenerator::ApplyRecordDefaults()
{
    for (size_t r = 0; r < m_vecPropertyRecords.size() && r < m_vecDerivedProperties.size(); ++r)
    {
        OxaProperty* p = m_vecDerivedProperties[r];
        const SPropertyRecord& sRecord = m_vecPropertyRecords[r];
        const SPropertyRecordFlags& f = sRecord.m_sFlags;
        if (p == nullptr)
            continue;
        p->SetSaved(f.m_bSaved);
        if (sRecord.IsCurve())
        {
            if (!p->IsSplineProperty())
                continue;
            auto* pCurve = static_cast<CSplineProperty*>(p);
            // Has to precede the reading of bWhole below, which decides whether the record's
            // default is taken as an integer or as a float.
            if (sRecord.m_eType == OxaProperty::eTypeInteger)
                pCurve->SetOption(E::eOptionWholeNumber, true);
            const bool bWhole = pCurve->HasOption(E::eOptionWholeNumber);
            const float fValue = bWhole ? static_cast<float>(sRecord.GetDefaultInt()) : sRecord.GetDefaultFloat();
            if (pCurve->m_fValue != fValue)
                pCurve->m_fValue = fValue;
            if (pCurve->m_fVariance != sRecord.m_fDefaultVariance)
                pCurve->m_fVariance = sRecord.m_fDefaultVariance;
            pCurve->SetOption(E::eOptionHasProfile, f.m_bProfileCurve);
            pCurve->SetOption(E::eOptionHasParentCurves, f.m_bParentCurve);
            pCurve->SetOption(E::eOptionHasVariance, f.m_bCurveVariance);
            pCurve->SetOption(E::eOptionHasValue, f.m_bCurveValue);
            if (f.m_bParentCurve)
            {
                // The parent spline has to exist before element 0 is accessed on the next line.
                pCurve->EnsureParentSpline();
                pCurve->m_vecParentSplines[0].SetPreset(static_cast<unsigned>(sRecord.m_eParentCurvePreset));
            }
            if (f.m_bProfileCurve)
            {
                // Allocated first, because the preset is applied to the spline this call provides.
                pCurve->AllocateProfileSpline();
                pCurve->GetProfileSpline()->SetPreset(static_cast<unsigned>(sRecord.m_eProfileCurvePreset));
                pCurve->SetOption(E::eOptionProfileIsDistribution, f.m_bCurveOption4);
                pCurve->SetOption(E::eOptionFlag16, f.m_bCurveOption16);
                pCurve->SetOption(E::eOptionFlag12, f.m_bCurveOption12);
            }
            pCurve->m_fValueMin = sRecord.m_fMin;
            pCurve->m_fValueMax = sRecord.m_fMax;
            pCurve->SetOption(E::eOptionClampInput, f.m_bCurveOption5);
            pCurve->SetOption(E::eOptionClampProfile, f.m_bCurveOption6);
            // Value, variance and limits were written straight into the fields, so the curve is
            // told once, after the last of them.
            pCurve->NotifyValuesChanged();
        }
        else if (sRecord.IsMultiMaterial())
        {
            if (!p->IsMultiProperty())
            {
                g_pSysApp->Print("<error>[INTERNAL ERROR - '%s'] property index %d should be a multiproperty but "
                                 "isn't.\n",
                                 GetName().c_str(), static_cast<int>(r));
                continue;
            }
            auto* pMulti = static_cast<OxaMultiProperty*>(p);
            // The child defaults are a list of ints, so the weight of 1.0 travels as its bit
            // pattern, 1065353216.
            const int nWeight = std::bit_cast<int>(1.0f);
            std::vector<int> vecDefaults;
            // The entries follow the column order set up in CreateDerivedProperties. A record with
            // geometry and UV patch columns gets geometry, material, weight and UV patch, in that
            // order.
            if (f.m_bGeometryColumn)
                vecDefaults = {f.m_bSimpleLeafEntry ? -3 : 0, 0, nWeight};
            else if (f.m_bMeshColumn)
                vecDefaults = {-3, 0, nWeight};
            else
                vecDefaults = {0, nWeight};
            if (f.m_bUvPatchColumn)
                vecDefaults.push_back(1);
            pMulti->SetChildDefaults(vecDefaults);
            // A paste brings its own entries.
            if (!g_pSysApp->IsPastingObjects())
                pMulti->AppendEntry();
        }
        else
        {
            p->SetInt(static_cast<int>(sRecord.m_uDefault));
            const int nType = sRecord.m_eType;
            // Limits are applied to plain values alone. Choices with item texts, switches, strings
            // and file names are left without a range, as are records whose flags rule one out.
            if (!f.m_bNoRange && !f.m_bNoRange2 && !f.m_bRefreshesPropertyBar && sRecord.m_vecOptionTexts.empty() &&
                nType != OxaProperty::eTypeBoolean && nType != OxaProperty::eTypeString &&
                nType != OxaProperty::eTypeFilename)
            {
                // Integer limits lose their fraction, so a maximum of 4.9 becomes 4. The branch
                // also selects between integer and float arguments for SetClamp.
                if (nType == OxaProperty::eTypeInteger)
                    p->SetClamp(TruncateToInt(sRecord.m_fMin), TruncateToInt(sRecord.m_fMax));
                else
                    p->SetClamp(sRecord.m_fMin, sRecord.m_fMax);
            }
        }
    }
}

// The nodes go first: ClearNodes still reads the template node and the tree model, so it runs
// before the base class releases the object.
void CGenerator::Release()
{
    ClearNodes();
    OxaInput::Release();
}

void CGenerator::SetSelected(bool bSelected)
{
    // Read before the base class changes the state, so that a real change can be told from a
    // repeated call.
    const bool bWasSelected = IsSelected();
    OxaInput::SetSelected(bSelected);
    // The selection's index lists and its statistics (the overlay's "SELECTED" counts) follow at the next draw.
    if (bWasSelected != bSelected && m_pTreeModel != nullptr)
        m_pTreeModel->m_bSelectionBuffersDirty = true;
    if (m_pTemplateNode == nullptr || !m_pTemplateNode->SelectsWithGenerator())
        return;
    // This runs even if the generator's own state did not change, which brings nodes with a
    // differing state back in line.
    for (CNode* pNode : m_vecNodes)
        if (pNode != nullptr)
            pNode->SetSelectedWithGenerator(bSelected);
}

SGuid CGenerator::GetClassGuid() const
{
    return m_pTemplateNode ? m_pTemplateNode->GetTypeGuid() : SGuid();
}

std::string CGenerator::GetClassName() const
{
    return m_pTemplateNode ? m_pTemplateNode->GetClassName() : std::string();
}

// Keeps names unique within the generator. On false the object was not taken over and the caller
// still owns it; the callers in this code delete it then. A null pointer skips the name check and
// goes to the base class.
bool CGenerator::InsertProperty(OxaProperty* pProperty)
{
    if (pProperty != nullptr && FindProperty(pProperty->GetName()) != nullptr)
        return false;
    return OxaInput::InsertProperty(pProperty);
}

void CGenerator::BindIcon()
{
    if (m_pTemplateNode == nullptr)
    {
        g_pSysApp->Print(c_szNoTemplateError, GetName().c_str());
        return;
    }
    m_pTemplateNode->BindGeneratorIcon(this);
}

void CGenerator::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->GetGeneratorPropertyGroups(vecGroups, m_vecDerivedProperties);
}

bool CGenerator::IsRandomSeedProperty(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    if (pProperty == m_pGenerationSeed || pProperty == m_pForceSeed)
        return true;
    if (std::find(m_vecSeedProperties.begin(), m_vecSeedProperties.end(), pProperty) != m_vecSeedProperties.end())
        return true;
    // Besides the seeds, a record property counts when its record asks for a randomize button. The
    // Randomize all switch is not compared here; IsActionProperty recognizes it.
    for (size_t r = 0; r < m_vecDerivedProperties.size() && r < m_vecPropertyRecords.size(); ++r)
        if (m_vecDerivedProperties[r] == pProperty)
            return m_vecPropertyRecords[r].m_sFlags.m_bRandomizeButton;
    return false;
}

// One node carries out the action on behalf of the generator: the first live one, or the batched
// template if there is none. The search is needed because the list can contain empty slots.
void CGenerator::OnPropertyAction(OxaProperty* pProperty)
{
    // Re-randomising the seeds belongs to the generator's change handling, which follows the action.
    CNode* pTarget = nullptr;
    for (CNode* pNode : m_vecNodes)
        if (pNode != nullptr)
        {
            pTarget = pNode;
            break;
        }
    if (pTarget == nullptr)
        pTarget = m_pBatchedTemplate;
    if (pTarget != nullptr)
        pTarget->PerformAction(pProperty, m_vecDerivedProperties);
    // The base class is informed last, also when no node was there to act.
    OxaInput::OnPropertyAction(pProperty);
}

bool CGenerator::IsActionProperty(OxaProperty* pProperty)
{
    if (OxaInput::IsActionProperty(pProperty) || (pProperty != nullptr && pProperty == m_pRandomizeAll))
        return true;
    return m_pTemplateNode != nullptr && m_pTemplateNode->IsActionTarget(pProperty, m_vecDerivedProperties);
}

bool CGenerator::IsForceStrengthProperty(const OxaProperty* pProperty) const
{
    return std::any_of(m_vecForceRecords.begin(), m_vecForceRecords.end(),
                       [pProperty](const SForceRecord& sRecord) { return sRecord.m_pStrength == pProperty; });
}

bool CGenerator::IsOwnGenerationRow(const OxaProperty* pProperty) const
{
    // The rows a node type that generates nothing and a hand-drawn or root generator share.
    const std::initializer_list<const OxaProperty*> listRows = {
        m_pGenerationSeed, m_pFirst,      m_pLast,           m_pForceMeshInclude, m_pForceMeshExclude,
        m_pPruning,        m_pKnockout,   m_pResolution,     m_pProximityRange,   m_pProximityWeight};
    for (const OxaProperty* pOwn : listRows)
        if (pOwn != nullptr && pOwn == pProperty)
            return true;
    return false;
}

// The tests run from special cases to general ones and the first that decides ends the search, so
// their order matters. Rows are mainly hidden here; what passes the tests is finally judged by a
// node.
bool CGenerator::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return true;
    // With a start position of 0 rfind looks at the beginning of the name alone, which makes this
    // a prefix test.
    if (pProperty->GetName().rfind("Generation:Collections:", 0) == 0)
        return false;
    // While anchors are in use their row takes the place of the mode, position and click rows,
    // which a later test hides.
    if (pProperty == m_pAnchorsProperty)
        return m_bAnchorsInUse;
    if (pProperty == m_pProximityRange || pProperty == m_pProximityWeight)
        return false;
    if (m_pTemplateNode == nullptr)
    {
        g_pSysApp->Print(c_szNoTemplateError, GetName().c_str());
        return true;
    }
    // Root status is read from a live node whose parent is the tree model. A generator that has no
    // nodes at the moment is not treated as root.
    CNode* pFirstNode = nullptr;
    for (CNode* pNode : m_vecNodes)
        if (pNode != nullptr)
        {
            pFirstNode = pNode;
            break;
        }
    const bool bRoot = pFirstNode != nullptr && m_pTreeModel != nullptr &&
                       pFirstNode->GetParent() == static_cast<OxaDisplayObject*>(m_pTreeModel);
    const bool bSkips = m_pTemplateNode->SkipsGeneration();
    // Passed to the modes as inactive generation. With HidesOwnProperty this makes even the
    // current mode hide its rows.
    const bool bModeHidden = bRoot || m_bHandDrawn || bSkips || m_bAnchorsInUse;

    const auto isOneOf = [pProperty](std::initializer_list<const OxaProperty*> list) {
        return std::find(list.begin(), list.end(), pProperty) != list.end();
    };
    if (m_bAnchorsInUse && isOneOf({m_pModeProperty, m_pPosition, m_pExtendParent, m_pClip, m_pClickPlace}))
        return false;
    if (bSkips)
    {
        // For a node type that generates nothing these rows are hidden, with one exception: a base
        // type keeps its generation seed.
        if (IsOwnGenerationRow(pProperty) ||
            isOneOf({m_pForceSeed, m_pAllowForces, m_pSink, m_pSizeScalar, m_pMasks, m_pClip, m_pClickPlace,
                     m_pRotation, m_pPosition, m_pModeProperty}))
            return m_pTemplateNode->IsBaseType() && pProperty == m_pGenerationSeed;
        if (isOneOf({m_pExtendParent, m_pExtendParentCount}) && !m_pTemplateNode->UsesExtendParent())
            return false;
        if (pProperty == m_pActive && m_pTemplateNode->IsConversionToolsType())
            return false;
    }
    // A true answer from OwnsProperty means that the mode hides the row. With Classic current, a
    // property that belongs to Interval is hidden by the Interval mode, whichever rows Classic
    // itself would show.
    for (int i = 0; i < c_nModeCount; ++i)
        if (m_apModes[i] != nullptr && m_apModes[i]->OwnsProperty(pProperty, bModeHidden, i == m_nCurrentMode))
            return false;
    if (bRoot && (IsOwnGenerationRow(pProperty) || IsForceStrengthProperty(pProperty) ||
                  isOneOf({m_pForceSeed, m_pAllowForces, m_pSink, m_pRandomizeAll, m_pExtendParent, m_pClickPlace,
                           m_pRotation, m_pPosition, m_pClip, m_pActive, m_pPass, m_pSeedStyle, m_pModeProperty,
                           m_pExtendParentCount, m_pMeshAlignment})))
        return false;
    if (m_bHandDrawn && (IsOwnGenerationRow(pProperty) || pProperty == m_pMeshAlignment))
        return false;
    // A side effect of the query: the click row is enabled or disabled here whenever a question
    // gets this far, whatever property it was about.
    if (m_pClickPlace != nullptr)
        m_pClickPlace->SetEnabled(m_pTemplateNode->SupportsClickPlacement());
    // The force seed matters as soon as a force is linked, so its row depends on the force records
    // alone.
    if (pProperty == m_pForceSeed)
        return !m_vecForceRecords.empty();
    const auto itSeed = std::find(m_vecSeedProperties.begin(), m_vecSeedProperties.end(), pProperty);
    // The position in the seed list is the template's seed number, which holds because refused
    // seeds keep their slot.
    if (itSeed != m_vecSeedProperties.end())
        return m_pTemplateNode->IsSeedVisible(static_cast<int>(itSeed - m_vecSeedProperties.begin()),
                                              m_vecDerivedProperties, pProperty);
    // A live node answers if there is one, and the template node stands in otherwise.
    const CNode* pAsker = pFirstNode != nullptr ? pFirstNode : m_pTemplateNode;
    const bool bVertexColors = m_pTreeModel != nullptr && m_pTreeModel->m_bComputeVertexColors;
    return pAsker->IsGeneratorPropertyVisible(pProperty, m_vecDerivedProperties, m_bHandDrawn, bVertexColors);
}

// Writes the generator's own state as child elements under the current element. LoadXml looks them
// up by the same names, so a renamed element would silently fall back to the value the generator
// already has.
void CGenerator::SaveXml(OxaXMLInterface& xml)
{
    if (!xml.IsUsable())
        return;
    xml.WriteChildBool("m_bHasDescendants", m_bHasDescendants);
    xml.WriteChildBool("m_bHandDrawn", m_bHandDrawn);
    xml.WriteChildBool("m_bHandDrawnTarget", m_bHandDrawnTarget);
    xml.WriteChildBool("m_bHandDrawnSource", m_bHandDrawnSource);
    xml.WriteChildBool("m_bEverBeenLinked", m_bEverBeenLinked);
    xml.WriteChildBool("m_bCollapsed", m_bCollapsed);
    xml.WriteChildBool("m_bHiddenByCollapse", m_bHiddenByCollapse);
    xml.WriteChildInt("m_eFadePolicy", m_eFadePolicy);
    xml.WriteChildInt("m_nOrderValue", m_nOrderValue);
    xml.WriteChildInt("m_nMaPass", m_nMaPass);
    xml.WriteChildBool("m_bSetForegroundIconColor", m_bSetForegroundIconColor);
    xml.WriteChildFloat("m_vecForegroundIconColor_r", m_vecForegroundIconColor.x);
    xml.WriteChildFloat("m_vecForegroundIconColor_g", m_vecForegroundIconColor.y);
    xml.WriteChildFloat("m_vecForegroundIconColor_b", m_vecForegroundIconColor.z);
    xml.WriteChildFloat("m_vecForegroundIconColor_a", m_vecForegroundIconColor.w);
    xml.WriteChildBool("m_bSetBackgroundIconColor", m_bSetBackgroundIconColor);
    xml.WriteChildFloat("m_vecBackgroundIconColor_r", m_vecBackgroundIconColor.x);
    xml.WriteChildFloat("m_vecBackgroundIconColor_g", m_vecBackgroundIconColor.y);
    xml.WriteChildFloat("m_vecBackgroundIconColor_b", m_vecBackgroundIconColor.z);
    xml.WriteChildFloat("m_vecBackgroundIconColor_a", m_vecBackgroundIconColor.w);
    // Without a batched template no Batched element is written, and LoadXml stops at its absence.
    if (m_pBatchedTemplate == nullptr)
        return;
    xml.AppendChild("Batched");
    // The class name is what LoadXml uses to find the node template from which the object is
    // created again.
    xml.GetCurrentElement().append_attribute("Type").set_value(m_pBatchedTemplate->GetClassName().c_str());
    m_pBatchedTemplate->SaveXml(xml);
    // Returns to the element the caller was on, so that further writes do not land inside Batched.
    xml.GoToParent();
}

// The current value is handed in as the fallback of nearly every read, so an absent element leaves
// that member as it was. The exceptions are the level, which uses a marker, and the batched
// template.
void CGenerator::LoadXml(OxaXMLInterface& xml)
{
    if (!xml.IsUsable())
        return;
    // The fallback of -1 marks an absent level; a level of 0 is a real one and is applied.
    const int nLevel = xml.ReadChildInt("Level", -1);
    if (nLevel >= 0)
        SetLevel(nLevel);
    m_bHasDescendants = xml.ReadChildBool("m_bHasDescendants", m_bHasDescendants);
    m_bHandDrawn = xml.ReadChildBool("m_bHandDrawn", m_bHandDrawn);
    m_bCollapsed = xml.ReadChildBool("m_bCollapsed", m_bCollapsed);
    m_bHiddenByCollapse = xml.ReadChildBool("m_bHiddenByCollapse", m_bHiddenByCollapse);
    m_eFadePolicy = xml.ReadChildInt("m_eFadePolicy", m_eFadePolicy);
    // A paste, a template or a revert keeps the generator's own hand-drawing links.
    if (g_pSysApp->IsRestoringSnapshot() || g_pSysApp->IsOpeningModelFile())
    {
        m_bHandDrawnTarget = xml.ReadChildBool("m_bHandDrawnTarget", m_bHandDrawnTarget);
        m_bEverBeenLinked = xml.ReadChildBool("m_bEverBeenLinked", m_bEverBeenLinked);
        m_bHandDrawnSource = xml.ReadChildBool("m_bHandDrawnSource", m_bHandDrawnSource);
    }
    m_nOrderValue = xml.ReadChildInt("m_nOrderValue", m_nOrderValue);
    m_nMaPass = xml.ReadChildInt("m_nMaPass", m_nMaPass);
    m_bSetForegroundIconColor = xml.ReadChildBool("m_bSetForegroundIconColor", m_bSetForegroundIconColor);
    OxaVec4& f = m_vecForegroundIconColor;
    f.x = xml.ReadChildFloat("m_vecForegroundIconColor_r", f.x);
    f.y = xml.ReadChildFloat("m_vecForegroundIconColor_g", f.y);
    f.z = xml.ReadChildFloat("m_vecForegroundIconColor_b", f.z);
    f.w = xml.ReadChildFloat("m_vecForegroundIconColor_a", f.w);
    m_bSetBackgroundIconColor = xml.ReadChildBool("m_bSetBackgroundIconColor", m_bSetBackgroundIconColor);
    OxaVec4& b = m_vecBackgroundIconColor;
    b.x = xml.ReadChildFloat("m_vecBackgroundIconColor_r", b.x);
    b.y = xml.ReadChildFloat("m_vecBackgroundIconColor_g", b.y);
    b.z = xml.ReadChildFloat("m_vecBackgroundIconColor_b", b.z);
    b.w = xml.ReadChildFloat("m_vecBackgroundIconColor_a", b.w);
    if (!xml.GoToChild("Batched"))
        return;
    const std::string strType = xml.ReadAttributeString("Type", "&$UNKNOWN&$");
    CNode* pTemplate = m_pTreeModel != nullptr ? m_pTreeModel->GetNodeTemplate(strType) : nullptr;
    // An unknown type leaves an existing batched template in place. The step back to the parent
    // below is still needed, because the child element has been entered by then.
    if (pTemplate != nullptr)
    {
        delete m_pBatchedTemplate;
        m_pBatchedTemplate = pTemplate->CreateNew();
        // The owner is set before loading, so the new node already knows its generator while it
        // reads its data.
        m_pBatchedTemplate->SetGenerator(this);
        m_pBatchedTemplate->LoadXml(xml);
    }
    xml.GoToParent();
}

namespace
{
// Node types that keep handles of their own (the mesh converter's dots) hear when their generator is shown or
// hidden.
void NotifyNodesOfGeneratorVisibility(CGenerator& generator)
{
    if (generator.m_pTemplateNode == nullptr || !generator.m_pTemplateNode->HasToolActions())
        return;
    // The nodes get 1 for hidden and 0 for shown. The state is read from the generator, so this
    // has to run after the change.
    const int nHidden = generator.IsHiddenOrConcealed() ? 1 : 0;
    for (CNode* pNode : generator.m_vecNodes)
        if (pNode != nullptr)
            pNode->RunToolAction(nHidden);
}
} // namespace

void CGenerator::SetHidden(bool bHidden)
{
    // An unchanged state ends here, which spares the nodes a needless rebuild of their geometry.
    if (bHidden == IsHiddenOrConcealed())
        return;
    OxaInput::SetHidden(bHidden);
    m_bGeometryChanged = true;
    MarkNodeGeometryAsUnreported();
    ClearMessages();
    m_bGeometryChanged = true;
    InvalidateVisibleNodes();
    NotifyNodesOfGeneratorVisibility(*this);
}

// Toggles first, because the notification reads the new state. Unlike SetHidden it drops messages
// and invalidates node geometry for stitch types alone.
void CGenerator::ToggleHidden()
{
    OxaInput::ToggleHidden();
    m_bGeometryChanged = true;
    MarkNodeGeometryAsUnreported();
    NotifyNodesOfGeneratorVisibility(*this);
    if (m_pTemplateNode == nullptr || !m_pTemplateNode->IsStitchType())
        return;
    ClearMessages();
    InvalidateVisibleNodes();
}

void CGenerator::ClearMessages()
{
    // The reports of each thread are emptied while the outer list keeps its size, so an index by
    // thread remains valid.
    for (auto& vecReports : m_sMessageCollector.m_vecThreadReports)
        vecReports.clear();
    m_sMessageCollector.m_vecOverflowReports.clear();
    m_sMessageCollector.m_vecMergedMessages.clear();
}

void CGenerator::InvalidateVisibleNodes()
{
    for (CNode* pNode : m_vecVisibleNodes)
        if (pNode != nullptr)
            pNode->InvalidateGeometry();
}

void CGenerator::MarkNodeGeometryAsUnreported()
{
    // The loop below runs in parallel and each pass handles the node of one slot. The list must
    // not gain or lose entries meanwhile, and empty slots are skipped.
    const int nCount = static_cast<int>(m_vecNodes.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nCount; ++i)
        if (CNode* pNode = m_vecNodes[i])
            pNode->SetState(CNode::c_uiStateInVertexBuffer, false);
}

CSplineProperty* CGenerator::AddSplineProperty(const std::string& strName)
{
    return CSplineProperty::CreateInContainer(*this, strName);
}

// Lists the node and links it to the generator's forces. A new node enters the visible list at
// once, without a test; CollectVisibleNodes later drops it if it is hidden.
void CGenerator::AddNode(CNode* pNode)
{
    // Read before the node is listed: the read may run a pending change pass, which can clear the instances.
    const bool bAllow = (m_pAllowForces == nullptr || m_pAllowForces->GetClampedBool()) &&
                        !(m_pTemplateNode != nullptr && m_pTemplateNode->IsRootType());
    m_vecNodes.push_back(pNode);
    m_vecVisibleNodes.push_back(pNode);
    // Disabled forces are linked as well, just switched off, and so are the forces of a root type
    // or of a generator that allows none. Entries thus follow the force records in number and
    // order.
    for (const SForceRecord& sRecord : m_vecForceRecords)
        pNode->AddForceEntry(sRecord.m_pForce, sRecord.m_bEnabled && bAllow);
}

// Takes a node out of a list by emptying its slot, so the other nodes mostly keep their indexes.
// Afterwards the list is either empty or has live nodes at both ends. The result is the index at
// which the node was found, or -1 if it was not there.
int CGenerator::RemoveFromList(std::vector<CNode*>& vecList, CNode* pNode, int64_t nHint, bool bUseCache,
                               size_t& nEmptyPassed)
{
    const auto isAt = [&vecList, pNode](int64_t i) {
        return i >= 0 && static_cast<size_t>(i) < vecList.size() && vecList[static_cast<size_t>(i)] == pNode;
    };
    // The hint is tried first, then the slots beside it, then the whole list. With a hint of 7 the
    // slots 7, 6 and 8 are checked, so removing neighbours in sequence in either direction avoids
    // the search.
    int64_t nFound = -1;
    // The hint comes from whichever generator removed last: it is only trusted inside this list.
    if (isAt(nHint))
        nFound = nHint;
    else if (bUseCache && nHint > 0 && isAt(nHint - 1))
        nFound = nHint - 1;
    else if (bUseCache && isAt(nHint + 1))
        nFound = nHint + 1;
    else
        for (size_t i = 0; i < vecList.size(); ++i)
        {
            // Counted in the full search alone. The number tells RemoveNode how much of the walk
            // went over empty slots.
            if (vecList[i] == nullptr)
                ++nEmptyPassed;
            else if (vecList[i] == pNode)
            {
                nFound = static_cast<int64_t>(i);
                break;
            }
        }
    if (nFound < 0)
        return -1;
    vecList[static_cast<size_t>(nFound)] = nullptr;
    while (!vecList.empty() && vecList.back() == nullptr)
        vecList.pop_back();
    // Trailing empties are already gone, so a list that is not empty holds a live node for the
    // search to find. Moving it forward keeps the order: empty, empty, C, D becomes C, empty,
    // empty, D.
    if (!vecList.empty() && vecList.front() == nullptr)
    {
        const auto itFirst = std::find_if(vecList.begin(), vecList.end(), [](CNode* p) { return p != nullptr; });
        vecList.front() = *itFirst;
        *itFirst = nullptr;
        // Moving the only remaining node forward leaves empty slots behind it.
        while (vecList.back() == nullptr)
            vecList.pop_back();
    }
    // The slot's index before the clean-up. It can now lie beyond the end of the list, so it
    // serves as a hint and not as a subscript.
    return static_cast<int>(nFound);
}

// Removes the node from both lists; a node that is not listed is tolerated. The slots stay empty
// until CompactNodeLists closes them.
void CGenerator::RemoveNode(CNode* pNode)
{
    m_bCompactionPending = true;
    size_t nEmptyPassed = 0;
    const int nFound = RemoveFromList(m_vecNodes, pNode, s_uiRemovalHint, true, nEmptyPassed);
    if (nFound >= 0)
    {
        // Remembered for the next removal, which is likely to concern a neighbour when nodes are
        // removed in sequence.
        s_uiRemovalHint = static_cast<uint32_t>(nFound);
        m_bGeometryChanged = true;
    }
    size_t nVisibleEmpty = 0;
    // The index from the full list is a first guess for the visible one, as the two agree as long
    // as nothing is hidden. If it does not fit, the list is searched from the start.
    RemoveFromList(m_vecVisibleNodes, pNode, nFound >= 0 ? nFound : s_uiRemovalHint, false, nVisibleEmpty);
    // Compaction waits until a single search has passed 101 or more empty slots. Closing the gaps
    // on each removal would move the rest of the list every time.
    if (nEmptyPassed >= 101)
        CompactNodeLists();
}

// Closes the gaps and keeps the order of the nodes. Indexes change, so an older removal hint may
// point to another node; RemoveFromList notices this by comparing the slot.
void CGenerator::CompactNodeLists()
{
    if (!m_bCompactionPending)
        return;
    for (std::vector<CNode*>* pList : {&m_vecNodes, &m_vecVisibleNodes})
        pList->erase(std::remove(pList->begin(), pList->end(), nullptr), pList->end());
    m_bCompactionPending = false;
}

// Rebuilds the list from the full one, so the result also has no empty slots.
void CGenerator::CollectVisibleNodes()
{
    m_vecVisibleNodes.clear();
    for (CNode* pNode : m_vecNodes)
        if (pNode != nullptr && !pNode->IsHiddenOrConcealed())
            m_vecVisibleNodes.push_back(pNode);
}

void CGenerator::ClearNodes()
{
    // If this generator makes base nodes, the other generators' lists of base references are
    // emptied before the nodes are deleted, and the generators concerned are marked for computing
    // again.
    if (m_bClearBaseReferences && m_pTemplateNode != nullptr && m_pTemplateNode->IsBaseRefType() &&
        m_pTreeModel != nullptr)
        for (CGenerator* pGenerator : m_pTreeModel->m_vecGenerators)
        {
            if (pGenerator == nullptr || pGenerator->m_vecBaseReferences.empty())
                continue;
            pGenerator->m_vecBaseReferences.clear();
            // Tested before m_bNeedsCompute is set below: the full refill is requested when the
            // generator first becomes due, not when it was already waiting.
            if (!pGenerator->m_bNeedsCompute && g_pSysApp->GetEditMode() != 0)
                pGenerator->m_bFullRefill = true;
            pGenerator->m_bNeedsCompute = true;
            pGenerator->RequestRecompute();
        }
    m_bGeometryChanged = true;
    std::vector<CNode*> vecNodes;
    // The nodes are moved into a local list first. Should deleting one of them lead back to
    // RemoveNode, it finds empty members and cannot disturb this loop.
    vecNodes.swap(m_vecNodes);
    m_vecVisibleNodes.clear();
    for (CNode* pNode : vecNodes)
    {
        if (pNode == nullptr)
            continue;
        // The parent has to forget the child before it is deleted, or it would keep a pointer to a
        // destroyed node.
        if (OxaDisplayObject* pParent = pNode->GetParent())
            pParent->DropChildEntry(pNode);
        CNode::DeleteNodeTree(pNode, false, false);
    }
    // Deleting nodes runs other code, so both lists are emptied once more to end in a known state.
    m_vecNodes.clear();
    m_vecVisibleNodes.clear();
}

// Works on the visible list, so nodes that CollectVisibleNodes left out keep their geometry as it
// is. The messages go as well, since they describe the geometry that is now out of date.
void CGenerator::InvalidateNodes(bool bUpdateVisibleState)
{
    ClearMessages();
    m_bGeometryChanged = true;
    for (CNode* pNode : m_vecVisibleNodes)
    {
        if (pNode == nullptr)
            continue;
        pNode->InvalidateGeometry();
        if (bUpdateVisibleState)
            pNode->PropagateHierachyValid(false, false);
    }
}

CGenerationAlgorithm* CGenerator::GetCurrentMode() const
{
    return GetMode(m_nCurrentMode);
}

void CGenerator::UpdateCurrentMode()
{
    // The clamp keeps the index inside m_apModes. Without a mode property the current mode remains
    // as it is.
    if (m_pModeProperty != nullptr)
        m_nCurrentMode = std::clamp(m_pModeProperty->GetClampedInt(), 0, c_nModeCount - 1);
}

CGenerationAlgorithm* CGenerator::GetMode(int nMode) const
{
    return nMode >= 0 && nMode < c_nModeCount ? m_apModes[nMode] : nullptr;
}

// Takes ownership of the mode in either case: an index out of range deletes it. The mode held so
// far is destroyed first, so the new one must not be the object already in that slot.
void CGenerator::SetMode(int nMode, CGenerationAlgorithm* pMode)
{
    if (nMode < 0 || nMode >= c_nModeCount)
    {
        delete pMode;
        return;
    }
    delete m_apModes[nMode];
    m_apModes[nMode] = pMode;
}

// Returns the colour property's raw word, or -1 if there is no force of that name or it has no
// colour property.
int32_t CGenerator::GetForceColorByName(const std::string& strName) const
{
    CForceObject* pForce = FindForceByName(strName);
    OxaProperty* pColor = pForce != nullptr ? pForce->FindProperty("Force:Color") : nullptr;
    return pColor != nullptr ? static_cast<int32_t>(pColor->GetValueWord()) : -1;
}

CForceObject* CGenerator::FindForceByName(const std::string& strName) const
{
    for (const SForceRecord& sRecord : m_vecForceRecords)
        if (sRecord.m_pForce != nullptr && sRecord.m_pForce->GetName() == strName)
            return sRecord.m_pForce;
    return nullptr;
}

void CGenerator::SelectForceByName(const std::string& strName)
{
    // Looked up before the selection is cleared, so an unknown name leaves the current selection
    // alone.
    CForceObject* pForce = FindForceByName(strName);
    if (pForce == nullptr)
        return;
    g_pSysApp->SelectAll(false);
    pForce->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
}

// Hides or shows this generator and those below it when a box is collapsed or opened. The fade
// policy changes on a real transition alone, so a repeated call does not restart a running fade.
// Policy 3 fades out and 1 fades in, as GetFadeFactor defines them.
void CGenerator::SetHiddenByCollapse(bool bHidden, const OxaVec2& vecPoint)
{
    if (bHidden)
    {
        if (!m_bHiddenByCollapse)
            m_eFadePolicy = 3;
        m_bHiddenByCollapse = true;
        // The box travels from where it is now to the given point.
        m_vecAnimationStart = m_vecBoxPosition;
        m_vecCollapseTarget = vecPoint;
    }
    else
    {
        if (m_bHiddenByCollapse)
            m_eFadePolicy = 1;
        m_bHiddenByCollapse = false;
        // On showing, position, start and target are the same point, so the box appears in place
        // without moving.
        m_vecBoxPosition = vecPoint;
        m_vecAnimationStart = vecPoint;
        m_vecCollapseTarget = vecPoint;
        // The generators below a box that is itself collapsed stay hidden when that box reappears.
        if (m_bCollapsed)
            return;
    }
    if (m_pTreeModel == nullptr)
        return;
    std::vector<CGenerator*> vecChildren;
    m_pTreeModel->GetChildGenerators(this, vecChildren);
    for (CGenerator* pChild : vecChildren)
        if (pChild != nullptr)
            pChild->SetHiddenByCollapse(bHidden, vecPoint);
}

// Moves collapsed boxes for the animation time t and passes the step on through the child
// generators.
void CGenerator::AnimateCollapse(float t)
{
    if (m_pTreeModel == nullptr)
        return;
    if (m_bCollapsed)
    {
        // Linear from start to target: from 10 to 30, a t of 0.25 gives 15.
        m_vecBoxPosition = m_vecAnimationStart + (m_vecCollapseTarget - m_vecAnimationStart) * t;
        std::vector<CGenerator*> vecDescendants;
        m_pTreeModel->GetDescendantGenerators(this, vecDescendants);
        for (CGenerator* pDescendant : vecDescendants)
            if (pDescendant != nullptr)
            {
                // Descendants aim at the box's position of this very step. This happens before the
                // recursion below, so a collapsed child interpolates with the values just set.
                pDescendant->m_vecAnimationStart = pDescendant->m_vecBoxPosition;
                pDescendant->m_vecCollapseTarget = m_vecBoxPosition;
            }
    }
    std::vector<CGenerator*> vecChildren;
    m_pTreeModel->GetChildGenerators(this, vecChildren);
    for (CGenerator* pChild : vecChildren)
        if (pChild != nullptr)
            pChild->AnimateCollapse(t);
}

// Gives the opacity for time t and is not a pure query: once t reaches 1 a running fade is
// settled, fading in (1) as shown (0) and fading out (3) as hidden (2). At t = 0.75 fading in
// gives 0.875 and fading out 0.125.
float CGenerator::GetFadeFactor(float t)
{
    switch (m_eFadePolicy)
    {
    case 0:
        return 1.0f;
    case 1:
        if (t < 1.0f)
            return 1.0f - std::pow(1.0f - t, 1.5f);
        m_eFadePolicy = 0;
        return 1.0f;
    case 2:
        return 0.0f;
    case 3:
        if (t < 1.0f)
            return std::pow(1.0f - t, 1.5f);
        m_eFadePolicy = 2;
        return 0.0f;
    default:
        g_pSysApp->Print("<error>INTERNAL ERROR:  Invalid fade policy for %s.\n", GetName().c_str());
        return 1.0f;
    }
}

// Replaces the collection switches by one for each current collection and carries the old settings
// over. Switches are matched by collection id, so a renamed collection keeps its setting, and the
// setting of a collection that no longer exists is dropped.
void CGenerator::RebuildCollectionProperties(OxaPropertyContainer& container, std::vector<SCollectionEntry>& vecEntries,
                                             const std::vector<SCollection>& vecCollections,
                                             const std::string& strPrefix)
{
    std::vector<SCollectionEntry> vecOld = vecEntries;
    for (SCollectionEntry& sOld : vecOld)
    {
        if (sOld.m_pProperty == nullptr)
            continue;
        // The setting is saved in the copy before the property goes. The old switches are deleted
        // before new ones are added, because a container can refuse a name that is still in use.
        sOld.m_nValue = sOld.m_pProperty->GetClampedBool() ? 1 : 0;
        container.DeleteProperty(sOld.m_pProperty);
        sOld.m_pProperty = nullptr;
    }
    vecEntries.clear();
    for (const SCollection& sCollection : vecCollections)
    {
        OxaProperty* pSwitch = container.AddProperty(strPrefix + sCollection.m_strName, OxaProperty::eTypeBoolean, true);
        if (pSwitch == nullptr)
            continue;
        // The value is written just when it differs from the new switch's own, so an unchanged
        // setting causes no write.
        for (const SCollectionEntry& sOld : vecOld)
            if (sOld.m_nCollectionId == sCollection.m_nCollectionId &&
                (sOld.m_nValue != 0) != (pSwitch->GetValueWord() != 0))
                pSwitch->SetInt(sOld.m_nValue);
        // The live setting is in the property; the stored value stays at -1 until the next rebuild
        // reads the switch.
        vecEntries.push_back({sCollection.m_nCollectionId, pSwitch, -1});
    }
}

// Returns whether an alignment applies. On false, for a null property, None or an unlisted value,
// vecOut is left as the caller set it. Values 1 to 3 copy a surface direction, 4 to 6 take a unit
// axis through the given frame, and 7 to 9 use a world axis directly.
bool GetMeshAlignmentDirection(OxaProperty* pMeshAlignment, OxaVec3& vecOut, const OxaVec3& vecNormal,
                               const OxaVec3& vecBinormal, const OxaVec3& vecTangent, const OxaMatrix3& matFrame)
{
    if (pMeshAlignment == nullptr)
        return false;
    switch (pMeshAlignment->GetClampedInt())
    {
    case 1:
        vecOut = vecNormal;
        return true;
    case 2:
        vecOut = vecTangent;
        return true;
    case 3:
        vecOut = vecBinormal;
        return true;
    case 4:
        vecOut = TransformByMatrix3x3(OxaVec3::AxisX, matFrame);
        return true;
    case 5:
        vecOut = TransformByMatrix3x3(OxaVec3::AxisY, matFrame);
        return true;
    case 6:
        vecOut = TransformByMatrix3x3(OxaVec3::AxisZ, matFrame);
        return true;
    case 7:
        vecOut = OxaVec3::AxisX;
        return true;
    case 8:
        vecOut = OxaVec3::AxisY;
        return true;
    case 9:
        vecOut = OxaVec3::AxisZ;
        return true;
    default:
        return false;
    }
}
