// The light presets of the application data and their application to a light; the tonemapper macros.
#include "render/Light.h"

#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QColor>
#include <QString>
#include <iterator>

// Accepts what QColor can parse, such as "#ff8000", which gives about (1, 0.502, 0); any alpha is
// dropped. Unreadable text gives black.
OxaVec3 ParseColorText(const std::string& strText)
{
    const QColor color = QColor::fromString(QString::fromUtf8(strText.c_str()));
    if (!color.isValid())
        return OxaVec3(0.0f, 0.0f, 0.0f);
    return OxaVec3(static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
                   static_cast<float>(color.blueF()));
}

// Collects the presets in file order, which is also the index order used by the menu and
// ApplyLightPreset. A file that cannot be loaded or has no subnodes gives an empty list.
std::vector<SLightPreset> ReadLightPresets(const std::string& strPath)
{
    std::vector<SLightPreset> vecPresets;
    OxaMasterXMLInterface xml;
    if (!xml.LoadFile(strPath) || !xml.GoToFirstSubnode())
        return vecPresets;
    do
    {
        // In a do-while loop, continue jumps to the condition, so the next sibling is still
        // visited and foreign elements cannot stall the loop.
        if (!xml.IsElement("Preset"))
            continue;
        // Created anew for each element, so an attribute missing here falls back to the struct's
        // default and not to the previous preset's value.
        SLightPreset preset;
        auto readColor = [&xml](const char* szName, OxaVec3& vecColor) {
            // A missing colour attribute becomes white, whereas one that is present but unreadable
            // becomes black through ParseColorText.
            vecColor = ParseColorText(xml.ReadAttributeString(szName, "#ffffff"));
        };
        preset.m_strName = xml.ReadAttributeString("Name", preset.m_strName);
        readColor("DirectionalColor", preset.m_vecDirectionalColor);
        preset.m_fDirectionalIntensity = xml.ReadAttributeFloat("DirectionalIntensity", preset.m_fDirectionalIntensity);
        readColor("AmbientSky", preset.m_vecSkyColor);
        readColor("AmbientHorizon", preset.m_vecHorizonColor);
        readColor("AmbientGround", preset.m_vecGroundColor);
        preset.m_fAmbientIntensity = xml.ReadAttributeFloat("AmbientIntensity", preset.m_fAmbientIntensity);
        // Without this attribute the name stays empty, which makes ApplyLightPreset choose ambient
        // type 0.
        preset.m_strHdriFile = xml.ReadAttributeString("AmbientHDRI", std::string());
        preset.m_fDirectionalTint = xml.ReadAttributeFloat("AmbientDirectionalTint", preset.m_fDirectionalTint);
        preset.m_fSpecularScale = xml.ReadAttributeFloat("AmbientSpecularScale", preset.m_fSpecularScale);
        preset.m_fSubsurfaceScale = xml.ReadAttributeFloat("AmbientSubsurfaceScale", preset.m_fSubsurfaceScale);
        vecPresets.push_back(std::move(preset));
    } while (xml.GoToNextSibling());
    return vecPresets;
}

// The position in the table is the tonemapper's number, so reordering entries changes what stored
// numbers mean. Index 1 gives "TONEMAP_ACES_LUMINANCE"; -1 and 7 are outside the table and give
// "TONEMAP_NONE". The returned text is static and must not be freed.
const char* GetTonemapperMacro(int nTonemapper)
{
    static const char* const s_aszMacros[] = {
        "TONEMAP_ACES",     "TONEMAP_ACES_LUMINANCE",     "TONEMAP_UNREAL", "TONEMAP_UNCHARTED",
        "TONEMAP_REINHARD", "TONEMAP_REINHARD_LUMINANCE", "TONEMAP_NONE",
    };
    constexpr int nCount = static_cast<int>(std::size(s_aszMacros));
    return nTonemapper >= 0 && nTonemapper < nCount ? s_aszMacros[nTonemapper] : "TONEMAP_NONE";
}

void OxaLight::ApplyLightPreset(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_vecPresets.size()))
        return;
    // Held by reference through all the property calls below, so m_vecPresets must not be changed
    // until they are done.
    const SLightPreset& preset = m_vecPresets[nIndex];
    // Raised before the first property is written and lowered only after the change pass has been
    // run, so that the whole update is seen as one preset.
    m_bApplyingPreset = true;

    // Properties may be null; those are passed over and the rest of the preset still applies.
    auto setColor = [this](ELightProperty eProperty, const OxaVec3& vecColor) {
        if (m_apProperties[eProperty] != nullptr)
            m_apProperties[eProperty]->SetColor(vecColor.x, vecColor.y, vecColor.z, 1.0f);
    };
    auto setFloat = [this](ELightProperty eProperty, float fValue) {
        if (m_apProperties[eProperty] != nullptr)
            m_apProperties[eProperty]->SetAsFloat(fValue);
    };
    setColor(eDirectionalColor, preset.m_vecDirectionalColor);
    setFloat(eDirectionalIntensity, preset.m_fDirectionalIntensity);
    setColor(eAmbientSky, preset.m_vecSkyColor);
    setColor(eAmbientHorizon, preset.m_vecHorizonColor);
    setColor(eAmbientGround, preset.m_vecGroundColor);
    setFloat(eAmbientIntensity, preset.m_fAmbientIntensity);
    setFloat(eAmbientDirectionalTint, preset.m_fDirectionalTint);
    setFloat(eAmbientSpecularScale, preset.m_fSpecularScale);
    setFloat(eAmbientSubsurfaceScale, preset.m_fSubsurfaceScale);

    // The preset's image is kept apart from the file row, which the user fills; storing the empty row marks it
    // changed, so the image is reloaded.
    const bool bHdri = !preset.m_strHdriFile.empty();
    // BindAmbientImage uses the light's own image only when this value is non-zero and a texture
    // has been loaded.
    if (m_apProperties[eAmbientType] != nullptr)
        m_apProperties[eAmbientType]->SetInt(bHdri ? 1 : 0);
    if (m_apProperties[eAmbientHdri] != nullptr)
        m_apProperties[eAmbientHdri]->SetString(std::string());
    // Assigned even when empty, so the image of an earlier preset does not linger, and set before
    // the pass below so that the pass sees the new name.
    m_strPresetHdri = preset.m_strHdriFile;

    if (m_apProperties[eDirectionalColor] != nullptr)
        m_apProperties[eDirectionalColor]->GetInt(); // applies the preset while the flag is still set
    m_bApplyingPreset = false;

    if (OxaDisplaySystem* pWindow = g_pSysApp->GetActiveDisplaySystem())
        pWindow->ResetBackgroundStyle();
}

void OxaLight::ShowPresetMenu()
{
    // The view's owner shows the menu (the tree window a real one); an owner without menus answers no choice.
    OxaDisplaySystem* pWindow = g_pSysApp->GetActiveDisplaySystem();
    // Nothing can be shown without a window or without presets, so the light stays as it is.
    if (pWindow == nullptr || m_vecPresets.empty())
        return;
    std::vector<std::string> vecNames;
    vecNames.reserve(m_vecPresets.size());
    // Names are added one for one, unnamed presets included, so the position chosen in the menu is
    // directly the preset's index.
    for (const SLightPreset& preset : m_vecPresets)
        vecNames.push_back(preset.m_strName);
    const int nChosen = pWindow->ChooseFromPopupMenu(vecNames);
    if (nChosen < 0 || nChosen >= static_cast<int>(m_vecPresets.size()))
        return;
    // Comes after the choice is checked, so a dismissed menu never gets here, and before
    // ApplyLightPreset, while the properties still hold their old values.
    g_pSysApp->SaveUndoState(this, "lighting preset", false);
    ApplyLightPreset(nChosen);
}
