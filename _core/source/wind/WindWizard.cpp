#include "wind/WindWizard.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "wind/Fan.h"
#include "wind/FanDefaults.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <iterator>

const SFanCurveShape g_sFanWizardRise = {2, {{0, 0, 1, 0, 0.5f}, {1, 1, 0.25f, 1, 0.75f}}};

namespace
{
constexpr int c_nModeVfx = 0;
constexpr int c_nModeGames = 1;
constexpr int c_nModeLegacy = 2;
constexpr int c_nModeLumberyard = 3;
constexpr int c_nModelShade = 0;
constexpr int c_nModelOrnamental = 2;
constexpr int c_nModelPalm = 3;
constexpr int c_nModelGrass = 5;
constexpr int c_nModelFern = 6;
// The classes of a row: 0 "Leaves/Needles" to 3 "Stationary object".
constexpr int c_nWizardClassFirst = 0;
constexpr int c_nWizardClassLast = 3;
// A child starts its own wind level only when it is longer than this share of its parent.
constexpr float c_fOwnLevelLength = 0.15f;

const char* const c_aszFruitWords[] = {
    "apple",  "pear",      "peach",   "lemon",   "cone",     "blueberr",  "cherr",     "coconut",
    "mango",  "olive",     "persimmon", "plum",  "pomegranate", "pecan", "walnut",     "orange",
    "lime",   "banana",    "plantain", "fruit",  "apricot",  "carambola", "abiu",      "almond",
    "avocado", "cashew",   "durian",  "guava",   "grape",    "jujube",    "kiwi",      "lychee",
    "medlar", "nectarine", "sapodilla", "soursop", "tamarillo", "bud",    "acorn"};
const char* const c_aszFlowerWords[] = {"flower", "petal", "blossom"};
const char* const c_aszStationaryWords[] = {"clip", "thorn", "branch", "bare", "twig", "holder"};

const char* const c_szUndoLabel = "Wind wizard";
const char* const c_szLumberyardHint =
    "For vertex color wind, simply check the \"Wind:Apply\" property on the branch levels where branch bending "
    "should apply. Use the windcurves to adjust how wind motion is distributed across the geometry.\n\nCustom "
    "vertex colors can be computed by enabling \"Compute Flags:Vertex color\" on the 'Tree' generator and using "
    "each generator's vertex color properties.";

// The weight profiles of "Set them for me".
const SFanCurveShape& c_sRisingCurve = g_sFanWizardRise;
const SFanCurveShape c_sLateRise = {3, {{0, 0, 0, 0, 0}, {0.25f, 0, 1, 0.02f, 0.19f}, {1, 1, 1, 0.75f, 0.25f}}};
const SFanCurveShape& c_sStraightLine = g_sFanRisingLine;

template <size_t N> bool ContainsAnyWord(const std::string& strLower, const char* const (&aszWords)[N])
{
    return std::any_of(std::begin(aszWords), std::end(aszWords),
                       [&](const char* szWord) { return strLower.find(szWord) != std::string::npos; });
}

bool IsBranchLike(const CGenerator* pGenerator)
{
    return pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
           pGenerator->m_pTemplateNode->HasSpineGeometry();
}

bool IsLeafLike(const CGenerator* pGenerator)
{
    return pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
           pGenerator->m_pTemplateNode->UsesWind(pGenerator->GetDerivedProperties());
}

// Some node is longer than the share of its parent node; nodes without a parent decide nothing.
bool HasLongNode(const CGenerator& generator)
{
    return std::any_of(generator.m_vecNodes.begin(), generator.m_vecNodes.end(), [](const CNode* pNode) {
        const CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr;
        return pParent != nullptr && pNode->GetLength() > c_fOwnLevelLength * pParent->GetLength();
    });
}

bool ReachesBelowGround(const CGenerator& generator)
{
    return std::any_of(generator.m_vecNodes.begin(), generator.m_vecNodes.end(), [](const CNode* pNode) {
        return pNode != nullptr && pNode->GetBoundingBox().m_vecMin.z < 0.0f;
    });
}

void RunModeSetup(CFan& fan, int nMode, const SWindWizardAnswers& answers)
{
    using Setup = void (CFan::*)(const SWindWizardAnswers&);
    static const Setup s_apLegacy[] = {&CFan::ApplyLegacyShadeTreeSetup,      &CFan::ApplyLegacyPineTreeSetup,
                                       &CFan::ApplyLegacyOrnamentalTreeSetup, &CFan::ApplyLegacyPalmTreeSetup,
                                       &CFan::ApplyLegacyBushSetup,           &CFan::ApplyLegacyGrassSetup,
                                       &CFan::ApplyLegacyFernSetup};
    // Grass has no games set-up.
    static const Setup s_apGames[] = {&CFan::ApplyGamesShadeTreeSetup,      &CFan::ApplyGamesPineTreeSetup,
                                      &CFan::ApplyGamesOrnamentalTreeSetup, &CFan::ApplyGamesPalmTreeSetup,
                                      &CFan::ApplyGamesBushSetup,           nullptr,
                                      &CFan::ApplyGamesFernSetup};
    const int nModel = answers.m_nModel;
    const bool bModelKnown = nModel >= 0 && nModel < static_cast<int>(std::size(s_apLegacy));
    if (nMode == c_nModeVfx)
        ApplyVisualEffectsWizard(fan, answers);
    else if (nMode == c_nModeGames && bModelKnown && s_apGames[nModel] != nullptr)
        (fan.*s_apGames[nModel])(answers);
    else if (nMode == c_nModeLegacy && bModelKnown)
        (fan.*s_apLegacy[nModel])(answers);
}
} // namespace

int ClassifyWindWizardGenerator(const std::string& strName)
{
    std::string strLower = strName;
    for (char& c : strLower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ContainsAnyWord(strLower, c_aszFruitWords))
        return 1;
    if (ContainsAnyWord(strLower, c_aszFlowerWords))
        return 2;
    if (ContainsAnyWord(strLower, c_aszStationaryWords))
        return 3;
    return 0;
}

void ForEachClassifiedWindGenerator(const CTreeModel& model, const SWindWizardAnswers& answers,
                                    const std::function<void(CGenerator& generator, int nClass)>& visit)
{
    size_t nRow = 0;
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (!IsLeafLike(pGenerator))
            continue;
        const size_t nThisRow = nRow++;
        if (nThisRow >= answers.m_vecGeneratorClasses.size())
            continue;
        const int nClass = answers.m_vecGeneratorClasses[nThisRow];
        if (nClass >= c_nWizardClassFirst && nClass <= c_nWizardClassLast)
            visit(*pGenerator, nClass);
    }
}

CSplineProperty* FindGeneratorWindWeight(const CGenerator& generator)
{
    if (generator.m_pTemplateNode == nullptr)
        return nullptr;
    const int nIndex = generator.m_pTemplateNode->GetWindPropertyIndex();
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= vecProperties.size())
        return nullptr;
    OxaProperty* pProperty = vecProperties[static_cast<size_t>(nIndex)];
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

void RunWindWizard(CFan& fan)
{
    CTreeModel* pModel = fan.GetOwner();
    if (pModel == nullptr || g_pSysApp == nullptr || fan.m_pMode == nullptr)
        return;
    const int nMode = fan.m_pMode->GetClampedInt();
    if (nMode == c_nModeLumberyard)
    {
        g_pSysApp->MessageBoxInformation(QString::fromUtf8(c_szLumberyardHint), 1, 1);
        return;
    }

    std::vector<std::string> vecNames;
    std::vector<int> vecClasses;
    for (const CGenerator* pGenerator : pModel->m_vecGenerators)
        if (IsLeafLike(pGenerator))
        {
            vecNames.push_back(pGenerator->GetName());
            vecClasses.push_back(ClassifyWindWizardGenerator(pGenerator->GetName()));
        }

    SWindWizardAnswers answers;
    answers.m_vecGeneratorClasses = vecClasses;
    if (!g_pSysApp->AskWindWizard(vecNames, vecClasses, nMode != c_nModeVfx, answers))
        return;

    for (CGenerator* pGenerator : pModel->m_vecGenerators)
        if (pGenerator != nullptr)
            g_pSysApp->SaveUndoState(pGenerator, c_szUndoLabel, false);
    g_pSysApp->SaveUndoState(&fan, c_szUndoLabel, false);

    RunModeSetup(fan, nMode, answers);

    if (fan.m_pEnabled != nullptr)
    {
        if (!fan.m_pEnabled->GetClampedBool())
            fan.m_pEnabled->SetClampedInt(1);
        // Reading the switch back applies the wind object's pending changes.
        fan.m_pEnabled->GetClampedBool();
    }
    if (answers.m_nConditions >= 0 && answers.m_nConditions <= 5)
        fan.ApplyWindConditions(static_cast<unsigned int>(answers.m_nConditions));
}

void ApplyVisualEffectsWizard(CFan& fan, const SWindWizardAnswers& answers)
{
    for (OxaProperty* pScalar : {fan.m_pVfxBranchFrequency, fan.m_pVfxBranchBend, fan.m_pVfxBranchTurbulence,
                                 fan.m_pVfxBranchFlexibility, fan.m_pVfxBranchIndependence, fan.m_pVfxBranchChaos,
                                 fan.m_asVfxBranches[0].m_pChaos, fan.m_asVfxBranches[1].m_pChaos})
        WriteFanValue(pScalar, 1.0f);
    WriteFanValue(fan.m_asVfxBranches[0].m_pDisable, 0.0f);
    WriteFanValue(fan.m_asVfxBranches[1].m_pDisable, 0.0f);

    using Preset = void (CFan::*)(const SWindWizardAnswers&);
    static const Preset s_apPresets[] = {&CFan::ApplyShadeTreePreset, &CFan::ApplyPineTreePreset,
                                         &CFan::ApplyOrnamentalTreePreset, &CFan::ApplyPalmTreePreset,
                                         &CFan::ApplyBushPreset,       &CFan::ApplyGrassPreset,
                                         &CFan::ApplyFernPreset};
    if (answers.m_nModel >= 0 && answers.m_nModel < static_cast<int>(std::size(s_apPresets)))
        (fan.*s_apPresets[answers.m_nModel])(answers);
}

void SetWizardWindLevels(CFan& fan, const SWindWizardAnswers& answers)
{
    CTreeModel* pModel = fan.GetOwner();
    if (pModel == nullptr)
        return;
    pModel->RefreshWindProperties();
    const int nModel = answers.m_nModel;
    const bool bTwo = pModel->m_vecGenerators.size() == 2;
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
    {
        if (!IsBranchLike(pGenerator))
            continue;
        std::vector<CGenerator*> vecAncestors;
        pModel->GetAncestorGenerators(pGenerator, vecAncestors);
        const auto nBranchLike = std::count_if(vecAncestors.begin(), vecAncestors.end(), IsBranchLike);
        bool bLevel = bTwo;
        bool bMeasured = false;
        // Filled only for a long generator below two branch-like ones; otherwise it stays empty.
        std::vector<CGenerator*> vecChildren;
        if (nBranchLike > 0)
        {
            bMeasured = true;
            const bool bLong = HasLongNode(*pGenerator);
            bLevel = bLong;
            if (nBranchLike >= 2 && bLong)
            {
                pModel->GetChildGenerators(pGenerator, vecChildren);
                bLevel = vecChildren.empty() || std::any_of(vecChildren.begin(), vecChildren.end(), IsLeafLike) ||
                         nModel == c_nModelPalm || nModel == c_nModelFern;
            }
            if (nModel != c_nModelFern && bLevel && ReachesBelowGround(*pGenerator))
                bLevel = false;
        }

        if (CSplineProperty* pWeight = FindGeneratorWindWeight(*pGenerator))
        {
            const bool bFronds = nModel == c_nModelPalm || nModel == c_nModelFern;
            if (bFronds && bMeasured && nBranchLike < 2)
                RefillFanProfile(pWeight, c_sRisingCurve);
            else if (bFronds && bMeasured && vecChildren.empty())
                RefillFanProfile(pWeight, c_sStraightLine);
            else if (nModel == c_nModelGrass)
                RefillFanProfile(pWeight, c_sRisingCurve);
            else if (nModel == c_nModelShade || nModel == c_nModelOrnamental)
                RefillFanProfile(pWeight, c_sLateRise);
        }
        pGenerator->m_pTemplateNode->SetWindEnabled(bLevel, pGenerator->GetDerivedProperties());
    }
}

void SetGamesWizardWindLevels(CFan& fan, const SWindWizardAnswers& answers)
{
    CTreeModel* pModel = fan.GetOwner();
    if (pModel == nullptr)
        return;
    pModel->RefreshWindProperties();
    const bool bPalm = answers.m_nModel == c_nModelPalm;
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr)
            continue;
        CNode& templateNode = *pGenerator->m_pTemplateNode;
        if (templateNode.HasSpineGeometry())
        {
            std::vector<CGenerator*> vecAncestors;
            std::vector<CGenerator*> vecChildren;
            pModel->GetAncestorGenerators(pGenerator, vecAncestors);
            pModel->GetChildGenerators(pGenerator, vecChildren);
            const auto nBranchLike = std::count_if(vecAncestors.begin(), vecAncestors.end(), IsBranchLike);
            const auto nLeafy = std::count_if(vecChildren.begin(), vecChildren.end(), [](const CGenerator* pChild) {
                return pChild != nullptr && pChild->m_pTemplateNode != nullptr &&
                       (pChild->m_pTemplateNode->IsCullable() || pChild->m_pTemplateNode->IsFrondType());
            });
            const bool bFlag = bPalm ? nBranchLike >= 1 || (nLeafy >= 1 && answers.m_bIndividualLeaves)
                                     : nBranchLike >= 1 || (nLeafy >= 1 && pGenerator->GetLevel() >= 2);
            templateNode.SetWindEnabled(bFlag, pGenerator->GetDerivedProperties());
        }
        if (templateNode.IsFrondType())
            templateNode.SetWindOption(!answers.m_bIndividualLeaves && bPalm, pGenerator->GetDerivedProperties());
    }
    if (pModel->m_pRootNode != nullptr)
    {
        pModel->m_bFullRecompute = true;
        pModel->Compute();
        pModel->m_bFullRecompute = true;
    }
}

void SelectGeneratorsUsingWindLevel(CFan& fan, int nLevel)
{
    CTreeModel* pModel = fan.GetOwner();
    if (pModel == nullptr || g_pSysApp == nullptr)
        return;
    std::vector<CGenerator*> vecTaken;
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        const bool bOnLevel =
            std::any_of(pGenerator->m_vecNodes.begin(), pGenerator->m_vecNodes.end(), [nLevel](const CNode* pNode) {
                if (pNode == nullptr)
                    return false;
                float afWind[16] = {};
                int nNodeLevel = -1;
                pNode->GetWindData(afWind, -1, 0, nNodeLevel, false, 0.0f);
                return nNodeLevel == nLevel;
            });
        if (bOnLevel)
            vecTaken.push_back(pGenerator);
    }
    if (vecTaken.empty())
    {
        g_pSysApp->MessageBoxInformation(QStringLiteral("No generators currently use this wind level."), 1, 1);
        return;
    }
    g_pSysApp->SelectAll(false);
    for (CGenerator* pGenerator : vecTaken)
        pGenerator->SetSelected(true);
    g_pSysApp->OnSelectionChanged(true);
}
