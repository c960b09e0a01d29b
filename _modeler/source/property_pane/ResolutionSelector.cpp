#include "property_pane/ResolutionSelector.h"

CResolutionSelector::CResolutionSelector(QWidget* pParent) : QWidget(pParent, Qt::Popup)
{
    setObjectName("ResolutionSelector");
}
