#include <GL/glew.h>
#include "oxacommon/OxaMessageOutput.h"

#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaSysApp.h"

#include <GL/glu.h>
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

void PrintForUser(const char* szFormat, ...)
{
    if (szFormat == nullptr || g_pSysApp == nullptr)
        return;
    va_list args;
    va_start(args, szFormat);
    const std::string strText = FormatStringV(szFormat, args);
    va_end(args);
    g_pSysApp->Print("%s", strText.c_str());
    // The batch console writes failures to standard error itself.
    if (!g_pSysApp->IsBatchMode() || IsFailureText(strText))
        return;
    std::fputs(strText.c_str(), stderr);
    std::fflush(stderr);
}

bool IsFailureText(const std::string& strText)
{
    for (const char* szTag : {"<error>", "<grovanith error>", "<alert>", "<fatal>"})
        if (strText.find(szTag) != std::string::npos)
            return true;
    return false;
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

bool ReportOpenGLErrors(const char* szWhere)
{
    // Without a current context glGetError answers nothing meaningful.
    if (!IsGlContextCurrent())
    {
        PrintConsoleError("%s - Internal Error, OpenGL context not bound", szWhere);
        return false;
    }
    bool bClean = true;
    // Each call returns and clears one flag; an implementation may hold several. The count guards against a
    // lost context that keeps answering an error.
    for (int i = 0; i < 32; ++i)
    {
        const GLenum eError = glGetError();
        if (eError == GL_NO_ERROR)
            break;
        const GLubyte* pText = gluErrorString(eError);
        PrintConsoleError("%s - OpenGL error: %s (%d)", szWhere,
                          pText != nullptr ? reinterpret_cast<const char*>(pText) : "unknown error",
                          static_cast<int>(eError));
        bClean = false;
    }
    return bClean;
}
