#include "oxacommon/CurveXml.h"

#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaNumberText.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/ValueRangeReport.h"

#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace
{
// The most parent-level curves a file may ask for; deeper generator hierarchies do not occur, and a
// corrupt count must not make millions of curves.
constexpr int c_nMaxParentCurves = 64;

const char* BoolText(bool bValue)
{
    return bValue ? "true" : "false";
}

// Calls fnVisit for every child element of the current element whose name matches (any letter case),
// with the cursor on the child; stops when fnVisit answers false. The cursor ends where it started.
template <typename TVisit> void ForEachChild(OxaXMLInterface& xml, const char* szName, TVisit fnVisit)
{
    if (!xml.GoToFirstSubnode())
        return;
    do
    {
        if (xml.IsElement(szName) && !fnVisit())
            break;
    } while (xml.GoToNextSibling());
    xml.GoToParent();
}

} // namespace

void SaveBezierSplineXml(OxaXMLInterface& xml, const OxaBezierSpline& curve)
{
    for (const OxaBezierControlPoint& sPoint : curve.GetControlPoints())
    {
        xml.AppendChild("ControlPoint");
        xml.WriteChildDouble("X", sPoint.position.x);
        xml.WriteChildDouble("Y", sPoint.position.y);
        xml.WriteChildDouble("TangentX", sPoint.tangent.x);
        xml.WriteChildDouble("TangentY", sPoint.tangent.y);
        xml.WriteChildDouble("Length", sPoint.length);
        xml.GoToParent();
    }
    xml.GetCurrentElement().append_attribute("DrawMode").set_value(BoolText(curve.IsDrawnMode()));
    if (curve.IsDrawnMode())
    {
        std::string strDrawn;
        strDrawn.reserve(curve.GetTable().size() * 10);
        for (const OxaVec2& vecSample : curve.GetTable())
            strDrawn += FormatRealC(vecSample.y, 7) + " ";
        xml.WriteChildString("DrawnCurve", strDrawn);
    }
}

void LoadBezierSplineXml(OxaXMLInterface& xml, OxaBezierSpline& curve, const std::string& strOwner)
{
    curve.Reset(); // also leaves drawn mode
    // A coordinate that is no finite number (a "Y" of 1e39 reads as an infinity) would reach every value the
    // curve scales: it reads as the coordinate's default.
    const std::string strName = strOwner.empty() ? std::string("curve") : strOwner;
    const auto Coordinate = [&](const char* szName, float fDefault) {
        return KeepFloatFinite(strName, "curve point", xml.ReadChildFloat(szName, fDefault), fDefault);
    };
    ForEachChild(xml, "ControlPoint", [&]() {
        const float x = Coordinate("X", 0.0f);
        const float y = Coordinate("Y", 0.0f);
        const float fTangentX = Coordinate("TangentX", 1.0f);
        const float fTangentY = Coordinate("TangentY", 0.0f);
        const float fLength = Coordinate("Length", 0.001f);
        curve.AddControlPoint(OxaVec2(x, y), OxaVec2(fTangentX, fTangentY), fLength);
        return true;
    });
    if (!EqualsIgnoringCase(xml.ReadAttributeString("DrawMode", std::string()).c_str(), "true"))
        return;

    // Reading stops at the end or at the first character that cannot start a number, and after one
    // number too many: either way the count decides.
    const std::string strDrawn = xml.ReadChildString("DrawnCurve", std::string());
    std::vector<float> vecValues;
    vecValues.reserve(OxaBezierSpline::TableSize);
    const char* pPosition = strDrawn.data();
    const char* pEnd = strDrawn.data() + strDrawn.size();
    float fValue = 0.0f;
    while (vecValues.size() <= static_cast<size_t>(OxaBezierSpline::TableSize) &&
           ParseNextFloat(pPosition, pEnd, fValue))
        vecValues.push_back(KeepFloatFinite(strName, "drawn curve", fValue, 0.0f));
    if (vecValues.size() != static_cast<size_t>(OxaBezierSpline::TableSize))
    {
        g_pSysApp->Print("doh!\n");
        return;
    }
    curve.SetDrawMode(true);
    std::vector<OxaVec2>& vecTable = curve.GetTable();
    vecTable.resize(vecValues.size());
    for (size_t i = 0; i < vecValues.size(); ++i)
        vecTable[i] = OxaVec2(static_cast<float>(i) / 1000.0f, vecValues[i]);
}

void CSplineProperty::SaveXml(OxaXMLInterface& xml) const
{
    if (HasOption(eOptionHasValue))
        xml.WriteChildDouble("Value", m_fValue);
    // An undo record holds the variance of a curve without a variance part too: the variance commands write
    // every curve's variance, and Undo must give back what they changed. The file keeps its form.
    if (HasOption(eOptionHasVariance) || (g_pSysApp != nullptr && g_pSysApp->IsWritingUndoSnapshot()))
        xml.WriteChildDouble("Variance", m_fVariance);
    if (HasOption(eOptionHasEnableToggle))
        xml.WriteChildBool("Enabled", HasOption(eOptionEnabled));
    if (m_fCohesion > 0.0f)
        xml.WriteChildFloat("Cohesion", m_fCohesion);
    if (m_fOutliers > 0.0f)
        xml.WriteChildFloat("Outliers", m_fOutliers);
    xml.WriteChildFloat("CohesionScale", m_fCohesionScale);
    xml.WriteChildFloat("CohesionOffset", m_fCohesionOffset);
    xml.WriteChildInt("Distribution", m_eDistribution);
    xml.WriteChildInt("ForceBehaviorID", m_nForceBehaviorID);
    xml.WriteChildBool("Relative", HasOption(eOptionRelative));
    if (HasOption(eOptionHasEnableChoice))
        xml.WriteChildInt("EnabledCombo", m_nEnabledCombo);
    if (HasOption(eOptionCompoundParentCurves))
    {
        xml.AppendChild("CompoundParentSpline");
        xml.GetCurrentElement().append_attribute("Count").set_value(static_cast<int>(m_vecParentSplines.size()));
        for (const OxaBezierSpline& curve : m_vecParentSplines)
        {
            xml.AppendChild("Spline");
            SaveBezierSplineXml(xml, curve);
            xml.GoToParent();
        }
        xml.GoToParent();
    }
    if (HasOption(eOptionHasProfile) && FindProfileSpline() != nullptr)
    {
        xml.AppendChild("ProfileSpline");
        SaveBezierSplineXml(xml, *FindProfileSpline());
        xml.GoToParent();
    }
}

void CSplineProperty::LoadXml(OxaXMLInterface& xml)
{
    // Value and Variance stay within the ranges the property declares whatever the file says: a count of a
    // thousand million segments ran for ever. A NaN gives the value the property had before the read (its
    // default).
    if (HasOption(eOptionHasValue))
        m_fValue = KeepValueInRange(xml.ReadChildFloat("Value", 1.0f));
    if (HasOption(eOptionHasVariance))
        m_fVariance = KeepVarianceInRange(xml.ReadChildFloat("Variance", 0.0f));
    else if (g_pSysApp != nullptr && g_pSysApp->IsRestoringSnapshot())
        m_fVariance = KeepVarianceInRange(xml.ReadChildFloat("Variance", m_fVariance));
    if (HasOption(eOptionHasEnableToggle))
        SetOption(eOptionEnabled, xml.ReadChildBool("Enabled", false));
    m_fCohesion = KeepFloatFinite(GetName(), "cohesion", xml.ReadChildFloat("Cohesion", 0.0f), 0.0f);
    m_fCohesionScale = KeepFloatFinite(GetName(), "cohesion scale", xml.ReadChildFloat("CohesionScale", 1.0f), 1.0f);
    m_fCohesionOffset = KeepFloatFinite(GetName(), "cohesion offset", xml.ReadChildFloat("CohesionOffset", 0.0f), 0.0f);
    m_eDistribution = xml.ReadChildInt("Distribution", 0);
    m_nForceBehaviorID = xml.ReadChildInt("ForceBehaviorID", -1);
    SetOption(eOptionRelative, xml.ReadChildBool("Relative", true));
    m_fOutliers = KeepFloatFinite(GetName(), "outliers", xml.ReadChildFloat("Outliers", 0.0f), 0.0f);
    int nParentLevel = 0;
    float fParentCascade = 0.0f;
    if (HasOption(eOptionCompoundParentCurves))
    {
        nParentLevel = xml.ReadChildInt("ParentLevel", 0);
        fParentCascade = xml.ReadChildFloat("ParentCascade", 0.0f);
    }
    if (HasOption(eOptionHasEnableChoice))
        m_nEnabledCombo = xml.ReadChildInt("EnabledCombo", 0);

    if (HasOption(eOptionHasParentCurves))
    {
        if (xml.GoToChild("ParentSpline"))
        {
            // The older form: one curve at a given level. Levels the list cannot hold are refused.
            if (nParentLevel < 0 || nParentLevel >= c_nMaxParentCurves)
                g_pSysApp->Print("<warning>%s: parent level %d is out of range; its parent curve was not read.\n",
                                 GetFullName().c_str(), nParentLevel);
            else
            {
                ResizeParentSplines(nParentLevel + 1);
                LoadBezierSplineXml(xml, m_vecParentSplines[static_cast<size_t>(nParentLevel)], GetName());
            }
            xml.GoToParent();
        }
        else if (xml.GoToChild("CompoundParentSpline"))
        {
            int nCount = xml.ReadAttributeInt("Count", 0);
            if (nCount < 0 || nCount > c_nMaxParentCurves)
            {
                const int nLimited = std::clamp(nCount, 0, c_nMaxParentCurves);
                g_pSysApp->Print("<warning>%s: %d parent curves are out of range; %d are used.\n",
                                 GetFullName().c_str(), nCount, nLimited);
                nCount = nLimited;
            }
            if (nCount == 0)
                ResizeParentSplines(1);
            else
            {
                ResizeParentSplines(nCount);
                size_t nRead = 0;
                ForEachChild(xml, "Spline", [&]() {
                    LoadBezierSplineXml(xml, m_vecParentSplines[nRead], GetName());
                    return ++nRead < static_cast<size_t>(nCount);
                });
            }
            xml.GoToParent();
        }
    }

    if (HasOption(eOptionHasProfile) && xml.GoToChild("ProfileSpline"))
    {
        LoadBezierSplineXml(xml, *GetProfileSpline(), GetName());
        xml.GoToParent();
    }

    if (fParentCascade != 0.0f)
    {
        // The older cascade: the lower levels are all derived from the last curve, scaled towards 1 (and, for
        // a negative factor outside the generation group, mirrored in x).
        SetOption(eOptionCascadeApplied, true);
        if (m_vecParentSplines.size() >= 2)
        {
            const float c = fParentCascade;
            const bool bMirror = c < 0.0f && GetName().find("Generation:") == std::string::npos;
            const float fScale = bMirror ? -c : c;
            const std::vector<OxaBezierControlPoint> vecPoints = m_vecParentSplines.back().GetControlPoints();
            for (size_t k = 0; k + 1 < m_vecParentSplines.size(); ++k)
            {
                OxaBezierSpline& curve = m_vecParentSplines[k];
                curve.Reset();
                for (size_t i = 0; i < vecPoints.size(); ++i)
                {
                    const OxaBezierControlPoint& sPoint = vecPoints[bMirror ? vecPoints.size() - 1 - i : i];
                    const float x = bMirror ? 1.0f - sPoint.position.x : sPoint.position.x;
                    const float y = std::max((sPoint.position.y - 1.0f) * fScale + 1.0f, 0.0f);
                    curve.AddControlPoint(OxaVec2(x, y), OxaVec2(sPoint.tangent.x, sPoint.tangent.y * c),
                                          sPoint.length);
                }
            }
        }
    }
    NotifyValuesChanged();
}
