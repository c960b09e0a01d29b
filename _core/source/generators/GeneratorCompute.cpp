// The generator's lazy recalculation: what a property change requires (CGenerator::PropertiesChanged), the
// per-node values and seeds, the evaluation of curve properties for nodes and the recompute marks.
#include "generators/Generator.h"

#include "assets/Assets.h"
#include "generators/GenerationAlgorithm.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeParallelLoops.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace
{
// Record option words as the change pass reads them (first flag word, then the extra byte).
constexpr uint32_t c_uiWordCurveDriven = 0x1u | 0x2u | 0x100000u;
constexpr uint32_t c_uiWordMarkDirty = 0x40u;
constexpr uint32_t c_uiWordMarkSubtree = 0x80u;
constexpr uint32_t c_uiWordGroup = 0x200u;
// Such a group keeps its node value in child 1, a second value for the aux slot in child 0 and the
// weight in child 2.
constexpr uint32_t c_uiWordTwoColumns = 0x400u;
constexpr uint32_t c_uiWordBarNow = 0x4000u;
constexpr uint32_t c_uiWordBarAtEnd = 0x8000u;
constexpr uint32_t c_uiWordGroupsRebuild = 0x10000u;
constexpr uint32_t c_uiWordRandomValue = 0x20000u;
constexpr uint32_t c_uiWordRegenerate = 0x40000u;
constexpr uint32_t c_uiWordBuffersOnly = 0x80000u;
constexpr uint32_t c_uiWordVarianceAux = 0x800000u;
constexpr uint32_t c_uiWordRecomputeAll = 0x80000000u;
constexpr uint32_t c_uiExtraAppearanceOnly = 0x01u;
// Moves the weight from child 1 to child 2 while the node value stays in child 0.
constexpr uint32_t c_uiExtraWeightInChild2 = 0x04u;
constexpr uint32_t c_uiExtraRecomputeParents = 0x08u;
constexpr uint32_t c_uiExtraUvPatchGroup = 0x10u;

// A missing property counts as unchanged, which lets the change pass test optional properties
// without null checks of its own.
bool HasChanged(const OxaProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsChanged();
}

// The curve's value at x for the parent-curve products: clamped input, the kind's shortcut or the table.
float EvaluateParentCurve(const OxaBezierSpline& curve, float x)
{
    return curve.Evaluate(nullptr, std::clamp(x, 0.0f, 1.0f));
}

// The cohesion term of a node: g / 1000 + L / 1000, each a float division.
float CohesionLineageOffset(uint32_t uiParentLineage, int32_t nGenerationSeed)
{
    // The two quotients are rounded separately. Adding the integers first and dividing once could
    // round differently and move the noise position. Seed 2500 and lineage 500 give 2.5 + 0.5 = 3.
    return static_cast<float>(nGenerationSeed) / 1000.0f + static_cast<float>(uiParentLineage) / 1000.0f;
}

// Every link source above the generator.
std::vector<CGenerator*> GetLinkSources(CTreeModel* pModel, const CGenerator* pGenerator)
{
    // A source with two links to the generator is listed twice. Without a model the list is empty,
    // so loops over it do nothing.
    std::vector<CGenerator*> vecSources;
    if (pModel == nullptr)
        return vecSources;
    std::vector<CLink*> vecLinks;
    pModel->GetLinksToGenerator(pGenerator, vecLinks);
    for (CLink* pLink : vecLinks)
        if (pLink->GetSource() != nullptr)
            vecSources.push_back(pLink->GetSource());
    return vecSources;
}
} // namespace

uint32_t NodeSeedFromLineage(uint32_t uiLineage, int32_t nSeedValue)
{
    // The product wraps at 32 bits and the result lies between 0 and 9998. Lineage 7 with seed
    // 1500 gives 10500 % 9999 = 501. If either factor is 0 the result is 0, so all nodes then
    // share one seed.
    return (uiLineage * static_cast<uint32_t>(nSeedValue)) % 9999u;
}

// Multiplies the parent curves for a place x on pNode. Curve 0 is read at x, curve 1 at the place
// of pNode on its own parent, curve 2 at the parent's place, and so on up. Without a node, a
// property or curves the result is 1, which leaves a product unchanged.
float EvaluatePropertyParentCurves(CNode* pNode, CSplineProperty* pProperty, float x)
{
    if (pNode == nullptr || pProperty == nullptr || pProperty->m_vecParentSplines.empty())
        return 1.0f;
    const std::vector<OxaBezierSpline>& vecCurves = pProperty->m_vecParentSplines;
    float fProduct = EvaluateParentCurve(vecCurves[0], x);
    const CNode* pLevel = pNode;
    // Ends with the shorter of the two chains; curves without an ancestor do not affect the
    // product.
    for (size_t k = 1; k < vecCurves.size() && pLevel != nullptr; ++k)
    {
        fProduct *= EvaluateParentCurve(vecCurves[k], pLevel->GetAbsoluteStartPercent());
        pLevel = pLevel->GetParentNode();
    }
    return fProduct;
}

// For a place on a parent: the caller supplies x and y, so no node has to be there yet.
// EvaluatePropertyForNode does the same for an existing node and takes the place from it.
float CGenerator::EvaluatePropertyAtParentPosition(CNode* pParent, CSplineProperty* pProperty, unsigned* pCursor,
                                                   float x, float y, float fCohesionOffset) const
{
    if (pProperty == nullptr)
        return 0.0f;
    const float fProduct = EvaluatePropertyParentCurves(pParent, pProperty, x);
    if (pProperty->m_fCohesion != 0.0f && pParent != nullptr) // a NaN cohesion counts as not 0
        fCohesionOffset += CohesionLineageOffset(NodeLineageId(pParent),
                                                 m_pGenerationSeed != nullptr ? m_pGenerationSeed->GetClampedInt() : 0);
    return pProperty->EvaluateWithVariance(pCursor, &m_sCohesionNoise, fProduct, x, y, fCohesionOffset);
}

// Evaluates a property for an existing node. Unlike in EvaluatePropertyParentCurves, the walk
// starts at the node itself, so curve 0 is read at the node's own place and curve 1 at its
// parent's. A null node gives product 1 at position 0, 0.
float CGenerator::EvaluatePropertyForNode(CNode* pNode, CSplineProperty* pProperty, unsigned* pCursor,
                                          float fCohesionOffset) const
{
    if (pProperty == nullptr)
        return 0.0f;
    float fProduct = 1.0f;
    const bool bRelative = pProperty->HasOption(CSplineProperty::eOptionRelative);
    size_t k = 0;
    for (const CNode* pLevel = pNode; pLevel != nullptr && k < pProperty->m_vecParentSplines.size();
         pLevel = pLevel->GetParentNode(), ++k)
    {
        // A node of a level 0 generator has no place on a parent to read a curve at, so the walk
        // ends there.
        const CGenerator* pLevelGenerator = pLevel->GetGenerator();
        if (pLevelGenerator != nullptr && pLevelGenerator->GetLevel() == 0)
            break;
        const float fPosition =
            bRelative ? pLevel->GetRelativeStartPercentForParentCurve() : pLevel->GetAbsoluteStartPercent();
        // The loop header still moves on both the ancestor and the curve index, so the remaining
        // curves stay with their levels. A position of -100 skips the curve, whereas -0.2 is
        // raised to 0 and reads the start of it.
        if (fPosition <= -100.0f)
            continue; // no place on a parent: the level's curve is skipped
        fProduct *= EvaluateParentCurve(pProperty->m_vecParentSplines[k], std::max(fPosition, 0.0f));
    }
    float fU = 0.0f;
    float fV = 0.0f;
    if (pNode != nullptr)
    {
        CNode* pParent = pNode->GetParentNode();
        if (pProperty->m_fCohesion != 0.0f && pParent != nullptr)
            fCohesionOffset += CohesionLineageOffset(
                NodeLineageId(pParent), m_pGenerationSeed != nullptr ? m_pGenerationSeed->GetClampedInt() : 0);
        fU = pNode->GetAbsoluteStartPercent();
        const float fAngle = pNode->GetAngleStartPercent();
        // On level 1 position and angle become a point in a disc, so that angles 0 and 1 meet
        // instead of lying at opposite ends of the noise. Position 0.5 with angle 0.25 gives U 0
        // and V 0.5. V is computed first because the next line overwrites U.
        if (m_nLevel == 1)
        {
            const float fTurn = 2.0f * static_cast<float>(M_PI) * fAngle;
            fV = fU * std::sin(fTurn);
            fU = fU * std::cos(fTurn);
        }
        else
            fV = fAngle;
    }
    return pProperty->EvaluateWithVariance(pCursor, &m_sCohesionNoise, fProduct, fU, fV, fCohesionOffset);
}

// An index out of range is reported and gives null; a null stored in the list is returned without
// a message. Callers have to test the result in both cases.
OxaProperty* CGenerator::GetPropertyByIndex(uint32_t uiIndex) const
{
    if (uiIndex >= m_vecDerivedProperties.size())
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR]Property for index '%d' on generator '%s' not found.\n",
                         static_cast<int>(uiIndex), GetName().c_str());
        return nullptr;
    }
    return m_vecDerivedProperties[uiIndex];
}

// The request goes to the generators linked above this one, not to this one itself, because its
// nodes are grown from theirs. A generator without sources marks nothing.
void CGenerator::RequestRecompute()
{
    ClearMessages();
    for (CGenerator* pSource : GetLinkSources(m_pTreeModel, this))
        pSource->MarkForRecompute();
}

void CGenerator::MarkForRecompute()
{
    ClearMessages();
    // Batched generators are marked as a whole; for the others the skin of each visible node is
    // invalidated.
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatched())
        m_bBatchedRecompute = true;
    else
        for (CNode* pNode : m_vecVisibleNodes)
            if (pNode != nullptr)
                pNode->InvalidateSkin();
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBranchMeshType() && m_pTreeModel != nullptr)
    {
        std::vector<CGenerator*> vecChildren;
        m_pTreeModel->GetChildGenerators(this, vecChildren);
        // A stitch child joins onto the mesh of this generator, so here the skins are not enough
        // and the visible nodes are invalidated as well.
        const bool bStitchBelow = std::any_of(vecChildren.begin(), vecChildren.end(), [](CGenerator* pChild) {
            return pChild->m_pTemplateNode != nullptr && pChild->m_pTemplateNode->IsStitchType();
        });
        if (bStitchBelow)
        {
            ClearMessages();
            m_bGeometryChanged = true;
            InvalidateVisibleNodes();
        }
    }
    // Has to come before m_bNeedsCompute is set: only the first mark since the last computation
    // asks for a full refill, and repeated marks do not.
    if (!m_bNeedsCompute && g_pSysApp->GetEditMode() != 0)
        m_bFullRefill = true;
    m_bNeedsCompute = true;
}

// Gives the generator new seeds. Without a cursor they come from std::rand; with one they come
// from the random table, so the same starting cursor leads to the same seeds.
void CGenerator::RandomizeSeeds(unsigned* pCursor, bool bNoUndo)
{
    if (!bNoUndo)
    {
        // The undo states are saved before any seed changes. The nodes are saved as well, since a
        // new generation seed makes the change pass clear them.
        g_pSysApp->SaveUndoState(this, "randomize", false);
        for (CNode* pNode : m_vecNodes)
            if (pNode != nullptr)
                g_pSysApp->SaveUndoState(pNode, "randomize", false);
    }
    auto newValue = [pCursor]() {
        if (pCursor == nullptr)
            return std::rand();
        return static_cast<int>(RandomTableDraw(*pCursor) * 1073741824.0f);
    };
    // A seed that already holds the value is not set again, so it is not touched needlessly.
    auto store = [](OxaProperty* pProperty, int nValue) {
        if (pProperty != nullptr && pProperty->GetInt() != nValue)
            pProperty->SetClampedInt(nValue);
    };
    auto hasStitch = [](const std::vector<CGenerator*>& vecGenerators) {
        return std::any_of(vecGenerators.begin(), vecGenerators.end(), [](const CGenerator* pGenerator) {
            return pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsStitchType();
        });
    };
    // A changed generation seed makes PropertiesChanged clear all nodes. Hand-drawn nodes would be
    // lost, and a stitch on this generator, on a child or on a source depends on the nodes staying
    // where they are. The force and record seeds still change in these cases.
    bool bKeepGeneration = m_bHandDrawn || (m_pTemplateNode != nullptr && m_pTemplateNode->IsStitchType());
    if (!bKeepGeneration && m_pTreeModel != nullptr)
    {
        std::vector<CGenerator*> vecChildren;
        m_pTreeModel->GetChildGenerators(this, vecChildren);
        bKeepGeneration = hasStitch(vecChildren) || hasStitch(GetLinkSources(m_pTreeModel, this));
    }
    if (!bKeepGeneration)
        store(m_pGenerationSeed, newValue());
    store(m_pForceSeed, newValue());
    for (OxaProperty* pSeed : m_vecSeedProperties)
        store(pSeed, newValue());
}

// Works out the value of one record for one node and stores it in the node: a weighted random row
// for a group, an evaluated curve or the plain value word. It runs on several nodes at once, so it
// may write to its node but must leave the shared properties alone. nMasterRow carries the row of
// the master record to later records of the same node.
void CGenerator::UpdateMaterialSumPerNode(CNode* pNode, int nRecord, int& nMasterRow)
{
    const int nRecordCount = static_cast<int>(m_vecPropertyRecords.size());
    if (nRecord < 0 || nRecord >= nRecordCount)
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR - '%s'] property index out of range (%d not int [0, %d)) in "
                         "generator '%s'\n",
                         GetName().c_str(), nRecord, nRecordCount, GetName().c_str());
        return;
    }
    const SPropertyRecord& sRecord = m_vecPropertyRecords[nRecord];
    OxaProperty* pProperty = m_vecDerivedProperties[nRecord];
    if (pProperty == nullptr)
        return;
    const uint32_t uiWord = sRecord.m_sFlags.GetFirstWord();
    const uint32_t uiExtra = sRecord.m_sFlags.GetSecondWord();
    unsigned uiCursor = 0;
    unsigned* pCursor = nullptr;
    // Index -1 means that the record has no seed: the cursor pointer stays null and draws start
    // from 0.
    if (sRecord.m_nSeedIndex != -1)
    {
        if (sRecord.m_nSeedIndex < 0 || sRecord.m_nSeedIndex >= static_cast<int>(m_vecSeedProperties.size()))
        {
            g_pSysApp->Print("<error>[INTERNAL ERROR] '%s' seed reference greater than the number of reported "
                             "seeds.\n",
                             pProperty->GetName().c_str());
            return;
        }
        // The seed is copied, so draws here do not advance the one stored in the node. Repeating
        // the call gives the same value, and records sharing a seed start from the same point.
        if (const int32_t* pSlot = pNode->GetSeedCursor(sRecord.m_nSeedIndex))
            uiCursor = static_cast<uint32_t>(*pSlot);
        pCursor = &uiCursor;
    }
    auto markNode = [pNode, uiWord]() {
        if ((uiWord & c_uiWordMarkDirty) != 0)
            pNode->InvalidateGeometry();
        if ((uiWord & c_uiWordMarkSubtree) != 0)
            pNode->InvalidateSubtree();
    };

    if ((uiWord & c_uiWordGroup) != 0)
    {
        // The node gets 0 instead of keeping a value from an earlier state.
        if (!pProperty->IsMultiProperty())
        {
            g_pSysApp->Print("<error>[INTERNAL ERROR - '%s']Property index %d should be a multiproperty but isn't.\n",
                             GetName().c_str(), nRecord);
            pNode->SetPropertyInt(nRecord, 0);
            return;
        }
        auto* pGroup = static_cast<OxaMultiProperty*>(pProperty);
        const bool bTwoColumns = (uiWord & c_uiWordTwoColumns) != 0;
        const int nWeightChild = ((uiExtra & c_uiExtraWeightInChild2) != 0 || bTwoColumns) ? 2 : 1;
        const int nEntries = pGroup->GetEntryCount();
        std::vector<float> vecSums;
        float fSum = 0.0f;
        for (int e = 0; e < nEntries; ++e)
        {
            float fWeight = 0.0f;
            auto* pWeight = dynamic_cast<CSplineProperty*>(pGroup->GetChildProperty(e, nWeightChild));
            // A row without a usable weight is reported and counts as 0. Its sum is still pushed,
            // so that vecSums keeps one element per row and its index remains the row number.
            if (pWeight == nullptr)
                g_pSysApp->Print("<error>[INTERNAL ERROR - '%s']UpdateMaterialSumPerNode( ) : nCut (%d)\n",
                                 GetName().c_str(), pGroup->GetChildCount());
            else
                // A negative weight counts as 0 here; the change pass clamps the weight itself beforehand,
                // on its own thread, since this runs on many nodes at once.
                fWeight = std::max(EvaluatePropertyForNode(pNode, pWeight, nullptr, 0.0f), 0.0f);
            fSum += fWeight;
            vecSums.push_back(fSum);
        }
        const int nIdChild = bTwoColumns ? 1 : 0;
        // No row can be chosen when the group is empty or all weights are 0, so the node gets 0.
        // The aux slot gets -10 for a patch group and 0 for a two-column group.
        if (nEntries == 0 || fSum <= 0.0f)
        {
            pNode->SetPropertyInt(nRecord, 0);
            if (sRecord.m_nAuxSlot >= 0 && ((uiExtra & c_uiExtraUvPatchGroup) != 0 || bTwoColumns))
                pNode->SetAuxPrimary(sRecord.m_nAuxSlot, (uiExtra & c_uiExtraUvPatchGroup) != 0 ? -10 : 0);
            markNode();
            return;
        }
        // Picks a row with a chance in proportion to its weight. Weights 1, 0, 3 give sums 1, 1,
        // 4. A draw of 0.5 gives m = 2 and row 2; a draw of 0.2 gives m = 0.8 and row 0. Row 1 is
        // never reached, as row 0 has the same sum and is tested first.
        const float m = fSum * RandomTableDraw(uiCursor);
        // The last row is preset in case m passes no comparison.
        int nRow = nEntries - 1;
        for (int e = 0; e < nEntries; ++e)
            if (m <= vecSums[e])
            {
                nRow = e;
                break;
            }
        const int nMaster = m_pTemplateNode != nullptr ? m_pTemplateNode->GetMasterRecordIndex() : -1;
        // The master record passes its row on, and the sharing records replace their own choice
        // with it, so that they match row by row. For this the master has to come before them in
        // the record order. The range test covers a sharing group with fewer rows.
        if (nRecord == nMaster)
            nMasterRow = nRow;
        else if (m_pTemplateNode != nullptr && m_pTemplateNode->SharesMaterialRow() && nMasterRow >= 0 &&
                 nMasterRow < nEntries)
            nRow = nMasterRow;
        OxaProperty* pId = pGroup->GetChildProperty(nRow, nIdChild);
        pNode->SetPropertyInt(nRecord, pId != nullptr ? pId->GetClampedInt() : 0);
        if (sRecord.m_nAuxSlot >= 0)
        {
            if (bTwoColumns)
            {
                OxaProperty* pSecond = pGroup->GetChildProperty(nRow, 0);
                pNode->SetAuxPrimary(sRecord.m_nAuxSlot, pSecond != nullptr ? pSecond->GetClampedInt() : 0);
            }
            else if ((uiExtra & c_uiExtraUvPatchGroup) != 0)
                if (OxaProperty* pPatch = pGroup->GetChildProperty(nRow, 2))
                    pNode->SetAuxPrimary(sRecord.m_nAuxSlot, pPatch->GetClampedInt());
        }
        markNode();
        return;
    }

    // A record flagged as curve-driven whose property is no spline falls through to the plain
    // value word at the end.
    if ((uiWord & c_uiWordCurveDriven) != 0 && pProperty->IsSplineProperty())
    {
        auto* pCurve = static_cast<CSplineProperty*>(pProperty);
        const bool bWhole = pCurve->HasOption(CSplineProperty::eOptionWholeNumber);
        if ((uiWord & c_uiWordRandomValue) != 0)
            pNode->SetPropertyFloat(nRecord, bWhole ? 0.5f * RandomTableDraw(uiCursor) : 0.0f);
        else
        {
            // The record index goes in as the cohesion offset, so different records of one node do
            // not start from the same offset.
            const float v = EvaluatePropertyForNode(pNode, pCurve, pCursor, static_cast<float>(nRecord));
            // A whole number keeps its 32 bits: seeds run to 2147483648, which the node reads back unsigned.
            if (bWhole)
                pNode->SetPropertyInt(nRecord, static_cast<int32_t>(static_cast<uint32_t>(
                                                   CheckedFloatToInt64(v, -4294967295ll, 4294967295ll, 0))));
            else
                pNode->SetPropertyFloat(nRecord, v);
        }
        // The slot holds an integer, so the variance is stored by its bits and must be read back
        // with the reverse cast, not converted.
        if ((uiWord & c_uiWordVarianceAux) != 0 && sRecord.m_nAuxSlot >= 0)
            pNode->SetAuxPrimary(sRecord.m_nAuxSlot, std::bit_cast<int32_t>(pCurve->m_fVariance));
    }
    else
        pNode->SetPropertyInt(nRecord, static_cast<int32_t>(pProperty->GetValueWord()));

    // In the record loop of PropertiesChanged this flag is still false, so nodes are marked there.
    // It can be true only in the later per-node pass, when nothing but appearance changed.
    if (!m_bAppearanceOnly)
        markNode();
}

namespace
{
// A counter rather than a flag, so that an inner scope ending does not switch off the outer one.
// It is kept per thread because the parallel pass fills different nodes at the same time.
thread_local int t_nFullValueFills = 0;

// Marks the calling thread as filling a node's values in full for one scope.
class CFullValueFillScope
{
    public:
        explicit CFullValueFillScope(bool bActive) : m_bActive(bActive) { t_nFullValueFills += m_bActive ? 1 : 0; }
        ~CFullValueFillScope() { t_nFullValueFills -= m_bActive ? 1 : 0; }
        // A copy would run the destructor a second time and bring the counter below its true
        // value.
        CFullValueFillScope(const CFullValueFillScope&) = delete;
        CFullValueFillScope& operator=(const CFullValueFillScope&) = delete;

    private:
        bool m_bActive;
};
} // namespace

// Answers for the calling thread only; another worker's full fill does not show here.
bool CGenerator::IsFillingAllValues()
{
    return t_nFullValueFills > 0;
}

// Brings the values of one node up to date: first its seeds, then the records, then the forces.
// The seeds must come first because UpdateMaterialSumPerNode reads them from the node. Without
// bAll only dirty seeds and the records using them are redone. Hidden and culled nodes keep their
// old values.
void CGenerator::ComputeNodePropertyValues(CNode* pNode, bool bForcesChanged, bool bAll)
{
    if (pNode == nullptr || pNode->IsHiddenOrConcealed() || pNode->IsCulledByGeneration())
        return;
    const CFullValueFillScope fillScope(bAll);
    const uint32_t uiLineage = NodeLineageId(pNode);
    for (size_t i = 0; i < m_vecSeedProperties.size(); ++i)
    {
        // A dirty list shorter than the seed list counts as clean for the missing places.
        if (!bAll && (i >= m_vecSeedDirty.size() || m_vecSeedDirty[i] == 0))
            continue;
        if (int32_t* pSlot = pNode->GetSeedCursor(static_cast<int>(i)))
            *pSlot = static_cast<int32_t>(NodeSeedFromLineage(
                uiLineage, m_vecSeedProperties[i] != nullptr ? m_vecSeedProperties[i]->GetClampedInt() : 0));
    }
    // This seed does not depend on the dirty marks and is derived anew on each call.
    if (m_pGenerationSeed != nullptr)
        pNode->m_uiSeed = NodeSeedFromLineage(uiLineage, m_pGenerationSeed->GetClampedInt());
    if (pNode->IsRootType() && m_pSizeScalar != nullptr)
        pNode->SetLocalSizeScalar(EvaluatePropertyForNode(pNode, m_pSizeScalar, nullptr, 0.0f));

    // The master group row is this node's own: each node of the parallel pass carries it from its master
    // record to the records that share it.
    int nMasterRow = -1;
    for (size_t i = 0; i < m_vecPropertyRecords.size(); ++i)
    {
        // A record without a seed has index -1 and is redone here only with bAll. Otherwise the
        // record loop of PropertiesChanged has already updated it.
        const int nSeed = m_vecPropertyRecords[i].m_nSeedIndex;
        const bool bSeedDirty = nSeed >= 0 && static_cast<size_t>(nSeed) < m_vecSeedDirty.size() &&
                                m_vecSeedDirty[nSeed] != 0;
        if (bAll || bSeedDirty)
            UpdateMaterialSumPerNode(pNode, static_cast<int>(i), nMasterRow);
    }

    if (bForcesChanged || bAll)
    {
        const bool bAllow = (m_pAllowForces == nullptr || m_pAllowForces->GetClampedBool()) &&
                            !(m_pTemplateNode != nullptr && m_pTemplateNode->IsRootType());
        // All forces of the node share this one cursor, starting from the force seed and the
        // node's lineage, so the order of the force records has an influence on their random part.
        unsigned uiCursor =
            NodeSeedFromLineage(uiLineage, m_pForceSeed != nullptr ? m_pForceSeed->GetClampedInt() : 0);
        // Bounded by both lists, as the node may have been given fewer force entries than the
        // generator has records.
        for (size_t j = 0; j < m_vecForceRecords.size() && j < pNode->m_aForces.size(); ++j)
        {
            CSplineProperty* pStrength = m_vecForceRecords[j].m_pStrength;
            SNodeForce& sEntry = pNode->m_aForces[j];
            if (pStrength == nullptr)
                continue;
            sEntry.fStrength = EvaluatePropertyForNode(pNode, pStrength, &uiCursor, 0.0f);
            // The profile is allocated before its pointer is taken. The node only borrows the
            // curve, which belongs to the strength property.
            pStrength->AllocateProfileSpline();
            sEntry.pCurve = pStrength->GetProfileSpline();
            sEntry.bAllowed = pStrength->HasOption(CSplineProperty::eOptionEnabled) && bAllow;
        }
    }
    pNode->InvalidateGeometry();
}

// Turns the changed flags of the properties into the least work that brings the generator up to
// date. The order matters: masks and mode first, then the generation properties, then the records,
// which mark seeds as dirty, and then one pass over the visible nodes for all dirty seeds and
// forces. Marks on the model and the redraw come last, when the extent of the change is known.
void CGenerator::PropertiesChanged()
{
    // The change pass also runs for containers being torn down or without their property set.
    if (m_pModeProperty == nullptr)
        return;
    // While defaults settle, only the mode is kept in step; nothing is recomputed or redrawn.
    if (m_bSettlingDefaults)
    {
        UpdateCurrentMode();
        return;
    }
    m_bAppearanceOnly = false;
    bool bSubD = IsSubDRelevantGenerator(*this);
    bool bSubDRequest = false;
    bool bBarAtEnd = false;
    bool bGroupsRebuild = false;
    bool bParentsRecompute = false;
    const bool bRoot = m_pTemplateNode != nullptr && m_pTemplateNode->IsRootType();

    // A new mask entry (a drop, the pane's add button) has no choices yet: it offers the library's masks by name
    // like the others. Entries that have their choices keep the list they were given.
    const auto lacksChoices = [this]() {
        // One entry without choices is enough for UpdateMaskProperties to run. Null children are
        // passed over.
        for (int e = 0; e < m_pMasks->GetEntryCount(); ++e)
            if (OxaProperty* pMask = m_pMasks->GetChildProperty(e, 0); pMask != nullptr)
            {
                std::vector<std::string> vecTexts;
                std::vector<int> vecValues;
                pMask->GetComboLists(vecTexts, vecValues);
                if (vecTexts.empty())
                    return true;
            }
        return false;
    };
    if (HasChanged(m_pMasks) && m_pTreeModel != nullptr && m_pMasks->IsValid() && lacksChoices())
    {
        std::vector<SAssetEntry> vecMasks;
        m_pTreeModel->GetAssets().GetMaskNames(vecMasks);
        UpdateMaskProperties(vecMasks);
    }
    if (HasChanged(m_pModeProperty))
    {
        UpdateCurrentMode();
        RequestRecompute();
        bBarAtEnd = true;
        bSubDRequest = bSubDRequest || bSubD;
    }
    if (HasChanged(m_pAnchorsProperty))
        RequestRecompute();

    if (m_pGenerationSeed != nullptr)
    {
        if (!bRoot)
        {
            // A new seed makes the old nodes invalid, so they are cleared and grown again. This is
            // left out while a snapshot is restored, since the nodes that came with it would be
            // thrown away.
            if (HasChanged(m_pGenerationSeed) && !g_pSysApp->IsRestoringSnapshot())
            {
                m_bGeometryChanged = true;
                RequestRecompute();
                // Switched off only for this one ClearNodes call and then put back to its earlier
                // value, so that clearing leaves the base references alone.
                const bool bKeep = m_bClearBaseReferences;
                m_bClearBaseReferences = false;
                ClearNodes();
                m_bClearBaseReferences = bKeep;
            }
        }
        else if (HasChanged(m_pSizeScalar))
            for (CNode* pNode : m_vecNodes)
                if (pNode != nullptr)
                {
                    // Only the first node that is not null gets the new scale; the loop ends with
                    // it.
                    pNode->SetLocalSizeScalar(EvaluatePropertyForNode(pNode, m_pSizeScalar, nullptr, 0.0f));
                    break;
                }

        // A change in one of these affects where nodes are or how many there are, so updating
        // values in the existing nodes would not do. Null members count as unchanged.
        const OxaProperty* apRegenerate[] = {m_pFirst,         m_pLast,           m_pActive,         m_pRotation,
                                             m_pPosition,      m_pClip,           m_pPass,           m_pSeedStyle,
                                             m_pSizeScalar,    m_pSink,           m_pForceMeshInclude,
                                             m_pForceMeshExclude, m_pExtendParent, m_pExtendParentCount,
                                             m_pClickPlace,    m_pPruning,        m_pKnockout,       m_pProximityRange,
                                             m_pProximityWeight, m_pResolution,   m_pMeshAlignment};
        const bool bRegenerate = std::any_of(std::begin(apRegenerate), std::end(apRegenerate), HasChanged);
        // Hand-drawn nodes are not grown from these properties, so their size and sink are read
        // again for the nodes that exist.
        if (bRegenerate && m_bHandDrawn)
            RefreshHandDrawnScalars();
        if (HasChanged(m_pPass) && m_pTreeModel != nullptr)
            m_pTreeModel->m_bFullRecompute = true;
        CGenerationAlgorithm* pMode = GetCurrentMode();
        bool bNodeRecompute = false;
        bool bModeRegeneration = false;
        if (pMode != nullptr)
        {
            // The state is updated before the three questions below, whose answers depend on it.
            pMode->UpdateState();
            bNodeRecompute = pMode->NeedsNodeRecompute();
            bModeRegeneration = pMode->NeedsRegeneration();
            // The mode is asked first: with the operands swapped, a bar refresh already due would
            // skip the call.
            bBarAtEnd = pMode->NeedsPropertyBarRefresh() || bBarAtEnd;
        }
        if (bRegenerate || bModeRegeneration)
        {
            RequestRecompute();
            ClearMessages();
            m_bGeometryChanged = true;
            InvalidateVisibleNodes();
            bSubDRequest = bSubDRequest || bSubD;
        }
        // This marks the generator itself, while the RequestRecompute calls above mark its
        // sources.
        if (HasChanged(m_pGenerationSeed) || bNodeRecompute)
        {
            MarkForRecompute();
            bSubDRequest = bSubDRequest || bSubD;
        }
    }

    // The records: what each changed property requires.
    m_vecSeedDirty.assign(m_vecSeedProperties.size(), 0);
    const int nSeedCount = static_cast<int>(m_vecSeedProperties.size());
    // Records and properties are paired by index, so the loop ends with the shorter list.
    const int nRecordCount = static_cast<int>(std::min(m_vecPropertyRecords.size(), m_vecDerivedProperties.size()));
    const int nMaster = m_pTemplateNode != nullptr ? m_pTemplateNode->GetMasterRecordIndex() : -1;
    // A changed master group can move the shared row of a node, so all group records are treated
    // as changed with it.
    const bool bMasterChanged =
        nMaster >= 0 && nMaster < nRecordCount && HasChanged(m_vecDerivedProperties[nMaster]);
    bool bAllAppearanceOnly = true;
    auto reportSeedReference = [](OxaProperty* pProperty) {
        g_pSysApp->Print("<error>[INTERNAL ERROR] '%s' seed reference greater than the number of reported seeds.\n",
                         pProperty->GetName().c_str());
    };
    for (int i = 0; i < nRecordCount; ++i)
    {
        OxaProperty* pProperty = m_vecDerivedProperties[i];
        if (pProperty == nullptr)
            continue;
        const SPropertyRecord& sRecord = m_vecPropertyRecords[i];
        const uint32_t uiWord = sRecord.m_sFlags.GetFirstWord();
        const uint32_t uiExtra = sRecord.m_sFlags.GetSecondWord();
        const bool bGroup = (uiWord & c_uiWordGroup) != 0;
        // A group can count as unchanged while a value inside one of its entries has changed, so
        // its entries are looked through before the record is passed over.
        if (!pProperty->IsChanged() && !(bGroup && bMasterChanged))
        {
            if (!bGroup || !pProperty->IsMultiProperty())
                continue;
            switch (ApplyGroupEntryChange(i))
            {
            case EGroupEntryChange::eNone:
                break;
            case EGroupEntryChange::eBadSeedReference:
                reportSeedReference(pProperty);
                return;
            case EGroupEntryChange::eSeedMarked:
                break;
            }
            continue;
        }
        if ((uiExtra & c_uiExtraRecomputeParents) != 0)
            bParentsRecompute = true;
        // One changed record without this flag is enough to make the whole change more than
        // appearance.
        if ((uiExtra & c_uiExtraAppearanceOnly) == 0)
        {
            if (m_pTreeModel != nullptr)
                m_pTreeModel->m_bLodDirty = true;
            bAllAppearanceOnly = false;
        }
        if ((uiWord & c_uiWordRecomputeAll) != 0 && m_pTreeModel != nullptr)
            m_pTreeModel->m_bFullRecompute = true;
        if ((uiWord & c_uiWordRegenerate) != 0 && !g_pSysApp->IsPastingObjects())
            RequestRecompute();
        if ((uiWord & c_uiWordBuffersOnly) == 0)
            bSubDRequest = bSubDRequest || bSubD;
        if ((uiWord & c_uiWordGroupsRebuild) != 0)
            bGroupsRebuild = true;
        if ((uiWord & c_uiWordBarAtEnd) != 0)
            bBarAtEnd = true;
        // Without a seed the visible nodes are updated at once. With a seed the record is only
        // noted as dirty, so several changed records that share it cost one pass over the nodes
        // later on.
        if (sRecord.m_nSeedIndex == -1)
        {
            // Must come before the parallel loop: it writes to the shared weights that the workers
            // then read.
            if (bGroup && pProperty->IsMultiProperty())
                ClampNegativeGroupWeights(i);
            const int nVisible = static_cast<int>(m_vecVisibleNodes.size());
            // A generator of a few nodes (a trunk, restored by an undo) keeps its pass on this thread.
#pragma omp parallel for schedule(static) if (m_vecVisibleNodes.size() >= c_nParallelNodeCount)
            for (int n = 0; n < nVisible; ++n)
                if (CNode* pNode = m_vecVisibleNodes[n])
                {
                    // Starts at -1 for each node and record, so no row is shared in this loop;
                    // sharing takes place in ComputeNodePropertyValues, which keeps the row across
                    // records.
                    int nMasterRow = -1;
                    UpdateMaterialSumPerNode(pNode, i, nMasterRow);
                }
        }
        else if (sRecord.m_nSeedIndex < 0 || sRecord.m_nSeedIndex >= nSeedCount)
        {
            // An invalid seed index ends the whole pass, including the redraw at its end.
            reportSeedReference(pProperty);
            return;
        }
        else
            m_vecSeedDirty[sRecord.m_nSeedIndex] = 1;
        if ((uiWord & c_uiWordBarNow) != 0)
            g_pSysApp->RefreshPropertyBar(true, true);
        if ((uiWord & c_uiWordBuffersOnly) != 0 && m_pTreeModel != nullptr)
            m_pTreeModel->m_bResetBuffers = true;
    }
    // Set only after the loop, so that the direct updates above still marked their nodes. It is
    // also true when no record changed at all.
    m_bAppearanceOnly = bAllAppearanceOnly;

    bool bAnySeedDirty = false;
    // A changed seed dirties its records even if none of their properties changed, and it rules
    // out an appearance-only change.
    for (int s = 0; s < nSeedCount; ++s)
        if (HasChanged(m_vecSeedProperties[s]))
        {
            m_vecSeedDirty[s] = 1;
            m_bAppearanceOnly = false;
        }
    for (uint8_t ucDirty : m_vecSeedDirty)
        bAnySeedDirty = bAnySeedDirty || ucDirty != 0;

    bool bForcesChanged = false;
    // The seed or the switch concerns all forces together, so the single strengths need no look in
    // that case.
    if (HasChanged(m_pForceSeed) || HasChanged(m_pAllowForces))
    {
        bForcesChanged = true;
        if (HasChanged(m_pAllowForces))
            g_pSysApp->RefreshPropertyBar(false, false);
    }
    else
        for (SForceRecord& sForce : m_vecForceRecords)
            if (sForce.m_pStrength != nullptr)
            {
                sForce.m_bEnabled = sForce.m_pStrength->HasOption(CSplineProperty::eOptionEnabled);
                bForcesChanged = bForcesChanged || sForce.m_pStrength->IsChanged();
            }

    // The node type sets up its groups again before the per-node pass, which then fills all values
    // because bGroupsRebuild is passed as bAll.
    if (bGroupsRebuild)
    {
        if (m_pTemplateNode != nullptr)
            m_pTemplateNode->ConfigureGeneratorProperties(m_vecDerivedProperties);
        g_pSysApp->InvalidateGeneration(true, true);
    }

    if (bAnySeedDirty || bForcesChanged || bGroupsRebuild)
    {
        bSubDRequest = bSubDRequest || bSubD;
        // Everything the per-node pass reads is brought up to date here, before the workers start.
        const int nVisible = static_cast<int>(m_vecVisibleNodes.size());
#pragma omp parallel for schedule(static) if (m_vecVisibleNodes.size() >= c_nParallelNodeCount)
        // Each iteration writes to its own node and only reads m_vecSeedDirty, which is why the
        // marks are cleared after the loop and not inside it.
        for (int n = 0; n < nVisible; ++n)
            if (CNode* pNode = m_vecVisibleNodes[n])
                ComputeNodePropertyValues(pNode, bForcesChanged, bGroupsRebuild);
        std::fill(m_vecSeedDirty.begin(), m_vecSeedDirty.end(), 0);
    }

    if (bParentsRecompute)
    {
        ClearMessages();
        // The sources get new geometry from their existing nodes; unlike MarkForRecompute this
        // does not set m_bNeedsCompute on them.
        for (CGenerator* pSource : GetLinkSources(m_pTreeModel, this))
        {
            pSource->ClearMessages();
            pSource->m_bGeometryChanged = true;
            pSource->InvalidateVisibleNodes();
        }
    }

    // Relevance is tested again because the change may have just made the generator relevant,
    // while bSubD holds the answer from the start of the pass.
    if ((bSubDRequest || IsSubDRelevantGenerator(*this)) && m_pTreeModel != nullptr)
        m_pTreeModel->MarkSubDCagesDirty(this);

    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatched() && !IsHidden() && m_pTreeModel != nullptr)
        for (CLink* pLink : m_pTreeModel->m_vecLinks)
            if (pLink != nullptr && pLink->GetTarget() == this)
                m_pTreeModel->m_bRecomputePending = true;

    if ((bAnySeedDirty || !m_bAppearanceOnly) && m_pTreeModel != nullptr)
    {
        // Within this block either a seed is dirty or more than appearance changed, so the result
        // is always false and the model counts as not yet computed.
        m_pTreeModel->m_bComputedOnce = m_pTreeModel->m_bComputedOnce && m_bAppearanceOnly && !bAnySeedDirty;
        m_pTreeModel->m_bLodDirty = true;
    }

    if (bForcesChanged)
    {
        // Only the strengths are switched on or off with the permission. The root type allows no
        // forces, the same rule as in ComputeNodePropertyValues.
        const bool bAllow = (m_pAllowForces == nullptr || m_pAllowForces->GetClampedBool()) && !bRoot;
        for (SForceRecord& sForce : m_vecForceRecords)
            if (sForce.m_pStrength != nullptr)
                sForce.m_pStrength->SetEnabled(bAllow);
    }

    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatched())
        m_bBatchedRecompute = true;
    // Reset so that later calls to UpdateMaterialSumPerNode from outside this pass mark their
    // nodes again.
    m_bAppearanceOnly = false;
    // Requests from the whole pass are collected in bBarAtEnd, so the bar is rebuilt here once and
    // with the final values.
    if (bBarAtEnd)
        g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RequestRedrawAll();
}

// Looks for a changed child in the entries of a group that does not itself count as changed. The
// first one found decides: it marks the seed of the record as dirty, and the later per-node pass
// redoes the group. The caller must have checked that the property is a group and sized
// m_vecSeedDirty to the seeds.
CGenerator::EGroupEntryChange CGenerator::ApplyGroupEntryChange(int nRecord)
{
    auto* pGroup = static_cast<OxaMultiProperty*>(m_vecDerivedProperties[nRecord]);
    const SPropertyRecord& sRecord = m_vecPropertyRecords[nRecord];
    const uint32_t uiWord = sRecord.m_sFlags.GetFirstWord();
    const uint32_t uiExtra = sRecord.m_sFlags.GetSecondWord();
    for (int e = 0; e < pGroup->GetEntryCount(); ++e)
        for (OxaProperty* pChild : pGroup->GetEntryProperties(e))
        {
            if (!HasChanged(pChild))
                continue;
            // Checked only once a changed child was found, so a group without a seed causes no
            // error as long as its entries are unchanged.
            const int nSeed = sRecord.m_nSeedIndex;
            if (nSeed < 0 || nSeed >= static_cast<int>(m_vecSeedProperties.size()))
                return EGroupEntryChange::eBadSeedReference;
            if ((uiExtra & c_uiExtraUvPatchGroup) != 0)
            {
                const bool bWide = (uiWord & c_uiWordTwoColumns) != 0 || (uiExtra & c_uiExtraWeightInChild2) != 0;
                OxaProperty* pPatch = pGroup->GetChildProperty(e, bWide ? 3 : 2);
                OxaProperty* pId = pGroup->GetChildProperty(e, (uiWord & c_uiWordTwoColumns) != 0 ? 1 : 0);
                if (pPatch != nullptr && pId != nullptr)
                    pPatch->SetValueWord(static_cast<uint32_t>(pId->GetClampedInt()));
            }
            m_vecSeedDirty[nSeed] = 1;
            return EGroupEntryChange::eSeedMarked;
        }
    return EGroupEntryChange::eNone;
}

// Raises negative weights into their allowed range, but never above 0. A weight of -0.5 becomes 0
// with a range of 0 to 1, and also 0 with a range of 0.2 to 1. With a range of -1 to 1 it stays at
// -0.5, which the node's sum then counts as 0. The caller has to make sure that the record is a
// group.
void CGenerator::ClampNegativeGroupWeights(int nRecord)
{
    auto* pGroup = static_cast<OxaMultiProperty*>(m_vecDerivedProperties[nRecord]);
    const SPropertyRecord& sRecord = m_vecPropertyRecords[nRecord];
    const bool bChild2 = (sRecord.m_sFlags.GetSecondWord() & c_uiExtraWeightInChild2) != 0 ||
                         (sRecord.m_sFlags.GetFirstWord() & c_uiWordTwoColumns) != 0;
    for (int e = 0; e < pGroup->GetEntryCount(); ++e)
        if (auto* pWeight = dynamic_cast<CSplineProperty*>(pGroup->GetChildProperty(e, bChild2 ? 2 : 1)))
            if (pWeight->m_fValue < 0.0f)
            {
                // The limits are put in order first, because std::clamp requires the low one not
                // to exceed the high one.
                const float fLow = std::min(pWeight->m_fValueMin, pWeight->m_fValueMax);
                const float fHigh = std::max(pWeight->m_fValueMin, pWeight->m_fValueMax);
                pWeight->SetValue(std::min(std::clamp(pWeight->m_fValue, fLow, fHigh), 0.0f));
            }
}

// Reads size and sink again for nodes that stay where they were drawn, using their stored place on
// the parent. Only the property that changed is evaluated.
void CGenerator::RefreshHandDrawnScalars()
{
    const bool bSize = HasChanged(m_pSizeScalar);
    const bool bSink = HasChanged(m_pSink);
    for (CNode* pNode : m_vecNodes)
    {
        if (pNode == nullptr)
            continue;
        CNode* pParent = pNode->GetParentNode();
        const float fPosition = pNode->GetAbsoluteStartPercent();
        if (bSize)
        {
            // Both values start from their own fresh cursor, derived from the lineage. A node thus
            // gets the same random part each time, and changing the size does not disturb the
            // sink.
            unsigned uiCursor = NodeLineageId(pNode) % 9999u;
            pNode->SetLocalSizeScalar(
                EvaluatePropertyAtParentPosition(pParent, m_pSizeScalar, &uiCursor, fPosition, 0.0f, 0.0f));
        }
        if (bSink)
        {
            unsigned uiCursor = NodeLineageId(pNode) % 9999u;
            pNode->SetSink(EvaluatePropertyAtParentPosition(pParent, m_pSink, &uiCursor, fPosition, 0.0f, 0.0f));
        }
    }
}
