#include "SeasonSelector.h"

CSeasonSelector::CSeasonSelector(QWidget* pParent) : QWidget(pParent, Qt::Popup)
{
    setObjectName("SeasonSelector");
}
