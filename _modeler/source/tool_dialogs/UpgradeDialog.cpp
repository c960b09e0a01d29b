/*
 * Builds the modal question asked before generators are upgraded and keeps it tall enough for its
 * texts. The constructor creates the groups from top to bottom, sets the starting choices and ties
 * the two bottom buttons to accept and reject. Nothing is upgraded here: the caller reads the
 * check boxes and the combo box through the public members once the dialog has been accepted. On
 * showing, the height is worked out again, because the two rich texts wrap and their height
 * depends on the final width.
 */
#include "tool_dialogs/UpgradeDialog.h"

#include "widgets/SvgIconEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Rich text for a word-wrapped label; the paragraphs have no fixed height, which is why showEvent
// measures the layout.
const char* const c_szUpgradeWarning =
    "<html><head/><body><p>Selected generators will be replaced with their equivalent, newer versions.</p><p>This "
    "action will provide access to new features and faster computing, but will change your model!</p><p>You will "
    "lose node edits and the upgraded generators will be randomized.</p></body></html>";
const char* const c_szUpgradeBestPractices =
    "<html><head/><body><p>Upgrading generators is the first step. Here are some things to look for when you tune "
    "the result:</p><ul><li>Check for high variance values on properties like radius and length</li><li>Generators "
    "cannot inherit materials from different generator types. Upgrade all of the generators or reassign materials "
    "as necessary.</li><li>In some cases upgrading is not the best option. For example, it is easier to decorate "
    "trunks using knot or fin generators than to upgrade an old approach.</li><li>Upgrading generators means that "
    "similar properties are copied; however, this does not mean that all of the new generator features are being "
    "used! You will certainly want to edit the generator after the conversion for the best results.</li></ul>"
    "</body></html>";

// One row of the spine group: the text in a label, the check box without text beside it, switched on.
QCheckBox* AddUpgradeOption(QGridLayout* pGrid, int nRow, const char* szLabelName, const char* szText,
                            const char* szBoxName)
{
    // The grid must already be installed on its group box, because parentWidget() supplies the
    // parent that owns both new widgets. Only the check box is returned; the label can be reached
    // later through its object name.
    auto* pLabel = new QLabel(szText, pGrid->parentWidget());
    pLabel->setObjectName(szLabelName);
    auto* pBox = new QCheckBox(pGrid->parentWidget());
    pBox->setObjectName(szBoxName);
    pBox->setChecked(true);
    pGrid->addWidget(pLabel, nRow, 0);
    pGrid->addWidget(pBox, nRow, 1);
    return pBox;
}
} // namespace

// Each widget gets a parent here, so Qt deletes them with the dialog and no destructor is needed
// for them.
UpgradeDialog::UpgradeDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("UpgradeDialog");
    setWindowTitle("Upgrade");
    resize(422, 481);
    auto* pLayout = new QVBoxLayout(this);

    m_pWarning = new QGroupBox(this);
    m_pWarning->setObjectName("m_pWarning");
    auto* pWarningRow = new QHBoxLayout(m_pWarning);
    pWarningRow->setObjectName("horizontalLayout_2");
    m_pWarningIcon = new QPushButton(m_pWarning);
    m_pWarningIcon->setObjectName("m_pWarningIcon");
    // Push buttons in a dialog are auto-default, so Enter would press this icon when it has the
    // focus. Switching that off keeps Enter for "Upgrade now".
    m_pWarningIcon->setAutoDefault(false);
    m_pWarningIcon->setIcon(MakeSvgIcon("warning-fill", QColor("#da9747")));
    auto* pWarningText = new QLabel(c_szUpgradeWarning, m_pWarning);
    pWarningText->setObjectName("label");
    pWarningText->setWordWrap(true);
    pWarningRow->addWidget(m_pWarningIcon);
    // The stretch of 1 gives the text the spare width and leaves the icon at its own size.
    pWarningRow->addWidget(pWarningText, 1);
    pLayout->addWidget(m_pWarning);

    m_pwSpinesGroup = new QGroupBox("Spine generators", this);
    m_pwSpinesGroup->setObjectName("m_pwSpinesGroup");
    auto* pSpines = new QGridLayout(m_pwSpinesGroup);
    pSpines->setObjectName("gridLayout");
    pSpines->setSpacing(4);
    pSpines->setContentsMargins(4, 4, 4, 4);
    m_pwCaps = AddUpgradeOption(pSpines, 0, "label_4", "Create caps", "m_pwCaps");
    m_pwFronds = AddUpgradeOption(pSpines, 1, "label_5", "Create fronds", "m_pwFronds");
    m_pwExtensions = AddUpgradeOption(pSpines, 2, "label_3", "Enable externsions (new feature)", "m_pwExtensions");
    pLayout->addWidget(m_pwSpinesGroup);

    m_pwLeavesGroup = new QGroupBox("Leaf generators", this);
    m_pwLeavesGroup->setObjectName("m_pwLeavesGroup");
    auto* pLeaves = new QGridLayout(m_pwLeavesGroup);
    pLeaves->setObjectName("gridLayout_2");
    auto* pFavor = new QLabel("Favor", m_pwLeavesGroup);
    pFavor->setObjectName("label_6");
    m_pwLeaves = new QComboBox(m_pwLeavesGroup);
    m_pwLeaves->setObjectName("m_pwLeaves");
    m_pwLeaves->addItems({"Faster computing", "Individual control & LOD"});
    // The caller reads the choice by index, so the order of the items above matters. Index 1,
    // "Individual control & LOD", is preselected.
    m_pwLeaves->setCurrentIndex(1);
    pLeaves->addWidget(pFavor, 0, 0);
    pLeaves->addWidget(m_pwLeaves, 0, 1);
    pLayout->addWidget(m_pwLeavesGroup);

    auto* pPractices = new QGroupBox("Best practices", this);
    pPractices->setObjectName("groupBox");
    auto* pPracticesLayout = new QVBoxLayout(pPractices);
    pPracticesLayout->setObjectName("verticalLayout_3");
    auto* pPracticesText = new QLabel(c_szUpgradeBestPractices, pPractices);
    pPracticesText->setObjectName("label_2");
    pPracticesText->setWordWrap(true);
    pPracticesLayout->addWidget(pPracticesText);
    pPracticesLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // This group alone has a stretch, so extra dialog height goes here; the expanding spacer
    // inside keeps the text at the top.
    pLayout->addWidget(pPractices, 1);

    // Created without a parent; addLayout below hands it to the dialog's layout, which then owns
    // it.
    auto* pButtons = new QHBoxLayout();
    pButtons->setObjectName("horizontalLayout");
    pButtons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pwUpgradeNow = new QPushButton("Upgrade now", this);
    m_pwUpgradeNow->setObjectName("m_pwUpgradeNow");
    m_pwUpgradeNow->setDefault(true);
    m_pwCancel = new QPushButton("Cancel", this);
    m_pwCancel->setObjectName("m_pwCancel");
    m_pwCancel->setAutoDefault(false);
    pButtons->addWidget(m_pwUpgradeNow);
    pButtons->addWidget(m_pwCancel);
    pLayout->addLayout(pButtons);

    connect(m_pwUpgradeNow, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pwCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void UpgradeDialog::showEvent(QShowEvent* pEvent)
{
    // The base sets the margins of the title band first; the wrapped labels' heights follow from the width.
    CClickAwayDialog::showEvent(pEvent);
    // Without a layout whose height depends on its width there is nothing to measure, and the size
    // stays as it is.
    if (layout() == nullptr || !layout()->hasHeightForWidth())
        return;
    // Groups the caller has hidden before showing take no part in this height. At a width of 422,
    // a layout that needs 600 makes a dialog of height 481 grow to 600; one that needs 450 leaves
    // it at 481, since the dialog is never shrunk here.
    const int nNeeded = layout()->totalHeightForWidth(width());
    if (nNeeded > height())
        resize(width(), std::max(nNeeded, minimumHeight()));
}
