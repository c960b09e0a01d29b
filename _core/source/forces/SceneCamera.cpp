#include "forces/SceneCamera.h"

#include "oxacommon/OxaProperty.h"

#include <cfloat>

CSceneCamera::CSceneCamera(CTreeModel* pModel) : m_pModel(pModel)
{
    SetName("Capture Object");
    m_pType = AddProperty("Settings:Type", OxaProperty::eTypeInteger, true);
    m_pType->SetComboLists({"Perspective", "Orthographic", "FBX camera"}, {});
    m_pFieldOfView = AddProperty("Settings:FOV", OxaProperty::eTypeReal, true);
    m_pNear = AddProperty("Settings:Near", OxaProperty::eTypeReal, true);
    m_pFar = AddProperty("Settings:Far", OxaProperty::eTypeReal, true);
    m_pFieldOfView->SetClamp(0.1f, FLT_MAX);
    m_pNear->SetClamp(0.0f, FLT_MAX);
    m_pFar->SetClamp(0.0f, FLT_MAX);
    m_pFieldOfView->SetAsFloat(45.0);
    m_pNear->SetAsFloat(0.01);
    m_pFar->SetAsFloat(100.0);
    CreateTransformProperties(true, false);
}

SGuid CSceneCamera::GetClassGuid() const
{
    return SGuid::FromWords(0x47fed7147c15ec51ull, 0x65897381c3c41096ull);
}
