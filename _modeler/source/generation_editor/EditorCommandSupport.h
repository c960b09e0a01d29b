#pragma once
// Steps the generation editor's command files share: reading the choice of the menu entry that sent a command,
// and marking the generator graph changed for the model's next update.
#include "model/TreeModel.h"

#include <QAction>
#include <QObject>
#include <QVariant>

// The data of the menu entry that sent a command; false when the sender is no QAction.
inline bool ReadCommandActionData(const QObject* pSender, QVariant& data)
{
    const auto* pAction = qobject_cast<const QAction*>(pSender);
    if (pAction == nullptr)
        return false;
    data = pAction->data();
    return true;
}

// The generator graph changed: at the next update every force is brought up to date and every generator's
// vertex buffers start afresh.
inline void MarkGeneratorGraphChanged(CTreeModel& model)
{
    model.m_bForcesChanged = true;
    model.m_bResetBuffers = true;
}
