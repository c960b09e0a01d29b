#pragma once
// Menu entries that name an object of the model carry its address as their data. The object may go while the
// menu is open (an undo, a delete from another pane), so a chosen entry is resolved against the model's current
// list before anything is done with it; an address no longer listed stands for nothing.
#include <QAction>
#include <QObject>
#include <QVariant>

#include <cstdint>
#include <vector>

// The entry data naming an object; 0 for none.
inline QVariant MenuObjectData(const void* pObject)
{
    return QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<quintptr>(pObject)));
}

// The address carried by the entry that sent a command, at full pointer width; false when the sender is no entry.
inline bool ReadMenuObjectAddress(const QObject* pSender, quintptr& uAddress)
{
    const auto* pAction = qobject_cast<const QAction*>(pSender);
    if (pAction == nullptr)
        return false;
    uAddress = static_cast<quintptr>(pAction->data().toULongLong());
    return true;
}

// The listed object at the address; null when none of the list is there any more.
template <typename T> T* FindListedObject(const std::vector<T*>& vecObjects, quintptr uAddress)
{
    if (uAddress == 0)
        return nullptr;
    for (T* pObject : vecObjects)
        if (pObject != nullptr && reinterpret_cast<quintptr>(pObject) == uAddress)
            return pObject;
    return nullptr;
}
