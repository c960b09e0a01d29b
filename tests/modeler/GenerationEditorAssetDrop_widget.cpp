// Asset drops on the generation editor's boxes, as synthetic drop events on the editor's real GL view: which
// generators a material or a mask reaches, the choice between two material properties with and without Alt, a
// cancelled choice, the undo steps, and the drags that are no asset drop at all.
#include <GL/glew.h>

#include "GenerationEditorTestKit.h"
#include "GlContextFixture.h"
#include "ScriptedNode.h"
#include "TempFolder.h"
#include "asset_panes/AssetDragPayload.h"
#include "widgets/DisplaySystemWidget.h"

#include "assets/Assets.h"
#include "model/SceneFactories.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Every value of every entry of a generator's multi-material groups, for telling whether a drop reached it.
std::vector<int> MaterialValues(CGenerator& generator)
{
    std::vector<int> vecValues;
    const std::vector<SPropertyRecord>& vecRecords = generator.GetPropertyRecords();
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    for (size_t i = 0; i < vecRecords.size() && i < vecProperties.size(); ++i)
    {
        if (!vecRecords[i].m_sFlags.m_bMultiMaterial || vecProperties[i] == nullptr ||
            !vecProperties[i]->IsMultiProperty())
            continue;
        const auto* pGroup = static_cast<const OxaMultiProperty*>(vecProperties[i]);
        vecValues.push_back(-1000 - static_cast<int>(i));
        for (int e = 0; e < pGroup->GetEntryCount(); ++e)
            for (int c = 0; c < 2; ++c)
                if (const OxaProperty* pChild = pGroup->GetChildProperty(e, c))
                    vecValues.push_back(pChild->GetStoredClampedInt());
    }
    return vecValues;
}

// The names of the generators that recorded an undo step under the label, in recording order.
std::vector<std::string> Recorded(const CEditorHostSysApp& host, const std::string& strLabel)
{
    std::vector<std::string> vecNames;
    for (const auto& step : host.GetUndoSteps())
        if (step.m_strDescription == strLabel)
            if (const auto* pGenerator = dynamic_cast<const CGenerator*>(step.m_pObject))
                vecNames.push_back(pGenerator->GetName());
    return vecNames;
}

int MaskCount(const CGenerator& generator)
{
    return generator.m_pMasks != nullptr ? generator.m_pMasks->GetEntryCount() : -1;
}

// The records of a generator that a material drop offers: multi-material and visible.
int VisibleMaterialRecords(CGenerator& generator)
{
    int nCount = 0;
    const std::vector<SPropertyRecord>& vecRecords = generator.m_pTemplateNode->GetPropertyRecords();
    for (size_t i = 0; i < vecRecords.size() && i < generator.GetDerivedProperties().size(); ++i)
        if (vecRecords[i].m_sFlags.m_bMultiMaterial && generator.GetDerivedProperties()[i] != nullptr &&
            generator.IsPropertyVisible(generator.GetDerivedProperties()[i]))
            ++nCount;
    return nCount;
}

class GenerationEditorAssetDropTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.Path());
            m_pEditor = new CGenerationEditor();
            CGenerationEditor::s_bLandscape = false;
            CGenerationEditor::s_bAutoOrient = false;
            m_pView = std::make_unique<CDisplaySystemWidget>(m_pEditor);
            m_pView->m_bGenerationEditorMode = true;
            m_pEditor->m_pwGL = m_pView.get();
            m_pView->resize(640, 480);
            m_pView->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get(), 30000));
            QApplication::processEvents();
            m_pGraph = std::make_unique<CEditorGraph>(m_host);
            m_pGraph->Arrange(*m_pEditor);
            std::string strMaterial = "Bark";
            m_nMaterial = Model().GetAssets().m_asMaterials[static_cast<size_t>(Model().GetAssets().AddMaterial(strMaterial, -1))].ID;
            std::string strMask = "Moss mask";
            m_nMask = Model().GetAssets().m_asMasks[static_cast<size_t>(Model().GetAssets().AddMask(strMask, -1))].ID;
            CGenerationEditor::SetMenuRunner([this](QMenu& menu) -> QAction* {
                m_vecMenuTexts.clear();
                for (QAction* pAction : menu.actions())
                    m_vecMenuTexts.push_back(pAction->text().toStdString());
                return m_nChoice >= 0 && m_nChoice < menu.actions().size() ? menu.actions()[m_nChoice] : nullptr;
            });
            m_host.Clear();
        }
        void TearDown() override
        {
            CGenerationEditor::SetMenuRunner(nullptr);
            KeepGlDriverLoaded();
            m_pView.reset();
            m_pGraph.reset();
            m_host.SetWindow(nullptr);
            CGenerationEditor::s_bAutoOrient = true;
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }
        CTreeModel& Model() { return m_pGraph->m_model; }
        CGenerator& Box(const char* szName) { return (*m_pGraph)[szName]; }

        // The view point of a box's centre (whole pixels, y down as Qt counts it).
        QPointF AtBox(const char* szName) const { return AtGenerator((*m_pGraph)[szName]); }
        QPointF AtGenerator(const CGenerator& generator) const
        {
            const OxaVec2 vecLayout = generator.m_vecBoxPosition;
            const OxaGridDef& grid = *m_pEditor->m_cGrid.GetDef();
            const float px = (vecLayout.x - grid.m_cView.x0) / (grid.m_cView.x1 - grid.m_cView.x0) *
                             static_cast<float>(grid.m_nMapWidth);
            const float py = (vecLayout.y - grid.m_cView.y0) / (grid.m_cView.y1 - grid.m_cView.y0) *
                             static_cast<float>(grid.m_nMapHeight);
            return QPointF(std::lround(px), m_pView->height() - std::lround(py));
        }
        // The drag enters the view, moves to the point and drops there. Qt hands a drop only to a view that took
        // the drag; one the view refuses (a foreign format) goes to the editor directly, as a host that took
        // every drag would hand it on.
        void DropData(const QPointF& pt, const QString& strFormat, const QByteArray& bytes)
        {
            QMimeData data;
            data.setData(strFormat, bytes);
            QDragEnterEvent enter(pt.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            enter.setAccepted(false);
            QApplication::sendEvent(m_pView.get(), &enter);
            QDropEvent event(pt, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            if (enter.isAccepted())
            {
                QDragMoveEvent move(pt.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(m_pView.get(), &move);
                QApplication::sendEvent(m_pView.get(), &event);
            }
            else
                m_pEditor->Drop(&event);
        }
        void DropAsset(const char* szBox, int nKind, int nId)
        {
            DropData(AtBox(szBox), AssetFormatForKind(nKind), MakeAssetPayload(nKind, 0, nId));
        }

        CTempFolder m_folder;
        CEditorHostSysApp m_host;
        CSysAppScope m_scope{m_host};
        CGenerationEditor* m_pEditor = nullptr; // owned by the view
        std::unique_ptr<CDisplaySystemWidget> m_pView;
        std::unique_ptr<CEditorGraph> m_pGraph;
        int m_nMaterial = 0;
        int m_nMask = 0;
        int m_nChoice = 0; // the entry a drop's menu chooses; -1 closes it
        std::vector<std::string> m_vecMenuTexts;
};

TEST_F(GenerationEditorAssetDropTest, MaterialReachesTheBoxOrTheSelectionOfItsTypeAndMaskEverySelected)
{
    ASSERT_GT(VisibleMaterialRecords(Box("A")), 0);
    m_pGraph->Select({"C", "L"});
    DropAsset("A", 1, m_nMaterial);
    EXPECT_EQ(Recorded(m_host, "dropped material"), std::vector<std::string>{"A"});
    EXPECT_EQ(m_host.GetPrintedText().find("INTERNAL ERROR"), std::string::npos) << m_host.GetPrintedText();
    ASSERT_FALSE(m_host.GetPropertyBarRefreshes().empty());
    EXPECT_EQ(m_host.GetPropertyBarRefreshes().back(), std::make_pair(true, true));
    EXPECT_TRUE(Model().m_bRecomputePending);

    // A selected branch box: every selected branch generator, no leaf generator.
    m_pGraph->Select({"A", "B", "L"});
    m_host.Clear();
    DropAsset("A", 1, m_nMaterial);
    EXPECT_EQ(Recorded(m_host, "dropped material"), (std::vector<std::string>{"A", "B"}));

    // A mask in the same case reaches both kinds, each recording its step before the entry is added.
    const int nMasksA = MaskCount(Box("A"));
    const int nMasksL = MaskCount(Box("L"));
    ASSERT_GE(nMasksL, 0);
    m_host.Clear();
    DropAsset("A", 4, m_nMask);
    EXPECT_EQ(MaskCount(Box("A")), nMasksA + 1);
    EXPECT_EQ(MaskCount(Box("B")), nMasksA + 1);
    EXPECT_EQ(MaskCount(Box("L")), nMasksL + 1);
    EXPECT_EQ(MaskCount(Box("C")), nMasksA);
    EXPECT_EQ(Recorded(m_host, "dropped mask"), (std::vector<std::string>{"A", "B", "L"}));
}

TEST_F(GenerationEditorAssetDropTest, DragMoveShowsTheBoxUnderThePointer)
{
    QMimeData data;
    data.setData("GV_Mask", MakeAssetPayload(4, 0, m_nMask));
    const auto moveTo = [&](const QPointF& pt) {
        QDragMoveEvent move(pt.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        m_pEditor->DragMove(&move);
    };
    m_pEditor->m_pHoverGenerator = nullptr;
    m_host.Clear();
    moveTo(AtBox("B"));
    EXPECT_EQ(m_pEditor->m_pHoverGenerator, &Box("B"));
    EXPECT_GE(m_host.CountServiceCalls("InvalidateGeneration(0,0)"), 1);
    moveTo(QPointF(2.0, 2.0));
    EXPECT_EQ(m_pEditor->m_pHoverGenerator, nullptr);
}

TEST_F(GenerationEditorAssetDropTest, DragsThatAreNoAssetDropChangeNothing)
{
    m_pGraph->Select({});
    const int nMasks = MaskCount(Box("A"));
    const QByteArray payload = MakeAssetPayload(4, 0, m_nMask);
    struct SCase
    {
            const char* m_szWhat;
            QString m_strFormat;
            QByteArray m_bytes;
    };
    const SCase aCases[] = {
        {"a foreign format", "text/plain", payload},
        {"a kind under another format", "GV_Material", payload},
        {"a 13-byte payload", "GV_Mask", payload + QByteArray(1, '\0')},
        {"an ID the library lacks", "GV_Mask", MakeAssetPayload(4, 0, m_nMask + 100)},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szWhat);
        m_pEditor->m_pHoverGenerator = &Box("A");
        DropData(AtBox("A"), sCase.m_strFormat, sCase.m_bytes);
        EXPECT_EQ(MaskCount(Box("A")), nMasks);
        EXPECT_TRUE(m_host.GetUndoSteps().empty());
        EXPECT_EQ(m_pEditor->m_pHoverGenerator, nullptr);
    }
    // Beside every box.
    DropData(QPointF(2.0, 2.0), "GV_Mask", payload);
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
}

TEST_F(GenerationEditorAssetDropTest, TwoMaterialPropertiesAskWhichAndAltAppends)
{
    // The first type of the model that offers two or more visible material properties.
    CGenerator* pTwo = nullptr;
    for (CNode* pTemplate : Model().m_vecNodeTemplates)
    {
        if (pTemplate == nullptr || pTemplate->IsRootType() || !pTemplate->CanHaveChildren())
            continue;
        CGenerator& candidate = m_pGraph->Add("Two " + pTemplate->GetDisplayName(), pTemplate->GetClassName().c_str(), "Trunk");
        if (VisibleMaterialRecords(candidate) >= 2)
        {
            pTwo = &candidate;
            break;
        }
    }
    if (pTwo == nullptr)
        GTEST_SKIP() << "no node type with two visible material properties";
    const std::string strName = pTwo->GetName();
    m_pGraph->Arrange(*m_pEditor);
    m_pGraph->Select({});
    m_host.Clear();

    m_nChoice = -1;
    const std::vector<int> vecBefore = MaterialValues(*pTwo);
    DropAsset(strName.c_str(), 1, m_nMaterial);
    ASSERT_GE(m_vecMenuTexts.size(), 2u);
    for (const std::string& strText : m_vecMenuTexts)
    {
        EXPECT_EQ(strText.rfind("Replace ", 0), 0u) << strText;
        EXPECT_NE(strText.find(" material"), std::string::npos) << strText;
        EXPECT_EQ(QString::fromStdString(strText).toLower().toStdString(), "r" + strText.substr(1));
    }
    EXPECT_EQ(MaterialValues(*pTwo), vecBefore);
    EXPECT_TRUE(m_host.GetUndoSteps().empty());

    m_nChoice = 1;
    m_host.m_bAlt = true;
    DropAsset(strName.c_str(), 1, m_nMaterial);
    m_host.m_bAlt = false;
    for (const std::string& strText : m_vecMenuTexts)
        EXPECT_EQ(strText.rfind("Add ", 0), 0u) << strText;
    EXPECT_EQ(Recorded(m_host, "dropped material"), std::vector<std::string>{strName});
}
// A node type with two mesh lists, each with a displacement source of its own: the menu names the lists by the
// last part of their paths, with the asset kind after them; Alt appends meshes but still replaces a displacement
// source.
class GenerationEditorTwoListsDropTest : public GenerationEditorAssetDropTest
{
    protected:
        enum ERecord
        {
            eFront,
            eBack,
            eFrontDisplacement,
            eBackDisplacement
        };
        void SetUp() override
        {
            GenerationEditorAssetDropTest::SetUp();
            CScriptedNode::ResetTemplate();
            SPropertyRecord sList;
            sList.m_eType = OxaProperty::eTypeInteger;
            for (int nFlag : {8, 9, 10})
                sList.m_sFlags.Set(nFlag, true);
            SPropertyRecord sSource;
            sSource.m_eType = OxaProperty::eTypeInteger;
            sSource.m_sFlags.Set(13, true);
            std::vector<SPropertyRecord> vecRecords = {sList, sList, sSource, sSource};
            vecRecords[eFront].m_strName = "Leaves:Front";
            vecRecords[eFront].m_nDropTargetIndex = eFrontDisplacement;
            vecRecords[eBack].m_strName = "Leaves:Back";
            vecRecords[eBack].m_nDropTargetIndex = eBackDisplacement;
            vecRecords[eFrontDisplacement].m_strName = "Leaves:Front source";
            vecRecords[eBackDisplacement].m_strName = "Leaves:Back source";
            CScriptedNode::DeclareTemplate({}, vecRecords, {0, 1, 2, 3});
            m_pTemplate = std::make_unique<CScriptedNode>("lists");
            m_pTemplate->BuildPropertyTemplate();
            m_pLists = CreateGenerator(&Model(), m_pTemplate.get());
            m_pLists->SetName("Lists");
            LinkGenerators(&Model(), &Box("Trunk"), m_pLists);
            m_pGraph->Arrange(*m_pEditor);
            m_pGraph->Select({});
            std::string strMesh = "Fern";
            m_nMesh = Model().GetAssets().m_asMeshes[static_cast<size_t>(Model().GetAssets().AddMesh(strMesh, -1))].ID;
            std::string strSource = "Ridges";
            m_nSource =
                Model().GetAssets().m_asRoughness[static_cast<size_t>(Model().GetAssets().AddRoughness(strSource, -1))].ID;
            m_host.Clear();
        }
        void TearDown() override
        {
            GenerationEditorAssetDropTest::TearDown();
            CScriptedNode::ResetTemplate();
        }
        // The values of the list's Geometry column, entry by entry.
        std::vector<int> Geometries(ERecord eRecord) const
        {
            std::vector<int> vecValues;
            const auto* pList = dynamic_cast<const OxaMultiProperty*>(m_pLists->GetDerivedProperties()[eRecord]);
            if (pList != nullptr)
                for (int e = 0; e < pList->GetEntryCount(); ++e)
                    if (const OxaProperty* pChild = pList->GetChildProperty(e, 0))
                        vecValues.push_back(pChild->GetStoredClampedInt());
            return vecValues;
        }
        int Source(ERecord eRecord) const { return m_pLists->GetDerivedProperties()[eRecord]->GetStoredClampedInt(); }
        void DropOnLists(int nKind, int nId)
        {
            m_vecMenuTexts.clear();
            DropData(AtGenerator(*m_pLists), AssetFormatForKind(nKind), MakeAssetPayload(nKind, 0, nId));
        }

        std::unique_ptr<CScriptedNode> m_pTemplate; // outlives the model, which goes in TearDown
        CGenerator* m_pLists = nullptr;
        int m_nMesh = 0;
        int m_nSource = 0;
};

TEST_F(GenerationEditorTwoListsDropTest, MeshAndDisplacementMenusNameTheListsAndTheKind)
{
    ASSERT_NE(m_pLists->GetDerivedProperties()[eFront], nullptr);
    ASSERT_NE(m_pLists->GetDerivedProperties()[eBackDisplacement], nullptr);
    const std::vector<int> vecFront = Geometries(eFront);
    const std::vector<int> vecBack = Geometries(eBack);

    // Cancelled: the menu was shown, nothing changed.
    m_nChoice = -1;
    DropOnLists(2, m_nMesh);
    EXPECT_EQ(m_vecMenuTexts, (std::vector<std::string>{"Replace front mesh", "Replace back mesh"}));
    EXPECT_TRUE(m_host.GetUndoSteps().empty());

    // Alt appends the mesh to the chosen list.
    m_nChoice = 1;
    m_host.m_bAlt = true;
    DropOnLists(2, m_nMesh);
    EXPECT_EQ(m_vecMenuTexts, (std::vector<std::string>{"Add front mesh", "Add back mesh"}));
    EXPECT_EQ(Geometries(eFront), vecFront);
    const std::vector<int> vecBackAfter = Geometries(eBack);
    EXPECT_NE(std::find(vecBackAfter.begin(), vecBackAfter.end(), m_nMesh), vecBackAfter.end());
    EXPECT_NE(vecBackAfter, vecBack);
    EXPECT_EQ(Recorded(m_host, "dropped mesh"), std::vector<std::string>{"Lists"});

    // A displacement source replaces whatever the Alt key says, in the record the chosen list names.
    m_host.Clear();
    m_nChoice = 0;
    DropOnLists(3, m_nSource);
    m_host.m_bAlt = false;
    EXPECT_EQ(m_vecMenuTexts,
              (std::vector<std::string>{"Replace front displacement source", "Replace back displacement source"}));
    EXPECT_EQ(Source(eFrontDisplacement), m_nSource);
    EXPECT_NE(Source(eBackDisplacement), m_nSource);
    EXPECT_EQ(Recorded(m_host, "dropped displacement"), std::vector<std::string>{"Lists"});
}

// While generators are dragged in the editor, a drag that crosses into another level lays out that level's drop
// zones again; without a generator drag the zones stay as they are.
TEST_F(GenerationEditorAssetDropTest, DragMoveIntoAnotherLevelRenewsTheDropZonesOfAGeneratorDrag)
{
    QMimeData data;
    data.setData("GV_Mask", MakeAssetPayload(4, 0, m_nMask));
    const auto moveTo = [&](const QPointF& pt) {
        QDragMoveEvent move(pt.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        m_pEditor->DragMove(&move);
    };
    SDropZone sMarker;
    sMarker.x0 = -1000.0f;
    m_pEditor->m_vecDropZones = {sMarker};
    moveTo(AtBox("Trunk"));
    moveTo(AtBox("B"));
    ASSERT_EQ(m_pEditor->m_vecDropZones.size(), 1u);
    EXPECT_EQ(m_pEditor->m_vecDropZones[0].x0, -1000.0f);

    m_pEditor->m_mapDragged[&Box("C")] = Box("C").m_vecBoxPosition;
    m_pEditor->m_pDragCandidate = &Box("C");
    moveTo(AtBox("Trunk"));
    moveTo(AtBox("B"));
    ASSERT_FALSE(m_pEditor->m_vecDropZones.empty());
    for (const SDropZone& sZone : m_pEditor->m_vecDropZones)
    {
        // The zones span the level of B (2), four units high around its row.
        EXPECT_EQ(sZone.y0, 6.0f);
        EXPECT_EQ(sZone.y1, 10.0f);
    }
    m_pEditor->m_mapDragged.clear();
    m_pEditor->m_pDragCandidate = nullptr;
}
} // namespace
