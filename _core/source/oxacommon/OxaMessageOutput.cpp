#include "OxaMessageOutput.h"

#include "OxaFormat.h"
#include "OxaSysApp.h"

#include <cstdarg>
#include <cstdio>

void OxaSysApp::Print(const char* szFormat, ...)
{
    if (szFormat == nullptr)
        return;

    // Formatted in the caller's thread, without a length limit; PrintToConsole serialises.
    va_list args;
    va_start(args, szFormat);
    std::string strText = FormatStringV(szFormat, args);
    va_end(args);
    PrintToConsole(strText);
}

void PrintConsoleError(const char* szFormat, ...)
{
    char szBuffer[2048] = {};
    if (szFormat != nullptr)
    {
        va_list args;
        va_start(args, szFormat);
        vsnprintf(szBuffer, 2047, szFormat, args); // at most 2046 characters survive
        va_end(args);
    }
    fprintf(stderr, "[Grovanith Error]: %s\n", szBuffer);
}
