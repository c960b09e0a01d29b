#include "fbx/FbxScene.h"
#include "fbx/FbxAnimation.h"
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"

#include <algorithm>
#include <set>

namespace FbxSceneDetail
{
struct SAxes
{
    int nUp, nUpSign, nFront, nFrontSign, nCoord, nCoordSign;
};

SAxes PresetAxes(FbxAxisSystem::EPreDefinedAxisSystem ePreset)
{
    switch (ePreset)
    {
        // Z up, front -Y, right-handed (X x Z = -Y).
        case FbxAxisSystem::eMayaZUp:
        case FbxAxisSystem::eMax: return {2, 1, 1, -1, 0, 1};
        // Y up, front +Z, left-handed: the coordinate axis points along -X.
        case FbxAxisSystem::eDirectX:
        case FbxAxisSystem::eLightwave: return {1, 1, 2, 1, 0, -1};
        // Y up, front +Z, right-handed.
        default: return {1, 1, 2, 1, 0, 1};
    }
}

// Rows: the coordinate, up and front directions of a system in its x, y, z.
FbxMatrix Basis(const FbxAxisSystem& axes)
{
    FbxMatrix basis;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            basis.mData[r][c] = 0.0;
    basis.mData[0][axes.GetCoordAxis()] = axes.GetCoordSign();
    basis.mData[1][axes.GetUpAxis()] = axes.GetUpSign();
    basis.mData[2][axes.GetFrontAxis()] = axes.GetFrontSign();
    return basis;
}

FbxVector4 Apply(const FbxVector4& p, const FbxMatrix& m)
{
    FbxVector4 out(0, 0, 0, p[3]);
    for (int c = 0; c < 3; ++c)
        out[c] = p[0] * m.mData[0][c] + p[1] * m.mData[1][c] + p[2] * m.mData[2][c];
    return out;
}

template <class TElement> void ConvertDirections(TElement* pElement, const FbxMatrix& conversion, std::set<const void*>& done)
{
    if (!pElement || !done.insert(pElement).second)
        return;
    for (FbxVector4& v : pElement->GetDirectArray().Values())
        v = Apply(v, conversion);
}

void CollectNodes(FbxNode* pNode, std::vector<FbxNode*>& aNodes)
{
    aNodes.push_back(pNode);
    for (int n = 0; n < pNode->GetChildCount(); ++n)
        CollectNodes(pNode->GetChild(n), aNodes);
}
} // namespace FbxSceneDetail
using namespace FbxSceneDetail;

FbxAxisSystem::FbxAxisSystem(EPreDefinedAxisSystem ePreset)
{
    const SAxes axes = PresetAxes(ePreset);
    m_nUp = axes.nUp;
    m_nUpSign = axes.nUpSign;
    m_nFront = axes.nFront;
    m_nFrontSign = axes.nFrontSign;
    m_nCoord = axes.nCoord;
    m_nCoordSign = axes.nCoordSign;
}

FbxAxisSystem::FbxAxisSystem(int nUp, int nUpSign, int nFront, int nFrontSign, int nCoord, int nCoordSign)
    : m_nUp(nUp), m_nUpSign(nUpSign), m_nFront(nFront), m_nFrontSign(nFrontSign), m_nCoord(nCoord), m_nCoordSign(nCoordSign)
{
}

bool FbxAxisSystem::IsValid() const
{
    const auto axis = [](int n) { return n >= 0 && n <= 2; };
    const auto sign = [](int n) { return n == 1 || n == -1; };
    return axis(m_nUp) && axis(m_nFront) && axis(m_nCoord) && m_nUp != m_nFront && m_nUp != m_nCoord && m_nFront != m_nCoord &&
           sign(m_nUpSign) && sign(m_nFrontSign) && sign(m_nCoordSign);
}

const FbxAxisSystem FbxAxisSystem::MayaZUp(FbxAxisSystem::eMayaZUp);
const FbxAxisSystem FbxAxisSystem::MayaYUp(FbxAxisSystem::eMayaYUp);
const FbxAxisSystem FbxAxisSystem::Max(FbxAxisSystem::eMax);
const FbxAxisSystem FbxAxisSystem::Motionbuilder(FbxAxisSystem::eMotionBuilder);
const FbxAxisSystem FbxAxisSystem::OpenGL(FbxAxisSystem::eOpenGL);
const FbxAxisSystem FbxAxisSystem::DirectX(FbxAxisSystem::eDirectX);
const FbxAxisSystem FbxAxisSystem::Lightwave(FbxAxisSystem::eLightwave);

const FbxSystemUnit FbxSystemUnit::km(100000.0);
const FbxSystemUnit FbxSystemUnit::m(100.0);
const FbxSystemUnit FbxSystemUnit::cm(1.0);
const FbxSystemUnit FbxSystemUnit::Mile(160934.4);
const FbxSystemUnit FbxSystemUnit::Yard(91.44);
const FbxSystemUnit FbxSystemUnit::Foot(30.48);
const FbxSystemUnit FbxSystemUnit::Inch(2.54);

bool FbxAxisSystem::operator==(const FbxAxisSystem& o) const
{
    return m_nUp == o.m_nUp && m_nUpSign == o.m_nUpSign && m_nFront == o.m_nFront && m_nFrontSign == o.m_nFrontSign &&
           m_nCoord == o.m_nCoord && m_nCoordSign == o.m_nCoordSign;
}

FbxMatrix FbxAxisSystem::GetConversionTo(const FbxAxisSystem& target) const
{
    // A point p of this system has the coordinate/up/front parts p x B^T (the basis is orthonormal); the same
    // parts in the target are (p x B^T) x B'.
    const FbxMatrix from = Basis(*this);
    FbxMatrix transposed;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transposed.mData[r][c] = from.mData[c][r];
    return transposed * Basis(target);
}

void FbxAxisSystem::DeepConvertScene(FbxScene* pScene) const
{
    if (!pScene)
        return;
    FbxGlobalSettings& settings = pScene->GetGlobalSettings();
    const FbxMatrix conversion = settings.GetAxisSystem().GetConversionTo(*this);
    const FbxMatrix inverse = conversion.Inverse();
    auto convertMatrix = [&](const FbxMatrix& m) { return inverse * m * conversion; };

    std::vector<FbxNode*> aNodes;
    CollectNodes(pScene->GetRootNode(), aNodes);
    std::set<const void*> done;
    for (FbxNode* pNode : aNodes)
    {
        if (pNode != pScene->GetRootNode())
        {
            FbxVector4 t, r, shearing, s;
            double dSign = 1.0;
            convertMatrix(pNode->EvaluateLocalTransform()).GetElements(t, r, shearing, s, dSign);
            pNode->LclTranslation.Set(FbxDouble3(t[0], t[1], t[2]));
            pNode->LclRotation.Set(FbxDouble3(r[0], r[1], r[2]));
            const bool bScaled = pNode->LclScaling.Slot()->bSet;
            pNode->LclScaling.Set(FbxDouble3(s[0], s[1], s[2]));
            pNode->LclScaling.Slot()->bSet = bScaled;
        }
        auto* pGeometry = dynamic_cast<FbxGeometry*>(pNode->GetNodeAttribute());
        if (!pGeometry || !done.insert(pGeometry).second)
            continue;
        for (FbxVector4& p : pGeometry->ControlPoints())
            p = Apply(p, conversion);
        for (int nLayer = 0; nLayer < pGeometry->GetLayerCount(); ++nLayer)
        {
            const FbxLayer* pLayer = pGeometry->GetLayer(nLayer);
            ConvertDirections(pLayer->GetNormals(), conversion, done);
            ConvertDirections(pLayer->GetBinormals(), conversion, done);
            ConvertDirections(pLayer->GetTangents(), conversion, done);
        }
        for (int nDeformer = 0; nDeformer < pGeometry->GetDeformerCount(); ++nDeformer)
        {
            auto* pSkin = dynamic_cast<FbxSkin*>(pGeometry->GetDeformer(nDeformer));
            if (!pSkin || !done.insert(pSkin).second)
                continue;
            for (int nCluster = 0; nCluster < pSkin->GetClusterCount(); ++nCluster)
            {
                FbxCluster* pCluster = pSkin->GetCluster(nCluster);
                FbxAMatrix m;
                pCluster->SetTransformLinkMatrix(FbxAMatrix(convertMatrix(pCluster->GetTransformLinkMatrix(m))));
                pCluster->SetTransformMatrix(FbxAMatrix(convertMatrix(pCluster->GetTransformMatrix(m))));
            }
        }
    }
    for (SFbxBindPose& pose : pScene->BindPoses())
        for (auto& entry : pose.aNodes)
            entry.second = convertMatrix(entry.second);
    settings.SetAxisSystem(*this);
}

void FbxAxisSystem::ConvertScene(FbxScene* pScene) const
{
    if (!pScene)
        return;
    FbxGlobalSettings& settings = pScene->GetGlobalSettings();
    if (settings.GetAxisSystem() == *this)
        return;
    const FbxMatrix conversion = settings.GetAxisSystem().GetConversionTo(*this);
    pScene->SetRootConversion(pScene->HasRootConversion() ? pScene->GetRootConversion() * conversion : conversion);
    for (int n = 0; n < pScene->GetSrcObjectCount(); ++n)
    {
        auto* pCluster = dynamic_cast<FbxCluster*>(pScene->GetSrcObject(n));
        if (!pCluster)
            continue;
        FbxAMatrix m;
        pCluster->SetTransformMatrix(FbxAMatrix(FbxMatrix(pCluster->GetTransformMatrix(m)) * conversion));
        pCluster->SetTransformLinkMatrix(FbxAMatrix(FbxMatrix(pCluster->GetTransformLinkMatrix(m)) * conversion));
        pCluster->SetTransformAssociateModelMatrix(FbxAMatrix(FbxMatrix(pCluster->GetTransformAssociateModelMatrix(m)) * conversion));
    }
    settings.SetAxisSystem(*this);
}

double FbxGlobalSettings::GetFrameRate() const
{
    return m_eTimeMode == FbxTime::eCustom ? m_dCustomFrameRate : FbxTime::GetFrameRate(m_eTimeMode == FbxTime::eDefaultMode ? FbxTime::eFrames30 : m_eTimeMode);
}

void FbxScene::RemoveObject(FbxObject* pObject)
{
    m_aObjects.erase(std::remove(m_aObjects.begin(), m_aObjects.end(), pObject), m_aObjects.end());
    if (m_pCurrentStack == pObject)
        m_pCurrentStack = nullptr;
}

void FbxScene::FillAnimStackNameArray(std::vector<FbxString>& aNames) const
{
    aNames.clear();
    for (const FbxObject* pObject : m_aObjects)
        if (dynamic_cast<const FbxAnimStack*>(pObject))
            aNames.push_back(pObject->GetName());
}

FbxAnimLayer* FbxScene::GetCurrentAnimationLayer() const
{
    return m_pCurrentStack ? m_pCurrentStack->GetSrcObject<FbxAnimLayer>(0) : nullptr;
}

const FbxTakeInfo* FbxScene::GetTakeInfo(const FbxString& strName) const
{
    for (const FbxTakeInfo& take : m_aTakes)
        if (take.mName == strName)
            return &take;
    return nullptr;
}

FbxDocumentInfo::FbxDocumentInfo(FbxManager* pManager, const char* szName) : FbxObject(pManager, szName)
{
    Original_ApplicationName = AddProperty("Original|ApplicationName", "KString", "", "", EFbxValueKind::String);
    Original_ApplicationVersion = AddProperty("Original|ApplicationVersion", "KString", "", "", EFbxValueKind::String);
    Original_FileName = AddProperty("Original|FileName", "KString", "", "", EFbxValueKind::String);
}

FbxScene* FbxScene::Create(FbxManager* pManager, const char* szName)
{
    FbxScene* pScene = CreateIn<FbxScene>(pManager, nullptr, szName);
    if (!pScene)
        return nullptr;
    pScene->m_pScene = pScene;
    pScene->m_pRoot = FbxNode::Create(pScene, "RootNode");
    return pScene;
}

void FbxManager::CreateMissingBindPoses(FbxScene* pScene)
{
    if (!pScene)
        return;
    std::vector<FbxNode*> aNodes;
    CollectNodes(pScene->GetRootNode(), aNodes);
    for (FbxNode* pNode : aNodes)
    {
        const FbxMesh* pMesh = pNode->GetMesh();
        if (!pMesh)
            continue;
        bool bPosed = false;
        for (const SFbxBindPose& pose : pScene->BindPoses())
            for (const auto& entry : pose.aNodes)
                bPosed = bPosed || entry.first == pNode;
        if (bPosed)
            continue;
        SFbxBindPose pose;
        for (int nDeformer = 0; nDeformer < pMesh->GetDeformerCount(); ++nDeformer)
            if (const auto* pSkin = dynamic_cast<const FbxSkin*>(pMesh->GetDeformer(nDeformer)))
                for (int nCluster = 0; nCluster < pSkin->GetClusterCount(); ++nCluster)
                {
                    FbxNode* pLink = pSkin->GetCluster(nCluster)->GetLink();
                    const bool bListed = std::any_of(pose.aNodes.begin(), pose.aNodes.end(), [&](const auto& e) { return e.first == pLink; });
                    if (pLink && !bListed)
                        pose.aNodes.emplace_back(pLink, pLink->EvaluateGlobalTransform());
                }
        if (pose.aNodes.empty())
            continue;
        pose.aNodes.emplace_back(pNode, pNode->EvaluateGlobalTransform());
        pose.strName = std::string(pNode->GetName()) + "_BindPose";
        pose.nId = NextId();
        pScene->BindPoses().push_back(std::move(pose));
    }
}
