#pragma once
// CWindWizardDialog ("Wind Wizard"): the wind wizard's questions. Which kind of plant the model resembles (with a
// picture of each), whether the wizard sets the generators' wind weights and levels, the weather, how the leaves
// are made, whether they are modelled one by one (asked outside the Visual Effects mode), and what each leaf
// generator stands for. The dialog changes nothing in the model: it remembers the answers under "WindWizard/" in
// the settings store when accepted and starts from them the next time. The wizard fills the generator rows and
// reads the answers after OK; Cancel, Escape and closing write nothing.
#include "widgets/ClickAwayDialog.h"

#include <QString>

class CNoWheelComboBox;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QSlider;
class QWidget;
struct SWindWizardAnswers;

class CWindWizardDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CWindWizardDialog(QWidget* pParent = nullptr);

        // Shows or hides the "Individually modeled leaves/needles" row.
        void SetIndividualLeavesShown(bool bShown);
        // One row of the generator list: the generator's name and its classification combo box ("Leaves/Needles",
        // "Fruit", "Flowers", "Stationary object") at nClass.
        void AddGeneratorRow(const QString& strName, int nClass);
        // The answers as the controls hold them; a row without its combo box answers -1.
        void FillAnswers(SWindWizardAnswers& answers) const;

        // The leaf kind that goes with a model kind (0 to 6): pine needles for the pine, the wide flat fronds
        // for the palm and the fern, small leaves for the others; -1 for any other index.
        static int LeafKindForModel(int nModel);

        QComboBox* m_pwModelCombo;
        QComboBox* m_pwWeightsAndLevels;
        QComboBox* m_pwConditions;
        QLabel* m_pwFavorLabel;
        QLabel* m_pwSpeedLabel;
        QSlider* m_pwFavorSlider; // hidden; remembered, not asked
        QLabel* m_pwQuality;
        QGroupBox* m_pwLeavesGroup;
        QLabel* m_pwLeafLikeLabel;
        QComboBox* m_pwLeafDescriptionCombo;
        QLabel* m_pwIndividualLabel;
        QCheckBox* m_pwIndividualLeaves;
        QWidget* m_pGeneratorList;
        QDialogButtonBox* m_pwButtonBox;

    public slots:
        // Writes the six "WindWizard/" keys and accepts.
        void SlotAccepted();
        // Rejects without writing anything.
        void SlotRejected();
        // Selects the leaf kind that goes with the model kind; other indices change nothing.
        void SlotModelChanged(int nIndex);

    private:
        QFormLayout* m_pGeneratorLayout;
};
