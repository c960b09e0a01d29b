#pragma once
// CScriptPane: the content of the rules dock, the pane of the model's rule script.
#include <QWidget>

class CScriptPane : public QWidget
{
    public:
        // Named "CScriptPane", which titles its dock.
        explicit CScriptPane(QWidget* pParent) : QWidget(pParent) { setObjectName("CScriptPane"); }
};
