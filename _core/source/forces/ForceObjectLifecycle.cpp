// The life of a force in the scene: its XML extra, the reactions to its property changes, its action row,
// naming, selection, transform changes, scene scaling and destruction.
#include <GL/glew.h>
#include "forces/ForceMeshLod.h"
#include "forces/ForceObject.h"

#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBase64.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"
#include "render/Light.h"

#include <GL/glu.h>
#include <algorithm>
#include <embree3/rtcore.h>

namespace
{
// The names of the kinds 0 to 10, which a force takes when its kind changes.
const char* const c_aszForceKindNames[] = {"Direction", "Magnet", "Gnarl",        "Twist",       "Curl",    "Planar",
                                           "Geometry",  "Return", "Season light", "Season wind", "Knockout"};

// The GUID text of a saved generator: at most the first 16 bytes (24 characters) are decoded, whatever the
// length of the text, so that a long text from a file cannot write past the identifier. A character outside
// the alphabet ends the decoding there; the rest stays zero.
bool DecodeForceGeneratorGuid(const std::string& strText, SGuid& guid)
{
    // Sixteen bytes take 22 significant base64 characters, with two more of padding, so a shorter
    // text cannot hold a whole identifier and is refused before guid is touched.
    if (strText.size() < 22)
        return false;
    guid = SGuid();
    const std::string strHead = strText.substr(0, 24);
    DecodeBase64(strHead.c_str(), &guid, sizeof(SGuid));
    return true;
}

// The model's generators with the saved GUIDs; GUIDs that no generator has are dropped from the set.
// The force keeps its generators as an ordered set of GUIDs; the shared resolver drops the unknown ones.
std::vector<CGenerator*> ResolveForceSourceGenerators(CTreeModel* pModel,
                                                      std::set<SGuid, SGuidByteLess>& setGuids)
{
    std::vector<CGenerator*> vecGenerators;
    // Without a model nothing can be resolved, so the set is left as it was rather than emptied.
    if (pModel == nullptr)
        return vecGenerators;
    std::vector<SGuid> vecGuids(setGuids.begin(), setGuids.end());
    ResolveGeneratorGuids(*pModel, vecGuids, vecGenerators);
    // The surviving GUIDs are written back to the caller's set. OnPropertyAction passes the
    // force's own member, so merely selecting the generators also removes stale GUIDs from what
    // SaveXml writes next.
    setGuids = std::set<SGuid, SGuidByteLess>(vecGuids.begin(), vecGuids.end());
    return vecGenerators;
}

void ScaleForceReal(OxaProperty* pProperty, float fFactor)
{
    if (pProperty != nullptr)
        pProperty->SetAsFloat(static_cast<float>(pProperty->GetFloat()) * fFactor);
}

bool IsForcePropertyChanged(const OxaProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsChanged();
}
} // namespace

// Frees the OpenGL and Embree objects the force owns. The quadric and the display lists are
// released through GL calls, and glDeleteLists acts on the current context, so the destructor has
// to run while that context is current.
CForceObject::~CForceObject()
{
    if (m_pQuadric != nullptr)
        gluDeleteQuadric(m_pQuadric);
    m_pQuadric = nullptr;
    // Zero stands for "no list": glGenLists never returns it for a successful allocation.
    for (uint32_t* pList : {&m_nDisplayModel, &m_nIndicatorModel, &m_nIndicatorList})
        if (*pList != 0)
            glDeleteLists(*pList, 1);
    m_bMeshBindingDirty = true;
    ReleaseRayTracingObjects();
}

// Gives up the Embree handles and resets all that describes them, so that a second call finds only
// null handles and does nothing. Both the destructor and a change of kind in PropertiesChanged
// rely on this.
void CForceObject::ReleaseRayTracingObjects()
{
    if (m_hMeshInstance != nullptr)
        rtcReleaseGeometry(m_hMeshInstance);
    if (m_pMeshScene != nullptr)
        rtcReleaseScene(m_pMeshScene);
    if (m_pScene != nullptr)
    {
        for (auto& [uiId, sGeometry] : m_mapGeneratorGeometries)
        {
            // The map key is the id under which the geometry was attached to m_pScene. Embree
            // counts references: detaching drops the scene's reference, and the release below
            // drops the one held by the force. The scene itself must go last, since detaching
            // still needs it.
            rtcDetachGeometry(m_pScene, uiId);
            if (sGeometry.m_hGeometry != nullptr)
                rtcReleaseGeometry(sGeometry.m_hGeometry);
        }
        rtcReleaseScene(m_pScene);
    }
    m_hMeshInstance = nullptr;
    m_pMeshScene = nullptr;
    m_pScene = nullptr;
    // The mesh pointer is only forgotten here, not freed, unlike the handles above.
    m_pSceneMesh = nullptr;
    m_nMeshId = -1;
    m_sSceneMeshStamp = SSceneMeshStamp();
    m_mapGeneratorGeometries.clear();
}

// The LOD owns its buffer. The force holds its LODs by unique_ptr in m_vecMeshLods, so removing
// one from the vector frees the buffer with it.
SForceMeshLod::~SForceMeshLod()
{
    delete m_pBuffer;
}

// Stores a name that the model has made unique, or the name as given when there is no model. The
// result is true even when the stored name differs from the requested one, so a caller who needs
// the final name must read it back.
bool CForceObject::SetName(const std::string& strName)
{
    const std::string strUnique = m_pModel != nullptr ? m_pModel->MakeUniqueForceName(strName, this) : strName;
    OxaDisplayObject::SetName(strUnique);
    // During construction the model is not told that its forces changed.
    if (m_bConstructed && m_pModel != nullptr)
        m_pModel->m_bForcesChanged = true;
    return true;
}

// Selecting a force also unhides it and takes the application out of edit mode 2. Deselecting
// undoes neither: the force stays visible and the mode stays as it is.
void CForceObject::SetSelected(bool bSelected)
{
    if (bSelected)
    {
        if (g_pSysApp->GetEditMode() == 2)
            g_pSysApp->SetEditMode(0, 0.0f);
        OxaDisplayObject::SetSelected(true);
        SetHidden(false);
        return;
    }
    OxaDisplayObject::SetSelected(false);
}

void CForceObject::SaveXml(OxaXMLInterface& xml)
{
    // Marks the behaviour list as the current format. On loading, the flag keeps PropertiesChanged
    // from replacing the saved entries with one built from the older mesh actions.
    xml.WriteChildString("fmv2", "true");
    xml.AppendChild("Generators");
    for (const SGuid& guid : m_setSourceGeneratorGuids)
    {
        xml.AppendChild("Generator");
        xml.WriteChildBinary("guid", &guid, sizeof(SGuid));
        xml.GoToParent();
    }
    xml.GoToParent();
}

// Reads back what SaveXml wrote. Nothing is built here: the display models and mesh LODs are only
// flagged for rebuilding, and converting an older behaviour format is left to PropertiesChanged.
void CForceObject::LoadXml(OxaXMLInterface& xml)
{
    // There is at least one LOD object after loading, so slot 0 can be used without a null check.
    m_nLodCount = 1;
    m_vecMeshLods.resize(1);
    if (m_vecMeshLods[0] == nullptr)
        m_vecMeshLods[0] = std::make_unique<SForceMeshLod>();
    // A file without the flag counts as the older format.
    m_bNewBehaviorFormat = xml.ReadChildBool("fmv2", false);
    if (xml.GoToChild("Generators"))
    {
        for (bool bEntry = xml.GoToFirstSubnode(); bEntry; bEntry = xml.GoToNextSibling())
        {
            SGuid guid;
            // An entry whose text is too short is skipped without ending the loop, and a repeated
            // GUID collapses in the set.
            if (DecodeForceGeneratorGuid(xml.ReadChildString("guid", std::string()), guid))
                m_setSourceGeneratorGuids.insert(guid);
        }
        // From the last entry back to "Generators", then to "Extra".
        if (xml.GetElementName() != "Generators")
            xml.GoToParent();
        xml.GoToParent();
    }
    m_bReloadDisplayModels = true;
    m_bRebuildMeshLods = true;
}

// Gives each entry whose hidden id is -1 the largest id of the other entries plus one, and a
// matching name. With ids 0, 5 and -1 the last becomes 6 and is named "Behavior 7"; gaps are not
// filled. A sole entry gets id 0 and "Behavior 1". Returns whether an id was assigned, so that the
// caller can queue a model change.
bool CForceObject::AssignBehaviorIds()
{
    if (m_pBehaviors == nullptr)
        return false;
    bool bChanged = false;
    const int nEntries = m_pBehaviors->GetEntryCount();
    for (int i = 0; i < nEntries; ++i)
    {
        OxaProperty* pId = m_pBehaviors->GetChildProperty(i, eBehaviorHiddenId);
        if (pId == nullptr || pId->GetClampedInt() != -1)
            continue;
        int nLargest = -1;
        // The search is repeated for each new entry, so ids handed out earlier in the same call
        // count too and two new entries cannot get the same one.
        for (int j = 0; j < nEntries; ++j)
            if (OxaProperty* pOther = m_pBehaviors->GetChildProperty(j, eBehaviorHiddenId); j != i && pOther != nullptr)
                nLargest = std::max(nLargest, pOther->GetClampedInt());
        pId->SetClampedInt(nLargest + 1);
        if (OxaProperty* pName = m_pBehaviors->GetChildProperty(i, eBehaviorName))
            pName->SetString(FormatString("Behavior %d", nLargest + 2));
        bChanged = true;
    }
    return bChanged;
}

// Renames the entry until no other entry has its name. The caller must have checked that
// m_pBehaviors is not null.
void CForceObject::MakeBehaviorNameUnique(int nEntry)
{
    OxaProperty* pName = m_pBehaviors->GetChildProperty(nEntry, eBehaviorName);
    if (pName == nullptr)
        return;
    const std::string strStart = pName->GetString();
    std::string strName = strStart;
    const int nEntries = m_pBehaviors->GetEntryCount();
    for (int j = 0; j < nEntries; ++j)
    {
        OxaProperty* pOther = m_pBehaviors->GetChildProperty(j, eBehaviorName);
        if (j == nEntry || pOther == nullptr || pOther->GetString() != strName)
            continue;
        // The last blank-separated word counts up when it is a number, else " 2" is appended.
        strName = NextNumberedName(strName);
        // The new name may clash with an entry already passed, so the scan starts over; the loop's
        // increment brings j to 0. With "Wind 2" and "Wind" present, a new "Wind" first becomes
        // "Wind 2", then clashes with the first entry and ends as "Wind 3".
        j = -1;
    }
    if (strName != strStart)
    {
        pName->SetString(strName);
        g_pSysApp->RefreshPropertyBar(false, false);
    }
}

// Turns the changed flags of the properties into cached values, dirty flags and notices to the
// model. The order matters: older behaviours are converted first, and m_nType is refreshed before
// the mesh source and mesh tests that depend on it.
void CForceObject::PropertiesChanged()
{
    const bool bLoading = g_pSysApp->IsLoadingDocument();
    if (!m_bNewBehaviorFormat && !m_bLegacyBehaviorsConverted && m_pBehaviors != nullptr)
    {
        // The conversion runs once per force. Without this flag each later call would empty the
        // list again and lose entries added since.
        m_bLegacyBehaviorsConverted = true;
        while (m_pBehaviors->GetEntryCount() > 0)
            m_pBehaviors->RemoveEntry(-1);
        m_pBehaviors->AppendEntry();
        const std::pair<OxaProperty*, int> aLegacy[] = {{m_pMeshForceAction, eBehaviorForce},
                                                        {m_pMeshCollideAction, eBehaviorCollide}};
        for (const auto& [pLegacy, nChild] : aLegacy)
            if (OxaProperty* pChild = m_pBehaviors->GetChildProperty(0, nChild); pChild != nullptr && pLegacy != nullptr)
                pChild->SetClampedInt(pLegacy->GetClampedInt());
        AssignBehaviorIds();
    }

    OxaDisplayObject::PropertiesChanged();
    // A moved, turned or rescaled force shapes the tree anew, whoever moved it (the gizmo, the property pane, an
    // undo step): its generators hear of it. A Geometry force also binds its mesh again.
    bool bTransformChanged = false;
    for (int i = eTranslationX; i < eTransformPropertyCount; ++i)
        bTransformChanged = bTransformChanged || IsForcePropertyChanged(GetTransformProperty(ETransformProperty(i)));
    if (bTransformChanged)
    {
        // The kind comes from GetKind because m_nType is brought up to date only further down.
        if (GetKind() == eForceGeometry)
            m_bMeshBindingDirty = true;
        if (m_pModel != nullptr)
            m_pModel->QueueObjectChange(this);
    }

    // The two rows exclude each other: a force included in the model has a material, one left out
    // can be an ambient occluder. A missing property counts as left out.
    const bool bIncludeInModel = m_pIncludeInModel != nullptr && m_pIncludeInModel->GetClampedBool();
    if (m_pAmbientOccluder != nullptr)
        m_pAmbientOccluder->SetEnabled(!bIncludeInModel);
    if (m_pMeshMaterial != nullptr)
        m_pMeshMaterial->SetEnabled(bIncludeInModel);

    if (IsForcePropertyChanged(m_pAlignStrength) && m_pModel != nullptr)
        m_pModel->QueueObjectChange(this);

    bool bRebuildBar = false;
    if (IsForcePropertyChanged(m_pType))
    {
        m_nType = GetKind();
        // While a document loads, the saved name must survive, so only a later change of kind
        // renames the force. The name table is indexed by kind and must keep the order and length
        // of the enumeration up to eForceKnockout.
        if (!bLoading && m_nType >= 0 && m_nType <= eForceKnockout)
            SetName(c_aszForceKindNames[m_nType]);
        m_bReloadDisplayModels = true;
        m_bIndicatorDirty = true;
        m_bMeshBindingDirty = true;
        g_pSysApp->RefreshPropertyBar(true, false);
        ReleaseRayTracingObjects();
    }
    if (IsForcePropertyChanged(m_pAttenuationType) || IsForcePropertyChanged(m_pAlignType))
    {
        m_bIndicatorDirty = true;
        bRebuildBar = true;
    }
    if (IsForcePropertyChanged(m_pMeshSource))
    {
        // The source is cached for every kind, though only a Geometry force rebuilds for it, so
        // the value is already right if the force becomes a Geometry force later.
        m_nSource = m_pMeshSource->GetClampedInt();
        if (m_nType == eForceGeometry)
        {
            m_bReloadDisplayModels = m_bIndicatorDirty = m_bMeshBindingDirty = m_bRebuildScene = true;
            bRebuildBar = true;
        }
    }
    if (IsForcePropertyChanged(m_pMesh) && m_nType == eForceGeometry)
        m_bReloadDisplayModels = m_bIndicatorDirty = m_bMeshBindingDirty = m_bRebuildScene = true;

    bool bLookChanged = false;
    if (IsForcePropertyChanged(m_pMeshColor) || IsForcePropertyChanged(m_pMeshMaterial) ||
        IsForcePropertyChanged(m_pIncludeInModel))
    {
        if (g_pSysApp->GetHighlightSelectedGeneratorsNodes() && m_pModel != nullptr)
            m_pModel->m_bGeometryReady = false;
        m_bRebuildMeshLods = true;
        g_pSysApp->RequestRedrawAll();
        bLookChanged = true;
    }
    if (IsForcePropertyChanged(m_pIncludeInModel))
    {
        if (m_pModel != nullptr)
            m_pModel->m_bGeometryForcesChanged = true;
        bRebuildBar = true;
    }
    if (IsForcePropertyChanged(m_pColor) || IsForcePropertyChanged(m_pIndicatorScale) ||
        IsForcePropertyChanged(m_pAmbientOccluder))
        bLookChanged = true;

    // Recomputes the band in which an effect fades when either of its two properties changes. It
    // ends at the distance and begins one falloff earlier, but not below zero: distance 10 and
    // falloff 4 give 6 to 10, while falloff 15 gives 0 to 10.
    const auto refreshBand = [this](OxaProperty* pDistance, OxaProperty* pFalloff, float& fNear, float& fFar) {
        if (pDistance == nullptr || pFalloff == nullptr || !(pDistance->IsChanged() || pFalloff->IsChanged()))
            return;
        fFar = static_cast<float>(pDistance->GetFloat());
        fNear = std::max(0.0f, fFar - static_cast<float>(pFalloff->GetFloat()));
        m_bIndicatorDirty = true;
    };
    refreshBand(m_pAttenuationDistance, m_pAttenuationFalloff, m_fNear, m_fFar);
    refreshBand(m_pAlignDistance, m_pAlignFalloff, m_fAlignNear, m_fAlignFar);

    bool bIdsAssigned = false;
    if (IsForcePropertyChanged(m_pBehaviors))
    {
        // A force always keeps at least one behaviour entry.
        if (!bLoading && m_bConstructed && m_pBehaviors->GetEntryCount() == 0)
            m_pBehaviors->AppendEntry();
        bIdsAssigned = AssignBehaviorIds();
    }
    // Comes after AssignBehaviorIds, which may just have written names that clash with existing
    // ones. While loading, the saved names are kept.
    if (!bLoading && m_pBehaviors != nullptr)
        for (int i = 0; i < m_pBehaviors->GetEntryCount(); ++i)
            if (IsForcePropertyChanged(m_pBehaviors->GetChildProperty(i, eBehaviorName)))
                MakeBehaviorNameUnique(i);

    const bool bProjectionChanged = IsForcePropertyChanged(m_pNormalsProjection);

    const int nAttenuation = m_pAttenuationType != nullptr ? m_pAttenuationType->GetClampedInt() : 0;
    const int nAlign = m_pAlignType != nullptr ? m_pAlignType->GetClampedInt() : 0;
    // Worked out on every call, not just after a change, so the rows also match the values right
    // after loading. Type 0 disables all rows of its group; type 3 disables the falloff alone and
    // leaves the distance editable.
    const std::pair<OxaProperty*, bool> aEnabled[] = {
        {m_pAttenuationFalloff, nAttenuation != 0 && nAttenuation != 3},
        {m_pAttenuationDistance, nAttenuation != 0},
        {m_pAttenuationIndicator, nAttenuation != 0},
        {m_pAlignFalloff, nAlign != 0 && nAlign != 3},
        {m_pAlignDistance, nAlign != 0},
        {m_pMeshColor, m_pMeshMaterial != nullptr && m_pMeshMaterial->GetClampedInt() == 0}};
    for (const auto& [pRow, bEnabled] : aEnabled)
        if (pRow != nullptr)
            pRow->SetEnabled(bEnabled);

    if (m_bConstructed && bLookChanged)
    {
        m_bRebuildMeshLods = true;
        if (m_pModel != nullptr)
            m_pModel->QueueObjectChange(this);
    }
    if (IsForcePropertyChanged(m_pAnimStart) || IsForcePropertyChanged(m_pAnimDuration) ||
        IsForcePropertyChanged(m_pAnimationProfile) || IsForcePropertyChanged(m_pGrowthLifetime))
    {
        m_nAnimStart = m_pAnimStart != nullptr ? m_pAnimStart->GetClampedInt() : 0;
        m_nAnimDuration = m_pAnimDuration != nullptr ? static_cast<uint32_t>(m_pAnimDuration->GetClampedInt()) : 0;
        if (m_pModel != nullptr)
            m_pModel->QueueObjectChange(this);
    }
    if (bIdsAssigned && m_pModel != nullptr)
        m_pModel->QueueObjectChange(this);
    // Several causes above are gathered into one refresh here; a change of kind has already asked
    // for its own.
    if (bRebuildBar || IsForcePropertyChanged(m_pMeshMaterial))
        g_pSysApp->RefreshPropertyBar(true, false);
    if (IsForcePropertyChanged(m_pLightmapScale) && m_pModel != nullptr)
        m_pModel->m_bLightmapPackPending = true;
    if (bProjectionChanged && m_pModel != nullptr && m_pModel->m_pLight != nullptr)
        m_pModel->m_pLight->ApplyGlobalSettings();
}

void CForceObject::OnPropertyAction(OxaProperty* pProperty)
{
    // The null test is needed as well as the comparison: if m_pSelectGenerators were null, a null
    // argument would otherwise pass for the select action.
    if (pProperty == nullptr || pProperty != m_pSelectGenerators)
    {
        OxaDisplayObject::OnPropertyAction(pProperty);
        return;
    }
    if (m_nType != eForceGeometry || m_nSource != eMeshSourceGenerators)
        return;
    g_pSysApp->SelectAll(false);
    for (CGenerator* pGenerator : ResolveForceSourceGenerators(m_pModel, m_setSourceGeneratorGuids))
        pGenerator->SetSelected(true);
    g_pSysApp->InvalidateGeneration(true, false);
}

void CForceObject::UpdateChildren(bool bFromParent)
{
    const OxaVec3 vecScale = GetScale();
    // The comparison is exact, so a scale of 2, 2 and 2.001 already counts as non-uniform.
    m_bUniformScale = vecScale.z == vecScale.x && vecScale.y == vecScale.x;
    m_bMeshBindingDirty = true;
    // Generators that use the force as a placement boundary should generate again when it moves; they keep no
    // boundary lists yet, so there is nobody to ask.
    if (GetKind() == eForceGeometry && m_pIncludeInModel != nullptr && m_pIncludeInModel->GetClampedBool() &&
        !IsHidden() && m_pModel != nullptr)
        m_pModel->m_bGeometryForcesChanged = true;
    // PropertiesChanged handles a change of the projection setting itself; this handles a force
    // that changes its transform while the setting is 1.
    if (m_pNormalsProjection != nullptr && m_pNormalsProjection->GetClampedInt() == 1 && m_pModel != nullptr &&
        m_pModel->m_pLight != nullptr)
        m_pModel->m_pLight->ApplyGlobalSettings();
    OxaDisplayObject::UpdateChildren(bFromParent);
}

// Adapts the force to a rescaled scene. Falloff and distance grow by the same factor, so the
// fading band keeps its proportions: with factor 2, distance 10 and falloff 4 become 20 and 8, and
// the band 6 to 10 becomes 12 to 20. The position is scaled about the origin.
void CForceObject::Scale(float fFactor)
{
    for (OxaProperty* pDistance : {m_pAttenuationFalloff, m_pAttenuationDistance, m_pAlignFalloff, m_pAlignDistance})
        ScaleForceReal(pDistance, fFactor);
    SetTranslation(GetTranslation() * fFactor);
    // Only a Geometry force has its own scale multiplied, so that its mesh grows with the scene;
    // other kinds keep theirs.
    if (GetKind() == eForceGeometry)
        ScaleForceReal(GetTransformProperty(eScaleUniform), fFactor);
}
