// The SubDiv node type: identity, construction with the wind defaults, destruction, icon, tabs and the answers of
// its capability and subdivision queries.
#include "nodes/SubDivNode/SubDivNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr SGuid c_guidSubDivClass = SGuid::FromWords(0x48AEA286A63CC6A5ull, 0x0FB3B8E2120BFD9Eull);
constexpr SGuid c_guidSubDivType = SGuid::FromWords(0x43AAAE3103612FE7ull, 0xC3EB17B7365687B8ull);
} // namespace

CSubDivNode::CSubDivNode()
{
    FillDefaultWindData(g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9, m_aWindData);
}

CSubDivNode::~CSubDivNode()
{
    // The model lists the control points of the view; they leave that list before the record that owns them
    // frees them.
    if (m_pSubDivHandDrawn != nullptr)
    {
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr)
            pModel->RemoveControlPoints(this, true);
        delete m_pSubDivHandDrawn;
        m_pSubDivHandDrawn = nullptr;
    }
}

SGuid CSubDivNode::GetClassGuid() const
{
    return c_guidSubDivClass;
}

std::string CSubDivNode::GetClassName() const
{
    return "SubDiv";
}

std::string CSubDivNode::GetDisplayName() const
{
    return "SubDiv";
}

SGuid CSubDivNode::GetTypeGuid() const
{
    return c_guidSubDivType;
}

void CSubDivNode::BindGeneratorIcon(CGenerator* /*pGenerator*/)
{
    static CNodeTypeIcon s_icon("/../app_data/generator_subdiv.tga");
    s_icon.Bind();
}

void CSubDivNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    if (g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Spine", "Segments:|Spine:|Forces:|Wind:", "", ""});
    vecGroups.push_back({"Branch", "Segments:|Branch:", "", ""});
    vecGroups.push_back({"Cap", "Segments:|Cap:|Texture Coordinates:Cap", "", ""});
    vecGroups.push_back({"Material", "Texture|Material|Normal|Ambient|Light", "", ""});
    vecGroups.push_back({"Animation", "Wind:|Growth:", "", ""});
}

bool CSubDivNode::UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return true;
}

CSkin* CSubDivNode::GetSubDSkin(int nGroup)
{
    if (nGroup == 0)
        return &m_skinBranch;
    return nGroup == 1 ? &m_skinCap : nullptr;
}

void CSubDivNode::GetOwnWindData(float* pWindData) const
{
    std::copy(std::begin(m_aWindData), std::end(m_aWindData), pWindData);
}
