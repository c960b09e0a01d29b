#pragma once
// OxaSandboxIcon: an object with an identity: a 16-byte identifier created on first request, and
// the object messages "<error>"/"<warning>" + name + " - " + text + "\n<flush>".
#include "oxacommon/OxaBase.h"
#include "oxacommon/OxaGuid.h"

class OxaSandboxIcon : public OxaBase
{
    public:
        OxaSandboxIcon();

        // The object's identifier; when it is still all zero, a new one is asked from the application
        // services first. Thread-safe (one lock shared by all objects). The reference stays valid for
        // the object's life.
        SGuid& GetGuid();
        // Gives the object a stored identifier without creating one first (after a null one the next GetGuid
        // creates a new one). Under the same lock as GetGuid.
        void SetGuid(const SGuid& guid);

        // Print one object message with the name from GetName; '%' in the name or in formatted values
        // is printed literally. An empty or null format prints only the name.
        void PrintError(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
        void PrintWarning(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

    private:
        SGuid m_guid;
};
