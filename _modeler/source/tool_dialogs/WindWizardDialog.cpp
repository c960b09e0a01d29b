/*
 * Asks the wind wizard's questions, restores the previous answers and hands the current ones to
 * the wizard. The constructor fills the controls, connects the slots and then reads the settings,
 * in that order, because choosing a model kind also selects a leaf kind. The caller then adds one
 * row for each generator, runs the dialog and collects everything with FillAnswers. Answers travel
 * as combo box indices, both to the settings and to the wizard, so the order of the items in each
 * list is part of the stored format.
 */
#include "tool_dialogs/WindWizardDialog.h"

#include "oxacommon/OxaSysApp.h"
#include "property_pane/SmallInputWidgets.h"
#include "wind/WindWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <array>

namespace
{
// The settings keys, in the order they are written and read. The model kind's key names the combo box as
// "m_p", the others "m_pw": kept so that stored answers of earlier runs still apply.
const char* const c_szModelKey = "WindWizard/m_pModelCombo";
const char* const c_szWeightsKey = "WindWizard/m_pwWeightsAndLevels";
const char* const c_szConditionsKey = "WindWizard/m_pwConditions";
const char* const c_szLeafKindKey = "WindWizard/m_pwLeafDescriptionCombo";
// Stored as the number of the Qt check state, 0 for unchecked and 2 for checked, and cast back to
// it when read; it is not a stored bool.
const char* const c_szIndividualKey = "WindWizard/m_pwIndividualLeaves";
const char* const c_szFavorKey = "WindWizard/m_pwFavorSlider";

// One entry of the model kind combo box; its position in the table below is the index that is
// stored and answered.
struct SModelKind
{
        const char* m_szText;
        const char* m_szPicture; // below the application folder
};
// The order must match c_anLeafKindOfModel and must stay stable: an entry inserted in the middle
// would give stored answers another meaning and shift the leaf kinds.
const std::array<SModelKind, 7> c_aModelKinds = {{
    {"Stately shade tree", "/../app_data/Wind Wizard/shade_tree.png"},
    {"Tall pine tree", "/../app_data/Wind Wizard/tall_pine.png"},
    {"Ornamental, cultivated tree", "/../app_data/Wind Wizard/ornamental.png"},
    {"Palm tree", "/../app_data/Wind Wizard/palm.png"},
    {"Bush", "/../app_data/Wind Wizard/bush.png"},
    {"Grass", "/../app_data/Wind Wizard/grass.png"},
    {"Fern", "/../app_data/Wind Wizard/fern.png"},
}};
// Entry n is the index in the leaf description combo box for model kind n. For example, model 1,
// "Tall pine tree", gives 2, which is "Pine needles" there. Reordering the leaf descriptions means
// changing these numbers too.
constexpr std::array<int, 7> c_anLeafKindOfModel = {0, 2, 0, 3, 0, 0, 3};

// Passing the parent to the constructor installs the form as that widget's layout, so a widget can
// go through here only once.
QFormLayout* MakeFormLayout(QWidget* pParent, const char* szName)
{
    auto* pForm = new QFormLayout(pParent);
    pForm->setObjectName(szName);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pForm->setHorizontalSpacing(4);
    pForm->setVerticalSpacing(4);
    pForm->setContentsMargins(4, 4, 4, 4);
    return pForm;
}

QLabel* MakeLabel(QWidget* pParent, const char* szName, const char* szText)
{
    auto* pLabel = new QLabel(szText, pParent);
    pLabel->setObjectName(szName);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pLabel;
}

// A minimum width of 0 means that none is set and the combo box keeps its natural width.
CNoWheelComboBox* MakeCombo(QWidget* pParent, const char* szName, const QStringList& listItems, int nMinWidth)
{
    auto* pCombo = new CNoWheelComboBox(pParent);
    pCombo->setObjectName(szName);
    pCombo->addItems(listItems);
    if (nMinWidth > 0)
        pCombo->setMinimumWidth(nMinWidth);
    return pCombo;
}

// An icon of the picture file; an empty icon when the file is missing or unreadable.
QIcon ModelPicture(const QString& strPath)
{
    // A file that cannot be loaded gives a null pixmap. The entry then appears with its text
    // alone, so a missing picture does not remove a model kind or shift the indices.
    const QPixmap picture(strPath);
    return picture.isNull() ? QIcon() : QIcon(picture);
}
} // namespace

// Works in numbered steps whose order matters: the combo boxes must hold their items before stored
// indices can be selected, and the model signal must be connected before those indices are
// applied.
CWindWizardDialog::CWindWizardDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("WindWizardDialog");
    setWindowTitle("Wind Wizard");
    resize(526, 656);
    setMinimumHeight(439);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName("verticalLayout");
    pLayout->setContentsMargins(4, 4, 4, 4);

    // General.
    auto* pGeneral = new QGroupBox("General", this);
    pGeneral->setObjectName("groupBox");
    QFormLayout* pForm = MakeFormLayout(pGeneral, "formLayout");
    pForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Left empty here; the entries follow in step 1, once the application folder for the pictures
    // is known.
    m_pwModelCombo = MakeCombo(pGeneral, "m_pwModelCombo", {}, 0);
    m_pwModelCombo->setIconSize(QSize(64, 64));
    pForm->addRow(MakeLabel(pGeneral, "label", "This model most closely resembles a"), m_pwModelCombo);
    m_pwWeightsAndLevels =
        MakeCombo(pGeneral, "m_pwWeightsAndLevels", {"Set them for me", "Do nothing, mine are fine"}, 286);
    pForm->addRow(MakeLabel(pGeneral, "label_2", "Generator wind weights and levels"), m_pwWeightsAndLevels);
    m_pwConditions = MakeCombo(pGeneral, "m_pwConditions",
                               {"Breezy", "Calm, occasional gusts", "Calm, occasional breezes", "Calm", "Stormy",
                                "Do nothing (my conditions are fine)"},
                               286);
    pForm->addRow(MakeLabel(pGeneral, "label_4", "Conditions"), m_pwConditions);
    m_pwFavorLabel = MakeLabel(pGeneral, "m_pwFavorLabel", "Favor");
    auto* pFavorRow = new QHBoxLayout();
    m_pwSpeedLabel = new QLabel("speed", pGeneral);
    m_pwSpeedLabel->setObjectName("m_pwSpeedLabel");
    m_pwFavorSlider = new QSlider(Qt::Horizontal, pGeneral);
    m_pwFavorSlider->setObjectName("m_pwFavorSlider");
    // The slider keeps values within 0 to 3, which also bounds a stored value that lies outside.
    m_pwFavorSlider->setRange(0, 3);
    m_pwFavorSlider->setPageStep(1);
    m_pwFavorSlider->setTickPosition(QSlider::NoTicks);
    m_pwQuality = new QLabel("quality", pGeneral);
    m_pwQuality->setObjectName("m_pwQuality");
    pFavorRow->addWidget(m_pwSpeedLabel);
    pFavorRow->addWidget(m_pwFavorSlider);
    pFavorRow->addWidget(m_pwQuality);
    pForm->addRow(m_pwFavorLabel, pFavorRow);
    pLayout->addWidget(pGeneral);

    // Leaves/Needles.
    m_pwLeavesGroup = new QGroupBox("Leaves/Needles", this);
    m_pwLeavesGroup->setObjectName("m_pwLeavesGroup");
    QFormLayout* pLeaves = MakeFormLayout(m_pwLeavesGroup, "formLayout_2");
    m_pwLeafLikeLabel =
        MakeLabel(m_pwLeavesGroup, "m_pwLeafLikeLabel", "The leaves/fronds of this model are most like");
    m_pwLeafDescriptionCombo =
        MakeCombo(m_pwLeavesGroup, "m_pwLeafDescriptionCombo",
                  {"Small, rustly leaves (e.g., oak leaves)", "Large, floppy leaves (e.g., magnolia leaves)",
                   "Pine needles", "Wide, flat fronds (e.g., banana tree)", "Long, narrow leaves (e.g., coconut palm)"},
                  237);
    pLeaves->addRow(m_pwLeafLikeLabel, m_pwLeafDescriptionCombo);
    m_pwIndividualLabel = MakeLabel(m_pwLeavesGroup, "m_pwIndividualLabel", "Individually modeled leaves/needles");
    m_pwIndividualLeaves = new QCheckBox(m_pwLeavesGroup);
    m_pwIndividualLeaves->setObjectName("m_pwIndividualLeaves");
    pLeaves->addRow(m_pwIndividualLabel, m_pwIndividualLeaves);
    pLeaves->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* pLine = new QFrame(m_pwLeavesGroup);
    pLine->setObjectName("line");
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pLeaves->addRow(pLine);
    pLeaves->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* pAsk = new QLabel("Please identify what each of the following leaf generators represent:", m_pwLeavesGroup);
    pAsk->setObjectName("label_3");
    pAsk->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pLeaves->addRow(pAsk);
    auto* pScroll = new QScrollArea(m_pwLeavesGroup);
    pScroll->setObjectName("scrollArea");
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list widget follows the width of the scroll area, which suits the horizontal scroll bar
    // being switched off above.
    pScroll->setWidgetResizable(true);
    // Created without a parent because setWidget passes it to the scroll area, which owns it from
    // then on.
    m_pGeneratorList = new QWidget();
    m_pGeneratorList->setObjectName("m_pGeneratorList");
    pScroll->setWidget(m_pGeneratorList);
    pLeaves->addRow(pScroll);
    pLayout->addWidget(m_pwLeavesGroup);

    // Takes up spare height, so the note and the buttons stay at the bottom.
    pLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Note.
    auto* pNote = new QGroupBox("Note", this);
    pNote->setObjectName("groupBox_2");
    auto* pNoteLayout = new QVBoxLayout(pNote);
    pNoteLayout->setContentsMargins(4, 4, 4, 4);
    auto* pNoteText = new QLabel("The Wind Wizard makes assumptions about the structure of your model and may not "
                                 "always produce the desired result.  Please see the Wind Wizard section of the "
                                 "documentation for information about fine tuning wind behavior.",
                                 pNote);
    pNoteText->setObjectName("label_6");
    pNoteText->setFrameShape(QFrame::NoFrame);
    pNoteText->setWordWrap(true);
    pNoteLayout->addWidget(pNoteText);
    pLayout->addWidget(pNote);

    m_pwButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pwButtonBox->setObjectName("m_pwButtonBox");
    m_pwButtonBox->setCenterButtons(false);
    pLayout->addWidget(m_pwButtonBox);

    // 1. The model kinds with their pictures.
    const QString strAppDir = g_pSysApp != nullptr ? QString::fromStdString(g_pSysApp->GetApplicationDir()) : QString();
    // The first entry added becomes the current one, and the combo box signals that change. The
    // slot is not connected yet, but the leaf combo box already stands at 0, the leaf kind of
    // model 0, so the two agree from the start.
    for (const SModelKind& sKind : c_aModelKinds)
        m_pwModelCombo->addItem(ModelPicture(strAppDir + sKind.m_szPicture), sKind.m_szText);

    // 2. Connected before the stored answers are read, so that a stored model kind selects its leaf kind.
    connect(m_pwButtonBox, &QDialogButtonBox::accepted, this, &CWindWizardDialog::SlotAccepted);
    connect(m_pwButtonBox, &QDialogButtonBox::rejected, this, &CWindWizardDialog::SlotRejected);
    // Also fires for the setCurrentIndex call below, not just for choices made by the user.
    connect(m_pwModelCombo, &QComboBox::currentIndexChanged, this, &CWindWizardDialog::SlotModelChanged);

    // 3, 4. The stored answers, each only when the store holds it; a stored leaf kind, read after the model
    // kind, overrides the one the model kind selected.
    m_pwFavorSlider->setValue(3);
    // The default constructor uses the organisation and application names set for the program;
    // SlotAccepted opens the same store to write.
    const QSettings settings;
    // Selecting the index runs SlotModelChanged at once. A stored model of 1 therefore sets the
    // leaf kind to 2, and a stored leaf kind of 4 read further down then replaces that 2.
    if (settings.contains(c_szModelKey))
        m_pwModelCombo->setCurrentIndex(settings.value(c_szModelKey).toInt());
    if (settings.contains(c_szWeightsKey))
        m_pwWeightsAndLevels->setCurrentIndex(settings.value(c_szWeightsKey).toInt());
    if (settings.contains(c_szConditionsKey))
        m_pwConditions->setCurrentIndex(settings.value(c_szConditionsKey).toInt());
    if (settings.contains(c_szLeafKindKey))
        m_pwLeafDescriptionCombo->setCurrentIndex(settings.value(c_szLeafKindKey).toInt());
    if (settings.contains(c_szIndividualKey))
        m_pwIndividualLeaves->setCheckState(static_cast<Qt::CheckState>(settings.value(c_szIndividualKey).toInt()));
    if (settings.contains(c_szFavorKey))
        m_pwFavorSlider->setValue(settings.value(c_szFavorKey).toInt());

    // 5. The favour is remembered but not asked.
    m_pwFavorSlider->hide();
    m_pwFavorLabel->hide();
    m_pwSpeedLabel->hide();
    m_pwQuality->hide();

    // 6. The caller's rows go into an empty form of their own.
    m_pGeneratorLayout = new QFormLayout(m_pGeneratorList);
    m_pGeneratorLayout->setSpacing(4);
    m_pGeneratorLayout->setVerticalSpacing(4);
    m_pGeneratorLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

int CWindWizardDialog::LeafKindForModel(int nModel)
{
    // The range check is needed because a combo box reports -1 when its selection is cleared, and
    // that index would otherwise reach the array.
    if (nModel < 0 || nModel >= static_cast<int>(c_anLeafKindOfModel.size()))
        return -1;
    return c_anLeafKindOfModel[static_cast<size_t>(nModel)];
}

// Stores the answers before the dialog closes. The generator rows are not among them: their
// classes reach the wizard through FillAnswers alone and start from the caller's values next time.
void CWindWizardDialog::SlotAccepted()
{
    QSettings settings;
    settings.setValue(c_szModelKey, m_pwModelCombo->currentIndex());
    settings.setValue(c_szWeightsKey, m_pwWeightsAndLevels->currentIndex());
    settings.setValue(c_szConditionsKey, m_pwConditions->currentIndex());
    settings.setValue(c_szLeafKindKey, m_pwLeafDescriptionCombo->currentIndex());
    settings.setValue(c_szIndividualKey, static_cast<int>(m_pwIndividualLeaves->checkState()));
    settings.setValue(c_szFavorKey, m_pwFavorSlider->value());
    setResult(QDialog::Accepted);
    accept();
}

void CWindWizardDialog::SlotRejected()
{
    setResult(QDialog::Rejected);
    reject();
}

// Replaces whatever leaf kind was selected, including one the user picked by hand. A leaf kind
// chosen after the model kind stays until the model kind changes again.
void CWindWizardDialog::SlotModelChanged(int nIndex)
{
    const int nLeafKind = LeafKindForModel(nIndex);
    if (nLeafKind >= 0)
        m_pwLeafDescriptionCombo->setCurrentIndex(nLeafKind);
}

// Changes visibility only. A hidden check box keeps its state, which is still answered by
// FillAnswers and stored on accepting.
void CWindWizardDialog::SetIndividualLeavesShown(bool bShown)
{
    m_pwIndividualLabel->setVisible(bShown);
    m_pwIndividualLeaves->setVisible(bShown);
}

// The order of the calls is the order of the answers: the first row added becomes entry 0 of
// m_vecGeneratorClasses.
void CWindWizardDialog::AddGeneratorRow(const QString& strName, int nClass)
{
    auto* pName = new QLabel(strName, m_pGeneratorList);
    pName->setObjectName("GeneratorName");
    auto* pCombo = new CNoWheelComboBox(m_pGeneratorList);
    pCombo->addItems({"Leaves/Needles", "Fruit", "Flowers", "Stationary object"});
    // A class outside the four items falls back to 0, "Leaves/Needles"; both -1 and 4 end up
    // there. The items must be added first, since the check uses their count.
    pCombo->setCurrentIndex(nClass >= 0 && nClass < pCombo->count() ? nClass : 0);
    m_pGeneratorLayout->addRow(pName, pCombo);
}

// Reads the controls as they are and does not look at whether the dialog was accepted; that check
// belongs to the caller.
void CWindWizardDialog::FillAnswers(SWindWizardAnswers& answers) const
{
    answers.m_nModel = m_pwModelCombo->currentIndex();
    answers.m_nWeightsAndLevels = m_pwWeightsAndLevels->currentIndex();
    answers.m_nConditions = m_pwConditions->currentIndex();
    answers.m_nLeafDescription = m_pwLeafDescriptionCombo->currentIndex();
    answers.m_bIndividualLeaves = m_pwIndividualLeaves->isChecked();
    answers.m_nFavor = m_pwFavorSlider->value();
    // Emptied first so that a reused structure does not keep classes from an earlier call. With no
    // generator rows the list stays empty.
    answers.m_vecGeneratorClasses.clear();
    for (int r = 0; r < m_pGeneratorLayout->rowCount(); ++r)
    {
        QLayoutItem* pItem = m_pGeneratorLayout->itemAt(r, QFormLayout::FieldRole);
        auto* pCombo = pItem != nullptr ? qobject_cast<QComboBox*>(pItem->widget()) : nullptr;
        // Something is pushed for each row, even one without a combo box, so that entry r still
        // belongs to row r; skipping a row would shift all later generators.
        answers.m_vecGeneratorClasses.push_back(pCombo != nullptr ? pCombo->currentIndex() : -1);
    }
}
