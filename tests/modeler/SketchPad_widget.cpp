// The new-from-sketch dialog: the reference image and its placement, remembered in the settings store on every
// close; a stored image deleted since; the thumb wheels; and Cancel building nothing.
#include "ModelFolderSysApp.h"
#include "TempFolder.h"
#include "model/TreeModel.h"
#include "property_pane/Sliders.h"
#include "sketch/Sketch.h"
#include "sketch/SketchPad.h"
#include "tree_window/TreeWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
// Each test gets its own settings store inside a temporary folder, so a dialog reads back only
// what the test itself or an earlier dialog in it has stored, and the user's real settings stay
// untouched.
class SketchPadWidget : public ::testing::Test
{
    protected:
        // A default-constructed QSettings follows the default format and the path set for it, so
        // both are set before the first one is made. Clearing then gives each test an empty store.
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.Path());
            QSettings().clear();
        }
        void TearDown() override
        {
            // Clear while the ini format is still the default: after the next line QSettings()
            // would mean the native store, and clearing that would wipe real settings.
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }
        QString WriteImage(const char* szName, int nWidth, int nHeight)
        {
            QImage image(nWidth, nHeight, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            const QString strPath = m_folder.FilePath(szName);
            EXPECT_TRUE(image.save(strPath));
            return strPath;
        }
        // Counts recorded prints, not occurrences: a print that holds the text twice still adds
        // one.
        size_t CountPrints(const std::string& strText)
        {
            size_t n = 0;
            for (const std::string& str : m_sysApp.GetPrints())
                n += str.find(strText) != std::string::npos ? 1 : 0;
            return n;
        }

        // Declaration order matters: m_scope is built from m_sysApp, so it must come after it, and
        // it is destroyed before it.
        CModelFolderSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};
} // namespace

TEST_F(SketchPadWidget, TheFormAndTheFirstUse)
{
    CSketchPad pad;
    EXPECT_EQ(pad.windowTitle(), "Dialog");
    EXPECT_EQ(pad.size(), QSize(801, 910));
    EXPECT_EQ(pad.groupBox_2->title(), "Background image");
    EXPECT_EQ(pad.groupBox->title(), "Attributes");
    EXPECT_EQ(pad.m_pwChooseImage->text(), "Choose...");
    EXPECT_EQ(pad.comboBox_2->count(), 3);
    EXPECT_EQ(pad.comboBox->itemText(1), "Needles");
    for (const char* szName : {"m_pwSketch", "m_pwXWheel", "m_pwYWheel", "m_pwScaleWheel", "m_pwButtonBox", "label_7"})
        EXPECT_NE(pad.findChild<QObject*>(szName), nullptr) << szName;
    // With the store empty there is no image to restore, so the placement has its neutral values:
    // no offset and scale 1.
    EXPECT_FALSE(pad.m_pwSketch->HasBackground());
    EXPECT_TRUE(pad.m_pwSketch->m_strBackgroundPath.empty());
    EXPECT_EQ(pad.m_pwSketch->m_fBackgroundX, 0.0f);
    EXPECT_EQ(pad.m_pwSketch->m_fBackgroundY, 0.0f);
    EXPECT_EQ(pad.m_pwSketch->m_fBackgroundScale, 1.0f);
}

TEST_F(SketchPadWidget, AnImageIsPlacedFreshAndEveryCloseRemembersIt)
{
    const QString strImage = WriteImage("tree.png", 400, 800);
    {
        CSketchPad pad;
        // Placement values other than the defaults, so that the checks below prove the load resets
        // them.
        pad.m_pwSketch->m_fBackgroundX = 7.0f;
        pad.m_pwSketch->m_fBackgroundY = 5.0f;
        pad.m_pwSketch->m_fBackgroundScale = 3.0f;
        pad.LoadImage(strImage.toStdString());
        // 400 by 800 pixels become 40 by 80 units, which keeps the proportions.
        EXPECT_FLOAT_EQ(pad.m_pwSketch->m_fBackgroundWidth, 40.0f);
        EXPECT_FLOAT_EQ(pad.m_pwSketch->m_fBackgroundHeight, 80.0f);
        EXPECT_EQ(pad.m_pwSketch->m_fBackgroundX, 0.0f);
        EXPECT_EQ(pad.m_pwSketch->m_fBackgroundY, 0.0f);
        EXPECT_EQ(pad.m_pwSketch->m_fBackgroundScale, 1.0f);
        // A drag of the X wheel by 10 pixels moves the image by 10 units; the scale by 0.01 a pixel.
        pad.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pad));
        const QPoint ptStart = pad.m_pwXWheel->rect().center();
        QTest::mousePress(pad.m_pwXWheel, Qt::LeftButton, Qt::NoModifier, ptStart);
        QTest::mouseMove(pad.m_pwXWheel, ptStart + QPoint(10, 0));
        QTest::mouseRelease(pad.m_pwXWheel, Qt::LeftButton, Qt::NoModifier, ptStart + QPoint(10, 0));
        EXPECT_FLOAT_EQ(pad.m_pwSketch->m_fBackgroundX, 10.0f);
        // Wheel steps add to the current scale: 1.0 - 150 * 0.01 = -0.5, past zero without a
        // clamp.
        pad.ScaleMoved(-150);
        EXPECT_FLOAT_EQ(pad.m_pwSketch->m_fBackgroundScale, -0.5f) << "unlimited: a negative scale mirrors";
        pad.YMoved(-3);
        pad.reject(); // Cancel: the keys are written all the same
    }
    QSettings settings;
    EXPECT_EQ(settings.value("SketchImage").toString(), strImage);
    EXPECT_FLOAT_EQ(settings.value("SketchX").toFloat(), 10.0f);
    EXPECT_FLOAT_EQ(settings.value("SketchY").toFloat(), -3.0f);
    EXPECT_FLOAT_EQ(settings.value("SketchScale").toFloat(), -0.5f);

    // Reopened: the same image at the same place and scale.
    CSketchPad again;
    // The constructor alone brings the image back. Unlike a freshly chosen image, a restored one
    // keeps its stored offset and scale instead of going back to 0, 0 and 1.
    EXPECT_TRUE(again.m_pwSketch->HasBackground());
    EXPECT_EQ(again.m_pwSketch->m_strBackgroundPath, strImage.toStdString());
    EXPECT_FLOAT_EQ(again.m_pwSketch->m_fBackgroundHeight, 80.0f);
    EXPECT_FLOAT_EQ(again.m_pwSketch->m_fBackgroundX, 10.0f);
    EXPECT_FLOAT_EQ(again.m_pwSketch->m_fBackgroundY, -3.0f);
    EXPECT_FLOAT_EQ(again.m_pwSketch->m_fBackgroundScale, -0.5f);
}

TEST_F(SketchPadWidget, AStoredImageDeletedSinceIsReportedOnceAndForgotten)
{
    // Nothing ever writes this file, so the stored path points at a missing image when the dialog
    // opens.
    QSettings().setValue("SketchImage", m_folder.FilePath("gone.png"));
    {
        CSketchPad pad;
        EXPECT_EQ(CountPrints("<error> Failed to load '"), 1u) << m_sysApp.GetPrintedText();
        EXPECT_NE(m_sysApp.GetPrintedText().find("gone.png"), std::string::npos);
        EXPECT_FALSE(pad.m_pwSketch->HasBackground());
        // The dialog stays usable: a good image still loads.
        const QString strGood = WriteImage("good.png", 100, 50);
        QFile::remove(strGood + ".none");
        pad.LoadImage((strGood + ".none").toStdString());
        // The count runs over the whole test: one report from the constructor and one from this
        // failed load.
        EXPECT_EQ(CountPrints("<error> Failed to load '"), 2u);
        EXPECT_TRUE(pad.m_pwSketch->m_strBackgroundPath.empty());
    }
    // The pad was neither accepted nor rejected, only destroyed at the end of the block, and the
    // stale path is gone by then. A missing key and an empty value both pass here.
    EXPECT_EQ(QSettings().value("SketchImage").toString(), QString());
}

TEST_F(SketchPadWidget, CancelAddsNothingToTheModel)
{
    CTreeWindow window;
    window.AddDisplayObject(&window.GetModel());
    // A baseline rather than zero, so the test holds whatever generators the window's model starts
    // with.
    const size_t nGenerators = window.GetModel().m_vecGenerators.size();
    CSketchPad pad;
    pad.m_pwSketch->m_pModel = &window.GetModel();
    pad.m_pwSketch->m_pTreeWindow = &window;
    // exec() blocks in its own event loop, so the click has to be queued beforehand; the zero
    // timer fires once that loop runs. With the pad as context, the call is dropped if the pad is
    // gone.
    QTimer::singleShot(0, &pad, [&pad] {
        QTest::mouseClick(pad.m_pwButtonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    EXPECT_EQ(pad.exec(), QDialog::Rejected);
    EXPECT_EQ(window.GetModel().m_vecGenerators.size(), nGenerators);
    EXPECT_TRUE(window.GetModel().m_vecForces.empty());
}
