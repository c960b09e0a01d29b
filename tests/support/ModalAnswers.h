#pragma once
// Answers a modal dialog a command opens: the command's own event loop runs the answer once the dialog is up.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Runs the action on the next modal dialog of class T once it is open. The wait re-arms a timer instead of running
// an event loop of its own, so that the dialogs it waits for can end theirs; when none opens within the tries, the
// test fails and whatever modal dialog is open is rejected, so the command returns.
template <class T> void WhenModalOpens(std::function<void(T*)> action, int nTries = 300)
{
    QTimer::singleShot(10, [action, nTries]() {
        if (auto* pDialog = qobject_cast<T*>(QApplication::activeModalWidget()))
        {
            action(pDialog);
            return;
        }
        if (nTries > 0)
        {
            WhenModalOpens<T>(action, nTries - 1);
            return;
        }
        ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " opened";
        if (auto* pOther = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            pOther->reject();
    });
}
