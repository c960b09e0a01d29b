// The mask and displacement panes on the asset pane frame, with a tree model of their own: the frame's apply of
// the add/remove list, its empty state and copy/paste between trees, the mask pane's value protocol, choices,
// switches and file drops, the displacement pane's control mapping and file reads, and the copy/paste button's
// corner mark.
#include "RecordingSysApp.h"
#include "asset_panes/AssetDisplacementPane.h"
#include "asset_panes/AssetMaskPane.h"
#include "mesh_tools/OpenGLPreview.h"
#include "model/TreeModel.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MenuButton.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace
{
// An 8 x 4 grey ramp, dark on the left (values 0 to 7 x 32 + 16 in every row).
QString WriteRamp(const QTemporaryDir& dir, const char* szName, bool bReversed = false)
{
    // The four rows are alike, so entries 0 and 7 of a grid read from this file are its left and
    // right ends even if the rows were stored bottom up. Tests compare those two to tell a plain
    // ramp from a mirrored one.
    QImage image(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Plain, column 0 gives 16 and column 7 gives 7 * 32 + 16 = 240; reversed, the two
            // swap. Neither 0 nor 255 occurs, so a grid that reaches 0.0 and 1.0 must have been
            // stretched on loading.
            const int v = (bReversed ? 7 - x : x) * 32 + 16;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    const QString strPath = dir.filePath(szName);
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and do not
    // compile in a function that returns a QString.
    EXPECT_TRUE(image.save(strPath));
    return strPath;
}

// Common ground of the pane tests: a recording application that collects undo steps, a tree model
// with empty mask and displacement lists, a temporary folder for images and a scripted file
// chooser. Tests call m_sysApp.Clear() after their preparations, so the labels compared afterwards
// come from the action under test alone.
class AssetPanesWidget : public ::testing::Test
{
    protected:
        // The lists are emptied directly, so the ID maps have to be rebuilt or they could still
        // name entries that are gone. With both lists empty, the indices and counts in the tests
        // start from zero.
        void SetUp() override
        {
            ASSERT_TRUE(m_dir.isValid());
            m_model.GetAssets().m_asMasks.clear();
            m_model.GetAssets().m_asRoughness.clear();
            m_model.GetAssets().RebuildIdMaps();
        }
        // The chooser is set on the class and not on a pane, and the one from AnswerFiles captures
        // this fixture. Left in place, it would refer to a destroyed object in the next test.
        void TearDown() override { CAssetPane::SetFileChooser(nullptr); }

        // Labels in the order they were recorded. Comparing the whole vector checks the number of
        // steps as well as their text.
        std::vector<std::string> UndoLabels() const
        {
            std::vector<std::string> vecLabels;
            for (const auto& step : m_sysApp.GetUndoSteps())
                vecLabels.push_back(step.m_strDescription);
            return vecLabels;
        }
        // The counter only makes sense as a difference: a test stores it before an action and
        // compares afterwards, since setting up the library or the pane may already have raised
        // it.
        int MaskRefreshes() { return m_model.m_asAssetRefreshes[CAssets::eAssetMask].m_nCount; }
        int RoughnessRefreshes() const { return m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount; }
        // The returned reference points into the mask list, so finish filling the mask before
        // adding another one, which may move the list's storage.
        CAssets::SMask& AddMask(const char* szName, int nId)
        {
            std::string strName = szName;
            return m_model.GetAssets().m_asMasks[static_cast<size_t>(m_model.GetAssets().AddMask(strName, nId))];
        }
        // The library goes in first, because UpdateGUI fills the controls from it. The model is a
        // parameter so that a test can move one pane from m_model to a second tree.
        void Attach(CAssetPane& pane, CTreeModel& model)
        {
            pane.SetAssets(&model.GetAssets());
            pane.UpdateGUI();
        }
        std::vector<std::string> MaskNames()
        {
            std::vector<std::string> vecNames;
            for (const CAssets::SMask& sMask : m_model.GetAssets().m_asMasks)
                vecNames.push_back(sMask.Name);
            return vecNames;
        }
        // Answers whether the pane would take these files. The event is marked unaccepted before
        // it is sent, so a true result can only come from a handler that accepted it. The mime
        // data may live on the stack because sendEvent returns after the handling is done.
        static bool DragEnterAccepted(QWidget& pane, const QStringList& listPaths)
        {
            QMimeData data;
            QList<QUrl> listUrls;
            for (const QString& strPath : listPaths)
                listUrls.push_back(QUrl::fromLocalFile(strPath));
            data.setUrls(listUrls);
            QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            event.setAccepted(false);
            QApplication::sendEvent(&pane, &event);
            return event.isAccepted();
        }
        // Sends the drop alone, without a drag enter before it. Delivery is synchronous, so the
        // library already holds the new assets when this returns.
        static void DropFiles(QWidget& pane, const QStringList& listPaths)
        {
            QMimeData data;
            QList<QUrl> listUrls;
            for (const QString& strPath : listPaths)
                listUrls.push_back(QUrl::fromLocalFile(strPath));
            data.setUrls(listUrls);
            QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&pane, &event);
        }
        // Replaces the file dialog with a fixed answer and notes the caption and the
        // multiple-selection flag of each request. An empty list plays the part of a cancelled
        // dialog. The notes are not cleared here, so they add up over the calls within one test.
        void AnswerFiles(const QStringList& listFiles)
        {
            CAssetPane::SetFileChooser([this, listFiles](const QString& strCaption, const QString&, const QString&,
                                                         bool bMany) {
                m_vecCaptions.push_back(strCaption);
                m_vecMany.push_back(bMany);
                return listFiles;
            });
        }

        CRecordingSysApp m_sysApp;
        // Has to stand after m_sysApp, which it refers to, and before m_model: members are built
        // in this order and destroyed in reverse, so the scope spans the whole life of the model.
        CSysAppScope m_scope{m_sysApp};
        QTemporaryDir m_dir;
        CTreeModel m_model;
        std::vector<QString> m_vecCaptions;
        std::vector<bool> m_vecMany;
};

// Runs the add/remove list twice: first it drops C and puts a copy between A and B, then it drops
// the source of that copy. Each run has to leave the library in the order of the list.
TEST_F(AssetPanesWidget, AddRemoveListIsAppliedWithOneStep)
{
    const QString strRamp = WriteRamp(m_dir, "ramp.png");
    CAssets::SMask& sA = AddMask("A", 3);
    sA.Fuzziness = 0.7f;
    sA.Type = 2;
    sA.Filename = strRamp.toStdString();
    // The pixels are loaded before the copy is made, so that the test can tell a copied buffer
    // from a shared or a missing one.
    ASSERT_TRUE(LoadImageIntoData(sA.ImageData, sA.ImageWidth, sA.ImageHeight, sA.Filename, 0, nullptr, 0.0f));
    AddMask("C", 7);
    AddMask("B", 5);
    CAssetMaskPane pane(nullptr);
    Attach(pane, m_model);
    m_sysApp.Clear();
    const int nRefreshes = MaskRefreshes();

    // An entry is a name, an ID and the ID of the mask to copy from, with -1 for none. "A Copy"
    // has no ID yet and takes its content from mask 3. C with ID 7 is not listed and is therefore
    // removed.
    std::vector<SAssetEntry> vecEntries = {{"A", 3, -1}, {"A Copy", -1, 3}, {"B", 5, -1}};
    pane.ApplyAddRemove(vecEntries);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"masks change"});
    EXPECT_EQ(MaskNames(), (std::vector<std::string>{"A", "A Copy", "B"}));
    const auto& vecMasks = m_model.GetAssets().m_asMasks;
    EXPECT_FLOAT_EQ(vecMasks[1].Fuzziness, 0.7f);
    EXPECT_EQ(vecMasks[1].Filename, vecMasks[0].Filename);
    EXPECT_NE(vecMasks[1].ID, 3);
    // The list is in and out: the ID given to a new mask is written back into its entry.
    EXPECT_EQ(vecEntries[1].ID, vecMasks[1].ID);
    ASSERT_NE(vecMasks[1].ImageData.Get(), nullptr);
    EXPECT_NE(vecMasks[1].ImageData.Get(), vecMasks[0].ImageData.Get());
    EXPECT_EQ(vecMasks[1].ImageWidth, 8);
    EXPECT_EQ(pane.GetCurrentIndex(), 1);
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "A Copy");
    // One removal and one copy together cost a single refresh, just as they make a single undo
    // step.
    EXPECT_EQ(MaskRefreshes(), nRefreshes + 1);
    // The map leads from an ID to a position in the list, so B with ID 5 is found at index 2.
    EXPECT_EQ(m_model.GetAssets().m_mapMaskIds.at(5), 2);

    // The copy keeps its own pixels when its source goes in a later run.
    std::vector<SAssetEntry> vecLater = {{"A Copy", vecMasks[1].ID, -1}, {"B", 5, -1}};
    pane.ApplyAddRemove(vecLater);
    ASSERT_EQ(m_model.GetAssets().m_asMasks.size(), 2u);
    EXPECT_NE(m_model.GetAssets().m_asMasks[0].ImageData.Get(), nullptr);
    // Entry 7 is the right end of the first row: 7 * 32 + 16 = 240, and 240 / 255 is about 0.941.
    // The right value, and not just a non-null pointer, shows that the pixels outlived mask A.
    EXPECT_FLOAT_EQ(m_model.GetAssets().m_asMasks[0].ImageData.Get()[7], (7 * 32 + 16) / 255.0f);
}

TEST_F(AssetPanesWidget, CancelledDialogRecordsNothing)
{
    AddMask("A", 3);
    CAssetMaskPane pane(nullptr);
    Attach(pane, m_model);
    pane.move(100, 100);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane, 30000));
    m_sysApp.Clear();
    bool bSeen = false;
    QPoint ptDialog;
    // The click further down does not return while the modal dialog is open, so the answer is
    // queued beforehand and runs inside the dialog's own event loop. If no dialog is active by
    // then, bSeen stays false and the test fails.
    QTimer::singleShot(0, [&bSeen, &ptDialog] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        bSeen = pDialog->objectName() == "AssetAddRemove";
        ptDialog = pDialog->pos();
        // Add is pressed first so that the dialog holds a change to throw away. Cancelling an
        // untouched list would not show that edits are dropped.
        if (auto* pAdd = pDialog->findChild<QPushButton*>("m_pwAdd"))
            pAdd->click();
        if (auto* pCancel = pDialog->findChild<QPushButton*>("cancelButton"))
            pCancel->click();
    });
    QTest::mouseClick(pane.m_pwAddRemove, Qt::LeftButton);
    EXPECT_TRUE(bSeen);
    // The dialog's corner at the button's left edge, 50 pixels below its last row.
    EXPECT_EQ(ptDialog, pane.m_pwAddRemove->mapToGlobal(QPoint(0, pane.m_pwAddRemove->height() + 49)));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_EQ(MaskNames(), std::vector<std::string>{"A"});
}

// Follows the pane through its states: without a library it is disabled, with an empty one it
// offers just the ways to add or paste, and after a copy it can paste into whichever tree is
// attached.
TEST_F(AssetPanesWidget, EmptyListAndPasteNewIntoAnotherTree)
{
    CAssetMaskPane pane(nullptr);
    EXPECT_FALSE(pane.isEnabled()); // no library yet
    Attach(pane, m_model);
    EXPECT_TRUE(pane.isEnabled());
    // The placeholder text is an entry of the combo box, so the box counts 1 while the current
    // index is -1. The box's count is thus no measure of how many masks there are.
    EXPECT_EQ(pane.m_pwNameCombo->count(), 1);
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "No masks");
    EXPECT_EQ(pane.GetCurrentIndex(), -1);
    // The casts give the braced list one element type; pointers to different widget classes would
    // leave it undeducible.
    for (QWidget* pWidget : {static_cast<QWidget*>(pane.m_pwDrag), static_cast<QWidget*>(pane.m_pwNameCombo),
                             static_cast<QWidget*>(pane.m_pwFuzziness), static_cast<QWidget*>(pane.m_pwType)})
        EXPECT_FALSE(pWidget->isEnabled()) << pWidget->objectName().toStdString();
    for (QWidget* pWidget : {static_cast<QWidget*>(pane.m_pwAddRemove), static_cast<QWidget*>(pane.m_pwAddSpecial),
                             static_cast<QWidget*>(pane.m_pwCopyPaste)})
        EXPECT_TRUE(pWidget->isEnabled()) << pWidget->objectName().toStdString();
    for (int nCode = 0; nCode < 4; ++nCode)
        EXPECT_FALSE(pane.GetAction(nCode)->isEnabled()) << nCode;

    // Copy in tree A (the pane's model here), paste new while tree B is shown.
    CAssets::SMask& sBark = AddMask("Bark", -1);
    sBark.Fuzziness = 0.4f;
    sBark.AbsMaxElevation = 12.0f;
    // The mask was added directly to the library, so the pane has to be refreshed before its copy
    // action becomes available.
    pane.UpdateGUI();
    EXPECT_TRUE(pane.GetAction(CAssetPane::eCopy)->isEnabled());
    EXPECT_FALSE(pane.GetAction(CAssetPane::ePasteNew)->isEnabled());
    pane.GetAction(CAssetPane::eCopy)->trigger();
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_TRUE(pane.GetAction(CAssetPane::ePasteNew)->isEnabled());
    EXPECT_TRUE(pane.GetAction(CAssetPane::ePaste)->isEnabled());

    // The second tree already holds a "Bark", so the paste has to resolve a name clash and gives
    // "Bark 2". The clipboard belongs to the pane and survives the change of tree.
    CTreeModel treeB;
    treeB.GetAssets().m_asMasks.clear();
    std::string strBark = "Bark";
    treeB.GetAssets().AddMask(strBark, -1);
    Attach(pane, treeB);
    m_sysApp.Clear();
    pane.GetAction(CAssetPane::ePasteNew)->trigger();
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"paste mask"});
    ASSERT_EQ(treeB.GetAssets().m_asMasks.size(), 2u);
    const CAssets::SMask& sPasted = treeB.GetAssets().m_asMasks[1];
    EXPECT_EQ(sPasted.Name, "Bark 2");
    EXPECT_FLOAT_EQ(sPasted.Fuzziness, 0.4f);
    EXPECT_FLOAT_EQ(sPasted.AbsMaxElevation, 12.0f);
    EXPECT_EQ(pane.GetCurrentIndex(), 1);
    EXPECT_EQ(m_model.GetAssets().m_asMasks.size(), 1u);
    EXPECT_GE(treeB.m_asAssetRefreshes[CAssets::eAssetMask].m_nCount, 1);
}

// Checks the two ways a value arrives: a drag, bracketed by StartSpin and EndSpin, and a typed
// number committed with Return. Either one makes a single undo step.
TEST_F(AssetPanesWidget, MaskValueFieldsRecordOneStepPerDragOrCommit)
{
    AddMask("Ground", -1);
    CAssetMaskPane pane(nullptr);
    Attach(pane, m_model);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane, 30000));
    m_sysApp.Clear();
    const CAssets::SMask& sMask = m_model.GetAssets().m_asMasks[0];

    const int nBefore = MaskRefreshes();
    emit pane.m_pwMin1->StartSpin();
    // Three values within one drag give three refreshes, so the tree follows the mouse, but one
    // undo step. The mask keeps the last value, 0.5.
    for (double dValue : {0.2, 0.3, 0.5})
        pane.m_pwMin1->setValue(dValue);
    emit pane.m_pwMin1->EndSpin();
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"min slope change"});
    EXPECT_EQ(MaskRefreshes(), nBefore + 3);
    EXPECT_FLOAT_EQ(sMask.MinSlope, 0.5f);

    m_sysApp.Clear();
    pane.m_pwFuzziness->setFocus();
    // Selecting all makes the typed text replace the old number instead of being inserted into it.
    pane.m_pwFuzziness->selectAll();
    QTest::keyClicks(pane.m_pwFuzziness, "0.5");
    QTest::keyClick(pane.m_pwFuzziness, Qt::Key_Return);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"fuzziness change"});
    EXPECT_FLOAT_EQ(sMask.Fuzziness, 0.5f);

    // A terrain mask takes a slope of -1.
    m_sysApp.Clear();
    emit pane.m_pwMin1->StartSpin();
    pane.m_pwMin1->setValue(-1.0);
    emit pane.m_pwMin1->EndSpin();
    EXPECT_FLOAT_EQ(sMask.MinSlope, -1.0f);
}

TEST_F(AssetPanesWidget, MaskTypeAndElevationSwitches)
{
    AddMask("Ground", -1);
    CAssetMaskPane pane(nullptr);
    Attach(pane, m_model);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane, 30000));
    CAssets::SMask& sMask = m_model.GetAssets().m_asMasks[0];
    EXPECT_EQ(pane.m_pwStack->currentIndex(), 1);

    // Pairs of type and stack page, which are not the same number: type 1 shows page 2, type 2
    // page 0 and type 0 page 1. The order matters, because a combo box signals only a real change;
    // the mask starts on the page of type 0, so type 0 comes last.
    const std::pair<int, int> asPages[] = {{1, 2}, {2, 0}, {0, 1}};
    for (const auto& [nType, nPage] : asPages)
    {
        m_sysApp.Clear();
        const int nBefore = MaskRefreshes();
        pane.m_pwType->setCurrentIndex(nType);
        EXPECT_EQ(sMask.Type, nType);
        EXPECT_EQ(pane.m_pwStack->currentIndex(), nPage) << nType;
        // The type is a saved field: one step, and the generators take it at once.
        EXPECT_EQ(UndoLabels(), std::vector<std::string>{"type change"});
        EXPECT_EQ(MaskRefreshes(), nBefore + 1);
    }

    m_sysApp.Clear();
    int nBefore = MaskRefreshes();
    // The two radio buttons drive one flag, UseRelative, and each disables the fields of the other
    // mode, so only the pair in force can be edited.
    QTest::mouseClick(pane.m_pwAbsolute, Qt::LeftButton);
    EXPECT_FALSE(sMask.UseRelative);
    EXPECT_FALSE(pane.m_pwMin2->isEnabled());
    EXPECT_FALSE(pane.m_pwMax2->isEnabled());
    EXPECT_TRUE(pane.m_pwAbsMin->isEnabled());
    EXPECT_TRUE(pane.m_pwAbsMax->isEnabled());
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"elevation mode change"});
    EXPECT_EQ(MaskRefreshes(), nBefore + 1);
    nBefore = MaskRefreshes();
    QTest::mouseClick(pane.m_pwRelative, Qt::LeftButton);
    EXPECT_TRUE(sMask.UseRelative);
    EXPECT_TRUE(pane.m_pwMin2->isEnabled());
    EXPECT_FALSE(pane.m_pwAbsMin->isEnabled());
    EXPECT_EQ(MaskRefreshes(), nBefore + 1);
}

TEST_F(AssetPanesWidget, MaskImageFilesByDropAndByAddSpecial)
{
    CAssetMaskPane pane(nullptr);
    EXPECT_FALSE(DragEnterAccepted(pane, {"/p/leaf.png"})); // no library
    Attach(pane, m_model);
    // A drag is judged by the file names: upper case extensions, a missing extension and "jp"
    // pass, and the files need not exist. One refused name refuses the whole drag, as the last
    // case shows with a .psd between two accepted images.
    const std::pair<QStringList, bool> asDrags[] = {
        {{"/p/photo.JPG"}, true},
        {{"/p/noextension"}, true},
        {{"/p/leaf.jp"}, true},
        {{"/p/leaf.dds"}, true},
        {{"/p/leaf.psd"}, false},
        {{"/p/leaf.png", "/p/leaf.psd", "/p/bark.jpg"}, false},
    };
    for (const auto& [listPaths, bAccepted] : asDrags)
        EXPECT_EQ(DragEnterAccepted(pane, listPaths), bAccepted) << listPaths.join(" ").toStdString();

    // The third path is never written to disk, so the same list covers readable and unreadable
    // files.
    const QStringList listFiles = {WriteRamp(m_dir, "one.png"), WriteRamp(m_dir, "two.png"),
                                   m_dir.filePath("missing.png")};
    m_sysApp.Clear();
    // A drop of three files is one undo step, while the same three picked through the chooser
    // below make three. In both cases the last mask added becomes the current one.
    DropFiles(pane, listFiles);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"add mask"});
    EXPECT_EQ(MaskNames(), (std::vector<std::string>{"one", "two", "missing"}));
    EXPECT_EQ(pane.GetCurrentIndex(), 2);
    const auto& vecMasks = m_model.GetAssets().m_asMasks;
    EXPECT_EQ(vecMasks[0].Type, 2);
    EXPECT_EQ(vecMasks[0].Channel, 0);
    EXPECT_EQ(vecMasks[0].ImageWidth, 8);
    EXPECT_EQ(vecMasks[2].ImageData.Get(), nullptr); // unreadable: a mask without pixels, no message
    EXPECT_EQ(vecMasks[2].Filename, listFiles[2].toStdString());

    m_sysApp.Clear();
    // The same files again, so each name is already taken and gets the suffix 2.
    AnswerFiles(listFiles);
    QTest::mouseClick(pane.m_pwAddSpecial, Qt::LeftButton);
    EXPECT_EQ(UndoLabels(), (std::vector<std::string>{"add mask", "add mask", "add mask"}));
    EXPECT_EQ(m_vecCaptions, std::vector<QString>{"Open Mask"});
    EXPECT_EQ(m_vecMany, std::vector<bool>{true});
    EXPECT_EQ(MaskNames(), (std::vector<std::string>{"one", "two", "missing", "one 2", "two 2", "missing 2"}));
    EXPECT_EQ(pane.GetCurrentIndex(), 5);

    // A cancelled chooser adds nothing.
    m_sysApp.Clear();
    AnswerFiles({});
    QTest::mouseClick(pane.m_pwAddSpecial, Qt::LeftButton);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_EQ(MaskNames().size(), 6u);
}

// Takes one displacement from creation through slider edits to re-reads of its file. The list
// holds a single entry throughout, so the reference sMap stays valid.
TEST_F(AssetPanesWidget, DisplacementControlsAndFileReads)
{
    const QString strRamp = WriteRamp(m_dir, "bark.png");
    CAssetDisplacementPane pane(nullptr);
    Attach(pane, m_model);
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "No displacements");

    AnswerFiles({strRamp});
    m_sysApp.Clear();
    QTest::mouseClick(pane.m_pwAddSpecial, Qt::LeftButton);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"add displacement"});
    EXPECT_EQ(m_vecCaptions, std::vector<QString>{"Open Displacement"});
    ASSERT_EQ(m_model.GetAssets().m_asRoughness.size(), 1u);
    CAssets::SRoughness& sMap = m_model.GetAssets().m_asRoughness[0];
    EXPECT_EQ(sMap.Name, "bark");
    EXPECT_TRUE(sMap.Normalize);
    EXPECT_EQ(sMap.Channel, 0);
    EXPECT_EQ(pane.m_pwChannel->currentText(), "Gray");
    ASSERT_NE(sMap.ImageData.Get(), nullptr);
    const float* pGrid = sMap.ImageData.Get();
    // The grid has 8 * 4 = 32 values. Unstretched they would run from 16 / 255 to 240 / 255, about
    // 0.063 to 0.941.
    EXPECT_FLOAT_EQ(*std::min_element(pGrid, pGrid + 32), 0.0f); // normalised
    EXPECT_FLOAT_EQ(*std::max_element(pGrid, pGrid + 32), 1.0f);

    sMap.Smooth = 2.5f;
    sMap.Brightness = -0.25f;
    // The fields were written directly, so the sliders need a refresh. Their scales differ:
    // smoothing counts thousandths, so 2.5 becomes 2500, and brightness ten-thousandths, so -0.25
    // becomes -2500. Mixing them up would be off by a factor of ten.
    pane.UpdateGUI();
    EXPECT_EQ(pane.m_pSmoothing->value(), 2500);
    EXPECT_EQ(pane.m_pBrightness->value(), -2500);
    m_sysApp.Clear();
    // The same scale backwards: 10000 on the slider stores a contrast of 1.0.
    pane.m_pContrast->setValue(10000);
    EXPECT_FLOAT_EQ(sMap.Contrast, 1.0f);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"displacement change"});

    // One groove click: one step and the file read again (it now holds the mirrored ramp).
    sMap.Smooth = 0.0f;
    sMap.Brightness = 0.0f;
    sMap.Contrast = 0.0f;
    pane.UpdateGUI();
    // The file changes under an unchanged path, so the grid can only turn round if the pane really
    // reads it again and does not reuse the old pixels.
    WriteRamp(m_dir, "bark.png", true);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane, 30000));
    m_sysApp.Clear();
    const int nBefore = RoughnessRefreshes();
    // Slightly right of the middle, so that the slider leaves the zero it was just set to.
    QTest::mouseClick(pane.m_pBrightness, Qt::LeftButton, Qt::NoModifier,
                      QPoint(pane.m_pBrightness->width() / 2 + 3, pane.m_pBrightness->height() / 2));
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"displacement change"});
    EXPECT_EQ(RoughnessRefreshes(), nBefore + 1);
    ASSERT_NE(sMap.ImageData.Get(), nullptr);
    EXPECT_GT(sMap.ImageData.Get()[0], sMap.ImageData.Get()[7]);

    // Return on the unchanged path reads the file again without a step; a changed path records one.
    WriteRamp(m_dir, "bark.png");
    m_sysApp.Clear();
    pane.m_pwFilename->setFocus();
    // The plain ramp is back on disk while the grid still holds the mirrored one, so the order of
    // entries 0 and 7 shows whether Return caused a read.
    QTest::keyClick(pane.m_pwFilename, Qt::Key_Return);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_LT(sMap.ImageData.Get()[0], sMap.ImageData.Get()[7]);
    const QString strOther = WriteRamp(m_dir, "moss.png", true);
    // Setting the text alone commits nothing; the Return after it does. The other file is
    // mirrored, so the comparison at the end also tells which file was read.
    pane.m_pwFilename->setText(strOther);
    QTest::keyClick(pane.m_pwFilename, Qt::Key_Return);
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"load displacement"});
    EXPECT_EQ(sMap.Filename, strOther.toStdString());
    EXPECT_GT(sMap.ImageData.Get()[0], sMap.ImageData.Get()[7]);
}

// Pasting over a displacement takes the settings and the file name of the source but leaves the
// target its identity, so references by ID still find it.
TEST_F(AssetPanesWidget, DisplacementPasteKeepsNameAndIdWithAGridOfItsOwn)
{
    const QString strRamp = WriteRamp(m_dir, "bark.png");
    std::string strName = "Source";
    CAssets& assets = m_model.GetAssets();
    const int nSource = assets.AddRoughness(strName, -1);
    assets.m_asRoughness[static_cast<size_t>(nSource)].Filename = strRamp.toStdString();
    assets.m_asRoughness[static_cast<size_t>(nSource)].Contrast = 0.3f;
    // Reads the file named in the entry, so Filename has to be set before this call.
    CAssets::LoadRoughness(assets.m_asRoughness[static_cast<size_t>(nSource)]);
    strName = "Target";
    assets.AddRoughness(strName, -1);
    CAssetDisplacementPane pane(nullptr);
    Attach(pane, m_model);
    pane.GetAction(CAssetPane::eCopy)->trigger();
    EXPECT_EQ(pane.GetClipboard().ImageData.Get(), nullptr); // copy never carries a grid
    EXPECT_EQ(pane.GetClipboard().ImageWidth, 0);
    pane.SelectIndex(1);
    // Noted before the paste, since afterwards there would be nothing to compare the ID with.
    const int nTargetId = assets.m_asRoughness[1].ID;
    m_sysApp.Clear();
    pane.GetAction(CAssetPane::ePaste)->trigger();
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"paste displacement"});
    const CAssets::SRoughness& sTarget = assets.m_asRoughness[1];
    EXPECT_EQ(sTarget.Name, "Target");
    EXPECT_EQ(sTarget.ID, nTargetId);
    EXPECT_FLOAT_EQ(sTarget.Contrast, 0.3f);
    EXPECT_EQ(sTarget.Filename, strRamp.toStdString());
    // The clipboard carries no grid, so the target's pixels can only come from reading the file
    // anew. The next check makes sure the two entries do not share one buffer.
    ASSERT_NE(sTarget.ImageData.Get(), nullptr);
    EXPECT_NE(sTarget.ImageData.Get(), assets.m_asRoughness[0].ImageData.Get());

    m_sysApp.Clear();
    // Duplicating makes the list grow, which may invalidate sTarget, so the entries are read by
    // index from here on.
    pane.GetAction(CAssetPane::eDuplicate)->trigger();
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"duplicate displacement"});
    ASSERT_EQ(assets.m_asRoughness.size(), 3u);
    EXPECT_EQ(assets.m_asRoughness[2].Name, "Target 2");
    EXPECT_EQ(pane.GetCurrentIndex(), 2);
}

TEST_F(AssetPanesWidget, DisplacementDropTestAndSelectionBounds)
{
    CAssetDisplacementPane pane(nullptr);
    EXPECT_FALSE(DragEnterAccepted(pane, {"/p/bark.png"})); // no library
    Attach(pane, m_model);
    const std::pair<QStringList, bool> asDrags[] = {
        {{"/p/photo.JPG"}, true}, {{"/p/noextension"}, true}, {{"/p/bark.jp"}, true},
        {{"/p/bark.dds"}, true},  {{"/p/bark.psd"}, false},   {{"/p/bark.png", "/p/bark.psd"}, false},
    };
    for (const auto& [listPaths, bAccepted] : asDrags)
        EXPECT_EQ(DragEnterAccepted(pane, listPaths), bAccepted) << listPaths.join(" ").toStdString();
    {
        // The name of an image as plain text is not a file URL, so the pane has nothing to take.
        QMimeData text;
        text.setText("bark.png");
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QApplication::sendEvent(&pane, &event);
        EXPECT_FALSE(event.isAccepted()); // no files
    }

    m_sysApp.Clear();
    DropFiles(pane, {WriteRamp(m_dir, "a.png"), WriteRamp(m_dir, "b.png"), WriteRamp(m_dir, "c.png")});
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"add displacement"});
    ASSERT_EQ(m_model.GetAssets().m_asRoughness.size(), 3u);
    EXPECT_EQ(pane.GetCurrentIndex(), 2);
    // With three entries the valid indices are 0 to 2. The first one past the end, a negative one
    // and a distant one leave the selection where it was.
    for (int nOutside : {3, -1, 99})
    {
        pane.SelectIndex(nOutside);
        EXPECT_EQ(pane.GetCurrentIndex(), 2) << nOutside;
    }
    pane.SelectIndex(0);
    EXPECT_EQ(pane.GetCurrentIndex(), 0);
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "a");
}

// Where the mask pane's form puts its fields: the value columns under "Min" and "Max", the labels on the left.
TEST_F(AssetPanesWidget, MaskFormGrid)
{
    CAssetMaskPane pane(nullptr);
    // Finds a widget by its object name and returns its row and column in the grid of its parent
    // widget. A missing widget, or one that is not directly in such a grid, yields (-1, -1), which
    // matches no expected cell, so the failure names the widget instead of crashing.
    auto cellOf = [&pane](const char* szName) {
        QWidget* pWidget = pane.findChild<QWidget*>(szName);
        EXPECT_NE(pWidget, nullptr) << szName;
        auto* pGrid = pWidget != nullptr ? qobject_cast<QGridLayout*>(pWidget->parentWidget()->layout()) : nullptr;
        int nRow = -1;
        int nColumn = -1;
        int nRows = 0;
        int nColumns = 0;
        if (pGrid != nullptr && pGrid->indexOf(pWidget) >= 0)
            pGrid->getItemPosition(pGrid->indexOf(pWidget), &nRow, &nColumn, &nRows, &nColumns);
        return std::pair{nRow, nColumn};
    };
    // Cells may repeat, as (1, 0) does for m_pwLabel1, label_9 and m_pwLabel1_2, because each
    // widget is looked up in the grid of its own parent. Renaming a widget or wrapping it in
    // another layout breaks its row here.
    const std::tuple<const char*, int, int> asCells[] = {
        {"label_3", 0, 1},    {"label_4", 0, 2},    {"m_pwLabel1", 1, 0}, {"m_pwMin1", 1, 1},
        {"m_pwMax1", 1, 2},   {"m_pwRelative", 2, 0}, {"m_pwMin2", 2, 1}, {"m_pwMax2", 2, 2},
        {"m_pwAbsolute", 3, 0}, {"m_pwAbsMin", 3, 1}, {"m_pwAbsMax", 3, 2}, {"label_8", 0, 0},
        {"label_9", 1, 0},    {"m_pwChannel", 1, 1}, {"m_pwPreview", 2, 0}, {"m_pwLabel1_2", 1, 0},
        {"m_pwMinU", 1, 1},   {"m_pwMaxU", 1, 2},   {"m_pwLabel2_2", 2, 0}, {"m_pwMinV", 2, 1},
        {"m_pwMaxV", 2, 2},
    };
    for (const auto& [szName, nRow, nColumn] : asCells)
        EXPECT_EQ(cellOf(szName), std::pair(nRow, nColumn)) << szName;
}

// Compares single pixels of the rendered button, so any change to the mark's size, place or
// colours has to be carried over here.
TEST(AssetPaneMenuButton, CornerMarkOfA24PixelButton)
{
    for (const auto& [bEnabled, color] : {std::pair{true, QColor("#7b7b7b")}, std::pair{false, QColor("#6b6b6b")}})
    {
        CMenuToolButton button;
        button.resize(40, 24);
        button.setEnabled(bEnabled);
        const QImage image = button.grab().toImage();
        // Guards the fixed row numbers below: on a display scaled by two the grabbed image would
        // be 48 rows high and they would miss the mark.
        ASSERT_EQ(image.height(), 24);
        const int w = image.width();
        // The right edge and the bottom row of the mark, five pixels each, meeting at (w - 2, 22).
        // At a width of 40 that is column 38 and columns 34 to 38, one pixel in from the button's
        // last column and row.
        for (int y = 18; y <= 22; ++y)
            EXPECT_EQ(image.pixelColor(w - 2, y), color) << y;
        for (int x = w - 6; x <= w - 2; ++x)
            EXPECT_EQ(image.pixelColor(x, 22), color) << x;
        // Two rows above the mark the colour has to be a different one; otherwise a button filled
        // entirely with that colour would pass.
        EXPECT_NE(image.pixelColor(w - 2, 16), color);
    }
}
} // namespace
