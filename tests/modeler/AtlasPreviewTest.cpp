// The atlas view's arithmetic without drawing: adjustment keys and the adjustment map, the entry transform and the
// slots that place, scale, rotate and reset the selected entry, the pick-buffer size, the pan limit, reading the
// pick image, and the atlas maker's cut-out mapping and OBJ files.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "assets/MeshRecords.h"
#include "export_dialog/AtlasEntryMath.h"
#include "export_dialog/AtlasMakerDialog.h"
#include "export_dialog/AtlasPreview.h"

#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr float c_fAtlasPi = 3.14159265358979f;

SUnwrapEntry AtlasCell(float x, float y, float w, float h)
{
    SUnwrapEntry entry;
    entry.Position[0] = x;
    entry.Position[1] = y;
    entry.Size[0] = w;
    entry.Size[1] = h;
    entry.BoxMin[0] = 0.0f;
    entry.BoxMin[1] = 0.0f;
    entry.BoxMax[0] = 1.0f;
    entry.BoxMax[1] = 1.0f;
    return entry;
}

SUnwrapKey AtlasKey(int nMaterial, uint64_t uGroup = 0, uint64_t uInstance = 0, int nArea = 0, int nAtlas = 0)
{
    SUnwrapKey key;
    key.MaterialID = nMaterial;
    key.Group = uGroup;
    key.Instance = uInstance;
    key.UvArea = nArea;
    key.Atlas = nAtlas;
    return key;
}

void ExpectAtlasNear(const OxaVec2& actual, float x, float y, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, fTolerance);
    EXPECT_NEAR(actual.y, y, fTolerance);
}

class AtlasPreviewTest : public CRecordingSysAppTest
{
    protected:
        CAtlasPreview m_view;
};
} // namespace

TEST_F(AtlasPreviewTest, AdjustmentKeysAndMapKeepOnlyRealChangesLastOfCoincidingKeysWinning)
{
    EXPECT_EQ(AtlasKey(7, 0x1234ABCDEF01ull, 0xFFFFFFFF00000010ull, 2, 1).AdjustmentKey(), "7_abcdef01_10_2_1");
    EXPECT_EQ(AtlasKey(3).AdjustmentKey(), "3_0_0_0_0");

    SUnwrapEntry tiny = AtlasCell(0, 0, 0.5f, 0.5f);
    tiny.Translation[0] = 5e-6f;
    tiny.Scale[1] = 1.0f - 5e-6f;
    SUnwrapEntry moved = AtlasCell(0, 0, 0.5f, 0.5f);
    moved.Translation[0] = 0.001f;
    // Two entries whose keys differ only above the low 32 bits share one adjustment key.
    SUnwrapEntry first = AtlasCell(0, 0, 0.5f, 0.5f);
    first.Rotation = 0.25f;
    SUnwrapEntry second = AtlasCell(0, 0, 0.5f, 0.5f);
    second.Rotation = 0.5f;
    second.Selected = true;
    m_view.m_mapEntries[AtlasKey(1)] = tiny;
    m_view.m_mapEntries[AtlasKey(2)] = moved;
    m_view.m_mapEntries[AtlasKey(4, 1, 0x100000005ull)] = second;
    m_view.m_mapEntries[AtlasKey(4, 1, 0x5ull)] = first;

    std::map<std::string, SAtlasAdjustment> mapAdjustments{{"stale", SAtlasAdjustment()}};
    m_view.GetAdjustments(mapAdjustments);
    ASSERT_EQ(mapAdjustments.size(), 2u);
    EXPECT_FLOAT_EQ(mapAdjustments.at("2_0_0_0_0").m_fX, 0.001f);
    // Key order puts the instance with the higher bits last: its values stay.
    const SAtlasAdjustment& shared = mapAdjustments.at("4_1_5_0_0");
    EXPECT_FLOAT_EQ(shared.m_fRotation, 0.5f);
    EXPECT_TRUE(shared.m_bFlag);
}

TEST_F(AtlasPreviewTest, TransformFitsTheBoxToTheCellAndRotatesAboutItsCentre)
{
    SUnwrapEntry entry = AtlasCell(0.5f, 0.25f, 0.25f, 0.5f);
    entry.BoxMin[0] = 0.0f;
    entry.BoxMax[0] = 2.0f; // a box twice as wide as the unit square still fills the cell
    ExpectAtlasNear(AtlasEntryTransform(entry, OxaVec2(0, 0)), 0.5f, 0.25f);
    ExpectAtlasNear(AtlasEntryTransform(entry, OxaVec2(2, 1)), 0.75f, 0.75f);

    entry.Rotation = c_fAtlasPi / 2.0f;
    entry.Translation[0] = 0.1f;
    // The centre stays (moved by the translation); the box minimum turns a quarter about it.
    ExpectAtlasNear(AtlasEntryTransform(entry, OxaVec2(1, 0.5f)), 0.725f, 0.5f);
    ExpectAtlasNear(AtlasEntryTransform(entry, OxaVec2(0, 0)), 0.725f + 0.25f, 0.5f - 0.125f);

    // A box without extent gives no division by zero, and the entry counts as degenerate.
    SUnwrapEntry flat = AtlasCell(0.1f, 0.1f, 0.0f, 0.0f);
    flat.BoxMax[0] = flat.BoxMin[0];
    const OxaVec2 p = AtlasEntryTransform(flat, OxaVec2(0, 0));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_TRUE(IsDegenerateAtlasEntry(flat));
    EXPECT_FALSE(IsDegenerateAtlasEntry(entry));
    // A cell without width or without height is degenerate whatever its box.
    EXPECT_TRUE(IsDegenerateAtlasEntry(AtlasCell(0.1f, 0.1f, 0.0f, 0.25f)));
    EXPECT_TRUE(IsDegenerateAtlasEntry(AtlasCell(0.1f, 0.1f, 0.25f, 0.0f)));
}

TEST(AtlasViewGeometry, DrawingFollowsTheExportsPlacementRotatedEntriesKeptInTheirCell)
{
    // Without rotation the placement is the entry transform, offset box, scale and translation alike.
    SUnwrapEntry entry = AtlasCell(0.25f, 0.5f, 0.25f, 0.125f);
    entry.BoxMin[0] = 0.5f;
    entry.BoxMax[0] = 2.5f;
    entry.Translation[0] = 0.05f;
    entry.Translation[1] = -0.1f;
    entry.Scale[0] = 2.0f;
    entry.Scale[1] = 0.5f;
    EXPECT_FALSE(IsDegenerateAtlasEntry(entry));
    SUnwrapEntry far = entry;
    far.BoxMin[0] = 2.0f;
    far.BoxMax[0] = 3.0f; // a box right of its own height is no less a box
    EXPECT_FALSE(IsDegenerateAtlasEntry(far));
    const SUnwrapPlacement straight = AtlasEntryPlacement(entry);
    for (const OxaVec2& p : {OxaVec2(0.5f, 0.0f), OxaVec2(2.5f, 1.0f), OxaVec2(1.0f, 0.25f)})
    {
        const OxaVec2 t = AtlasEntryTransform(entry, p);
        ExpectAtlasNear(ApplyUnwrapPlacement(&straight, p), t.x, t.y);
    }

    // A quarter turn: the turned box is fitted into the cell, as the export writes it.
    SUnwrapEntry turned = AtlasCell(0.5f, 0.5f, 0.25f, 0.25f);
    turned.Rotation = c_fAtlasPi / 2.0f;
    const SUnwrapPlacement placement = AtlasEntryPlacement(turned);
    ExpectAtlasNear(ApplyUnwrapPlacement(&placement, OxaVec2(1, 0)), 0.75f, 0.75f);
    ExpectAtlasNear(ApplyUnwrapPlacement(&placement, OxaVec2(0, 0)), 0.75f, 0.5f);
}

TEST_F(AtlasPreviewTest, SlotsPlaceScaleAndRotateTheFirstSelectedEntry)
{
    SUnwrapEntry ordinary = AtlasCell(0.5f, 0.5f, 0.25f, 0.25f);
    ordinary.Selected = true;
    SUnwrapEntry tall = AtlasCell(0.0f, 0.0f, 0.2f, 1.0f);
    tall.FullHeight = true;
    tall.BoxMax[1] = 2.0f;
    m_view.m_mapEntries[AtlasKey(1)] = ordinary;
    m_view.m_mapEntries[AtlasKey(2)] = tall;
    SUnwrapEntry& a = m_view.m_mapEntries[AtlasKey(1)];
    SUnwrapEntry& b = m_view.m_mapEntries[AtlasKey(2)];

    m_view.SetSelectedPos(0.1f, 0.2f);
    ExpectAtlasNear(AtlasEntryTransform(a, OxaVec2(0, 0)), 0.1f, 0.2f);
    m_view.SetSelectedScale(0.5f, 0.125f);
    EXPECT_NEAR(a.Scale[0], 2.0f, 1e-5f);
    EXPECT_NEAR(a.Scale[1], 0.5f, 1e-5f);
    m_view.SetSelectedRotate(0.3f);
    EXPECT_FLOAT_EQ(a.Rotation, 0.3f);

    // The first selected in key order only; a full-height entry keeps y 0, height 1 and no rotation.
    a.Selected = false;
    b.Selected = true;
    m_view.SetSelectedPos(0.3f, 0.7f);
    EXPECT_NEAR(b.Translation[0], 0.3f, 1e-6f);
    EXPECT_NEAR(b.Translation[1], 0.0f, 1e-6f);
    m_view.SetSelectedScale(0.4f, 0.5f);
    EXPECT_NEAR(b.Scale[0], 2.0f, 1e-5f);
    m_view.SetSelectedRotate(1.0f);
    EXPECT_EQ(b.Rotation, 0.0f);
}

TEST_F(AtlasPreviewTest, ResetTouchesTheSelectionOrEverythingWithoutSignal)
{
    for (int i = 1; i <= 2; ++i)
    {
        SUnwrapEntry entry = AtlasCell(0, 0, 0.5f, 0.5f);
        entry.Translation[0] = 0.2f;
        entry.Scale[1] = 3.0f;
        entry.Rotation = 1.0f;
        entry.Selected = i == 2;
        m_view.m_mapEntries[AtlasKey(i)] = entry;
    }
    int nSignals = 0;
    for (auto pSignal : {&CAtlasPreview::ItemTransformed, &CAtlasPreview::SelectionChanged, &CAtlasPreview::ToolChanged})
        QObject::connect(&m_view, pSignal, [&]() { ++nSignals; });
    m_view.ResetAtlasAdjustments();
    EXPECT_TRUE(m_view.m_mapEntries[AtlasKey(1)].IsAdjusted());
    EXPECT_FALSE(m_view.m_mapEntries[AtlasKey(2)].IsAdjusted());
    m_view.m_mapEntries[AtlasKey(2)].Selected = false;
    m_view.ResetAtlasAdjustments();
    EXPECT_FALSE(m_view.m_mapEntries[AtlasKey(1)].IsAdjusted());
    EXPECT_EQ(nSignals, 0);
}

TEST(AtlasViewGeometry, PickBufferSidePanLimitAndPickImageBands)
{
    const std::pair<int, int> aSides[] = {{3, 1}, {4, 2}, {100, 32}, {256, 128}, {257, 128}};
    for (const auto& [nView, nSide] : aSides)
    {
        EXPECT_EQ(AtlasPickBufferSide(nView, nView), nSide) << nView;
        EXPECT_EQ(AtlasPickBufferSide(nView + 500, nView), nSide) << "the smaller side decides";
    }
    // A view beyond what the driver's renderbuffers hold halves the side until it fits.
    const int aLimited[][2] = {{0, 32768}, {65536, 32768}, {32768, 32768}, {16384, 16384}, {10000, 8192}};
    for (const auto& [nLimit, nSide] : aLimited)
        EXPECT_EQ(AtlasPickBufferSide(70000, 70000, nLimit), nSide) << nLimit;

    ExpectAtlasNear(ClampAtlasPan(OxaVec2(0.5f, 0.5f), 1.0f, 200, 100), 0.0f, 0.0f);
    ExpectAtlasNear(ClampAtlasPan(OxaVec2(0.5f, 0.5f), 3.0f, 200, 100), 1.0f / 6.0f, 0.5f);
    ExpectAtlasNear(ClampAtlasPan(OxaVec2(0.0f, 0.9f), 3.0f, 200, 100), 0.0f, 2.0f / 3.0f);
    ExpectAtlasNear(ClampAtlasPan(OxaVec2(-0.5f, 0.0f), 3.0f, 200, 100), -1.0f / 6.0f, 0.0f);

    // A 2 x 2 pick image centred in a 300 x 100 view: the side bands read as background.
    QImage image(2, 2, QImage::Format_RGBA8888);
    image.fill(QColor(16 + 2, 1, 0)); // index 2 + 256
    EXPECT_EQ(AtlasPickIndexAt(image, 150, 50, 300, 100), 258);
    EXPECT_EQ(AtlasPickIndexAt(image, 20, 50, 300, 100), -16);
    EXPECT_EQ(AtlasPickIndexAt(image, 280, 50, 300, 100), -16);
    EXPECT_EQ(AtlasPickIndexAt(QImage(), 150, 50, 300, 100), -16);
    // In a tall view the bands lie above and below.
    EXPECT_EQ(AtlasPickIndexAt(image, 50, 150, 100, 300), 258);
    EXPECT_EQ(AtlasPickIndexAt(image, 50, 60, 100, 300), -16);
    EXPECT_EQ(AtlasPickIndexAt(image, 50, 240, 100, 300), -16);
}

TEST(AtlasCutoutOutput, MappingFillsTheCellScaledAndTurnedAboutItsCentre)
{
    SUnwrapEntry entry = AtlasCell(0.5f, 0.0f, 0.25f, 0.5f);
    ExpectAtlasNear(CAtlasMakerDialog::CutoutCoord(entry, OxaVec2(0, 0)), 0.5f, 0.0f);
    ExpectAtlasNear(CAtlasMakerDialog::CutoutCoord(entry, OxaVec2(1, 1)), 0.75f, 0.5f);
    entry.Translation[0] = 0.05f;
    entry.Translation[1] = -0.1f;
    for (float fRotation : {0.0f, 0.7f, -2.0f})
        for (float fScale : {1.0f, -0.5f, 3.0f})
        {
            entry.Rotation = fRotation;
            entry.Scale[0] = fScale;
            entry.Scale[1] = 2.0f * fScale;
            ExpectAtlasNear(CAtlasMakerDialog::CutoutCoord(entry, OxaVec2(0.5f, 0.5f)), 0.675f, 0.15f);
        }
}

TEST_F(AtlasPreviewTest, CutoutObjHoldsScaledPositionsMappedCoordinatesAndOneBasedFaces)
{
    SMeshLod lod;
    lod.Vertices.resize(3);
    lod.Vertices[1].Position = OxaVec3(1.0f, 2.0f, 3.0f);
    lod.Vertices[1].Normal = OxaVec3(0.0f, 0.0f, 1.0f);
    lod.Vertices[1].TexCoord = OxaVec2(1.0f, 1.0f);
    lod.Indices = {0, 1, 2, 2}; // a stray fourth index makes no face
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("cut.obj");
    ASSERT_TRUE(CAtlasMakerDialog::WriteCutoutObj(strPath, lod, 2.0f, AtlasCell(0.5f, 0.0f, 0.25f, 0.5f)));
    QFile file(QString::fromStdString(strPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString strText = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(strText.contains("v 2 4 6\nvn 0 0 1\nvt 0.75 0.5\n")) << strText.toStdString();
    EXPECT_TRUE(strText.endsWith("f 1/1/1 2/2/2 3/3/3\n")) << strText.toStdString();
    EXPECT_EQ(strText.count("f "), 1);
    EXPECT_FALSE(strText.contains("o ") || strText.contains("g ") || strText.contains("usemtl"));

    EXPECT_FALSE(CAtlasMakerDialog::WriteCutoutObj(folder.FilePathUtf8("no/such/folder/cut.obj"), lod, 1.0f,
                                                   AtlasCell(0, 0, 1, 1)));
}

// The maker's material list stacks its rows' group boxes edge to edge: a row has no margin of its own.
TEST_F(AtlasPreviewTest, AMaterialRowIsItsGroupBoxEdgeToEdge)
{
    CAtlasMaterialChildWidget row(nullptr);
    row.resize(459, 200);
    row.layout()->activate();
    EXPECT_EQ(row.m_pBox->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(row.m_pBox->width(), row.width());
}
