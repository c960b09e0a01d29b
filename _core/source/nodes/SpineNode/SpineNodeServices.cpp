// The spine node's type services: the generator icon, the reactions to changed node-edit rows and to the
// buttons, the dice buttons and the copy of appearance settings.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/LegacySettingsCopy.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

namespace
{
// The generator's value of a Boolean record; off without it.
bool IsSpineGeneratorSwitchOn(const CGenerator* pGenerator, int nRecord)
{
    // A missing generator or a missing record both end up as a null property and read as off, so
    // callers need no check of their own.
    OxaProperty* pProperty = pGenerator ? pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord)) : nullptr;
    return pProperty != nullptr && pProperty->GetClampedBool();
}
} // namespace

// The frond switch decides whether the leaf style counts. Branch with leaf style but no frond
// still gives generator_branch.tga, and leaf style alone gives generator_spine.tga.
const char* CSpineNode::ChooseGeneratorIcon(bool bBranch, bool bFrond, bool bLeafStyle)
{
    if (bBranch && bFrond)
        return bLeafStyle ? "/../app_data/Legacy/generator_branch-frond-leaf.tga"
                          : "/../app_data/Legacy/generator_branch-frond.tga";
    if (bBranch)
        return "/../app_data/Legacy/generator_branch.tga";
    if (bFrond)
        return bLeafStyle ? "/../app_data/Legacy/generator_frond_leaf.tga" : "/../app_data/Legacy/generator_frond.tga";
    return "/../app_data/Legacy/generator_spine.tga";
}

void CSpineNode::BindGeneratorIcon(CGenerator* pGenerator)
{
    // One texture per icon, each loaded the first time it is chosen.
    static CNodeTypeIcon s_iconBranch(ChooseGeneratorIcon(true, false, false));
    // These statics are shared by every spine node and live until the program ends. The selection
    // further down has to pair each switch combination with the icon built here from the same
    // combination.
    static CNodeTypeIcon s_iconFrond(ChooseGeneratorIcon(false, true, false));
    static CNodeTypeIcon s_iconFrondLeaf(ChooseGeneratorIcon(false, true, true));
    static CNodeTypeIcon s_iconSpine(ChooseGeneratorIcon(false, false, false));
    static CNodeTypeIcon s_iconBranchFrond(ChooseGeneratorIcon(true, true, false));
    static CNodeTypeIcon s_iconBranchFrondLeaf(ChooseGeneratorIcon(true, true, true));
    // A generator passed in wins over the node's own. With neither, all three switches read as off
    // and the plain spine icon is bound.
    const CGenerator* pSource = pGenerator ? pGenerator : m_pGenerator;
    const bool bBranch = IsSpineGeneratorSwitchOn(pSource, eSpineRecordGeometryTypesBranch);
    const bool bFrond = IsSpineGeneratorSwitchOn(pSource, eSpineRecordGeometryTypesFrond);
    const bool bLeaf = IsSpineGeneratorSwitchOn(pSource, eSpineRecordGeometryTypesLeafStyleFronds);
    CNodeTypeIcon& icon = bBranch && bFrond ? (bLeaf ? s_iconBranchFrondLeaf : s_iconBranchFrond)
                          : bBranch         ? s_iconBranch
                          : bFrond          ? (bLeaf ? s_iconFrondLeaf : s_iconFrond)
                                            : s_iconSpine;
    icon.Bind();
}

void CSpineNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

// Properties are recognised by pointer identity with the node's edit rows, so a property of
// another object with the same name does not match. What is not one of the two spine buttons goes
// to the base class.
bool CSpineNode::IsActionProperty(OxaProperty* pProperty)
{
    if (!pProperty)
        return false;
    if (pProperty == GetRecordEditProperty(eSpineRecordWindEditGlobalWind) ||
        pProperty == GetRecordEditProperty(eSpineRecordHandDrawnToggleHandDrawn))
        return true;
    return CNode::IsActionProperty(pProperty);
}

void CSpineNode::OnPropertyAction(OxaProperty* pProperty)
{
    // Values are also set while a document loads or a snapshot is restored. Running the action
    // then would toggle or clear things that the stored state already describes.
    if (!pProperty || g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    if (pProperty == GetRecordEditProperty(eSpineRecordHandDrawnToggleHandDrawn))
    {
        if (CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr)
            pModel->ToggleHandDrawnNode(this);
        // The redraw and the property bar refresh happen even when there was no model to toggle
        // the node in.
        g_pSysApp->RequestRedrawAll();
        g_pSysApp->RefreshPropertyBar(true, true);
    }
    else if (pProperty == GetRecordEditProperty(eSpineRecordWindEditGlobalWind))
        EditModelGlobalWind(m_pGenerator);
    // This test stands apart from the chain above because the clear button belongs to the node
    // edit properties, which may not exist, and not to the record rows.
    if (m_pNodeEditProperties && pProperty == m_pNodeEditProperties->m_pClearNodeEdits)
    {
        // The undo state must be taken before the edits are cleared, since afterwards there would
        // be nothing left to bring back.
        g_pSysApp->SaveUndoState(this, "node reset", false);
        ClearNodeEdits();
    }
}

bool CSpineNode::IsRandomSeedProperty(OxaProperty* pProperty)
{
    if (!pProperty)
        return false;
    // The four records are those whose value seeds a random sequence. A new seed record has to be
    // added to this list to be recognised here.
    for (const int nRecord : {eSpineRecordSpineDisturbanceSeed, eSpineRecordSpineBreakSeed, eSpineRecordBifurcationSeed,
                              eSpineRecordBranchFlaresSeed})
        if (pProperty == GetRecordEditProperty(nRecord))
            return true;
    return false;
}

void CSpineNode::CopyMaterialSettings(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo,
                                      bool bTextureCoordinates)
{
    if (!pFrom || !pTo)
        return;
    CopyLegacyMaterialList(pFrom, pTo, "Geometry Types:Branch", "Materials:Branch", 0);
    CopyLegacyMaterialList(pFrom, pTo, "Geometry Types:Cap", "Materials:Cap", 0);
    CopyLegacyMaterialList(pFrom, pTo, "Geometry Types:Frond", "Materials:Frond", 0);
    // The materials are copied in every case, the texture coordinates only on request.
    // MapLegacyPropertyName asks for both.
    if (bTextureCoordinates)
        CopyLegacyTextureCoordinates(pFrom, pTo);
}

void CSpineNode::MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const
{
    CopyMaterialSettings(pFrom, pTo, true);
}
