#include "forces/Anchor.h"

#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"

CAnchor::CAnchor()
{
    CreateTransformProperties(true, false);
}

SGuid CAnchor::GetClassGuid() const
{
    return SGuid::FromHalves(0x5d1c7a93e2b84f06ull, 0x9b3e61c0d47a28f5ull);
}

void CAnchor::PlaceOnTarget()
{
    if (m_pTarget == nullptr)
        return;
    m_bBusy = true;
    m_vecPosition = m_pTarget->m_vecPos;
    m_matOrientation = m_pTarget->m_matFrame;
    SetTranslation(m_vecPosition);
    static const char* const c_aszOffsets[3] = {"Common:Anchor:X", "Common:Anchor:Y", "Common:Anchor:Z"};
    for (int i = 0; i < 3; ++i)
    {
        m_afOffsets[i] = 0.0f;
        if (OxaProperty* pOffset = m_pTarget->FindProperty(c_aszOffsets[i]); pOffset != nullptr)
            m_afOffsets[i] = static_cast<float>(pOffset->GetFloat());
    }
    SetRotation(m_pTarget->m_matFrame.GetAxisAngle());
    m_bBusy = false;
}
