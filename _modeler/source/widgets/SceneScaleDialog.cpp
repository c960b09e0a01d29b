#include "widgets/SceneScaleDialog.h"

#include "geometry/TreeGeometry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <cmath>

CSceneScaleDialog::AnswerHook CSceneScaleDialog::ms_hookAnswer;

namespace
{
constexpr int c_nSceneScaleUnitCount = 7;
constexpr int c_nSceneScaleFootIndex = 5;
constexpr int c_nSceneScaleMeterIndex = 1;
} // namespace

CSceneScaleDialog::CSceneScaleDialog(EMode eMode, QWidget* pParent) : QDialog(pParent), m_eMode(eMode)
{
    setObjectName("SceneScaleDialog");
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout;
    pLayout->addLayout(pForm);
    if (eMode == EMode::eUnitConversion)
    {
        setWindowTitle(tr("Scene unit conversion"));
        m_pFromUnit = new QComboBox(this);
        m_pToUnit = new QComboBox(this);
        for (int i = 0; i < c_nSceneScaleUnitCount; ++i)
        {
            m_pFromUnit->addItem(QString::fromUtf8(GetExportUnitName(i + 1)));
            m_pToUnit->addItem(QString::fromUtf8(GetExportUnitName(i + 1)));
        }
        // A scene is in feet unless the user knows better.
        m_pFromUnit->setCurrentIndex(c_nSceneScaleFootIndex);
        m_pToUnit->setCurrentIndex(c_nSceneScaleMeterIndex);
        pForm->addRow(tr("From:"), m_pFromUnit);
        pForm->addRow(tr("To:"), m_pToUnit);
    }
    else
    {
        setWindowTitle(tr("Arbitrary scene scale"));
        m_pFactor = new QDoubleSpinBox(this);
        m_pFactor->setDecimals(4);
        m_pFactor->setRange(0.0001, 10000.0);
        m_pFactor->setValue(1.0);
        pForm->addRow(tr("Scale factor:"), m_pFactor);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

double CSceneScaleDialog::UnitConversionFactor(int nFrom, int nTo)
{
    return GetExportUnitMetres(GetExportUnitName(nFrom + 1)) / GetExportUnitMetres(GetExportUnitName(nTo + 1));
}

double CSceneScaleDialog::GetFactor() const
{
    if (m_eMode == EMode::eUnitConversion)
        return UnitConversionFactor(m_pFromUnit->currentIndex(), m_pToUnit->currentIndex());
    return m_pFactor->value();
}

bool CSceneScaleDialog::AskFactor(EMode eMode, QWidget* pParent, double& dFactor)
{
    CSceneScaleDialog dialog(eMode, pParent);
    const bool bAccepted = ms_hookAnswer ? ms_hookAnswer(dialog) : dialog.exec() == QDialog::Accepted;
    if (!bAccepted)
        return false;
    const double dChosen = dialog.GetFactor();
    if (!std::isfinite(dChosen) || !(dChosen > 0.0))
        return false;
    dFactor = dChosen;
    return true;
}

void CSceneScaleDialog::SetAnswerHook(AnswerHook hook)
{
    ms_hookAnswer = std::move(hook);
}
