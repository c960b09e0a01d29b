#include "forces/EditHelper.h"

#include "nodes/core/Node.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

class CEditHelperDef
{
    public:
        virtual ~CEditHelperDef() = default;

        // The transform at placement (or at the end of the last drag), from which the live edit is measured.
        OxaVec3 m_vecStartTranslation;
        OxaVec4 m_vecStartRotation{1.0f, 0.0f, 0.0f, 0.0f};
        CVertexEditor* m_pEditor = nullptr; // not owned
};

namespace
{
// The rotation of an axis-angle value with the axis normalised; the identity for an angle of 0.
OxaMatrix3 RotationMatrix(const OxaVec4& vecAxisAngle)
{
    OxaMatrix3 mat;
    mat.RotateAxisAngle(OxaVec4(vecAxisAngle.GetXYZ().Normalized(), vecAxisAngle.w));
    return mat;
}
} // namespace

CEditHelper::CEditHelper() : m_pDef(new CEditHelperDef)
{
    CreateTransformProperties(true, false);
}

CEditHelper::~CEditHelper()
{
    delete m_pDef;
}

SGuid CEditHelper::GetClassGuid() const
{
    return SGuid::FromHalves(0xe807b35fcfcb4f7cull, 0xa082d3edab5cdca9ull);
}

void CEditHelper::SetVertexEditor(CVertexEditor* pEditor)
{
    m_pDef->m_pEditor = pEditor;
}

CVertexEditor* CEditHelper::GetVertexEditor() const
{
    return m_pDef->m_pEditor;
}

void CEditHelper::UpdateChildren(bool bFromParent)
{
    CVertexEditor* pEditor = m_pDef->m_pEditor;
    if (!pEditor)
        return;
    if (!pEditor->m_bPlacing)
    {
        // The whole edit since the drag started, so moving back to the start leaves no move behind.
        pEditor->m_vecLiveMove = GetTranslation() - m_pDef->m_vecStartTranslation;
        OxaMatrix3 matStartInverse = RotationMatrix(m_pDef->m_vecStartRotation);
        matStartInverse.Invert();
        pEditor->m_vecLiveRotation =
            MultiplyMatrix3x3(RotationMatrix(GetRotation()), matStartInverse).GetAxisAngle();
        pEditor->m_bEdited = true;
        if (pEditor->m_pSkin)
        {
            pEditor->UpdateDetailText();
            const auto nSelected = std::count_if(pEditor->m_vecStates.begin(), pEditor->m_vecStates.end(),
                                                 [](const SVertexState& sState) { return sState.bSelected; });
            if (nSelected > 1)
                pEditor->m_strInfoText = "Multiple";
        }
        else
        {
            pEditor->m_strInfoText = "Invalid selection";
            pEditor->m_strDetailText = "Missing mesh";
        }
        if (pEditor->m_pNode)
            pEditor->m_pNode->InvalidateGeometry();
    }
    g_pSysApp->RefreshPropertyBar(true, false);
}

void CEditHelper::FinishManipulation()
{
    CVertexEditor* pEditor = m_pDef->m_pEditor;
    if (pEditor && pEditor->m_pNode && pEditor->m_pSkin)
        g_pSysApp->SaveUndoState(pEditor->m_pNode, "Vertex move", false);

    m_pDef->m_vecStartTranslation = GetTranslation();
    const OxaVec4 vecRotation = GetRotation();
    m_pDef->m_vecStartRotation = OxaVec4(vecRotation.GetXYZ().Normalized(), vecRotation.w);
}
