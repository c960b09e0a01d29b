#include "fbx/FbxSceneReader.h"
#include "fbx/FbxAnimation.h"
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxSceneReaderValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using namespace FbxSceneReaderValues;

namespace FbxSceneReaderDetail
{
std::string Lower(std::string str)
{
    std::transform(str.begin(), str.end(), str.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return str;
}

// The kind a property the object does not declare takes from its entry.
EFbxValueKind KindOf(const std::string& strType, const std::vector<SFbxValue>& aValues)
{
    if (aValues.empty() || aValues[0].cType == 'S' || aValues[0].cType == 'R')
        return EFbxValueKind::String;
    if (strType == "KTime")
        return EFbxValueKind::Time;
    if (aValues.size() >= 3)
        return strType == "Color" || strType == "ColorRGB" ? EFbxValueKind::Color : EFbxValueKind::Double3;
    if (strType == "bool" || strType == "Bool")
        return EFbxValueKind::Bool;
    if (strType == "enum")
        return EFbxValueKind::Enum;
    if (aValues[0].cType == 'F' || aValues[0].cType == 'D')
        return EFbxValueKind::Double;
    return strType == "double" || strType == "Number" || strType == "float" ? EFbxValueKind::Double
                                                                            : EFbxValueKind::Int;
}

// Stores a file's values into a slot of the kind the slot has.
void StoreValues(SFbxPropertySlot& slot, const std::vector<SFbxValue>& aValues, bool bOwn)
{
    if (aValues.empty())
        return;
    const SFbxValue& first = aValues[0];
    switch (slot.eKind)
    {
    case EFbxValueKind::Bool:
    case EFbxValueKind::Int:
    case EFbxValueKind::Enum:
    case EFbxValueKind::Time:
        if (first.cType == 'S' || first.cType == 'R')
            return;
        slot.n = IntOf(first);
        slot.ad[0] = double(slot.n);
        break;
    case EFbxValueKind::Double:
        if (first.cType == 'S' || first.cType == 'R')
            return;
        slot.ad[0] = first.AsDouble();
        slot.n = CheckedFloatToInt64(slot.ad[0], INT64_MIN, INT64_MAX, 0);
        break;
    case EFbxValueKind::Double3:
    case EFbxValueKind::Color:
        for (size_t k = 0; k < 3 && k < aValues.size(); ++k)
            if (aValues[k].cType != 'S' && aValues[k].cType != 'R')
                slot.ad[k] = aValues[k].AsDouble();
        break;
    case EFbxValueKind::String:
        if (first.cType != 'S' && first.cType != 'R')
            return;
        slot.str = first.strBytes;
        break;
    }
    slot.bSet = slot.bSet || bOwn;
}

FbxTime TimeOf(const SFbxValue* pValue)
{
    return FbxTime(pValue ? IntOf(*pValue) : 0);
}

FbxCluster::ELinkMode LinkMode(const std::string& strMode)
{
    if (strMode == "Additive")
        return FbxCluster::eAdditive;
    if (strMode == "Total1" || strMode == "TotalOne")
        return FbxCluster::eTotalOne;
    return FbxCluster::eNormalize;
}

// A 4 x 4 matrix stored as 16 doubles, translation in elements 12 to 14; false when it is not 16 numbers.
bool MatrixOf(const SFbxRecord& record, const char* szChild, FbxAMatrix& m)
{
    const std::vector<double> a = DoublesOf(ChildValue(record, szChild));
    if (a.size() != 16)
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.mData[r][c] = a[size_t(r * 4 + c)];
    return true;
}
} // namespace FbxSceneReaderDetail
using namespace FbxSceneReaderDetail;

CFbxSceneReader::CFbxSceneReader(const std::vector<SFbxRecord>& aRecords, FbxScene& scene,
                                 const std::string& strBaseFolder, std::vector<std::string>& aWarnings)
    : m_aRecords(aRecords), m_Scene(scene), m_strBaseFolder(strBaseFolder), m_aWarnings(aWarnings)
{
}

void CFbxSceneReader::Warn(const std::string& strText)
{
    if (m_aWarnings.size() < 200 && m_setWarned.insert(strText).second)
        m_aWarnings.push_back(strText);
}

std::string CFbxSceneReader::Describe(const SFbxRecord& record)
{
    std::string str = record.strName;
    if (record.aProperties.size() > 1 && record.aProperties[1].cType == 'S')
        str += " \"" + record.aProperties[1].ObjectName() + "\"";
    if (!record.aProperties.empty() && record.aProperties[0].cType != 'S')
        str += " (id " + std::to_string(IntOf(record.aProperties[0])) + ")";
    return str;
}

const SFbxRecord* FindTop(const std::vector<SFbxRecord>& aRecords, const char* szName)
{
    for (const SFbxRecord& record : aRecords)
        if (record.strName == szName)
            return &record;
    return nullptr;
}

bool CFbxSceneReader::Read(std::string& strError)
{
    if (!FindTop(m_aRecords, "Objects") && !FindTop(m_aRecords, "FBXHeaderExtension"))
    {
        strError = "the file has neither a header extension nor objects";
        return false;
    }
    m_mapObjects[0] = m_Scene.GetRootNode();
    ReadTemplates();
    ReadGlobalSettings();
    ReadTakes();
    ReadObjects();
    ReadConnections();
    Finish();
    return true;
}

void CFbxSceneReader::ReadTemplates()
{
    const SFbxRecord* pDefinitions = FindTop(m_aRecords, "Definitions");
    if (!pDefinitions)
        return;
    for (const SFbxRecord* pType : pDefinitions->FindAll("ObjectType"))
        for (const SFbxRecord* pTemplate : pType->FindAll("PropertyTemplate"))
            if (const SFbxRecord* pProperties = pTemplate->Find("Properties70"))
                m_mapTemplates[StringOf(pType->Property(0))][StringOf(pTemplate->Property(0))] = pProperties;
}

void CFbxSceneReader::ReadGlobalSettings()
{
    const SFbxRecord* pSettings = FindTop(m_aRecords, "GlobalSettings");
    if (!pSettings)
        return;
    const std::map<std::string, SFbxP> mapP = CFbxRecordReader::Properties70(*pSettings);
    const auto value = [&](const char* szName) -> const SFbxValue* {
        const auto it = mapP.find(szName);
        return it == mapP.end() || it->second.aValues.empty() ? nullptr : &it->second.aValues[0];
    };
    const auto integer = [&](const char* szName, int64_t nFallback) {
        const SFbxValue* p = value(szName);
        return p && p->cType != 'S' ? IntOf(*p) : nFallback;
    };
    FbxGlobalSettings& settings = m_Scene.GetGlobalSettings();
    const FbxAxisSystem axes(int(integer("UpAxis", 1)), int(integer("UpAxisSign", 1)), int(integer("FrontAxis", 2)),
                             int(integer("FrontAxisSign", 1)), int(integer("CoordAxis", 0)),
                             int(integer("CoordAxisSign", 1)));
    if (axes.IsValid())
        settings.SetAxisSystem(axes);
    else
    {
        Warn("the global settings name no usable axes (up, front and coordinate axes must differ): Y up is taken");
        settings.SetAxisSystem(FbxAxisSystem::MayaYUp);
    }
    settings.SetOriginalAxisSystem(settings.GetAxisSystem());
    if (const SFbxValue* pUnit = value("UnitScaleFactor"); pUnit && pUnit->cType != 'S')
    {
        if (std::isfinite(pUnit->AsDouble()) && pUnit->AsDouble() > 0.0)
            settings.SetSystemUnit(FbxSystemUnit(pUnit->AsDouble()));
        else
            Warn("the unit scale factor " + std::to_string(pUnit->AsDouble()) +
                 " is not usable: centimetres are taken");
    }
    const int64_t nMode = integer("TimeMode", FbxTime::eDefaultMode);
    settings.SetTimeMode(nMode >= 0 && nMode <= FbxTime::eFrames119dot88 ? FbxTime::EMode(nMode)
                                                                         : FbxTime::eDefaultMode);
    if (const SFbxValue* pRate = value("CustomFrameRate");
        pRate && pRate->cType != 'S' && std::isfinite(pRate->AsDouble()) && pRate->AsDouble() > 0.0)
        settings.SetCustomFrameRate(pRate->AsDouble());
    settings.SetTimelineDefaultTimeSpan(
        FbxTimeSpan(FbxTime(integer("TimeSpanStart", 0)), FbxTime(integer("TimeSpanStop", 0))));
    if (const SFbxValue* pCamera = value("DefaultCamera"); pCamera && pCamera->cType == 'S')
        settings.SetDefaultCamera(pCamera->strBytes.c_str());
}

void CFbxSceneReader::ReadTakes()
{
    const SFbxRecord* pTakes = FindTop(m_aRecords, "Takes");
    if (!pTakes)
        return;
    for (const SFbxRecord* pTake : pTakes->FindAll("Take"))
    {
        FbxTakeInfo take;
        take.mName = StringOf(pTake->Property(0));
        if (const SFbxRecord* pLocal = pTake->Find("LocalTime"))
            take.mLocalTimeSpan.Set(TimeOf(pLocal->Property(0)), TimeOf(pLocal->Property(1)));
        if (const SFbxRecord* pReference = pTake->Find("ReferenceTime"))
            take.mReferenceTimeSpan.Set(TimeOf(pReference->Property(0)), TimeOf(pReference->Property(1)));
        if (!m_Scene.GetTakeInfo(take.mName))
            m_Scene.TakeInfos().push_back(take);
    }
}

FbxObject* CFbxSceneReader::MakeObject(const SFbxRecord& record, const std::string& strName, std::string& strTemplate)
{
    const std::string strClass = StringOf(record.Property(2));
    const char* szName = strName.c_str();
    FbxScene* pScene = &m_Scene;
    if (record.strName == "Model")
    {
        strTemplate = "FbxNode";
        return FbxNode::Create(pScene, szName);
    }
    if (record.strName == "NodeAttribute")
    {
        if (strClass == "Null")
        {
            strTemplate = "FbxNull";
            return FbxNull::Create(pScene, szName);
        }
        if (strClass == "LimbNode" || strClass == "Limb" || strClass == "Root" || strClass == "Effector")
        {
            strTemplate = "FbxSkeleton";
            FbxSkeleton* pSkeleton = FbxSkeleton::Create(pScene, szName);
            pSkeleton->SetSkeletonType(strClass == "Root"       ? FbxSkeleton::eRoot
                                       : strClass == "Limb"     ? FbxSkeleton::eLimb
                                       : strClass == "Effector" ? FbxSkeleton::eEffector
                                                                : FbxSkeleton::eLimbNode);
            return pSkeleton;
        }
        if (strClass == "Camera")
        {
            strTemplate = "FbxCamera";
            return FbxCamera::Create(pScene, szName);
        }
        if (strClass == "CameraSwitcher")
        {
            strTemplate = "FbxCameraSwitcher";
            return FbxCameraSwitcher::Create(pScene, szName);
        }
        return nullptr;
    }
    if (record.strName == "Geometry")
    {
        if (strClass == "Mesh")
        {
            strTemplate = "FbxMesh";
            FbxMesh* pMesh = FbxMesh::Create(pScene, szName);
            ReadMesh(*pMesh, record);
            return pMesh;
        }
        if (strClass == "Shape")
        {
            strTemplate = "FbxShape";
            FbxShape* pShape = FbxShape::Create(pScene, szName);
            ReadShape(*pShape, record);
            return pShape;
        }
        return nullptr;
    }
    if (record.strName == "Material")
    {
        std::string strModel = StringOf(ChildValue(record, "ShadingModel"));
        const std::map<std::string, SFbxP> mapP = CFbxRecordReader::Properties70(record);
        if (const auto it = mapP.find("ShadingModel");
            strModel.empty() && it != mapP.end() && !it->second.aValues.empty())
            strModel = StringOf(&it->second.aValues[0]);
        if (Lower(strModel) == "phong")
        {
            strTemplate = "FbxSurfacePhong";
            return FbxSurfacePhong::Create(pScene, szName);
        }
        strTemplate = "FbxSurfaceLambert";
        return FbxSurfaceLambert::Create(pScene, szName);
    }
    if (record.strName == "Deformer")
    {
        if (strClass == "Skin")
        {
            strTemplate = "FbxSkin";
            FbxSkin* pSkin = FbxSkin::Create(pScene, szName);
            ReadSkin(*pSkin, record);
            return pSkin;
        }
        if (strClass == "Cluster")
        {
            strTemplate = "FbxCluster";
            FbxCluster* pCluster = FbxCluster::Create(pScene, szName);
            ReadCluster(*pCluster, record);
            return pCluster;
        }
        if (strClass == "BlendShape")
        {
            strTemplate = "FbxBlendShape";
            return FbxBlendShape::Create(pScene, szName);
        }
        if (strClass == "BlendShapeChannel")
        {
            strTemplate = "FbxBlendShapeChannel";
            FbxBlendShapeChannel* pChannel = FbxBlendShapeChannel::Create(pScene, szName);
            if (const SFbxValue* pPercent = ChildValue(record, "DeformPercent"); pPercent && pPercent->cType != 'S')
                pChannel->DeformPercent.Set(pPercent->AsDouble());
            m_mapFullWeights[pChannel] = DoublesOf(ChildValue(record, "FullWeights"));
            return pChannel;
        }
        if (strClass == "VertexCacheDeformer")
        {
            strTemplate = "FbxVertexCacheDeformer";
            return FbxVertexCacheDeformer::Create(pScene, szName);
        }
        return nullptr;
    }
    if (record.strName == "Cache")
    {
        strTemplate = "FbxCache";
        return FbxCache::Create(pScene, szName);
    }
    if (record.strName == "AnimationStack")
    {
        strTemplate = "FbxAnimStack";
        return FbxAnimStack::Create(pScene, szName);
    }
    if (record.strName == "AnimationLayer")
    {
        strTemplate = "FbxAnimLayer";
        return FbxAnimLayer::Create(pScene, szName);
    }
    if (record.strName == "AnimationCurveNode")
    {
        strTemplate = "FbxAnimCurveNode";
        return FbxAnimCurveNode::Create(pScene, szName);
    }
    if (record.strName == "AnimationCurve")
    {
        FbxAnimCurve* pCurve = FbxAnimCurve::Create(pScene, szName);
        ReadCurve(*pCurve, record);
        return pCurve;
    }
    return nullptr;
}

void CFbxSceneReader::ReadObjects()
{
    const SFbxRecord* pObjects = FindTop(m_aRecords, "Objects");
    if (!pObjects)
        return;
    for (const SFbxRecord& record : pObjects->aChildren)
    {
        const SFbxValue* pId = record.Property(0);
        if (!pId || pId->cType == 'S' || pId->cType == 'R' || pId->IsArray())
        {
            Warn(record.strName + " without a numeric id is left out");
            continue;
        }
        const int64_t nId = IntOf(*pId);
        if (m_mapObjects.count(nId))
        {
            Warn(Describe(record) + " repeats an id that an earlier object has: it is left out");
            continue;
        }
        const std::string strName =
            record.Property(1) && record.Property(1)->cType == 'S' ? record.Property(1)->ObjectName() : std::string();
        std::string strTemplate;
        FbxObject* pObject = MakeObject(record, strName, strTemplate);
        if (!pObject)
        {
            m_setPassedOver.insert(nId); // connections to it are no fault
            continue;
        }
        ReadProperties(*pObject, record, strTemplate);
        if (auto* pCache = dynamic_cast<FbxCache*>(pObject))
        {
            pCache->SetCacheFileName(pCache->FindProperty("CacheFile").GetString().c_str(),
                                     pCache->FindProperty("CacheFileAbsolutePath").GetString().c_str());
            const int nFormat = pCache->FindProperty("CacheFileType").GetInt();
            pCache->SetCacheFileFormat(nFormat == FbxCache::eMaxPointCacheV2 || nFormat == FbxCache::eMayaCache
                                           ? FbxCache::EFileFormat(nFormat)
                                           : FbxCache::eUnknownFileFormat);
            pCache->SetBaseFolder(m_strBaseFolder.c_str());
        }
        m_mapObjects[nId] = pObject;
    }
}

void CFbxSceneReader::ReadProperties(FbxObject& object, const SFbxRecord& record, const std::string& strTemplate)
{
    std::vector<std::pair<const SFbxRecord*, bool>> aBlocks;
    const auto itType = m_mapTemplates.find(record.strName);
    if (itType != m_mapTemplates.end())
    {
        const auto itTemplate = itType->second.find(strTemplate);
        if (itTemplate != itType->second.end())
            aBlocks.emplace_back(itTemplate->second, false);
        else if (itType->second.size() == 1)
            aBlocks.emplace_back(itType->second.begin()->second, false);
    }
    if (const SFbxRecord* pOwn = record.Find("Properties70"))
        aBlocks.emplace_back(pOwn, true);
    for (const auto& [pBlock, bOwn] : aBlocks)
        for (const SFbxRecord& p : pBlock->aChildren)
        {
            if (p.strName != "P" || p.aProperties.size() < 4 || p.aProperties[0].cType != 'S')
                continue;
            const std::vector<SFbxValue> aValues(p.aProperties.begin() + 4, p.aProperties.end());
            const std::string strType = StringOf(&p.aProperties[1]);
            FbxProperty property = object.FindOrAddProperty(
                p.aProperties[0].strBytes.c_str(), strType.c_str(), StringOf(&p.aProperties[2]).c_str(),
                StringOf(&p.aProperties[3]).c_str(), KindOf(strType, aValues));
            StoreValues(*property.Slot(), aValues, bOwn);
        }
}

void CFbxSceneReader::ReadSkin(FbxSkin& skin, const SFbxRecord& record)
{
    const std::string strType = StringOf(ChildValue(record, "SkinningType"));
    skin.SetSkinningType(strType == "Rigid"            ? FbxSkin::eRigid
                         : strType == "DualQuaternion" ? FbxSkin::eDualQuaternion
                         : strType == "Blend"          ? FbxSkin::eBlend
                                                       : FbxSkin::eLinear);
    if (!strType.empty() && strType != "Rigid" && strType != "Linear" && strType != "DualQuaternion" &&
        strType != "Blend")
        Warn(Describe(record) + " has the unknown skinning type \"" + strType + "\": linear is taken");
    const std::vector<int64_t> aIndices = IntsOf(ChildValue(record, "BlendIndexes"));
    const std::vector<double> aWeights = DoublesOf(ChildValue(record, "BlendWeights"));
    if (aIndices.size() != aWeights.size())
        Warn(Describe(record) + " has " + std::to_string(aIndices.size()) + " blend indices but " +
             std::to_string(aWeights.size()) + " blend weights: the extra ones are ignored");
    // Kept as given here; points past the mesh are dropped once the mesh is known.
    SClusterPoints& points = m_mapBlendPoints[&skin];
    const size_t nPairs = std::min(aIndices.size(), aWeights.size());
    points.aIndices.assign(aIndices.begin(), aIndices.begin() + std::ptrdiff_t(nPairs));
    points.aWeights.assign(aWeights.begin(), aWeights.begin() + std::ptrdiff_t(nPairs));
}

void CFbxSceneReader::ReadCluster(FbxCluster& cluster, const SFbxRecord& record)
{
    const std::vector<int64_t> aIndices = IntsOf(ChildValue(record, "Indexes"));
    const std::vector<double> aWeights = DoublesOf(ChildValue(record, "Weights"));
    if (aIndices.size() != aWeights.size())
        Warn(Describe(record) + " has " + std::to_string(aIndices.size()) + " indices but " +
             std::to_string(aWeights.size()) + " weights: the extra ones are ignored");
    SClusterPoints& points = m_mapClusters[&cluster];
    const size_t nPairs = std::min(aIndices.size(), aWeights.size());
    points.aIndices.assign(aIndices.begin(), aIndices.begin() + std::ptrdiff_t(nPairs));
    points.aWeights.assign(aWeights.begin(), aWeights.begin() + std::ptrdiff_t(nPairs));
    FbxAMatrix transform, link, associate;
    const bool bTransform = MatrixOf(record, "Transform", transform);
    const bool bLink = MatrixOf(record, "TransformLink", link);
    if ((record.Find("Transform") && !bTransform) || (record.Find("TransformLink") && !bLink))
        Warn(Describe(record) + " has a matrix that is not 16 numbers: the identity is taken");
    // The file's Transform takes the mesh into the link's bind space; the cluster keeps the mesh's bind matrix.
    cluster.SetTransformLinkMatrix(link);
    cluster.SetTransformMatrix(transform * link);
    if (MatrixOf(record, "TransformAssociateModel", associate))
        cluster.SetTransformAssociateModelMatrix(associate);
    cluster.SetLinkMode(LinkMode(StringOf(ChildValue(record, "Mode"))));
}

void CFbxSceneReader::ReadCurve(FbxObject& object, const SFbxRecord& record)
{
    auto& curve = static_cast<FbxAnimCurve&>(object);
    if (const SFbxValue* pDefault = ChildValue(record, "Default"); pDefault && pDefault->cType != 'S')
        curve.SetDefaultValue(pDefault->AsDouble());
    const std::vector<int64_t> aTimes = IntsOf(ChildValue(record, "KeyTime"));
    const std::vector<double> aValues = DoublesOf(ChildValue(record, "KeyValueFloat"));
    const std::vector<int64_t> aFlags = IntsOf(ChildValue(record, "KeyAttrFlags"));
    const std::vector<double> aData = DoublesOf(ChildValue(record, "KeyAttrDataFloat"));
    const std::vector<int64_t> aCounts = IntsOf(ChildValue(record, "KeyAttrRefCount"));
    if (aTimes.size() != aValues.size())
    {
        Warn(Describe(record) + " has " + std::to_string(aTimes.size()) + " key times but " +
             std::to_string(aValues.size()) + " values: the curve is left without keys");
        return;
    }
    // Each attribute (flags and four floats of data) serves the next ref-count keys.
    std::vector<FbxAnimCurve::SKey> aKeys(aTimes.size());
    size_t nKey = 0;
    for (size_t a = 0; a < aCounts.size() && nKey < aKeys.size(); ++a)
        for (int64_t k = 0; k < aCounts[a] && nKey < aKeys.size(); ++k, ++nKey)
        {
            aKeys[nKey].nFlags = a < aFlags.size() ? int(aFlags[a]) : FbxAnimCurve::eInterpolationLinear;
            aKeys[nKey].fRightSlope = a * 4 + 1 < aData.size() ? float(aData[a * 4]) : 0.0f;
            aKeys[nKey].fNextLeftSlope = a * 4 + 1 < aData.size() ? float(aData[a * 4 + 1]) : 0.0f;
        }
    if (!aCounts.empty() && nKey != aKeys.size())
        Warn(Describe(record) + "'s key attributes do not cover all its keys: the rest are linear");
    for (size_t n = 0; n < aKeys.size(); ++n)
    {
        aKeys[n].time = FbxTime(aTimes[n]);
        aKeys[n].fValue = float(aValues[n]);
        if (n > 0 && aKeys[n].time < aKeys[n - 1].time)
        {
            Warn(Describe(record) + " has key times that go back: the curve is left without keys");
            return;
        }
    }
    curve.SetKeys(std::move(aKeys));
}

void CFbxSceneReader::ReadConnections()
{
    const SFbxRecord* pConnections = FindTop(m_aRecords, "Connections");
    if (!pConnections)
        return;
    for (const SFbxRecord& c : pConnections->aChildren)
    {
        if (c.strName != "C" || c.aProperties.size() < 3 || c.aProperties[0].cType != 'S' ||
            c.aProperties[1].cType == 'S' || c.aProperties[2].cType == 'S')
            continue;
        const auto itSource = m_mapObjects.find(IntOf(c.aProperties[1]));
        const auto itDestination = m_mapObjects.find(IntOf(c.aProperties[2]));
        if (itSource == m_mapObjects.end() || itDestination == m_mapObjects.end() || itSource->first == 0)
        {
            const bool bPassedOver =
                m_setPassedOver.count(IntOf(c.aProperties[1])) || m_setPassedOver.count(IntOf(c.aProperties[2]));
            m_nUnknownConnections += bPassedOver ? 0 : 1;
            continue;
        }
        FbxObject* pSource = itSource->second;
        FbxObject* pDestination = itDestination->second;
        const std::string& strType = c.aProperties[0].strBytes;
        if (strType == "OO")
            ConnectObjects(pSource, pDestination);
        else if (strType == "OP" && c.aProperties.size() > 3 && c.aProperties[3].cType == 'S')
        {
            const std::string& strProperty = c.aProperties[3].strBytes;
            auto* pCluster = dynamic_cast<FbxCluster*>(pDestination);
            if (pCluster && strProperty == "AssociateModel" && dynamic_cast<FbxNode*>(pSource))
                pCluster->SetAssociateModel(static_cast<FbxNode*>(pSource));
            FbxProperty property =
                pDestination->FindOrAddProperty(strProperty.c_str(), "object", "", "", EFbxValueKind::String);
            property.ConnectSrcObject(pSource);
        }
    }
    if (m_nUnknownConnections > 0)
        Warn(std::to_string(m_nUnknownConnections) +
             " connections name objects the file does not have: they are ignored");
}

void CFbxSceneReader::ConnectObjects(FbxObject* pSource, FbxObject* pDestination)
{
    pDestination->ConnectSrcObject(pSource);
    if (auto* pNode = dynamic_cast<FbxNode*>(pDestination))
    {
        if (auto* pChild = dynamic_cast<FbxNode*>(pSource))
        {
            if (pChild->GetParent())
                Warn("node \"" + std::string(pChild->GetName()) + "\" is connected to a second parent \"" +
                     pNode->GetName() + "\": the first one is kept");
            else if (!pNode->AddChild(pChild))
                Warn("node \"" + std::string(pChild->GetName()) + "\" under \"" + pNode->GetName() +
                     "\" would be its own ancestor: the connection is refused");
        }
        else if (auto* pAttribute = dynamic_cast<FbxNodeAttribute*>(pSource))
        {
            if (!pNode->GetNodeAttribute() && pAttribute->GetAttributeType() != FbxNodeAttribute::eShape)
                pNode->SetNodeAttribute(pAttribute);
        }
        else if (auto* pMaterial = dynamic_cast<FbxSurfaceMaterial*>(pSource))
            pNode->AddMaterial(pMaterial);
    }
    else if (auto* pGeometry = dynamic_cast<FbxGeometry*>(pDestination))
    {
        if (auto* pDeformer = dynamic_cast<FbxDeformer*>(pSource))
            pGeometry->AddDeformer(pDeformer);
    }
    else if (auto* pSkin = dynamic_cast<FbxSkin*>(pDestination))
    {
        if (auto* pCluster = dynamic_cast<FbxCluster*>(pSource))
            pSkin->AddCluster(pCluster);
    }
    else if (auto* pCluster = dynamic_cast<FbxCluster*>(pDestination))
    {
        if (auto* pLink = dynamic_cast<FbxNode*>(pSource); pLink && !pCluster->GetLink())
            pCluster->SetLink(pLink);
    }
    else if (auto* pBlendShape = dynamic_cast<FbxBlendShape*>(pDestination))
    {
        if (auto* pChannel = dynamic_cast<FbxBlendShapeChannel*>(pSource))
            pBlendShape->AddBlendShapeChannel(pChannel);
    }
    else if (auto* pChannel = dynamic_cast<FbxBlendShapeChannel*>(pDestination))
    {
        if (auto* pShape = dynamic_cast<FbxShape*>(pSource))
            pChannel->AddTargetShape(pShape);
    }
    else if (auto* pCacheDeformer = dynamic_cast<FbxVertexCacheDeformer*>(pDestination))
    {
        if (auto* pCache = dynamic_cast<FbxCache*>(pSource); pCache && !pCacheDeformer->GetCache())
            pCacheDeformer->SetCache(pCache);
    }
}

void CFbxSceneReader::Finish()
{
    ExpandShapes();
    // Full weights of the channels' targets, in the targets' connection order; 100 where the file gives none.
    for (const auto& [pObject, aWeights] : m_mapFullWeights)
    {
        auto* pChannel = const_cast<FbxBlendShapeChannel*>(static_cast<const FbxBlendShapeChannel*>(pObject));
        for (int n = 0; n < pChannel->GetTargetShapeCount(); ++n)
            pChannel->GetTargetShapeFullWeights()[n] = size_t(n) < aWeights.size() ? aWeights[size_t(n)] : 100.0;
    }
    // Cluster and blend points past their mesh's control points are dropped.
    for (int s = 0; s < m_Scene.GetSrcObjectCount(); ++s)
    {
        auto* pSkin = dynamic_cast<FbxSkin*>(m_Scene.GetSrcObject(s));
        if (!pSkin)
            continue;
        const FbxGeometry* pGeometry = nullptr;
        for (int d = 0; d < pSkin->GetDstObjectCount() && !pGeometry; ++d)
            pGeometry = dynamic_cast<const FbxGeometry*>(pSkin->GetDstObject(d));
        const int64_t nPoints = pGeometry ? pGeometry->GetControlPointsCount() : 0;
        const auto fill = [&](const SClusterPoints& points, const std::string& strWhat, auto add) {
            size_t nDropped = 0;
            for (size_t n = 0; n < points.aIndices.size(); ++n)
                if (points.aIndices[n] >= 0 && points.aIndices[n] < nPoints)
                    add(int(points.aIndices[n]), points.aWeights[n]);
                else
                    ++nDropped;
            if (nDropped > 0)
                Warn(strWhat + " names " + std::to_string(nDropped) + " control points outside the " +
                     std::to_string(nPoints) + " of its mesh: they are ignored");
        };
        if (const auto it = m_mapBlendPoints.find(pSkin); it != m_mapBlendPoints.end())
            fill(it->second, "skin \"" + std::string(pSkin->GetName()) + "\"",
                 [&](int i, double w) { pSkin->AddControlPointIndex(i, w); });
        for (int c = 0; c < pSkin->GetClusterCount(); ++c)
        {
            FbxCluster* pCluster = pSkin->GetCluster(c);
            if (const auto it = m_mapClusters.find(pCluster); it != m_mapClusters.end())
            {
                fill(it->second, "cluster \"" + std::string(pCluster->GetName()) + "\"",
                     [&](int i, double w) { pCluster->AddControlPointIndex(i, w); });
                m_mapClusters.erase(it); // a cluster on two skins is filled once
            }
        }
    }
    CheckInheritTypes();
}

void CFbxSceneReader::CheckInheritTypes()
{
    for (int n = 0; n < m_Scene.GetSrcObjectCount(); ++n)
    {
        const auto* pNode = dynamic_cast<const FbxNode*>(m_Scene.GetSrcObject(n));
        if (!pNode)
            continue;
        const int nType = pNode->InheritType.Get();
        if (pNode != m_Scene.GetRootNode() && nType != FbxNode::eInheritRSrs)
        {
            Warn("node \"" + std::string(pNode->GetName()) + "\" (and perhaps others) has the inherit type " +
                 std::to_string(nType) +
                 ": every node is read with the inherit type 1 (RSrs), the plain product of the local and parent "
                 "matrices");
            return;
        }
    }
}
