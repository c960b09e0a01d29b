#include "fbx/FbxNode.h"
#include "fbx/FbxAnimation.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxScene.h"

#include <algorithm>
#include <cmath>

namespace FbxNodeDetail
{
constexpr double DEGREES = 3.14159265358979323846 / 180.0;

bool IsZero(const FbxDouble3& v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

FbxMatrix Translation(const FbxDouble3& t, double dSign = 1.0)
{
    FbxMatrix m;
    for (int c = 0; c < 3; ++c)
        m.mData[3][c] = dSign * t[c];
    return m;
}

// A rotation about one axis for row vectors (p x M).
FbxMatrix AxisRotation(int nAxis, double dDegrees)
{
    FbxMatrix m;
    const double c = std::cos(dDegrees * DEGREES), s = std::sin(dDegrees * DEGREES);
    const int a = (nAxis + 1) % 3, b = (nAxis + 2) % 3;
    m.mData[a][a] = c;
    m.mData[a][b] = s;
    m.mData[b][a] = -s;
    m.mData[b][b] = c;
    return m;
}

// Euler angles in degrees; the order names the axis turned about first.
FbxMatrix Rotation(const FbxDouble3& r, int nOrder)
{
    static const int aOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    const int* pAxes = aOrders[nOrder >= 0 && nOrder < 6 ? nOrder : 0];
    return AxisRotation(pAxes[0], r[pAxes[0]]) * AxisRotation(pAxes[1], r[pAxes[1]]) * AxisRotation(pAxes[2], r[pAxes[2]]);
}

FbxMatrix Transposed(const FbxMatrix& m)
{
    FbxMatrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.mData[r][c] = m.mData[c][r];
    return t;
}

// The property's value, each channel with a curve on the layer taken from the curve at the time.
FbxDouble3 AnimatedValue(const FbxPropertyT<FbxDouble3>& property, FbxAnimLayer* pLayer, FbxTime time)
{
    FbxDouble3 value = property.Get();
    if (!pLayer || time == FbxTime::Infinite())
        return value;
    const FbxAnimCurveNode* pCurves = property.GetCurveNode(pLayer);
    if (!pCurves)
        return value;
    for (int n = 0; n < pCurves->GetChannelsCount() && n < 8; ++n)
    {
        const FbxAnimCurve* pCurve = pCurves->GetCurve(n);
        const std::string strName = pCurves->GetChannelName(n);
        const char cAxis = strName.empty() ? 0 : strName.back();
        const int nComponent = cAxis == 'X' ? 0 : cAxis == 'Y' ? 1 : cAxis == 'Z' ? 2 : n;
        if (pCurve && nComponent < 3)
            value[nComponent] = pCurve->Evaluate(time);
    }
    return value;
}

FbxVector4 Vector(const FbxDouble3& v)
{
    return FbxVector4(v[0], v[1], v[2]);
}
} // namespace FbxNodeDetail
using namespace FbxNodeDetail;

FbxSkeleton::FbxSkeleton(FbxManager* pManager, const char* szName) : FbxNodeAttribute(pManager, szName)
{
    Size = AddProperty("Size", "double", "Number", "", EFbxValueKind::Double, true);
    Size.Set(100.0);
}

FbxNode::FbxNode(FbxManager* pManager, const char* szName) : FbxObject(pManager, szName)
{
    LclTranslation = AddProperty("Lcl Translation", "Lcl Translation", "", "A", EFbxValueKind::Double3);
    LclRotation = AddProperty("Lcl Rotation", "Lcl Rotation", "", "A", EFbxValueKind::Double3);
    LclScaling = AddProperty("Lcl Scaling", "Lcl Scaling", "", "A", EFbxValueKind::Double3);
    LclScaling.Set(FbxDouble3(1.0, 1.0, 1.0));
    LclScaling.Slot()->bSet = false;
    RotationOffset = AddProperty("RotationOffset", "Vector3D", "Vector", "", EFbxValueKind::Double3);
    RotationPivot = AddProperty("RotationPivot", "Vector3D", "Vector", "", EFbxValueKind::Double3);
    ScalingOffset = AddProperty("ScalingOffset", "Vector3D", "Vector", "", EFbxValueKind::Double3);
    ScalingPivot = AddProperty("ScalingPivot", "Vector3D", "Vector", "", EFbxValueKind::Double3);
    PreRotation = AddProperty("PreRotation", "Vector3D", "Vector", "", EFbxValueKind::Double3);
    PostRotation = AddProperty("PostRotation", "Vector3D", "Vector", "", EFbxValueKind::Double3);
    RotationOrder = AddProperty("RotationOrder", "enum", "", "", EFbxValueKind::Enum);
    InheritType = AddProperty("InheritType", "enum", "", "", EFbxValueKind::Enum);
    InheritType.Set(eInheritRSrs);
    InheritType.Slot()->bSet = false;
    GeometricTranslation = AddProperty("GeometricTranslation", "Vector3D", "Vector", "", EFbxValueKind::Double3);
    GeometricRotation = AddProperty("GeometricRotation", "Vector3D", "Vector", "", EFbxValueKind::Double3);
    GeometricScaling = AddProperty("GeometricScaling", "Vector3D", "Vector", "", EFbxValueKind::Double3);
    GeometricScaling.Set(FbxDouble3(1.0, 1.0, 1.0));
    GeometricScaling.Slot()->bSet = false;
    LookAtProperty = AddProperty("LookAtProperty", "object", "", "", EFbxValueKind::String);
}

bool FbxNode::AddChild(FbxNode* pChild)
{
    if (!pChild || pChild == this)
        return false;
    for (const FbxNode* p = m_pParent; p; p = p->m_pParent)
        if (p == pChild)
            return false; // a cycle would make every walk of the graph endless
    if (pChild->m_pParent)
    {
        std::vector<FbxNode*>& aSiblings = pChild->m_pParent->m_aChildren;
        aSiblings.erase(std::remove(aSiblings.begin(), aSiblings.end(), pChild), aSiblings.end());
    }
    pChild->m_pParent = this;
    m_aChildren.push_back(pChild);
    return true;
}

FbxNodeAttribute* FbxNode::SetNodeAttribute(FbxNodeAttribute* pAttribute)
{
    FbxNodeAttribute* pOld = m_pAttribute;
    if (pOld)
        pOld->m_aNodes.erase(std::remove(pOld->m_aNodes.begin(), pOld->m_aNodes.end(), this), pOld->m_aNodes.end());
    m_pAttribute = pAttribute;
    if (pAttribute)
        pAttribute->m_aNodes.push_back(this);
    return pOld;
}

FbxMesh* FbxNode::GetMesh() const
{
    return m_pAttribute && m_pAttribute->GetAttributeType() == FbxNodeAttribute::eMesh ? static_cast<FbxMesh*>(m_pAttribute) : nullptr;
}

int FbxNode::AddMaterial(FbxSurfaceMaterial* pMaterial)
{
    if (!pMaterial)
        return -1;
    auto it = std::find(m_aMaterials.begin(), m_aMaterials.end(), pMaterial);
    if (it != m_aMaterials.end())
        return int(it - m_aMaterials.begin());
    m_aMaterials.push_back(pMaterial);
    return int(m_aMaterials.size() - 1);
}

FbxAMatrix FbxNode::EvaluateLocalTransform(FbxTime time) const
{
    FbxAnimLayer* pLayer = GetScene() ? GetScene()->GetCurrentAnimationLayer() : nullptr;
    const FbxDouble3 t = AnimatedValue(LclTranslation, pLayer, time);
    const FbxDouble3 r = AnimatedValue(LclRotation, pLayer, time);
    const FbxDouble3 s = AnimatedValue(LclScaling, pLayer, time);
    const int nOrder = RotationOrder.Get();
    const FbxDouble3 rotationOffset = RotationOffset.Get(), rotationPivot = RotationPivot.Get();
    const FbxDouble3 scalingOffset = ScalingOffset.Get(), scalingPivot = ScalingPivot.Get();
    const FbxDouble3 pre = PreRotation.Get(), post = PostRotation.Get();
    const bool bPlain = (nOrder == eEulerXYZ || nOrder == eSphericXYZ) && IsZero(rotationOffset) && IsZero(rotationPivot) &&
                        IsZero(scalingOffset) && IsZero(scalingPivot) && IsZero(pre) && IsZero(post);
    if (bPlain) // the writers' nodes: scaling, rotation in Euler XYZ, translation, as they have always been built
        return FbxAMatrix(Vector(t), Vector(r), Vector(s));
    FbxMatrix scaling;
    for (int c = 0; c < 3; ++c)
        scaling.mData[c][c] = s[c];
    // The column form T Roff Rp Rpre R Rpost^-1 Rp^-1 Soff Sp S Sp^-1, transposed: the factors in reverse.
    const FbxMatrix local = Translation(scalingPivot, -1.0) * scaling * Translation(scalingPivot) * Translation(scalingOffset) *
                            Translation(rotationPivot, -1.0) * Transposed(Rotation(post, eEulerXYZ)) * Rotation(r, nOrder) *
                            Rotation(pre, eEulerXYZ) * Translation(rotationPivot) * Translation(rotationOffset) * Translation(t);
    return FbxAMatrix(local);
}

FbxAMatrix FbxNode::EvaluateGlobalTransform(FbxTime time, EPivotSet, bool, bool) const
{
    FbxAMatrix global = EvaluateLocalTransform(time);
    for (const FbxNode* p = m_pParent; p; p = p->m_pParent)
        global = global * p->EvaluateLocalTransform(time);
    if (const FbxScene* pScene = GetScene(); pScene && pScene->HasRootConversion())
        global = FbxAMatrix(FbxMatrix(global) * pScene->GetRootConversion());
    return global;
}

FbxVector4 FbxNode::GetGeometricTranslation(EPivotSet) const
{
    return Vector(GeometricTranslation.Get());
}

FbxVector4 FbxNode::GetGeometricRotation(EPivotSet) const
{
    return Vector(GeometricRotation.Get());
}

FbxVector4 FbxNode::GetGeometricScaling(EPivotSet) const
{
    return Vector(GeometricScaling.Get());
}

FbxNode* FbxNode::GetTarget() const
{
    for (int n = 0; n < LookAtProperty.GetSrcObjectCount(); ++n)
        if (auto* pNode = dynamic_cast<FbxNode*>(LookAtProperty.GetSrcObject(n)))
            return pNode;
    return nullptr;
}
