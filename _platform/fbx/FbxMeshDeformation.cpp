#include "fbx/FbxMeshDeformation.h"
#include "fbx/FbxAnimation.h"
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"

#include <algorithm>
#include <cmath>

namespace FbxMeshDeformationDetail
{
// The attribute's own offset of a node (identity without a node): it acts before the node's global matrix.
FbxMatrix GeometricOffset(const FbxNode* pNode)
{
    if (!pNode)
        return FbxMatrix();
    return FbxMatrix(pNode->GetGeometricTranslation(FbxNode::eSourcePivot),
                     pNode->GetGeometricRotation(FbxNode::eSourcePivot),
                     pNode->GetGeometricScaling(FbxNode::eSourcePivot));
}

FbxMatrix Global(const FbxNode* pNode, FbxTime time)
{
    return pNode ? FbxMatrix(pNode->EvaluateGlobalTransform(time)) : FbxMatrix();
}

FbxMatrix Zero()
{
    FbxMatrix m;
    for (auto& aRow : m.mData)
        std::fill(aRow, aRow + 4, 0.0);
    return m;
}

// p x M with p = (x, y, z, 1), the fourth column left out (the matrices are affine, or sums of affine ones).
FbxVector4 Transform(const FbxMatrix& m, const FbxVector4& p)
{
    FbxVector4 result;
    for (int c = 0; c < 3; ++c)
        result[c] = p[0] * m.mData[0][c] + p[1] * m.mData[1][c] + p[2] * m.mData[2][c] + m.mData[3][c];
    return result;
}

const FbxSkin* Skin(const FbxMesh& mesh, int n)
{
    return static_cast<const FbxSkin*>(mesh.GetDeformer(n, FbxDeformer::eSkin));
}

int ClusterCount(const FbxMesh& mesh)
{
    int nCount = 0;
    for (int s = 0; s < mesh.GetDeformerCount(FbxDeformer::eSkin); ++s)
        nCount += Skin(mesh, s)->GetClusterCount();
    return nCount;
}

FbxCluster::ELinkMode LinkMode(const FbxMesh& mesh)
{
    const FbxSkin* pSkin = Skin(mesh, 0);
    const FbxCluster* pCluster = pSkin ? pSkin->GetCluster(0) : nullptr;
    return pCluster ? pCluster->GetLinkMode() : FbxCluster::eNormalize;
}

// Calls fn(cluster number within its skin, point, weight, cluster matrix) for every usable cluster entry: a
// cluster with a link, an index inside the control points, a weight other than 0.
template <class TFn> void ForEachClusterEntry(const FbxMatrix& N, const FbxMesh& mesh, FbxTime time, TFn fn)
{
    const int nPoints = mesh.GetControlPointsCount();
    for (int s = 0; s < mesh.GetDeformerCount(FbxDeformer::eSkin); ++s)
    {
        const FbxSkin* pSkin = Skin(mesh, s);
        for (int c = 0; c < pSkin->GetClusterCount(); ++c)
        {
            const FbxCluster* pCluster = pSkin->GetCluster(c);
            if (!pCluster || !pCluster->GetLink())
                continue;
            const FbxMatrix X = FbxMeshDeformation::ClusterVertexMatrix(N, mesh, *pCluster, time);
            const size_t nEntries = std::min(pCluster->Indices().size(), pCluster->Weights().size());
            for (size_t k = 0; k < nEntries; ++k)
            {
                const int nIndex = pCluster->Indices()[k];
                const double u = pCluster->Weights()[k];
                if (nIndex >= 0 && nIndex < nPoints && u != 0.0)
                    fn(c, size_t(nIndex), u, X);
            }
        }
    }
}

// The weighted points, finished by the link mode: divided by their weight (normalise), or completed by the point
// before skinning for the weight missing to 1 (total one).
void Finish(FbxCluster::ELinkMode eMode, const FbxVector4& before, double W, FbxVector4& p)
{
    for (int c = 0; c < 3; ++c)
    {
        if (eMode == FbxCluster::eNormalize)
            p[c] /= W;
        else if (eMode == FbxCluster::eTotalOne)
            p[c] += before[c] * (1.0 - W);
    }
}

// Quaternions as (x, y, z, w).
struct SQuaternion
{
        double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

SQuaternion Multiply(const SQuaternion& a, const SQuaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

SQuaternion Conjugate(const SQuaternion& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

double Dot(const SQuaternion& a, const SQuaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The rotation of a matrix's upper 3 x 3 with its rows' scale taken out (row vectors: the rows are the images of
// the axes, so the column-form rotation is its transpose).
SQuaternion RotationOf(const FbxMatrix& m)
{
    double R[3][3];
    for (int r = 0; r < 3; ++r)
    {
        const double d = std::sqrt(m.mData[r][0] * m.mData[r][0] + m.mData[r][1] * m.mData[r][1] + m.mData[r][2] * m.mData[r][2]);
        for (int c = 0; c < 3; ++c)
            R[c][r] = d > 0.0 ? m.mData[r][c] / d : (r == c ? 1.0 : 0.0); // R is the column form
    }
    SQuaternion q;
    const double dTrace = R[0][0] + R[1][1] + R[2][2];
    if (dTrace > 0.0)
    {
        const double s = 2.0 * std::sqrt(1.0 + dTrace);
        q = {(R[2][1] - R[1][2]) / s, (R[0][2] - R[2][0]) / s, (R[1][0] - R[0][1]) / s, 0.25 * s};
    }
    else if (R[0][0] > R[1][1] && R[0][0] > R[2][2])
    {
        const double s = 2.0 * std::sqrt(std::max(1.0 + R[0][0] - R[1][1] - R[2][2], 0.0));
        q = {0.25 * s, (R[0][1] + R[1][0]) / s, (R[0][2] + R[2][0]) / s, (R[2][1] - R[1][2]) / s};
    }
    else if (R[1][1] > R[2][2])
    {
        const double s = 2.0 * std::sqrt(std::max(1.0 + R[1][1] - R[0][0] - R[2][2], 0.0));
        q = {(R[0][1] + R[1][0]) / s, 0.25 * s, (R[1][2] + R[2][1]) / s, (R[0][2] - R[2][0]) / s};
    }
    else
    {
        const double s = 2.0 * std::sqrt(std::max(1.0 + R[2][2] - R[0][0] - R[1][1], 0.0));
        q = {(R[0][2] + R[2][0]) / s, (R[1][2] + R[2][1]) / s, 0.25 * s, (R[1][0] - R[0][1]) / s};
    }
    return q;
}

// A rigid move as a dual quaternion: rotation r, then translation t, with d = t r / 2.
struct SDualQuaternion
{
        SQuaternion r;
        SQuaternion d{0.0, 0.0, 0.0, 0.0};

        static SDualQuaternion Of(const FbxMatrix& m)
        {
            SDualQuaternion q;
            q.r = RotationOf(m);
            const SQuaternion t{m.mData[3][0], m.mData[3][1], m.mData[3][2], 0.0};
            q.d = Multiply(t, q.r);
            for (double* p : {&q.d.x, &q.d.y, &q.d.z, &q.d.w})
                *p *= 0.5;
            return q;
        }
        void Scale(double u)
        {
            for (double* p : {&r.x, &r.y, &r.z, &r.w, &d.x, &d.y, &d.z, &d.w})
                *p *= u;
        }
        void Add(const SDualQuaternion& o, double dSign)
        {
            r = {r.x + dSign * o.r.x, r.y + dSign * o.r.y, r.z + dSign * o.r.z, r.w + dSign * o.r.w};
            d = {d.x + dSign * o.d.x, d.y + dSign * o.d.y, d.z + dSign * o.d.z, d.w + dSign * o.d.w};
        }
        // The point moved by the normalised dual quaternion; unmoved when the rotation part is zero.
        FbxVector4 Deform(const FbxVector4& p) const
        {
            const double dLength = std::sqrt(Dot(r, r));
            if (!(dLength > 0.0))
                return p;
            SDualQuaternion n = *this;
            n.Scale(1.0 / dLength);
            const SQuaternion rotated = Multiply(Multiply(n.r, SQuaternion{p[0], p[1], p[2], 0.0}), Conjugate(n.r));
            const SQuaternion t = Multiply(n.d, Conjugate(n.r));
            return FbxVector4(rotated.x + 2.0 * t.x, rotated.y + 2.0 * t.y, rotated.z + 2.0 * t.z);
        }
};
} // namespace FbxMeshDeformationDetail
using namespace FbxMeshDeformationDetail;

void FbxMeshDeformation::ApplyBlendShapes(const FbxMesh& mesh, FbxTime time, FbxAnimLayer* pLayer,
                                          std::vector<FbxVector4>& aPoints)
{
    if (mesh.GetShapeCount() < 1)
        return;
    const std::vector<FbxVector4> aBase = aPoints;
    for (int b = 0; b < mesh.GetDeformerCount(FbxDeformer::eBlendShape); ++b)
    {
        const auto* pBlendShape = static_cast<const FbxBlendShape*>(mesh.GetDeformer(b, FbxDeformer::eBlendShape));
        for (int c = 0; c < pBlendShape->GetBlendShapeChannelCount(); ++c)
        {
            const FbxBlendShapeChannel* pChannel = pBlendShape->GetBlendShapeChannel(c);
            const FbxAnimCurve* pCurve = pChannel ? mesh.GetShapeChannel(b, c, pLayer) : nullptr;
            if (!pCurve)
                continue;
            const double w = pCurve->Evaluate(time);
            const int n = pChannel->GetTargetShapeCount();
            const double* F = pChannel->GetTargetShapeFullWeights();
            const FbxShape* pTarget = nullptr;
            if (n > 0 && 0.0 < w && w <= F[0])
                pTarget = pChannel->GetTargetShape(0);
            for (int k = 0; !pTarget && k + 1 < n; ++k)
                if (F[k] < w && w < F[k + 1])
                    pTarget = pChannel->GetTargetShape(k + 1);
            if (!pTarget)
                continue;
            const std::vector<FbxVector4>& aTarget = pTarget->ControlPoints();
            const size_t nCount = std::min({aBase.size(), aTarget.size(), aPoints.size()});
            for (size_t j = 0; j < nCount; ++j)
                for (int e = 0; e < 3; ++e)
                    aPoints[j][e] += (aTarget[j][e] - aBase[j][e]) * w * 0.01;
        }
    }
}

FbxMatrix FbxMeshDeformation::ClusterVertexMatrix(const FbxMatrix& N, const FbxMesh& mesh, const FbxCluster& cluster,
                                                  FbxTime time)
{
    // Row vectors throughout: each product below is the column form's read backwards, and an init matrix "times
    // its node's offset" has the offset act first.
    FbxAMatrix m;
    const FbxMatrix refInit = GeometricOffset(mesh.GetNode(0)) * FbxMatrix(cluster.GetTransformMatrix(m));
    const FbxNode* pLink = cluster.GetLink();
    const FbxMatrix linkInit = GeometricOffset(pLink) * FbxMatrix(cluster.GetTransformLinkMatrix(m));
    const FbxMatrix linkCur = Global(pLink, time);
    if (cluster.GetLinkMode() == FbxCluster::eAdditive && cluster.GetAssociateModel())
    {
        const FbxNode* pAssociate = cluster.GetAssociateModel();
        const FbxMatrix associateInit =
            GeometricOffset(pAssociate) * FbxMatrix(cluster.GetTransformAssociateModelMatrix(m));
        const FbxMatrix associateCur = Global(pAssociate, time);
        return refInit * linkInit.Inverse() * linkCur * associateCur.Inverse() * associateInit * refInit.Inverse();
    }
    return refInit * linkInit.Inverse() * linkCur * N.Inverse();
}

void FbxMeshDeformation::ApplySkins(const FbxMatrix& N, const FbxMesh& mesh, FbxTime time,
                                    std::vector<FbxVector4>& aPoints)
{
    if (ClusterCount(mesh) < 1)
        return;
    const FbxSkin* pFirst = Skin(mesh, 0);
    switch (pFirst->GetSkinningType())
    {
        case FbxSkin::eRigid:
        case FbxSkin::eLinear: SkinLinear(N, mesh, time, aPoints); break;
        case FbxSkin::eDualQuaternion: SkinDualQuaternion(N, mesh, time, aPoints); break;
        case FbxSkin::eBlend:
        {
            std::vector<FbxVector4> aLinear = aPoints, aDual = aPoints;
            SkinLinear(N, mesh, time, aLinear);
            SkinDualQuaternion(N, mesh, time, aDual);
            const size_t nCount = std::min({aPoints.size(), size_t(std::max(pFirst->GetControlPointIndicesCount(), 0))});
            const double* pBlend = pFirst->GetControlPointBlendWeights();
            for (size_t i = 0; i < nCount; ++i)
                for (int c = 0; c < 3; ++c)
                    aPoints[i][c] = aDual[i][c] * pBlend[i] + aLinear[i][c] * (1.0 - pBlend[i]);
            break;
        }
        default: break;
    }
}

void FbxMeshDeformation::SkinLinear(const FbxMatrix& N, const FbxMesh& mesh, FbxTime time,
                                    std::vector<FbxVector4>& aPoints)
{
    const FbxCluster::ELinkMode eMode = LinkMode(mesh);
    const bool bAdditive = eMode == FbxCluster::eAdditive;
    const size_t nPoints = std::min(aPoints.size(), size_t(mesh.GetControlPointsCount()));
    std::vector<FbxMatrix> aMatrices(nPoints, bAdditive ? FbxMatrix() : Zero());
    std::vector<double> aWeights(nPoints, 0.0);
    ForEachClusterEntry(N, mesh, time, [&](int, size_t i, double u, const FbxMatrix& X) {
        if (i >= nPoints)
            return;
        FbxMatrix influence = X;
        for (auto& aRow : influence.mData)
            for (double& d : aRow)
                d *= u;
        if (bAdditive)
        {
            for (int e = 0; e < 4; ++e)
                influence.mData[e][e] += 1.0 - u;
            aMatrices[i] = aMatrices[i] * influence;
            aWeights[i] = 1.0;
        }
        else
        {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    aMatrices[i].mData[r][c] += influence.mData[r][c];
            aWeights[i] += u;
        }
    });
    for (size_t i = 0; i < nPoints; ++i)
        if (aWeights[i] != 0.0)
        {
            const FbxVector4 before = aPoints[i];
            aPoints[i] = Transform(aMatrices[i], before);
            Finish(eMode, before, aWeights[i], aPoints[i]);
        }
}

void FbxMeshDeformation::SkinDualQuaternion(const FbxMatrix& N, const FbxMesh& mesh, FbxTime time,
                                            std::vector<FbxVector4>& aPoints)
{
    const FbxCluster::ELinkMode eMode = LinkMode(mesh);
    const size_t nPoints = std::min(aPoints.size(), size_t(mesh.GetControlPointsCount()));
    // Sums start at zero: a point that only a later cluster reaches takes that cluster's move, not a blend of it
    // with the identity.
    SDualQuaternion zero;
    zero.r = SQuaternion{0.0, 0.0, 0.0, 0.0};
    std::vector<SDualQuaternion> aDual(nPoints, zero);
    std::vector<double> aWeights(nPoints, 0.0);
    ForEachClusterEntry(N, mesh, time, [&](int nCluster, size_t i, double u, const FbxMatrix& X) {
        if (i >= nPoints)
            return;
        SDualQuaternion q = SDualQuaternion::Of(X);
        q.Scale(u);
        if (eMode == FbxCluster::eAdditive)
        {
            aDual[i] = q;
            aWeights[i] = 1.0;
            return;
        }
        if (nCluster == 0)
            aDual[i] = q;
        else
            aDual[i].Add(q, Dot(aDual[i].r, q.r) < 0.0 ? -1.0 : 1.0);
        aWeights[i] += u;
    });
    for (size_t i = 0; i < nPoints; ++i)
        if (aWeights[i] != 0.0)
        {
            const FbxVector4 before = aPoints[i];
            aPoints[i] = aDual[i].Deform(before);
            Finish(eMode, before, aWeights[i], aPoints[i]);
        }
}
