#include "tool_dialogs/TimelineForm.h"

#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/SvgIconEngine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
// A transport button: an icon of 16 x 16 and no text.
QPushButton* IconButton(QWidget* pParent, const char* szName, const char* szIcon, const QString& strToolTip)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(szName);
    pButton->setIcon(MakeSvgIcon(szIcon));
    pButton->setIconSize(QSize(16, 16));
    pButton->setToolTip(strToolTip);
    return pButton;
}

QLabel* RightLabel(QWidget* pParent, const char* szName, const QString& strText)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setObjectName(szName);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pLabel;
}

QGroupBox* CheckableGroup(QWidget* pParent, const char* szName, const QString& strTitle)
{
    auto* pGroup = new QGroupBox(strTitle, pParent);
    pGroup->setObjectName(szName);
    pGroup->setCheckable(true);
    pGroup->setChecked(false);
    return pGroup;
}
} // namespace

void STimelineForm::Setup(QWidget* pTimeline)
{
    pTimeline->setObjectName("Timeline");
    pTimeline->resize(1238, 86);
    auto* pOuter = new QVBoxLayout(pTimeline);
    pOuter->setContentsMargins(4, 4, 4, 4);

    auto* pFirstRow = new QHBoxLayout();
    m_pwStop = IconButton(pTimeline, "m_pwStop", "stop", "<html><head/><body><p>Stop</p></body></html>");
    m_pwPlay = IconButton(pTimeline, "m_pwPlay", "play", "<html><head/><body><p>Play</p></body></html>");
    m_pwTimeSlider = new CClickSlider(Qt::Horizontal, pTimeline);
    m_pwTimeSlider->setObjectName("m_pwTimeSlider");
    m_pwTimeSlider->setMaximum(100000);
    m_pwTimeSlider->setPageStep(100);
    m_pwTimeSlider->setTickPosition(QSlider::NoTicks);
    m_pwTimeSlider->setTickInterval(150);
    m_pwTimeSlider->setToolTip("<html><head/><body><p>Timeline</p></body></html>");
    const QString strEndTip("<html><head/><body><p>The last frame of the animation</p></body></html>");
    m_pwEndLabel = RightLabel(pTimeline, "m_pwEndLabel", "End");
    m_pwEndLabel->setToolTip(strEndTip);
    m_pwEndFrame = new CDoubleSpinBox(pTimeline);
    m_pwEndFrame->setObjectName("m_pwEndFrame");
    m_pwEndFrame->setDecimals(4);
    m_pwEndFrame->setRange(0.0, 100000000.0);
    m_pwEndFrame->setToolTip(strEndTip);
    m_pwLoop = IconButton(pTimeline, "m_pwLoop", "repeat", "Loop the animation");
    m_pwLoop->setCheckable(true);
    pFirstRow->addWidget(m_pwStop);
    pFirstRow->addWidget(m_pwPlay);
    pFirstRow->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    pFirstRow->addWidget(m_pwTimeSlider, 1);
    pFirstRow->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    pFirstRow->addWidget(m_pwEndLabel);
    pFirstRow->addWidget(m_pwEndFrame);
    pFirstRow->addWidget(m_pwLoop);
    pOuter->addLayout(pFirstRow);

    auto* pSecondRow = new QHBoxLayout();
    pSecondRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pSecondRow->setStretch(0, 5);

    groupBox_2 = new QGroupBox("Current", pTimeline);
    groupBox_2->setObjectName("groupBox_2");
    auto* pCurrent = new QHBoxLayout(groupBox_2);
    pCurrent->setContentsMargins(5, 0, 5, 0);
    m_pwRewind = IconButton(groupBox_2, "m_pwRewind", "skip-back", "Rewind to beginning");
    m_pwStepBack = IconButton(groupBox_2, "m_pwStepBack", "rewind", "Step back one frame");
    m_pwFrameBox = new QLineEdit(groupBox_2);
    m_pwFrameBox->setObjectName("m_pwFrameBox");
    m_pwFrameBox->setToolTip("<html><head/><body><p>Current frame</p></body></html>");
    m_pwStepForward = IconButton(groupBox_2, "m_pwStepForward", "fast-forward", "Step forward one frame");
    m_pwFastForward = IconButton(groupBox_2, "m_pwFastForward", "skip-forward", "Fast forward to end");
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pwRewind), static_cast<QWidget*>(m_pwStepBack),
                             static_cast<QWidget*>(m_pwFrameBox), static_cast<QWidget*>(m_pwStepForward),
                             static_cast<QWidget*>(m_pwFastForward)})
        pCurrent->addWidget(pWidget);
    pSecondRow->addWidget(groupBox_2);

    groupBox = new QGroupBox("Playback", pTimeline);
    groupBox->setObjectName("groupBox");
    auto* pPlayback = new QGridLayout(groupBox);
    label_3 = new QLabel("FPS", groupBox);
    label_3->setObjectName("label_3");
    m_pPlaybackFPS = new CNoWheelComboBox(groupBox);
    m_pPlaybackFPS->setObjectName("m_pPlaybackFPS");
    m_pPlaybackFPS->setEditable(true);
    m_pPlaybackFPS->setInsertPolicy(QComboBox::NoInsert);
    m_pPlaybackFPS->setMaxVisibleItems(100);
    m_pPlaybackFPS->addItems({"all frames", "15", "24", "25", "30", "48", "50", "60", "120"});
    pPlayback->addWidget(label_3, 0, 0);
    pPlayback->addWidget(m_pPlaybackFPS, 0, 1);
    pSecondRow->addWidget(groupBox, 1);

    m_pwWind = CheckableGroup(pTimeline, "m_pwWind", "Wind");
    auto* pWind = new QGridLayout(m_pwWind);
    label_2 = new QLabel("Strength", m_pwWind);
    label_2->setObjectName("label_2");
    m_pwWindCurve = new CSplineButton(m_pwWind);
    m_pwWindCurve->setObjectName("m_pwWindCurve");
    m_pwWindCurve->setEnabled(false);
    pWind->addWidget(label_2, 0, 0);
    pWind->addWidget(m_pwWindCurve, 0, 1);
    pSecondRow->addWidget(m_pwWind, 1);

    m_pwGrowth = CheckableGroup(pTimeline, "m_pwGrowth", "Growth");
    auto* pGrowth = new QGridLayout(m_pwGrowth);
    const QString strSpeedTip("<html><head/><body><p>Control how fast the tree grows globally with this value.  "
                              "Each generator/node has a property to scale this value locally within the "
                              "model.</p></body></html>");
    m_pwBranchRateLabel = RightLabel(m_pwGrowth, "m_pwBranchRateLabel", "Speed");
    m_pwBranchRateLabel->setToolTip(strSpeedTip);
    m_pwBranchRate = new CDoubleSpinBox(m_pwGrowth);
    m_pwBranchRate->setObjectName("m_pwBranchRate");
    m_pwBranchRate->setEnabled(false);
    m_pwBranchRate->setDecimals(4);
    m_pwBranchRate->setRange(0.0, 10000000.0);
    m_pwBranchRate->setSingleStep(0.1);
    m_pwBranchRate->setToolTip(strSpeedTip);
    m_pwGrowthCurve = new CSplineButton(m_pwGrowth);
    m_pwGrowthCurve->setObjectName("m_pwGrowthCurve");
    m_pwGrowthCurve->setEnabled(false);
    m_pwGrowthCurve->setToolTip("<html><head/><body><p>Use this curve to control the overall timing of the growth "
                                "animation</p></body></html>");
    m_pwGrowthWizard = new QPushButton("Wizard...", m_pwGrowth);
    m_pwGrowthWizard->setObjectName("m_pwGrowthWizard");
    m_pwGrowthWizard->setEnabled(false);
    m_pwGrowthWizard->setToolTip(
        "<html><head/><body><p>Some modeling features do not work or may behave erratically during growth "
        "animations.  Use this feature to see a list of the values and automatically set them to values suitable "
        "for growth.</p><p><br/></p><p><span style=\" font-weight:600;\">Note:</span> It is a good practice to edit "
        "the model with growth enabled when you know you will need to export a growth sequence.</p></body></html>");
    pGrowth->addWidget(m_pwBranchRateLabel, 0, 0);
    pGrowth->addWidget(m_pwBranchRate, 0, 1);
    pGrowth->addWidget(m_pwGrowthCurve, 0, 2);
    pGrowth->addWidget(m_pwGrowthWizard, 0, 3);
    pSecondRow->addWidget(m_pwGrowth, 1);

    m_pwAnimateForces = CheckableGroup(pTimeline, "m_pwAnimateForces", "Forces (temporarily disabled)");
    auto* pForces = new QGridLayout(m_pwAnimateForces);
    label = new QLabel("Smoothing", m_pwAnimateForces);
    label->setObjectName("label");
    m_pwForceSmoothing = new QComboBox(m_pwAnimateForces);
    m_pwForceSmoothing->setObjectName("m_pwForceSmoothing");
    m_pwForceSmoothing->addItems({"Off", "Low", "Medium", "High", "Very high"});
    pForces->addWidget(label, 0, 0);
    pForces->addWidget(m_pwForceSmoothing, 0, 1);
    pSecondRow->addWidget(m_pwAnimateForces, 1);

    pSecondRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pSecondRow->setStretch(pSecondRow->count() - 1, 5);
    pOuter->addLayout(pSecondRow);
    pOuter->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}
