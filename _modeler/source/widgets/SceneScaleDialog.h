#pragma once
// CSceneScaleDialog: the factor by which the main window scales a whole scene, asked either as a conversion from
// one unit to another (the export's seven units) or as an arbitrary factor. OK takes the factor; Cancel
// changes nothing.
#include <QDialog>

#include <functional>

class QComboBox;
class QDoubleSpinBox;

class CSceneScaleDialog : public QDialog
{
        Q_OBJECT

    public:
        enum class EMode
        {
            eUnitConversion,
            eArbitrary,
        };
        explicit CSceneScaleDialog(EMode eMode, QWidget* pParent = nullptr);

        // The factor of the current choice: the metres of the source unit over those of the target unit, or
        // the factor typed.
        double GetFactor() const;
        // The factor that takes lengths in the unit at table index nFrom (from 0, "Kilometer" ... "Inch") to
        // the unit at nTo.
        static double UnitConversionFactor(int nFrom, int nTo);

        // Shows the dialog modally: true with the factor when OK was pressed with a usable (finite, positive)
        // factor. Tests answer it through the hook, which receives the dialog before it would be shown and
        // says whether it was accepted.
        static bool AskFactor(EMode eMode, QWidget* pParent, double& dFactor);
        using AnswerHook = std::function<bool(CSceneScaleDialog& dialog)>;
        static void SetAnswerHook(AnswerHook hook);

        QComboBox* m_pFromUnit = nullptr;
        QComboBox* m_pToUnit = nullptr;
        QDoubleSpinBox* m_pFactor = nullptr;

    private:
        EMode m_eMode;
        static AnswerHook ms_hookAnswer;
};
