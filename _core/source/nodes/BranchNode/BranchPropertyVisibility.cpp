// Which branch rows the property pane shows, for one node (node edit mode) and for its generator, and which
// of the shown rows can be edited. The rules read values only; they change none.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/UvPatchProperty.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace
{
using RowNames = std::initializer_list<const char*>;

// The row groups both rules use.
const RowNames c_aAlwaysHiddenRows = {"Wind:Legacy UE4/Zelmo:Rotation",
                                      "Spine:Debug",
                                      "Vertex Color:Hidden Green:Value",
                                      "Decorator:Enabled",
                                      "Skin:Splits:Blend",
                                      "Skin:Intersection:Texture Blend:Enabled",
                                      "Skin:Intersection:Texture Blend:Pull",
                                      "Skin:Intersection:Texture Blend:Offset",
                                      "Hand Drawn:Convert to hand drawn",
                                      "Hand Drawn:Fit to mesh",
                                      "Hand Drawn:New:Control point style",
                                      "Hand Drawn:New:Curve fit",
                                      "Hand Drawn:Resample:Curve fit scalar",
                                      "Hand Drawn:Resample:Control point style",
                                      "Spine:Length:Nearest whole v tile",
                                      "Spine:Droop:Enabled"};
const RowNames c_aDroopRows = {"Spine:Droop:Style",      "Spine:Droop:Amount",       "Spine:Droop:Friction",
                               "Spine:Droop:Stiffness",  "Spine:Droop:Iterations",   "Spine:Droop:Resolve steps",
                               "Spine:Droop:Self-collide", "Spine:Droop:Pin:Start",   "Spine:Droop:Pin:End",
                               "Spine:Droop:Pin:Hand-drawn", "Spine:Droop:Pin:Additional", "Spine:Style"};
const RowNames c_aMatchParentRows = {"Spine:Match parent:Start", "Spine:Match parent:End"};
const RowNames c_aSpineFragments = {"Spine:Length",      "Spine:Orientation", "Spine:Shape:",
                                    "Spine:Prune:",      "Spine:Path:",       "Spine:Noise:Early:",
                                    "Spine:Jink:",       "Spine:Break:",      "Wind:"};
const RowNames c_aTilingRows = {"UV Mapping:Tiling:Style", "UV Mapping:Tiling:Optimize segments",
                                "UV Mapping:Tiling:V tolerance", "UV Mapping:Tiling:Seed"};
const RowNames c_aTilingOptionRows = {"UV Mapping:Tiling:Optimize segments", "UV Mapping:Tiling:V tolerance",
                                      "UV Mapping:Tiling:Seed"};
const RowNames c_aShellFragments = {"Decorator:", "Materials:Branch", "UV Mapping:", "Lightmap:"};
const RowNames c_aGenericWindRows = {"Wind:Offset",     "Wind:Rotation",           "Wind:Edit global wind",
                                     "Wind:Apply",      "Wind:Weight",             "Wind:Weight:Amount",
                                     "Wind:Weight:Style", "Wind:Level offset",     "Wind:Inherited weight scale"};
const RowNames c_aGamesRows = {"Wind:Games:Apply", "Wind:Games:Weight:Style", "Wind:Games:Weight:Value",
                               "Wind:Games:Weight:Amount", "Wind:Games:Level offset"};
const RowNames c_aVfxRows = {"Wind:VFX:Apply", "Wind:VFX:Weight", "Wind:VFX:Inherited weight scale",
                             "Wind:VFX:Level offset"};
const RowNames c_aLegacyRows = {"Wind:Legacy UE4/Zelmo:Apply", "Wind:Legacy UE4/Zelmo:Weight"};
const RowNames c_aLumberyardRows = {"Wind:Lumberyard:Apply", "Wind:Lumberyard:Weight"};
const RowNames c_aNodeDecoratorRows = {"Decorator:Enabled", "Decorator:Scale", "Decorator:Position",
                                       "Decorator:Extension style"};
const RowNames c_aGeneratorDecoratorRows = {"Decorator:Position", "Decorator:Scale", "Decorator:Extension style"};
const RowNames c_aShapeControlSphereRows = {"Shape Control:Position", "Shape Control:Size:Absolute",
                                            "Shape Control:Size:+ % of size", "Shape Control:Distribution style"};
const RowNames c_aShapeScaleRows = {"Spine:Length:Shape scale", "Spine:Length:Stop shape control"};
const RowNames c_aURows = {"UV Mapping:U:Absolute", "UV Mapping:U:+ Relative"};
const RowNames c_aExtensionURows = {"UV Mapping:U:Absolute",         "UV Mapping:U:+ Relative",
                                    "UV Mapping:U:Offset",           "UV Mapping:U:Fractional:Enable",
                                    "UV Mapping:U:Fractional:Auto",  "UV Mapping:U:Fractional:Value",
                                    "UV Mapping:U:Twist:Amount",     "UV Mapping:U:Twist:Random flip"};
const RowNames c_aExtensionVRows = {"UV Mapping:V:Style", "UV Mapping:V:Anchor", "UV Mapping:V:Scale",
                                    "UV Mapping:V:Pinch", "UV Mapping:V:Offset", "UV Mapping:Tiling:Style"};
const RowNames c_aVPatchRows = {"UV Mapping:V:Scale", "UV Mapping:V:Offset", "UV Mapping:V:Pinch",
                                "UV Mapping:V:Skew correction"};

bool IsRowIn(const std::string& strName, const RowNames& list)
{
    return std::any_of(list.begin(), list.end(), [&](const char* psz) { return strName == psz; });
}

bool ContainsAny(const std::string& strName, const RowNames& list)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const char* psz) { return strName.find(psz) != std::string::npos; });
}

bool Contains(const std::string& strName, const char* pszFragment)
{
    return strName.find(pszFragment) != std::string::npos;
}

// The wind rows of the algorithms not in use; Games also hides the weight row its style does not use.
bool IsWindRowShown(const std::string& strName, int nAlgorithm, int nGamesWeightStyle)
{
    if (IsRowIn(strName, c_aGenericWindRows))
        return false;
    switch (nAlgorithm)
    {
        case 8:
            return !IsRowIn(strName, c_aGamesRows) && !IsRowIn(strName, c_aVfxRows) &&
                   !IsRowIn(strName, c_aLegacyRows);
        case 7:
            return !IsRowIn(strName, c_aGamesRows) && !IsRowIn(strName, c_aLegacyRows) &&
                   !IsRowIn(strName, c_aLumberyardRows);
        case 6:
            if ((nGamesWeightStyle != 1 && strName == "Wind:Games:Weight:Amount") ||
                (nGamesWeightStyle != 0 && strName == "Wind:Games:Weight:Value"))
                return false;
            return !IsRowIn(strName, c_aVfxRows) && !IsRowIn(strName, c_aLegacyRows) &&
                   !IsRowIn(strName, c_aLumberyardRows);
        default:
            return !IsRowIn(strName, c_aGamesRows) && !IsRowIn(strName, c_aVfxRows) &&
                   !IsRowIn(strName, c_aLumberyardRows);
    }
}

// The shape-control rows follow the style: the sphere's own rows only for the sphere.
void EnableShapeControlRows(OxaProperty* pProperty, const std::string& strName, int nStyle)
{
    if (IsRowIn(strName, c_aShapeControlSphereRows))
        pProperty->SetEnabled(nStyle == 1);
    if (strName == "Shape Control:Distribution")
        pProperty->SetEnabled(nStyle != 0);
}

void EnableURows(OxaProperty* pProperty, const std::string& strName, bool bFractional)
{
    if (IsRowIn(strName, c_aURows))
        pProperty->SetEnabled(!bFractional);
    if (strName == "UV Mapping:U:Fractional:Value")
        pProperty->SetEnabled(bFractional);
}

OxaProperty* GeneratorRow(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return nRecord >= 0 && static_cast<size_t>(nRecord) < vecProperties.size()
               ? vecProperties[static_cast<size_t>(nRecord)]
               : nullptr;
}

int GeneratorInt(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = GeneratorRow(vecProperties, nRecord);
    return pProperty != nullptr ? pProperty->GetClampedInt() : 0;
}
} // namespace

bool CBranchNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const std::string strName = pProperty->GetName();
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (!(pModel != nullptr && pModel->m_bComputeVertexColors) && Contains(strName, "Vertex Color:"))
        return false;
    // Rules on named rows need the node's own rows; the fragment rules apply always.
    const bool bNamed = m_pNodeEditProperties != nullptr;
    const bool D = GetEffectiveBool(eBranchRecordDecoratorEnabled);
    const bool V = GetEffectiveBool(eBranchRecordSpineDroopEnabled);
    const int S = GetEffectiveChoice(eBranchRecordSpineStyle);
    if (bNamed && IsRowIn(strName, c_aAlwaysHiddenRows))
        return false;

    bool bToWind = false;
    if (V && S == 1 && !D)
    {
        if (ContainsAny(strName, c_aSpineFragments))
            return false;
        bToWind = true;
    }
    if (!bToWind)
    {
        if (!V && bNamed && IsRowIn(strName, c_aDroopRows))
            return false;
        if (!(V && S == 1) && bNamed && IsRowIn(strName, c_aMatchParentRows))
            return false;
        if (D)
        {
            if (bNamed && IsRowIn(strName, c_aTilingRows))
                return false;
            if (!ContainsAny(strName, c_aShellFragments))
                return false;
        }
        else if (bNamed)
        {
            if (IsRowIn(strName, c_aNodeDecoratorRows))
                return false;
            if (IsRowIn(strName, c_aShapeScaleRows))
                pProperty->SetEnabled(IsShapeControlled());
            EnableShapeControlRows(pProperty, strName, GetEffectiveChoice(eBranchRecordShapeControlStyle));
            const int T = GetEffectiveChoice(eBranchRecordSkinType);
            if (Contains(strName, "Subdivision:"))
                pProperty->SetEnabled(T == 1 || T == 2);
            if (Contains(strName, "Welding:"))
                pProperty->SetEnabled(T == 0 || T == 3);
            EnableURows(pProperty, strName, GetEffectiveBool(eBranchRecordUVMappingUFractionalEnable));
        }
    }

    if (bNamed && !IsWindRowShown(strName, g_pSysApp->GetActiveWindType(),
                                  GetEffectiveChoice(eBranchRecordWindGamesWeightStyle)))
        return false;
    if (bNamed)
    {
        if (IsRowIn(strName, c_aTilingOptionRows))
            pProperty->SetEnabled(HasUvPatchRecord());
        if (strName == "Segments:Features:Mesh:LOD offset")
            pProperty->SetEnabled(GetEffectiveBool(eBranchRecordSegmentsFeaturesMeshEnabled));
    }
    return true;
}

bool CBranchNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                             bool /*bHandDrawn*/, bool bComputeVertexColors) const
{
    if (pProperty == nullptr)
        return true;
    const std::string strName = pProperty->GetName();
    if (!bComputeVertexColors && strName.rfind("Vertex Color:", 0) == 0)
        return false;
    const bool D = GeneratorInt(vecProperties, eBranchRecordDecoratorEnabled) != 0;
    const bool V = GeneratorInt(vecProperties, eBranchRecordSpineDroopEnabled) != 0;
    const int S = GeneratorInt(vecProperties, eBranchRecordSpineStyle);
    if (IsRowIn(strName, c_aAlwaysHiddenRows))
        return false;

    bool bToWind = false;
    if (V && S == 1 && !D)
    {
        if (ContainsAny(strName, c_aSpineFragments))
            return false;
        bToWind = true;
    }
    if (!bToWind)
    {
        if (!V && IsRowIn(strName, c_aDroopRows))
            return false;
        if (!(V && S == 1) && IsRowIn(strName, c_aMatchParentRows))
            return false;
        if (D)
        {
            if (IsRowIn(strName, c_aTilingRows))
                return false;
            if (Contains(strName, "Generation:Knockout"))
                return true;
            if (!ContainsAny(strName, c_aShellFragments))
                return false;
        }
        else
        {
            if (IsRowIn(strName, c_aGeneratorDecoratorRows))
                return false;
            EnableShapeControlRows(pProperty, strName, GeneratorInt(vecProperties, eBranchRecordShapeControlStyle));
            if (strName == "Spine:Break:Broken")
                return false;
            if (strName == "Skin:Type")
                return true;
            const int T = GeneratorInt(vecProperties, eBranchRecordSkinType);
            if (Contains(strName, "Subdivision:"))
                pProperty->SetEnabled(T == 1 || T == 2);
            EnableURows(pProperty, strName, GeneratorInt(vecProperties, eBranchRecordUVMappingUFractionalEnable) != 0);
        }
    }

    if (!IsWindRowShown(strName, g_pSysApp->GetActiveWindType(),
                        GeneratorInt(vecProperties, eBranchRecordWindGamesWeightStyle)))
        return false;
    const int P = GeneratorInt(vecProperties, eBranchRecordUVMappingTilingStyle);
    if (IsRowIn(strName, c_aTilingOptionRows))
        pProperty->SetEnabled(P != 0);
    if (dynamic_cast<CUvPatchProperty*>(pProperty) != nullptr && P == 0)
        return false;
    if (strName == "Segments:Features:Mesh:LOD offset")
        pProperty->SetEnabled(GeneratorInt(vecProperties, eBranchRecordSegmentsFeaturesMeshEnabled) != 0);

    // A generator of one extension node: its rows follow the extension's own V settings.
    const CNode* pOnly = nullptr;
    int nInstances = 0;
    if (m_pGenerator != nullptr)
        for (CNode* pNode : m_pGenerator->m_vecNodes)
            if (pNode != nullptr)
            {
                pOnly = pNode;
                ++nInstances;
            }
    if (nInstances == 1 && pOnly == this && IsExtension())
    {
        if (Contains(strName, "Materials:Branch"))
            return false;
        const int O = GeneratorInt(vecProperties, eBranchRecordUVMappingVOverrideVCoordsForExtensions);
        if (IsRowIn(strName, c_aExtensionURows))
            pProperty->SetEnabled(O == 1 || O == 3);
        if (IsRowIn(strName, c_aExtensionVRows))
            pProperty->SetEnabled(O > 0);
        return true;
    }
    if (IsRowIn(strName, c_aExtensionURows) || IsRowIn(strName, c_aExtensionVRows) ||
        strName == "UV Mapping:V:Skew correction")
        pProperty->SetEnabled(true);
    if (IsRowIn(strName, c_aVPatchRows))
        pProperty->SetEnabled(P != 2);
    return true;
}
