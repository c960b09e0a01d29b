#include "property_pane/FreehandWidget.h"

#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

SFreehandPage FreehandPageForTool(int nTool, int nPaintTarget)
{
    switch (nTool)
    {
        case 0:
            return {3, eFreehandBend};
        case 1:
            if (nPaintTarget == 0)
                return {0, eFreehandPaintDisplacement};
            if (nPaintTarget == 1)
                return {1, eFreehandPaintVertices};
            if (nPaintTarget == 2)
                return {2, eFreehandPaintVertexColors};
            return {};
        case 2:
            return {5, eFreehandVertexEdit};
        case 3:
            return {4, eFreehandHandDraw};
        case 4:
            return {6, eFreehandClickPlacement};
        case 5:
            return {7, eFreehandTrim};
        default:
            return {};
    }
}

namespace
{
QToolButton* MakeFreehandModeButton(QWidget* pParent, const QString& strName, const QString& strText)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(strName);
    pButton->setText(strText);
    pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    pButton->setCheckable(true);
    pButton->setAutoExclusive(false);
    pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return pButton;
}

QGroupBox* MakeFreehandButtonGroup(QWidget* pParent, const QString& strTitle, std::initializer_list<QToolButton*> buttons)
{
    auto* pGroup = new QGroupBox(strTitle, pParent);
    auto* pGrid = new QGridLayout(pGroup);
    int nRow = 0;
    for (QToolButton* pButton : buttons)
    {
        pButton->setParent(pGroup);
        pGrid->addWidget(pButton, nRow++, 0);
    }
    return pGroup;
}
} // namespace

CFreehandWidget::CFreehandWidget(QWidget* pParent) : QWidget(pParent)
{
    setWindowTitle(QStringLiteral("Form"));
    m_pBend = MakeFreehandModeButton(this, QStringLiteral("m_pBend"), QStringLiteral("Bend"));
    m_pPaintDisplacement = MakeFreehandModeButton(this, QStringLiteral("m_pPaintDisplacement"), QStringLiteral("Displacement"));
    m_pTrimMode = MakeFreehandModeButton(this, QStringLiteral("m_pTrimMode"), QStringLiteral("Trim"));
    m_pHandDraw = MakeFreehandModeButton(this, QStringLiteral("m_pHandDraw"), QStringLiteral("Hand Draw"));
    m_pClickPlacement = MakeFreehandModeButton(this, QStringLiteral("m_pClickPlacement"), QStringLiteral("Click Place"));
    m_pVertexEdit = MakeFreehandModeButton(this, QStringLiteral("m_pVertexEdit"), QStringLiteral("Edit"));
    m_pPaintVertices = MakeFreehandModeButton(this, QStringLiteral("m_pPaintVertices"), QStringLiteral("Features"));
    m_pPaintVertexColors = MakeFreehandModeButton(this, QStringLiteral("m_pPaintVertexColors"), QStringLiteral("Colors"));

    auto* pLayout = new QHBoxLayout(this);
    auto* pLeft = new QVBoxLayout();
    pLeft->addWidget(MakeFreehandButtonGroup(this, QStringLiteral("Edit"), {m_pBend, m_pPaintDisplacement, m_pTrimMode}));
    pLeft->addWidget(MakeFreehandButtonGroup(this, QStringLiteral("Create"), {m_pHandDraw, m_pClickPlacement}));
    pLeft->addWidget(
        MakeFreehandButtonGroup(this, QStringLiteral("Vertex"), {m_pVertexEdit, m_pPaintVertices, m_pPaintVertexColors}));
    pLeft->addStretch(1);
    pLayout->addLayout(pLeft);

    auto* pRight = new QVBoxLayout();
    m_pwModeMessage = new QLabel(this);
    m_pwModeMessage->setObjectName(QStringLiteral("m_pwModeMessage"));
    m_pwModeMessage->setAlignment(Qt::AlignCenter);
    m_pwModeMessage->setWordWrap(true);
    pRight->addWidget(m_pwModeMessage);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("m_pStack"));
    for (const char* szPage : {"PaintDisplacement", "PaintVertices", "PaintVertexColors", "Bend", "HandDraw",
                               "VertexEdit", "ClickPlacement", "Trim"})
    {
        auto* pPage = new QWidget(m_pStack);
        pPage->setObjectName(QString::fromLatin1(szPage));
        m_pStack->addWidget(pPage);
    }
    pRight->addWidget(m_pStack, 1);
    pLayout->addLayout(pRight, 1);

    m_pPaintDisplacement->setChecked(true);
    m_pStack->setCurrentIndex(0);
    for (int i = 0; i < eFreehandButtonCount; ++i)
        connect(GetModeButton(i), SIGNAL(clicked()), this, SLOT(SlotModeButton()));
}

void CFreehandWidget::SlotModeButton()
{
    if (m_bUpdating)
        return;
    int nButton = -1;
    for (int i = 0; i < eFreehandButtonCount; ++i)
        if (sender() == GetModeButton(i))
            nButton = i;
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    CNodeManipulator* pManipulator = pDisplay != nullptr ? pDisplay->GetNodeManipulator() : nullptr;
    if (pManipulator == nullptr || nButton < 0)
        return;
    pManipulator->ChooseFreehandButton(nButton);
    g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RequestRedrawAll();
}

QToolButton* CFreehandWidget::GetModeButton(int nButton) const
{
    QToolButton* const apButtons[eFreehandButtonCount] = {m_pBend,          m_pPaintDisplacement, m_pTrimMode,
                                                          m_pHandDraw,      m_pClickPlacement,    m_pVertexEdit,
                                                          m_pPaintVertices, m_pPaintVertexColors};
    return nButton >= 0 && nButton < eFreehandButtonCount ? apButtons[nButton] : nullptr;
}

void CFreehandWidget::UpdateGUI()
{
}
