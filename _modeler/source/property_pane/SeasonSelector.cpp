#include "property_pane/SeasonSelector.h"

CSeasonSelector::CSeasonSelector(QWidget* pParent) : QWidget(pParent, Qt::Popup)
{
    setObjectName("SeasonSelector");
}

void CSeasonSelector::ShowAt(const QPoint& ptGlobal)
{
    move(ptGlobal);
    show();
    raise();
}
