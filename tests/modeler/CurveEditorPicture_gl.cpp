// The curve editor's picture from its framebuffer: the curve in the colour of its kind, the control points in
// their colour, and for a wind curve drawn against the wind's strength the black marker line at the current
// strength.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/BezierSplineEditor.h"
#include "TestPropertyContainer.h"
#include "widgets/InterfaceColors.h"
#include "wind/Fan.h"

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Pixels within the tolerance of the colour.
int CountNear(const QImage& image, const QColor& color, int nTolerance, const QRect& rect = QRect())
{
    const QRect area = rect.isNull() ? image.rect() : rect & image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - color.red()) <= nTolerance && std::abs(c.green() - color.green()) <= nTolerance &&
                 std::abs(c.blue() - color.blue()) <= nTolerance;
        }
    return n;
}

QColor ToColor(const OxaVec4& v)
{
    return QColor::fromRgbF(v.x, v.y, v.z);
}

// A host whose display scale the tests set.
class CScaledSysApp : public CRecordingSysApp
{
    public:
        float GetDevicePixelRatio(bool) override { return m_fScale; }

        float m_fScale = 1.0f;
};

class CurveEditorPicture : public ::testing::Test
{
    protected:
        QImage Picture(CSplineProperty& curve, const QString& strName, const QSize& size = QSize(300, 200),
                       const std::function<void()>& beforeShow = {})
        {
            m_editor.resize(size);
            m_editor.m_pProperty = &curve;
            m_editor.m_bProfile = true;
            m_editor.m_fViewLeft = -0.112f;
            m_editor.m_fViewRight = 1.112f;
            m_editor.m_fViewBottom = -0.1f;
            m_editor.m_fViewTop = 1.1f;
            m_editor.LoadSpline();
            if (beforeShow)
                beforeShow();
            m_editor.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_editor, 30000));
            const QImage image = m_editor.grabFramebuffer();
            SaveTestArtifact(image, strName);
            return image;
        }

        CScaledSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CBezierSplineEditor m_editor;
};
} // namespace

TEST_F(CurveEditorPicture, TheCurveInItsKindsColourAndThePointsInGreen)
{
    CTestPropertyContainer object;
    CSplineProperty* pCurve = CSplineProperty::CreateInContainer(object, "Group:Length");
    pCurve->m_uiOptions = CSplineProperty::eOptionHasProfile;
    pCurve->AllocateProfileSpline();
    OxaBezierSpline& curve = *pCurve->GetProfileSpline();
    curve.Reset();
    curve.AddControlPoint(OxaVec2(0.0f, 0.2f), OxaVec2(1.0f, 0.0f), 0.1f);
    curve.AddControlPoint(OxaVec2(0.5f, 0.7f), OxaVec2(1.0f, 0.0f), 0.1f);
    curve.AddControlPoint(OxaVec2(1.0f, 0.4f), OxaVec2(1.0f, 0.0f), 0.1f);
    const QImage image = Picture(*pCurve, QStringLiteral("curve-editor-profile"));
    ASSERT_FALSE(image.isNull());

    // The inner point's centre is the control point colour (0, 0.85, 0).
    const QPoint ptInner = m_editor.ToWidget(OxaVec2(0.5f, 0.7f)).toPoint();
    EXPECT_GE(CountNear(image, QColor(0, 217, 0), 3, QRect(ptInner - QPoint(2, 2), QSize(5, 5))), 9);
    EXPECT_GE(CountNear(image, QColor(0, 217, 0), 3), 3 * 20) << "three points";
    // The curve is drawn in kind B (no flag of a profile), along its course between the points.
    const QColor colCurve = ToColor(CurveEditorCurveColor(g_sCurveEditorPalette, pCurve->m_uiOptions, true, false));
    EXPECT_EQ(colCurve, QColor::fromRgbF(0.49f, 0.588f, 0.647f));
    const QPoint ptOnCurve = m_editor.ToWidget(OxaVec2(0.25f, curve.Evaluate(nullptr, 0.25f))).toPoint();
    EXPECT_GE(CountNear(image, colCurve, 4, QRect(ptOnCurve - QPoint(3, 3), QSize(7, 7))), 3);
    EXPECT_GE(CountNear(image, colCurve, 4), 200);
    // No marker: this curve is not drawn against the wind.
    EXPECT_LT(CountNear(image, Qt::black, 10), 20);
}

TEST_F(CurveEditorPicture, AWindStrengthCurveShowsTheStrengthAsABlackLine)
{
    CTreeModel model;
    auto* pCurve = static_cast<CSplineProperty*>(model.m_pFan->FindProperty("VFX Leaf Motion:Group 1:Bend"));
    ASSERT_NE(pCurve, nullptr);
    ASSERT_TRUE(pCurve->HasOption(CSplineProperty::eOptionStrengthAxis));
    model.m_pFan->m_pEnabled->SetInt(1);
    model.m_pFan->m_pEnabled->GetInt();
    model.m_sWindConfig.State.EffectiveStrength = 0.6f;
    const QImage image = Picture(*pCurve, QStringLiteral("curve-editor-wind-strength"));
    ASSERT_FALSE(image.isNull());
    const int x = static_cast<int>(m_editor.ToWidget(OxaVec2(0.6f, 0.0f)).x() + 0.5);
    // Three black columns over the whole height, with none beside them.
    for (int dx = -1; dx <= 1; ++dx)
        EXPECT_GE(CountNear(image, Qt::black, 2, QRect(x + dx, 0, 1, image.height())), image.height() - 25)
            << "column " << x + dx;
    for (const int dx : {-3, 3})
        EXPECT_LT(CountNear(image, Qt::black, 2, QRect(x + dx, 0, 1, image.height())), 25) << "column " << x + dx;
}

TEST_F(CurveEditorPicture, AtTwiceTheDisplayScaleTheMarksGrowAndTheCurveFollowsItsBend)
{
    m_sysApp.m_fScale = 2.0f;
    CTestPropertyContainer object;
    CSplineProperty* pCurve = CSplineProperty::CreateInContainer(object, "Group:Length");
    pCurve->m_uiOptions = CSplineProperty::eOptionHasProfile;
    pCurve->AllocateProfileSpline();
    OxaBezierSpline& curve = *pCurve->GetProfileSpline();
    // Flat ends at 0.5 and a steep inner point: the curve bends well away from the straight lines between the
    // points, and the inner point's tangent line leaves the curve.
    const OxaVec2 vecInner(0.5f, 0.5f);
    const OxaVec2 vecTangent(0.6f, 0.8f);
    curve.Reset();
    curve.AddControlPoint(OxaVec2(0.0f, 0.5f), OxaVec2(1.0f, 0.0f), 0.05f);
    curve.AddControlPoint(vecInner, vecTangent, 0.25f);
    curve.AddControlPoint(OxaVec2(1.0f, 0.5f), OxaVec2(1.0f, 0.0f), 0.05f);
    const QImage image = Picture(*pCurve, QStringLiteral("curve-editor-scale-2"), QSize(600, 400), [this] {
        for (CBezierSplineEditor::SPointRecord& record : m_editor.m_vecRecords)
            record.m_bSelected = record.m_nPoint == 1 && record.m_nSide == 0;
    });
    ASSERT_FALSE(image.isNull());

    // The selected point's halo (14 pixels at scale 1) shows as a yellow ring around its 22-pixel ring.
    const QPoint ptInner = m_editor.ToWidget(vecInner).toPoint();
    const QRect rectPoint(ptInner - QPoint(16, 16), QSize(33, 33));
    EXPECT_GE(CountNear(image, QColor(255, 255, 0), 10, rectPoint), 150);
    EXPECT_GE(CountNear(image, QColor(0, 217, 0), 3, rectPoint), 200) << "an 18-pixel point";

    // The curve along its bend, where the straight line between the points lies far below.
    const QColor colCurve = ToColor(CurveEditorCurveColor(g_sCurveEditorPalette, pCurve->m_uiOptions, true, false));
    ASSERT_EQ(colCurve, QColor::fromRgbF(0.49f, 0.588f, 0.647f));
    const float fBend = 0.62f;
    const QPoint ptBend = m_editor.ToWidget(OxaVec2(fBend, curve.Evaluate(nullptr, fBend))).toPoint();
    ASSERT_GT(m_editor.ToWidget(OxaVec2(fBend, 0.5f)).y() - ptBend.y(), 15.0);
    EXPECT_GE(CountNear(image, colCurve, 4, QRect(ptBend - QPoint(3, 3), QSize(7, 7))), 3);

    // The tangent line, 2 pixels wide, between the point and its outgoing handle, away from the curve.
    const QPointF ptFrom = m_editor.ToWidget(vecInner);
    const QPointF ptHandle = m_editor.ToWidget(vecInner + vecTangent * 0.25f);
    const QPoint ptOnLine = (ptFrom + (ptHandle - ptFrom) * 0.6).toPoint();
    EXPECT_GE(CountNear(image, QColor(128, 128, 128), 20, QRect(ptOnLine - QPoint(1, 1), QSize(3, 3))), 2);

    // Drawn against the wind's strength, the labels sit just above the zero line inside the curve area, at both
    // ends.
    pCurve->SetOption(CSplineProperty::eOptionStrengthAxis, true);
    const QImage imageWind = Picture(*pCurve, QStringLiteral("curve-editor-scale-2-strength"), QSize(600, 400));
    ASSERT_FALSE(imageWind.isNull());
    const QPointF ptZero = m_editor.ToWidget(OxaVec2(0.0f, 0.0f));
    const QPointF ptOne = m_editor.ToWidget(OxaVec2(1.0f, 0.0f));
    const auto darkIn = [&imageWind](const QRectF& rect) {
        const QRect area = rect.toRect() & imageWind.rect();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(imageWind.pixel(x, y)) < 180;
        return n;
    };
    EXPECT_GE(darkIn(QRectF(ptZero.x(), ptZero.y() - 40.0, 110.0, 40.0)), 20) << "Calm";
    EXPECT_GE(darkIn(QRectF(ptOne.x() - 110.0, ptOne.y() - 40.0, 110.0, 40.0)), 20) << "Stormy";
}
