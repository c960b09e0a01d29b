#include "property_pane/SeasonSelector.h"

#include "model/TimelineData.h"
#include "model/TreeModel.h"
#include "property_pane/SeasonLabelDialog.h"
#include "property_pane/SeasonLabelSteps.h"
#include "property_pane/Sliders.h"
#include "widgets/KeepWidgetOnScreen.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
QString TrSeasonSelector(const char* szText)
{
    return QCoreApplication::translate("CSeasonSelector", szText);
}
} // namespace

CSeasonSelector::CSeasonSelector(QWidget* pParent) : CClickAwayDialog(pParent), m_pForm(new SSeasonSelectorForm)
{
    SSeasonSelectorForm& f = *m_pForm;
    setObjectName(QStringLiteral("CSeasonSelector"));
    resize(487, 109);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    f.verticalLayout_2 = new QVBoxLayout(this);
    f.verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    f.verticalLayout_2->setSpacing(4);
    f.verticalLayout_2->setContentsMargins(4, 4, 4, 4);
    f.groupBox = new QGroupBox(this);
    f.groupBox->setObjectName(QStringLiteral("groupBox"));
    f.verticalLayout = new QVBoxLayout(f.groupBox);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.verticalLayout->setSpacing(0);
    f.verticalLayout->setContentsMargins(4, 4, 4, 4);

    // The top margin leaves room for the label buttons above the slider.
    f.horizontalLayout = new QHBoxLayout();
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.horizontalLayout->setSpacing(4);
    f.horizontalLayout->setContentsMargins(0, 25, 0, 0);
    f.m_pPrevious = new QToolButton(f.groupBox);
    f.m_pPrevious->setObjectName(QStringLiteral("m_pPrevious"));
    f.horizontalLayout->addWidget(f.m_pPrevious);
    f.m_pwSeasonSlider = new CClickSlider(f.groupBox);
    f.m_pwSeasonSlider->setObjectName(QStringLiteral("m_pwSeasonSlider"));
    f.m_pwSeasonSlider->setMaximum(10000);
    f.m_pwSeasonSlider->setOrientation(Qt::Horizontal);
    f.horizontalLayout->addWidget(f.m_pwSeasonSlider);
    f.m_pNext = new QToolButton(f.groupBox);
    f.m_pNext->setObjectName(QStringLiteral("m_pNext"));
    f.horizontalLayout->addWidget(f.m_pNext);
    f.verticalLayout->addLayout(f.horizontalLayout);

    f.horizontalLayout_2 = new QHBoxLayout();
    f.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    f.horizontalLayout_2->setSpacing(5);
    f.horizontalLayout_2->setContentsMargins(0, 8, 0, 0);
    f.m_pwShowDroppedLeaves = new QCheckBox(f.groupBox);
    f.m_pwShowDroppedLeaves->setObjectName(QStringLiteral("m_pwShowDroppedLeaves"));
    f.horizontalLayout_2->addWidget(f.m_pwShowDroppedLeaves);
    f.horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.m_pEdit = new QPushButton(f.groupBox);
    f.m_pEdit->setObjectName(QStringLiteral("m_pEdit"));
    f.m_pEdit->setAutoDefault(false);
    f.horizontalLayout_2->addWidget(f.m_pEdit);
    f.verticalLayout->addLayout(f.horizontalLayout_2);
    f.verticalLayout->addItem(new QSpacerItem(10, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    f.verticalLayout_2->addWidget(f.groupBox);

    setWindowTitle(TrSeasonSelector("Season Selector"));
    f.m_pPrevious->setText(TrSeasonSelector("<"));
    f.m_pNext->setText(TrSeasonSelector(">"));
    f.m_pwShowDroppedLeaves->setText(TrSeasonSelector("Show dropped leaves"));
    f.m_pEdit->setText(TrSeasonSelector("Edit..."));

    connect(f.m_pwSeasonSlider, SIGNAL(valueChanged(int)), this, SLOT(SlotSliderMoved(int)));
    connect(f.m_pwShowDroppedLeaves, SIGNAL(clicked(bool)), this, SLOT(SlotShowDroppedLeaves(bool)));
    connect(f.m_pEdit, SIGNAL(clicked()), this, SLOT(EditLabels()));
    connect(f.m_pPrevious, SIGNAL(clicked()), this, SLOT(Previous()));
    connect(f.m_pNext, SIGNAL(clicked()), this, SLOT(Next()));

    m_pLabelDialog = new CSeasonLabelDialog(this);
    connect(m_pLabelDialog, SIGNAL(Closed()), this, SLOT(EditClosed()));
}

CSeasonSelector::~CSeasonSelector()
{
    delete m_pLabelDialog;
    m_pLabelDialog = nullptr;
    delete m_pForm;
}

void CSeasonSelector::ShowAt(const QPoint& ptGlobal)
{
    move(ptGlobal);
    KeepWidgetOnScreen(this);
    showNormal();
    raise();
    activateWindow();
    setFocus();
    const CTreeModel* pModel = FindActiveSeasonModel();
    if (pModel == nullptr)
        return;
    // Loading the controls must not write the season back.
    m_bUpdating = true;
    CClickSlider* pSlider = m_pForm->m_pwSeasonSlider;
    pSlider->setValue(SeasonSliderValue(pModel->m_sTimelineData.m_fSeason, pSlider->maximum()));
    m_pForm->m_pwShowDroppedLeaves->setChecked(pModel->m_sTimelineData.m_bSeasonShowDroppedLeaves);
    UpdateLabelButtons();
    m_bUpdating = false;
}

void CSeasonSelector::UpdateLabelButtons()
{
    const CTreeModel* pModel = FindActiveSeasonModel();
    if (pModel == nullptr)
        return;
    const std::vector<SSeasonLabel>& vecLabels = pModel->m_sTimelineData.m_vecSeasonLabels;
    while (m_vecLabelButtons.size() > vecLabels.size())
    {
        delete m_vecLabelButtons.back();
        m_vecLabelButtons.pop_back();
    }
    while (m_vecLabelButtons.size() < vecLabels.size())
    {
        auto* pButton = new QPushButton(m_pForm->groupBox);
        pButton->setObjectName(QStringLiteral("SeasonLabel"));
        connect(pButton, SIGNAL(clicked()), this, SLOT(LabelClick()));
        m_vecLabelButtons.push_back(pButton);
    }
    const QRect rectSlider = m_pForm->m_pwSeasonSlider->geometry();
    const QFontMetrics metrics(font());
    for (size_t i = 0; i < vecLabels.size(); ++i)
    {
        const QString strName = QString::fromUtf8(vecLabels[i].m_strName.c_str());
        QPushButton* pButton = m_vecLabelButtons[i];
        pButton->setText(strName);
        pButton->setGeometry(SeasonLabelButtonRect(vecLabels[i].m_fPosition, metrics.boundingRect(strName).width(),
                                                   metrics.height(), rectSlider.left(), rectSlider.top(),
                                                   rectSlider.right()));
        pButton->show();
        pButton->raise();
    }
}

void CSeasonSelector::SlotSliderMoved(int nValue)
{
    if (m_bUpdating)
        return;
    const float fSeason = static_cast<float>(nValue) / static_cast<float>(m_pForm->m_pwSeasonSlider->maximum());
    ApplySeasonRecord([fSeason](STimelineData& sRecord) { sRecord.m_fSeason = fSeason; });
}

void CSeasonSelector::SlotShowDroppedLeaves(bool bState)
{
    if (m_bUpdating)
        return;
    ApplySeasonRecord([bState](STimelineData& sRecord) { sRecord.m_bSeasonShowDroppedLeaves = bState; });
}

void CSeasonSelector::LabelClick()
{
    const CTreeModel* pModel = FindActiveSeasonModel();
    if (pModel == nullptr)
        return;
    const std::vector<SSeasonLabel>& vecLabels = pModel->m_sTimelineData.m_vecSeasonLabels;
    for (size_t i = 0; i < m_vecLabelButtons.size() && i < vecLabels.size(); ++i)
    {
        if (m_vecLabelButtons[i] != sender())
            continue;
        CClickSlider* pSlider = m_pForm->m_pwSeasonSlider;
        pSlider->setValue(static_cast<int>(static_cast<float>(pSlider->maximum()) * vecLabels[i].m_fPosition));
        return;
    }
}

void CSeasonSelector::EditLabels()
{
    // The label dialog takes the activation: the selector stays open under it.
    m_bCloseOnDeactivate = false;
    const QPoint ptBelow = m_pForm->m_pEdit->mapToGlobal(QPoint(0, m_pForm->m_pEdit->height() - 1));
    m_pLabelDialog->ClearRows();
    if (const CTreeModel* pModel = FindActiveSeasonModel())
        for (const SSeasonLabel& sLabel : pModel->m_sTimelineData.m_vecSeasonLabels)
            m_pLabelDialog->AddLabelRow(QString::fromUtf8(sLabel.m_strName.c_str()), sLabel.m_fPosition, false);
    m_pLabelDialog->move(ptBelow);
    KeepWidgetOnScreen(m_pLabelDialog);
    m_pLabelDialog->showNormal();
    m_pLabelDialog->raise();
    m_pLabelDialog->activateWindow();
    m_pLabelDialog->setFocus();
}

void CSeasonSelector::StepToLabel(bool bNext)
{
    const CTreeModel* pModel = FindActiveSeasonModel();
    if (pModel == nullptr)
        return;
    const STimelineData& sRecord = pModel->m_sTimelineData;
    const int nLabel = FindSeasonLabelStep(sRecord.m_vecSeasonLabels, sRecord.m_fSeason, bNext);
    if (nLabel < 0)
        return;
    CClickSlider* pSlider = m_pForm->m_pwSeasonSlider;
    pSlider->setValue(SeasonSliderValue(sRecord.m_vecSeasonLabels[nLabel].m_fPosition, pSlider->maximum()));
}

void CSeasonSelector::Previous()
{
    StepToLabel(false);
}

void CSeasonSelector::Next()
{
    StepToLabel(true);
}

void CSeasonSelector::EditClosed()
{
    activateWindow();
    setFocus();
    m_bCloseOnDeactivate = true;
    updateGeometry();
    update();
    UpdateLabelButtons();
}

void CSeasonSelector::mousePressEvent(QMouseEvent* pEvent)
{
    const CTreeModel* pModel = FindActiveSeasonModel();
    if (pModel == nullptr)
        return;
    // The slider's geometry in the selector's own coordinates, where the press lands.
    CClickSlider* pSlider = m_pForm->m_pwSeasonSlider;
    const QRect rectSlider(pSlider->mapTo(this, QPoint(0, 0)), pSlider->size());
    const QFontMetrics metrics(font());
    const QPointF ptPress = pEvent->position();
    for (const SSeasonLabel& sLabel : pModel->m_sTimelineData.m_vecSeasonLabels)
    {
        const int nWidth = metrics.boundingRect(QString::fromUtf8(sLabel.m_strName.c_str())).width();
        if (!SeasonLabelHitRect(sLabel.m_fPosition, nWidth, rectSlider.left(), rectSlider.top(), rectSlider.right())
                 .contains(ptPress))
            continue;
        pSlider->setValue(SeasonSliderValue(sLabel.m_fPosition, pSlider->maximum()));
        break;
    }
    CClickAwayDialog::mousePressEvent(pEvent);
}

void CSeasonSelector::resizeEvent(QResizeEvent* pEvent)
{
    CClickAwayDialog::resizeEvent(pEvent);
    UpdateLabelButtons();
}
