// The transform manipulator's target list: which of the selected objects it acts on, with the transform values
// they had when it was placed, so that a drag always works from the values at the press.
#include "tree_window/3d_display_system/TransformManipulator.h"

#include "generators/Generator.h"
#include "oxacommon/OxaDisplayObject.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t c_uiTranslateBits = 0x7;
constexpr uint32_t c_uiRotateBits = 0x38;
constexpr uint32_t c_uiScaleBits = 0x2C0;
} // namespace

void CTransformManipulator::Place(const SViewportCamera& /*view*/, const std::vector<OxaDisplayObject*>& vecObjects)
{
    m_vecTargets.clear();
    if (m_uiGizmoMode == 0)
        return;
    for (OxaDisplayObject* pObject : vecObjects)
    {
        // Nodes and generators move with their generation, never by the gizmo.
        if (pObject == nullptr || pObject->IsNode() || dynamic_cast<CGenerator*>(pObject) != nullptr ||
            !pObject->IsManipulable())
            continue;
        if (((m_uiGizmoMode & c_uiTranslateBits) != 0 &&
             pObject->GetTransformProperty(OxaTransform::eTranslationX) == nullptr) ||
            ((m_uiGizmoMode & c_uiRotateBits) != 0 && pObject->GetTransformProperty(OxaTransform::eAxisX) == nullptr) ||
            ((m_uiGizmoMode & c_uiScaleBits) != 0 && pObject->GetTransformProperty(OxaTransform::eScaleX) == nullptr))
            continue;
        SManipulatorTarget target;
        target.m_pObject = pObject;
        target.m_vecTranslation = pObject->GetTranslation();
        target.m_vecScale = pObject->GetScale();
        const OxaVec4 vecRotation = pObject->GetRotation();
        OxaVec3 vecAxis(vecRotation.x, vecRotation.y, vecRotation.z);
        const float fLength = vecAxis.Length();
        target.m_vecRotationAxis = fLength != 0.0f ? vecAxis * (1.0f / fLength) : vecAxis;
        target.m_fRotationAngle = vecRotation.w;
        m_vecTargets.push_back(target);
    }
}

void CTransformManipulator::Forget(const OxaDisplayObject* pObject)
{
    const size_t nBefore = m_vecTargets.size();
    std::erase_if(m_vecTargets, [pObject](const SManipulatorTarget& target) { return target.m_pObject == pObject; });
    if (m_vecTargets.size() != nBefore)
    {
        m_nActiveHandle = 0;
        m_nHoverHandle = 0;
    }
}
