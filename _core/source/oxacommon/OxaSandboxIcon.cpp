#include "oxacommon/OxaSandboxIcon.h"
#include "oxacommon/OxaUuidGuid.h"

#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaSysApp.h"

#include <QUuid>
#include <cstdarg>

namespace
{
void PrintObjectMessage(const OxaSandboxIcon& object, const char* szTag, const char* szFormat, va_list args)
{
    std::string strText = szTag + object.GetName();
    if (szFormat != nullptr && szFormat[0] != '\0')
        strText += " - " + FormatStringV(szFormat, args);
    if (strText.back() != '\n')
        strText += '\n';
    strText += "<flush>";
    g_pSysApp->Print("%s", strText.c_str());
}
} // namespace

OxaSandboxIcon::OxaSandboxIcon() = default;

SGuid& OxaSandboxIcon::GetGuid()
{
    // One lock for all objects: objects created by parallel node computation ask from worker threads.
#pragma omp critical(OxaSandboxIcon_GetGuid)
    {
        if (m_guid.IsNull())
        {
            m_guid = GuidFromUuid(g_pSysApp->CreateUuid());
        }
    }
    return m_guid;
}

void OxaSandboxIcon::SetGuid(const SGuid& guid)
{
#pragma omp critical(OxaSandboxIcon_GetGuid)
    m_guid = guid;
}

void OxaSandboxIcon::PrintError(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    PrintObjectMessage(*this, "<error>", szFormat, args);
    va_end(args);
}

void OxaSandboxIcon::PrintWarning(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    PrintObjectMessage(*this, "<warning>", szFormat, args);
    va_end(args);
}
