// The SubDiv node's geometry phase: the branch and cap materials (inherited from the parent when unset), the
// parameter positions of the cage rings, the frames resampled there from the raw spine and smoothed, the wind
// data of every frame, then the cage rings and polygons. The node's two skins stay empty here: the cage's build
// fills them from the refined surface. Also the material answer children ask and the texture-coordinate blocks.
//
// A frame's rows are its axes: row 0 m_vecAxisA (the side), row 1 m_vecAxisB (the normal), row 2 m_vecAxisC (the
// direction along the spine).
#include "nodes/SubDivNode/SubDivNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/OxaMathConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
// More ring positions than the records allow ("Segments:Absolute length" runs to 100000) are never made.
constexpr int64_t c_nSubDivMaxRingSteps = 100000;
constexpr int c_nSubDivSmoothingPasses = 5;
constexpr int c_nSubDivKeyBranchMaterial = 64;
constexpr int c_nSubDivKeyCapMaterial = 65;

// The unit vector, or zero for a vector of length 0 (or one that is not finite).
OxaVec3 UnitOrZero(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f && std::isfinite(fLength) ? v / fLength : OxaVec3(0.0f, 0.0f, 0.0f);
}

// Row 0 normalised, row 1 without its part along row 0, row 2 without its parts along rows 0 and 1.
void OrthonormalizeRows(OxaVec3& a, OxaVec3& b, OxaVec3& c)
{
    a = UnitOrZero(a);
    b = UnitOrZero(b - a * Dot(b, a));
    c = UnitOrZero(c - a * Dot(c, a) - b * Dot(c, b));
}

// The material of record nRecord: a non-zero edit value wins (-1 standing for 0), else the property value; 0
// asks the parent with the key.
int32_t ResolveMaterial(const CNode& node, int nRecord, int nKey)
{
    const SNodePropertyValue& sSlot = node.m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, sSlot.nEditIndex);
    int32_t nMaterial = sSlot.nValue;
    if (pEdit != nullptr && pEdit->nOffset != 0)
        nMaterial = pEdit->nOffset == -1 ? 0 : pEdit->nOffset;
    if (nMaterial == 0)
        if (CNode* pParent = node.GetParentNode())
        {
            int nUvArea = -10;
            nMaterial = pParent->GetMaterialForProperty(nKey, nUvArea);
        }
    return nMaterial;
}

// The packed direction key of the wind: hundreds and units x, hundredths y, ten-thousandths z.
float PackWindDirection(const OxaVec3& v)
{
    return std::floor((v.x + 1.0f) * 0.5f * 100.0f) + std::floor((0.99f * v.y + 1.0f) * 0.5f * 100.0f) / 100.0f +
           std::floor((0.99f * v.z + 1.0f) * 0.5f * 100.0f) / 10000.0f;
}
} // namespace

int CSubDivNode::GetModelWindType() const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    return pModel != nullptr ? pModel->m_sWindConfig.Type : 9;
}

int CSubDivNode::GetMaterialForProperty(int nCode, int& nUvArea)
{
    nUvArea = -10;
    if (nCode == c_nSubDivKeyBranchMaterial)
        return m_nBranchMaterial;
    return nCode == c_nSubDivKeyCapMaterial ? m_nCapMaterial : 0;
}

void CSubDivNode::GetTexCoordSettings(STexCoordSettings& s) const
{
    FillTexCoordBlock(s, eSubDivRecordTextureCoordinatesBaseStyle);
    if (GetNodeEffectiveBool(*this, eSubDivRecordTextureCoordinatesBaseFlipTwist) && !TestState(c_uiStateRandomFlip))
        s.m_fUTwist = -s.m_fUTwist;
}

void CSubDivNode::GetDetailTexCoordSettings(STexCoordSettings& s) const
{
    FillTexCoordBlock(s, eSubDivRecordTextureCoordinatesDetailStyle);
    const int nClamp = GetNodeEffectiveOption(*this, eSubDivRecordTextureCoordinatesDetailClampStyle);
    s.m_bClampU = nClamp == 0 || nClamp == 1;
    s.m_bClampV = nClamp == 0 || nClamp == 2;
    s.m_fClampLeft = GetNodeEffectiveFloat(*this, eSubDivRecordTextureCoordinatesDetailClampLeft);
    s.m_fClampRight = GetNodeEffectiveFloat(*this, eSubDivRecordTextureCoordinatesDetailClampRight);
    s.m_fClampBottom = GetNodeEffectiveFloat(*this, eSubDivRecordTextureCoordinatesDetailClampBottom);
    s.m_fClampTop = GetNodeEffectiveFloat(*this, eSubDivRecordTextureCoordinatesDetailClampTop);
}

void CSubDivNode::FillTexCoordBlock(STexCoordSettings& s, int nStyleRecord) const
{
    // The block's records follow its style in this order: U tile, V tile, U offset, V offset, twist.
    s = STexCoordSettings();
    s.m_fFixedScale = 0.0f;
    const int nStyle = GetNodeEffectiveOption(*this, nStyleRecord);
    s.m_nUAbsolute = nStyle == 2 || nStyle == 3 ? 1 : 0;
    s.m_bVAbsolute = nStyle == 1 || nStyle == 3;
    s.m_fURepeat = GetNodeEffectiveFloat(*this, nStyleRecord + 1);
    s.m_fUOffset = GetNodeEffectiveFloat(*this, nStyleRecord + 3);
    s.m_fVStart = -GetNodeEffectiveFloat(*this, nStyleRecord + 4);
    s.m_fUTwist = GetNodeEffectiveFloat(*this, nStyleRecord + 5);
    float fVTile = GetNodeEffectiveFloat(*this, nStyleRecord + 2);
    // A relative V runs per unit of the node's size.
    if (!s.m_bVAbsolute)
    {
        const float fScale = GetEffectiveSizeScalar();
        fVTile = fScale != 0.0f ? fVTile / fScale : 0.0f;
    }
    s.m_fVScaleSigned = fVTile;
}

void CSubDivNode::ComputeRingPositions(std::vector<float>& vecPositions) const
{
    int64_t nCount = 2;
    int nRecord = eSubDivRecordSegmentsRelativeLength;
    if (GetNodeEffectiveOption(*this, eSubDivRecordSegmentsLengthStyle) == 1)
    {
        nRecord = eSubDivRecordSegmentsAbsoluteLength;
        nCount = std::clamp<int64_t>(IntWithEdit(nRecord), 2, c_nSubDivMaxRingSteps);
    }
    else
    {
        const float fScale = GetEffectiveSizeScalar();
        const float fRatio = fScale != 0.0f ? m_fLength / fScale : 0.0f;
        const float fSteps = GetNodeEffectiveFloat(*this, nRecord) * fRatio * 0.04f;
        nCount = CheckedFloatToInt64(std::max(fSteps, 2.0f), 2, c_nSubDivMaxRingSteps, 2);
    }
    DistributeRecordCurve(FindRecordProfile(m_pGenerator, nRecord),
                          FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex), static_cast<unsigned>(nCount),
                          vecPositions);

    // On a SubDiv parent the first rings move out of the parent's surface to smooth the joint.
    if (dynamic_cast<const CSubDivNode*>(GetParentNode()) == nullptr || !(m_fLength > 0.0f))
        return;
    const float s = GetNodeEffectiveFloat(*this, eSubDivRecordBranchIntersectionSmooth);
    const float r = m_fAttachRadius;
    const float a = std::max(s, 0.0f) * r;
    const float b = std::max(2.0f * s, 0.0f) * r;
    const float c = std::max(0.05f * r + a, b);
    const float t1 = a / m_fLength;
    const float t2 = c / m_fLength;
    const float fThreshold = (t2 - t1) * 0.5f + t2;
    vecPositions.erase(std::remove_if(vecPositions.begin(), vecPositions.end(),
                                      [fThreshold](float t) { return t < fThreshold; }),
                       vecPositions.end());
    vecPositions.insert(vecPositions.begin(), {t1, t2});
}

void CSubDivNode::BuildFrames(const std::vector<float>& vecPositions, int nWindType)
{
    float afDefaultWind[12];
    GetDefaultWindDataForType(nWindType, afDefaultWind);
    m_vecFrames.resize(vecPositions.size());
    m_fCageLength = 0.0f;
    const size_t n = m_vecRawSpine.size();
    for (size_t i = 0; i < vecPositions.size(); ++i)
    {
        const float t = vecPositions[i];
        const float f = std::isfinite(t) ? std::max(t, 0.0f) * static_cast<float>(n - 1) : 0.0f;
        const size_t k = std::min(static_cast<size_t>(f), n - 1);
        const size_t i0 = k;
        const size_t i1 = std::min(k + 1, n - 1);
        const float u = f - static_cast<float>(i0);
        const SFrameVertex& a = m_vecRawSpine[i0];
        const SFrameVertex& b = m_vecRawSpine[i1];
        SFrameVertex& sFrame = m_vecFrames[i];
        sFrame = SFrameVertex();
        sFrame.m_vecAxisA = a.m_vecAxisA + (b.m_vecAxisA - a.m_vecAxisA) * u;
        sFrame.m_vecAxisB = a.m_vecAxisB + (b.m_vecAxisB - a.m_vecAxisB) * u;
        sFrame.m_vecAxisC = a.m_vecAxisC + (b.m_vecAxisC - a.m_vecAxisC) * u;
        sFrame.m_vecPosition = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * u;
        OrthonormalizeRows(sFrame.m_vecAxisA, sFrame.m_vecAxisB, sFrame.m_vecAxisC);
        if (i > 0)
            m_fCageLength += (sFrame.m_vecPosition - m_vecFrames[i - 1].m_vecPosition).Length();
        sFrame.m_fDistance = m_fCageLength;
        sFrame.m_fT = t;
        sFrame.m_fRadius = sFrame.m_fRadius2 = 0.0f;
        sFrame.m_nFirstVertex = -1;
        sFrame.m_nVertexCount = 0;
        sFrame.m_fV = sFrame.m_fV2 = 0.0f;
        std::copy(afDefaultWind, afDefaultWind + 12, sFrame.m_aWindData);
    }

    // The orientation is smoothed over the interior frames; each pass reads the frames as they stood before it.
    if (m_vecFrames.size() < 3)
        return;
    std::vector<OxaVec3> vecRows(3 * m_vecFrames.size());
    for (int nPass = 0; nPass < c_nSubDivSmoothingPasses; ++nPass)
    {
        for (size_t i = 1; i + 1 < m_vecFrames.size(); ++i)
        {
            const SFrameVertex& p = m_vecFrames[i - 1];
            const SFrameVertex& q = m_vecFrames[i + 1];
            OxaVec3 a = (p.m_vecAxisA + q.m_vecAxisA) * 0.5f;
            OxaVec3 b = (p.m_vecAxisB + q.m_vecAxisB) * 0.5f;
            OxaVec3 c = (p.m_vecAxisC + q.m_vecAxisC) * 0.5f;
            OrthonormalizeRows(a, b, c);
            vecRows[3 * i] = a;
            vecRows[3 * i + 1] = b;
            vecRows[3 * i + 2] = c;
        }
        for (size_t i = 1; i + 1 < m_vecFrames.size(); ++i)
        {
            m_vecFrames[i].m_vecAxisA = vecRows[3 * i];
            m_vecFrames[i].m_vecAxisB = vecRows[3 * i + 1];
            m_vecFrames[i].m_vecAxisC = vecRows[3 * i + 2];
        }
    }
}

void CSubDivNode::ApplyFrameWind(int nWindType)
{
    if (nWindType > 5)
        return;
    float afWind[12];
    GetDefaultWindDataForType(nWindType, afWind);
    int nLevel = 0;
    if (const CNode* pParent = GetParentNode())
        pParent->GetWindData(afWind, m_nAnchorIndex, static_cast<int>(m_uiSeedId), nLevel,
                             TestState(c_uiStateEndPlacement), GetClampedStartPercent());
    m_nWindLevel = nLevel;

    if (!GetNodeEffectiveBool(*this, eSubDivRecordWindApply) || nLevel > 1)
    {
        for (SFrameVertex& sFrame : m_vecFrames)
            std::copy(afWind, afWind + 12, sFrame.m_aWindData);
        return;
    }
    m_nWindLevel = nLevel + 1;
    const float fRotation = GetNodeEffectiveFloat(*this, eSubDivRecordWindRotation);
    const float fTheta = fRotation * 360.0f * c_fPi / 180.0f;
    OxaVec3 vecSum;
    for (const SFrameVertex& sFrame : m_vecFrames)
        vecSum += sFrame.m_vecAxisA * std::cos(fTheta) + sFrame.m_vecAxisB * std::sin(fTheta);
    const float fSumLength = vecSum.Length();
    if (fSumLength > 0.0f)
        vecSum = vecSum / fSumLength;
    const float fKey = PackWindDirection(vecSum);
    const float w = GetNodeEffectiveFloat(*this, eSubDivRecordWindWeight);
    if (nLevel == 0)
    {
        m_aWindParams[0] = w;
        m_aWindParams[1] = fKey;
        m_aWindParams[2] = m_aWindParams[3] = 0.0f;
    }
    else
    {
        m_aWindParams[0] = afWind[0];
        m_aWindParams[1] = afWind[1];
        m_aWindParams[2] = w;
        m_aWindParams[3] = fKey;
    }
    float fWhole = 0.0f;
    const float fPhase = std::modf(std::fabs(fRotation), &fWhole);
    for (SFrameVertex& sFrame : m_vecFrames)
    {
        const float D = std::max(0.0f, ProfileValue(eSubDivRecordWindWeight, sFrame.m_fT));
        std::copy(m_aWindParams, m_aWindParams + 4, sFrame.m_aWindData);
        float& fPacked = m_nWindLevel == 2 ? sFrame.m_aWindData[2] : sFrame.m_aWindData[0];
        fPacked = std::trunc(fPacked * D * 1000.0f) + fPhase;
    }
}

void CSubDivNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, false);
    m_vecFrames.clear();
    EmptySkinInPlace(m_skinBranch);
    EmptySkinInPlace(m_skinCap);
    m_vecCagePolygons.clear();
    m_vecCageFaces.clear();
    m_vecCageVertices.clear();
    m_vecSeamVertices.clear();
    m_vecFlares.clear();
    m_nTipPolygon = -1;

    if (!m_vecRawSpine.empty() && TestState(c_uiStateValidPosition))
    {
        m_nBranchMaterial = ResolveMaterial(*this, eSubDivRecordMaterialsBranch, c_nSubDivKeyBranchMaterial);
        m_nCapMaterial = ResolveMaterial(*this, eSubDivRecordMaterialsCap, c_nSubDivKeyCapMaterial);
        std::vector<float> vecPositions;
        ComputeRingPositions(vecPositions);
        const int nWindType = GetModelWindType();
        BuildFrames(vecPositions, nWindType);
        ApplyFrameWind(nWindType);
        BuildCageRings();
        BuildCagePolygons();
        CarryChildClaims();
        SetState(c_uiStateHasSkin, true);
    }
    SetBoundingBox(GetBoundingBox());
}
