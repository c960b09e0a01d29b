#pragma once
// OxaBase: root of the framework's objects: an owned name and the notifications every object shares.
// Objects are not copyable as such; property values have their own assignment (OxaProperty).
#include <string>
#include <string_view>

class OxaBase
{
    public:
        OxaBase();
        virtual ~OxaBase();
        OxaBase(const OxaBase&) = delete;
        OxaBase& operator=(const OxaBase&) = delete;

        // A copy of the name; an unnamed object answers "undefined". Subclasses may compute it, so
        // callers always ask through this operation.
        virtual std::string GetName() const;
        // Whether GetName would answer this text, without copying the name: lookups by name walk long property
        // lists. A subclass that computes its name answers this from the same computation.
        virtual bool HasName(std::string_view strName) const;
        // Stores a copy of the text up to its first NUL; an empty text leaves the object unnamed.
        // The base always answers true; properties refuse a name taken in their container.
        virtual bool SetName(const std::string& strName);
        // Lets go of what the object owns before it is destroyed or reset; the base does nothing.
        virtual void Release() {}
        // The given object is about to be destroyed.
        virtual void OnObjectDeleted(OxaBase* pObject) {}
        // The set of selected objects has changed.
        virtual void RefreshFromSelection() {}

    private:
        char* m_szName = nullptr; // owned; null while unnamed
};
