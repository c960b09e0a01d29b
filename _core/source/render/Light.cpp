#include <GL/glew.h>

#include "render/Light.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSharedConstants.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/PropertySnapshot.h"
#include "tables/CoreTables.h"

#include <algorithm>
#include <cfloat>
#include <climits>

namespace
{
// One row of the light's property table. dDefault is the number of Real, Integer and Bool rows and the packed
// colour (red in the low byte) of Color rows; the range applies to Real and plain Integer rows.
struct SLightPropertyRow
{
        const char* szName;
        int nType;
        double dDefault;
        double dMinimum;
        double dMaximum;
        std::vector<std::string> vecItems;
        std::vector<int> vecItemValues; // empty: the items take their positions as values
};

constexpr double c_dLightUnbounded = FLT_MAX;

constexpr double PackLightColor(unsigned int uiRed, unsigned int uiGreen, unsigned int uiBlue)
{
    return static_cast<double>(uiRed | (uiGreen << 8) | (uiBlue << 16) | (255u << 24));
}

// In the order of OxaLight::ELightProperty.
const std::vector<SLightPropertyRow>& LightPropertyTable()
{
    using P = OxaProperty;
    static const std::vector<SLightPropertyRow> s_vecTable = {
        {"Light:Type", P::eTypeInteger, 1, 0, 0, {"Point light", "Directional light", "Spot light"}, {}},
        {"Icon:Scale", P::eTypeReal, 1.0, 0.0, c_dLightUnbounded, {}, {}},
        {"Icon:Show influence", P::eTypeInteger, 1, 0, 0, {"Never", "When selected", "Always"}, {}},
        {"Icon:Attenuation segments", P::eTypeInteger, 5, 3, INT_MAX, {}, {}},
        {"Environment:Preset...", P::eTypeBoolean, 0, 0, 1, {}, {}},
        {"Environment:Directional:Color", P::eTypeColor, PackLightColor(255, 255, 255), 0, 0, {}, {}},
        {"Environment:Directional:Intensity", P::eTypeReal, 2.0, 0.0, c_dLightUnbounded, {}, {}},
        {"Environment:Ambient:Type", P::eTypeInteger, 0, 0, 0, {"3 Color", "HDRI"}, {}},
        {"Environment:Ambient:Sky", P::eTypeColor, PackLightColor(211, 145, 83), 0, 0, {}, {}},
        {"Environment:Ambient:Horizon", P::eTypeColor, PackLightColor(255, 227, 178), 0, 0, {}, {}},
        {"Color:Ambient", P::eTypeColor, PackLightColor(206, 206, 206), 0, 0, {}, {}},
        {"Environment:Ambient:Ground", P::eTypeColor, PackLightColor(112, 133, 138), 0, 0, {}, {}},
        {"Environment:Ambient:HDRI", P::eTypeFilename, 0, 0, 0, {}, {}},
        {"Environment:Ambient:Intensity", P::eTypeReal, 0.4, 0.0, c_dLightUnbounded, {}, {}},
        {"Environment:Ambient:Directional tint", P::eTypeReal, 0.25, 0.0, 1.0, {}, {}},
        {"Environment:Ambient:Specular scale", P::eTypeReal, 0.5, 0.0, c_dLightUnbounded, {}, {}},
        {"Environment:Ambient:Subsurface scale", P::eTypeReal, 0.25, 0.0, c_dLightUnbounded, {}, {}},
        {"Color:Specular", P::eTypeColor, PackLightColor(255, 255, 255), 0, 0, {}, {}},
        {"Rendering:Window background...", P::eTypeBoolean, 0, 0, 1, {}, {}},
        {"Rendering:Tonemapper",
         P::eTypeInteger,
         1,
         0,
         0,
         {"ACES", "ACES (luminance)", "Unreal", "Uncharted", "Reinhard", "Reinhard (Luminance)", "None"},
         {}},
        {"Rendering:Flip backside normals", P::eTypeBoolean, 1, 0, 1, {}, {}},
        {"Attenuation:Constant", P::eTypeReal, 1.0, 1.0, c_dLightUnbounded, {}, {}},
        {"Attenuation:Linear", P::eTypeReal, 0.0, 0.0, c_dLightUnbounded, {}, {}},
        {"Attenuation:Quadratic", P::eTypeReal, 0.0, 0.0, c_dLightUnbounded, {}, {}},
        {"Spotlight:Angle", P::eTypeReal, 45.0, 0.0, 90.0, {}, {}},
        {"Spotlight:Focus", P::eTypeReal, 0.25, 0.0, 1.0, {}, {}},
        {"Ambient Occlusion:Brightness", P::eTypeReal, 0.0, -1.0, 1.0, {}, {}},
        {"Ambient Occlusion:Contrast", P::eTypeReal, 0.0, -1.0, 1.0, {}, {}},
        {"Ambient Occlusion:Min", P::eTypeReal, 0.25, 0.0, 1.0, {}, {}},
        {"Ambient Occlusion:Max", P::eTypeReal, 1.0, 0.0, 1.0, {}, {}},
        {"Ambient Occlusion:Quality", P::eTypeInteger, 2, 0, 0, {"Low", "Medium", "High", "Ultra"}, {1, 2, 3, 4}},
        {"Ambient Occlusion:Ground Effect:Value", P::eTypeReal, 0.85, 0.0, 1.0, {}, {}},
        {"Ambient Occlusion:Ground Effect:Distance", P::eTypeReal, 0.15, 0.0, 1.0, {}, {}},
        {"Ambient Occlusion:Ground Effect:Blur", P::eTypeReal, 0.1, 0.0, 1.0, {}, {}},
        {"Ambient Occlusion:Computation:Render", P::eTypeBoolean, 0, 0, 1, {}, {}},
        {"Ambient Occlusion:Computation:Clear", P::eTypeBoolean, 0, 0, 1, {}, {}},
        {"Shadows:Quality",
         P::eTypeInteger,
         2,
         0,
         0,
         {"Disabled", "Low quality", "Medium quality", "High quality", "Very high quality", "Ultra quality"},
         {}},
        {"Shadows:Bias", P::eTypeReal, 0.5, 0.0, 1.0, {}, {}},
        {"Shadows:Ground weight", P::eTypeReal, 0.3, 0.0, 1.0, {}, {}},
        {"Commands:Copy", P::eTypeBoolean, 0, 0, 1, {}, {}},
        {"Commands:Paste", P::eTypeBoolean, 0, 0, 1, {}, {}},
        {"Global:Puffs:Tiny", P::eTypeReal, 0.0, 0.0, 1.0, {}, {}},
        {"Global:Puffs:Small", P::eTypeReal, 0.0, 0.0, 1.0, {}, {}},
        {"Global:Puffs:Medium", P::eTypeReal, 0.0, 0.0, 1.0, {}, {}},
        {"Global:Puffs:Large", P::eTypeReal, 0.0, 0.0, 1.0, {}, {}},
        {"Global:Puffs:Huge", P::eTypeReal, 0.0, 0.0, 1.0, {}, {}},
        {"Global:World:Up", P::eTypeReal, 0.0, -1.0, 1.0, {}, {}},
        {"Global:World:Projectors", P::eTypeReal, 0.0, 0.0, 1.0, {}, {}},
        {"Global:Visualization:Show", P::eTypeInteger, 0, 0, 0, {"Never", "When Light is selected", "Always"}, {}},
        {"Global:Visualization:Style", P::eTypeInteger, 0, 0, 0, {"Some normals", "All normals"}, {}},
        {"Global:Visualization:Scale", P::eTypeReal, 1.0, 0.0, c_dLightUnbounded, {}, {}},
        {"Global:Commands:Set all leaves to global", P::eTypeBoolean, 0, 0, 1, {}, {}},
        {"Global:Commands:Set all fronds to global", P::eTypeBoolean, 0, 0, 1, {}, {}},
    };
    return s_vecTable;
}

constexpr OxaLight::ELightProperty c_aeLightCommands[] = {
    OxaLight::ePresetMenu,
    OxaLight::eWindowBackgroundMenu,
    OxaLight::eAoRender,
    OxaLight::eAoClear,
    OxaLight::eCopy,
    OxaLight::ePaste,
    OxaLight::eSetLeavesGlobal,
    OxaLight::eSetFrondsGlobal,
};

// Rows the property pane never shows (besides the transform's).
constexpr OxaLight::ELightProperty c_aeLightHiddenRows[] = {
    OxaLight::eLightType,
    OxaLight::eIconShowInfluence,
    OxaLight::eIconScale,
    OxaLight::eIconAttenuationSegments,
    OxaLight::eAttenuationConstant,
    OxaLight::eAttenuationLinear,
    OxaLight::eAttenuationQuadratic,
    OxaLight::eSpotlightAngle,
    OxaLight::eSpotlightFocus,
    OxaLight::eSpecularColor,
    OxaLight::eAmbientColor,
    OxaLight::eCopy,
    OxaLight::ePaste,
    OxaLight::eShadowsBias,
};

void UnpackLightColor(OxaProperty* pColor, float afOut[4])
{
    const uint32_t uiColor = pColor != nullptr ? static_cast<uint32_t>(pColor->GetInt()) : 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        afOut[i] = static_cast<float>((uiColor >> (8 * i)) & 0xFFu) / 255.0f;
}
} // namespace

OxaLight::OxaLight()
{
    SetName("Light");
    CreateLightProperties();
    CreateTransformProperties(false, false);
    SetRotation(OxaVec4(1.0f, 0.0f, 0.0f, 45.0f));
}

OxaLight::~OxaLight()
{
    // Objects of a view that never had OpenGL hold no names to give back.
    for (unsigned int uiList : m_auiIconLists)
        if (uiList != 0)
            glDeleteLists(uiList, 1);
    ReleaseGraphics();
}

void OxaLight::CreateLightProperties()
{
    const std::vector<SLightPropertyRow>& vecTable = LightPropertyTable();
    for (int i = 0; i < eLightPropertyCount; ++i)
    {
        const SLightPropertyRow& sRow = vecTable[i];
        OxaProperty* pProperty = AddProperty(sRow.szName, sRow.nType, true);
        m_apProperties[i] = pProperty;
        if (pProperty != nullptr && !sRow.vecItems.empty())
            pProperty->SetComboLists(sRow.vecItems, sRow.vecItemValues);
        // The presets file is read between the shadow rows and the commands.
        if (i == eShadowsGroundWeight && g_pSysApp != nullptr)
            m_vecPresets =
                ReadLightPresets(g_pSysApp->GetApplicationDir() + "/../app_data/light_presets/light_presets.xml");
    }

    for (int i = 0; i < eLightPropertyCount; ++i)
    {
        const SLightPropertyRow& sRow = vecTable[i];
        OxaProperty* pProperty = m_apProperties[i];
        if (pProperty == nullptr)
            continue;
        switch (sRow.nType)
        {
        case OxaProperty::eTypeReal:
            pProperty->SetClamp(sRow.dMinimum, sRow.dMaximum);
            pProperty->SetAsFloat(sRow.dDefault);
            break;
        case OxaProperty::eTypeInteger:
            if (!sRow.vecItemValues.empty())
                pProperty->SetClamp(sRow.vecItemValues.front(), sRow.vecItemValues.back());
            else if (!sRow.vecItems.empty())
                pProperty->SetClamp(0, static_cast<int>(sRow.vecItems.size()) - 1);
            else
                pProperty->SetClamp(static_cast<int>(sRow.dMinimum), static_cast<int>(sRow.dMaximum));
            pProperty->SetInt(static_cast<int>(sRow.dDefault));
            break;
        case OxaProperty::eTypeBoolean:
            pProperty->SetInt(static_cast<int>(sRow.dDefault));
            break;
        case OxaProperty::eTypeColor:
            pProperty->SetInt(static_cast<int>(static_cast<uint32_t>(sRow.dDefault)));
            break;
        default:
            break;
        }
    }
}

SGuid OxaLight::GetClassGuid() const
{
    // Bytes 0a 1d c4 b8 21 49 97 43 bf 9d 19 46 2e e2 24 b0, the same as the wind object's: the two classes
    // are told apart by their class names.
    return SGuid::FromWords(0x43974921b8c41d0aull, 0xb024e22e46199dbfull);
}

OxaTexture* OxaLight::GetIcon()
{
    return &g_texLightIcon;
}

void OxaLight::SetSelected(bool bSelected)
{
    if (bSelected)
        g_pSysApp->EnterGeneratorEditMode();
    OxaDisplayObject::SetSelected(bSelected);
}

float OxaLight::GetDirectionalIntensity()
{
    OxaProperty* pIntensity = m_apProperties[eDirectionalIntensity];
    return pIntensity != nullptr ? static_cast<float>(pIntensity->GetFloat()) : 1.0f;
}

std::string OxaLight::GetHdriFileName()
{
    OxaProperty* pHdri = m_apProperties[eAmbientHdri];
    const std::string strFile = pHdri != nullptr ? pHdri->GetString() : std::string();
    return strFile.empty() ? m_strPresetHdri : strFile;
}

void OxaLight::PropertiesChanged()
{
    OxaTransform::PropertiesChanged();
    auto changed = [this](ELightProperty eProperty) {
        return m_apProperties[eProperty] != nullptr && m_apProperties[eProperty]->IsChanged();
    };
    auto readFloat = [this](ELightProperty eProperty, float fDefault) {
        return m_apProperties[eProperty] != nullptr ? static_cast<float>(m_apProperties[eProperty]->GetFloat())
                                                    : fDefault;
    };
    auto readInt = [this](ELightProperty eProperty) {
        return m_apProperties[eProperty] != nullptr ? m_apProperties[eProperty]->GetClampedInt() : 0;
    };
    auto enable = [this](ELightProperty eProperty, bool bEnabled) {
        if (m_apProperties[eProperty] != nullptr)
            m_apProperties[eProperty]->SetEnabled(bEnabled);
    };

    UnpackLightColor(m_apProperties[eAmbientColor], m_afAmbientColor);
    UnpackLightColor(m_apProperties[eDirectionalColor], m_afDiffuseColor);
    UnpackLightColor(m_apProperties[eSpecularColor], m_afSpecularColor);

    const int nType = readInt(eLightType);
    for (ELightProperty e : {eAttenuationConstant, eAttenuationLinear, eAttenuationQuadratic})
        enable(e, nType != 1);
    enable(eSpotlightAngle, nType == 2);
    enable(eSpotlightFocus, nType == 2);

    OxaProperty* pMin = m_apProperties[eAoMin];
    OxaProperty* pMax = m_apProperties[eAoMax];
    if (pMin != nullptr && pMax != nullptr && pMin->GetFloat() > pMax->GetFloat())
    {
        if (pMax->IsChanged())
            pMin->SetAsFloat(pMax->GetFloat());
        else
            pMax->SetAsFloat(pMin->GetFloat());
        g_pSysApp->RefreshPropertyBar(false, false);
    }

    if (changed(eAoBrightness) || changed(eAoContrast) || changed(eAoMin) || changed(eAoMax) ||
        changed(eFlipBacksideNormals))
        g_pSysApp->RequestRedrawAll();

    if (changed(eShadowsQuality))
        if (OxaDisplaySystem* pWindow = g_pSysApp->GetActiveDisplaySystem())
            pWindow->SetShadowsEnabled(readInt(eShadowsQuality) != 0);

    if (changed(eAmbientHdri))
    {
        LoadHDRI();
        // Choosing an image switches a three-colour environment to it, whether or not the image loaded.
        OxaProperty* pType = m_apProperties[eAmbientType];
        if (!m_bApplyingPreset && pType != nullptr && !m_apProperties[eAmbientHdri]->GetString().empty() &&
            pType->GetClampedInt() == 0)
        {
            pType->SetInt(1);
            if (m_apProperties[eAmbientDirectionalTint] != nullptr)
                m_apProperties[eAmbientDirectionalTint]->SetAsFloat(0.0);
            if (m_apProperties[eAmbientIntensity] != nullptr)
                m_apProperties[eAmbientIntensity]->SetAsFloat(1.0);
            g_pSysApp->RefreshPropertyBar(true, false);
        }
    }

    const int nAmbientType = readInt(eAmbientType);
    for (ELightProperty e : {eAmbientSpecularScale, eAmbientSubsurfaceScale, eAmbientHdri})
        enable(e, nAmbientType > 0);
    for (ELightProperty e : {eAmbientSky, eAmbientHorizon, eAmbientGround})
        enable(e, nAmbientType <= 0);

    if (changed(eTonemapper))
        if (CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true))
            pModel->m_bShadersStale = true;

    if (changed(ePuffsTiny) || changed(ePuffsSmall) || changed(ePuffsMedium) || changed(ePuffsLarge) ||
        changed(ePuffsHuge) || changed(eWorldProjectors) || changed(eWorldUp))
        ApplyGlobalSettings();

    if (changed(eVisualizationShow) || changed(eVisualizationStyle) || changed(eVisualizationScale))
        if (CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true))
        {
            SGlobalLighting& sLighting = pModel->m_sGlobalLighting;
            sLighting.m_nNormalShow = readInt(eVisualizationShow);
            sLighting.m_nNormalStride = readInt(eVisualizationStyle) == 1 ? 1 : 10;
            sLighting.m_fNormalScale = readFloat(eVisualizationScale, 1.0f);
        }

    if (!g_pSysApp->IsLoadingDocument() && changed(eAoQuality))
        g_pSysApp->ComputeAmbientOcclusion();

    if (m_nPresetCountdown > 0)
    {
        ApplyLightPreset(0);
        --m_nPresetCountdown;
    }

    g_pSysApp->RequestRedrawAll();
}

void OxaLight::OnPropertyAction(OxaProperty* pProperty)
{
    // A paste stores the command rows' values too; that must not run their commands.
    if (pProperty == nullptr || m_bApplyingPreset)
        return;
    if (pProperty == m_apProperties[eCopy])
        CopySettings();
    else if (pProperty == m_apProperties[ePaste])
        PasteSettings();
    else if (pProperty == m_apProperties[eAoRender])
        g_pSysApp->ComputeAmbientOcclusion();
    else if (pProperty == m_apProperties[eAoClear])
        g_pSysApp->ClearAmbientOcclusion();
    else if (pProperty == m_apProperties[eWindowBackgroundMenu])
    {
        if (OxaDisplaySystem* pWindow = g_pSysApp->GetActiveDisplaySystem())
            pWindow->ShowBackgroundMenu(GetHdriFileName(), m_uiHdriTexture);
    }
    else if (pProperty == m_apProperties[ePresetMenu])
        ShowPresetMenu();
    else if (pProperty == m_apProperties[eSetLeavesGlobal] || pProperty == m_apProperties[eSetFrondsGlobal])
    {
        if (CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true))
        {
            const bool bLeaves = pProperty == m_apProperties[eSetLeavesGlobal];
            pModel->ResetLightingStyles(bLeaves, !bLeaves);
        }
    }
    else
        OxaTransform::OnPropertyAction(pProperty);
}

void OxaLight::CopySettings()
{
    g_strSettingsClipboardKind = g_strLightClipboardKind;
    g_vecSettingsClipboard.clear();
    for (int i = 0; i < GetPropertyCount(); ++i)
        AppendPropertySnapshot(GetProperty(i), g_vecSettingsClipboard);
    g_pSysApp->RefreshPropertyBar(true, false);
}

void OxaLight::PasteSettings()
{
    g_pSysApp->SaveUndoState(this, "light object paste", false);
    m_bApplyingPreset = true;
    std::vector<OxaProperty*> vecProperties;
    vecProperties.reserve(GetPropertyCount());
    for (int i = 0; i < GetPropertyCount(); ++i)
        vecProperties.push_back(GetProperty(i));
    // A copy: applying a snapshot must not see the list change under it.
    const std::vector<SPropertySnapshot> vecSnapshots = g_vecSettingsClipboard;
    for (const SPropertySnapshot& snapshot : vecSnapshots)
        snapshot.Apply(vecProperties);
    GetDirectionalIntensity(); // the read applies the pasted values while the flag is still set
    m_bApplyingPreset = false;
    g_pSysApp->RefreshPropertyBar(true, false);
}

std::string OxaLight::GetPropertyTooltip(OxaProperty* pProperty)
{
    static const std::pair<ELightProperty, const char*> s_aTooltips[] = {
        {eLightType, "Type of light: point, directional, or spot"},
        {eIconShowInfluence, "Show the extents of the influence of this light when attenuated"},
        {eAmbientColor, "Ambient color of the light; unaffected by light direction"},
        {eDirectionalColor, "Diffuse color of the light; affected by light direction"},
        {eSpecularColor, "Specular color of the light; shiny component"},
        {eAttenuationLinear, "Attenuation (dimming) due to distance; dims linearly"},
        {eAttenuationQuadratic, "Attenuation (dimming) due to distance squared; dims exponentially"},
        {eSpotlightAngle, "Angle of the spot light, higher yields wider lighting"},
        {eSpotlightFocus, "Softens the edges of the spotlight; higher is softer"},
        {eAttenuationConstant, "Overall dimming effect; to higher the number, the dimmer the light becomes"},
    };
    if (pProperty != nullptr)
        for (const auto& [eProperty, szText] : s_aTooltips)
            if (pProperty == m_apProperties[eProperty])
                return szText;
    return {};
}

std::string OxaLight::GetPropertyFileFilter(OxaProperty* pProperty)
{
    if (pProperty == nullptr || pProperty != m_apProperties[eAmbientHdri])
        return {};
    return "Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;Direct Draw "
           "Surface (*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;JPEG (*.jpg "
           "*.jpeg);;PNG (*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;";
}

bool OxaLight::IsActionProperty(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    for (ELightProperty eCommand : c_aeLightCommands)
        if (pProperty == m_apProperties[eCommand])
            return true;
    return OxaTransform::IsActionProperty(pProperty);
}

bool OxaLight::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    if (pProperty == m_apProperties[ePaste])
        pProperty->SetEnabled(SettingsClipboardHolds(g_strLightClipboardKind));
    if (pProperty == m_apProperties[eWorldProjectors])
        pProperty->SetEnabled(CountProjectingForces(g_pSysApp->GetActiveTreeModel(true)) > 0);
    for (ELightProperty eHidden : c_aeLightHiddenRows)
        if (pProperty == m_apProperties[eHidden])
            return false;
    return pProperty->GetName().find("Transform:") == std::string::npos;
}

void OxaLight::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    vecGroups.clear();
    vecGroups.push_back({"Environment", "Environment:|Rendering:", {}, {}});
    vecGroups.push_back({"Global", "Global:", {}, {}});
    vecGroups.push_back({"AO", "Ambient Occlusion:", {}, {}});
    vecGroups.push_back({"Shadows", "Shadows:", {}, {}});
}

int OxaLight::CountProjectingForces(const CTreeModel* pModel)
{
    if (pModel == nullptr)
        return 0;
    int nCount = 0;
    for (CForceObject* pForce : pModel->m_vecForces)
    {
        OxaProperty* pProjection = pForce != nullptr ? pForce->FindProperty("Force:Normals projection") : nullptr;
        if (pProjection != nullptr && pProjection->GetClampedInt() == 1)
            ++nCount;
    }
    return nCount;
}

void OxaLight::ApplyGlobalSettings()
{
    CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true);
    if (pModel == nullptr)
        return;
    auto read = [this](ELightProperty eProperty) {
        return m_apProperties[eProperty] != nullptr ? static_cast<float>(m_apProperties[eProperty]->GetFloat()) : 0.0f;
    };
    const float afPuffs[5] = {read(ePuffsTiny), read(ePuffsSmall), read(ePuffsMedium), read(ePuffsLarge),
                              read(ePuffsHuge)};
    // Projectors lend their weight only while some force projects normals for the global lighting.
    const float fProjectors = CountProjectingForces(pModel) > 0 ? read(eWorldProjectors) : 0.0f;
    const float fWorldUp = read(eWorldUp);

    if (pModel->m_bDeferredRedraw)
    {
        pModel->m_bDeferredRedraw = false;
        pModel->m_bRecomputePending = true;
        g_pSysApp->RequestRedrawAll();
    }

    SGlobalLighting& sLighting = pModel->m_sGlobalLighting;
    std::copy(afPuffs, afPuffs + 5, sLighting.m_afPuffs);
    sLighting.m_fProjectors = fProjectors;
    sLighting.m_fWorldUp = fWorldUp;
    std::fill(sLighting.m_afAnchorShifts, sLighting.m_afAnchorShifts + 3, 1.0f);

    bool bAnyGenerator = false;
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr ||
            !pGenerator->m_pTemplateNode->DependsOnLightSettings())
            continue;
        pGenerator->m_bNeedsCompute = true;
        pGenerator->m_bGeometryChanged = true;
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr)
                pNode->InvalidateGeometry();
        bAnyGenerator = true;
    }
    if (bAnyGenerator)
        pModel->m_bRecomputePending = true;
    g_pSysApp->RequestRedrawAll();
}

void OxaLight::SaveXml(OxaXMLInterface& xml)
{
    xml.WriteChildString("UpdatedTo9", "true");
    xml.WriteChildString("PresetHDRI", m_strPresetHdri);
}

void OxaLight::LoadXml(OxaXMLInterface& xml)
{
    m_strPresetHdri = xml.ReadChildString("PresetHDRI", std::string());
    // Lights saved before the environment settings were reworked take preset 0 instead of their old ones.
    if (!xml.ReadChildBool("UpdatedTo9", false))
        m_nPresetCountdown = 2;
}
