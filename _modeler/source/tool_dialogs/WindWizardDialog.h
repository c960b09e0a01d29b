#pragma once
// CWindWizardDialog ("Wind Wizard"): the wind wizard's questions. Which kind of plant the model resembles, whether
// the wizard sets the generators' wind weights and levels, the weather, how the leaves are made, whether they are
// modelled one by one (asked outside the Visual Effects mode), and what each leaf generator stands for. The
// wizard fills the generator rows; OK accepts, Cancel rejects.
#include "widgets/ClickAwayDialog.h"

#include <QString>

class CNoWheelComboBox;
class QCheckBox;
class QComboBox;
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

        QComboBox* m_pwModelCombo;
        QComboBox* m_pwWeightsAndLevels;
        QComboBox* m_pwConditions;
        QComboBox* m_pwLeafDescriptionCombo;
        QLabel* m_pwIndividualLabel;
        QCheckBox* m_pwIndividualLeaves;
        QGroupBox* m_pwLeavesGroup;
        QWidget* m_pGeneratorList;
        QSlider* m_pwFavorSlider; // hidden; not asked

    private:
        QFormLayout* m_pGeneratorLayout;
};
