// Render-mode programs: reading the shader files, compiling and linking, the process-wide program table with its
// source time stamps and driver binaries, and the upload of the shared constant block.
#include <GL/glew.h>

#include <GL/glu.h>

#include "oxacommon/OxaMessageOutput.h"
#include "oxacommon/OxaSysApp.h"
#include "render/MapAdjustmentGlsl.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

int32_t g_nConstantBlockLocation = -1;

namespace
{
// Vertex attribute locations follow the order of the render vertex's fields.
const char* const c_aszRenderModeAttributeNames[] = {
    "in_vPosition",         "in_vNormal",        "in_vBinormal",        "in_vTangent",
    "in_vTexCoords",        "in_vLodData",       "in_vBranchWindAlpha", "in_vBranchWindBeta",
    "in_vBranchWindGamma",  "in_vAnchor",        "in_vPickIndex",       "in_vColor"};
const char* const c_aszRenderModeSamplerNames[] = {
    "g_samColorOpacity", "g_samNormalGloss",  "g_samSpecularMetal",   "g_samSubsurface",
    "g_samCustomAO",     "g_samCustom2Height", "g_samShadow",         "g_samNoiseKernel",
    "g_samIBL",          "g_samBlendMaskBottom", "g_samBlendMaskTop"};
// The standard files whose changes make every program out of date, in the order they are compared.
const char* const c_aszRenderModeStandardFiles[] = {"fs.fx", "vs.fx", "math.h", "variables.h"};
// Deeper include chains are taken for a loop that the file names do not show.
constexpr int c_nRenderModeMaxIncludeDepth = 16;

std::string RenderModeTrim(const std::string& strLine)
{
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    size_t nFirst = 0;
    size_t nEnd = strLine.size();
    while (nFirst < nEnd && isBlank(static_cast<unsigned char>(strLine[nFirst])))
        ++nFirst;
    while (nEnd > nFirst && isBlank(static_cast<unsigned char>(strLine[nEnd - 1])))
        --nEnd;
    return strLine.substr(nFirst, nEnd - nFirst);
}

std::string RenderModeUserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString() + "/render_modes/";
}

int RenderModeFailure(bool bShowErrors, const std::string& strMessage, const std::string& strSource)
{
    return bShowErrors ? ShowShaderError(strMessage, strSource) : eRenderModeRetry;
}

// The file's modification time in milliseconds, or the null stamp for a file that does not exist.
long long RenderModeFileTime(const std::string& strPath)
{
    const QFileInfo info(QString::fromStdString(strPath));
    if (!info.exists())
        return SCachedShaderProgram::c_nNoTimeStamp;
    return info.lastModified().toMSecsSinceEpoch();
}

// ": " and the info log of a shader or program object; empty when the log is.
std::string RenderModeInfoLog(GLuint uiObject, bool bProgram)
{
    GLint nLength = 0;
    (bProgram ? glGetProgramiv : glGetShaderiv)(uiObject, GL_INFO_LOG_LENGTH, &nLength);
    if (nLength <= 1)
        return {};
    std::string strLog(static_cast<size_t>(nLength), '\0');
    (bProgram ? glGetProgramInfoLog : glGetShaderInfoLog)(uiObject, nLength, nullptr, strLog.data());
    strLog.resize(std::min(strLog.size(), strLog.find('\0')));
    return strLog.empty() ? std::string() : ": " + strLog;
}

// Deletes a program and the shaders attached to it.
void RenderModeDeleteProgram(GLuint uiProgram)
{
    GLuint auiShaders[10] = {};
    GLsizei nShaders = 0;
    glGetAttachedShaders(uiProgram, 10, &nShaders, auiShaders);
    for (GLsizei i = 0; i < nShaders; ++i)
        glDeleteShader(auiShaders[i]);
    glDeleteProgram(uiProgram);
}

// Keeps the driver's binary of a linked program with the entry.
void RenderModeStoreBinary(GLuint uiProgram, SCachedShaderProgram& entry)
{
    if (!RenderModeProgramBinariesAvailable())
        return;
    GLint nLength = 0;
    glGetProgramiv(uiProgram, GL_PROGRAM_BINARY_LENGTH, &nLength);
    if (nLength <= 0)
        return;
    entry.m_vecBinary.resize(static_cast<size_t>(nLength));
    GLenum eFormat = 0;
    GLsizei nWritten = 0;
    glGetProgramBinary(uiProgram, nLength, &nWritten, &eFormat, entry.m_vecBinary.data());
    entry.m_vecBinary.resize(static_cast<size_t>(std::max<GLsizei>(nWritten, 0)));
    entry.m_uiFormat = eFormat;
    g_bShaderProgramCacheChanged = true;
}

// Links a program from the entry's stored binary; 0 (and the binary dropped) when the driver refuses it.
GLuint RenderModeProgramFromBinary(SCachedShaderProgram& entry)
{
    const GLuint uiProgram = glCreateProgram();
    BindVertexAttributeNames(uiProgram);
    glProgramBinary(uiProgram, entry.m_uiFormat, entry.m_vecBinary.data(), static_cast<GLsizei>(entry.m_vecBinary.size()));
    GLint nLinked = GL_FALSE;
    glGetProgramiv(uiProgram, GL_LINK_STATUS, &nLinked);
    GLint nLocation = -1;
    if (nLinked == GL_TRUE)
    {
        BindSamplerUnits(uiProgram);
        nLocation = glGetUniformLocation(uiProgram, "CB");
    }
    // A refusal is normal after a driver update: the program is compiled again, and its next binary kept.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (nLinked != GL_TRUE || nLocation < 0)
    {
        glDeleteProgram(uiProgram);
        entry.m_vecBinary.clear();
        entry.m_uiFormat = 0;
        return 0;
    }
    entry.m_nCBLocation = nLocation;
    return uiProgram;
}

int PreprocessShaderFileAt(const std::string& strPath, std::string& strOut, bool bShowErrors,
                           std::vector<std::string>& vecOpen)
{
    const std::string strKey = std::filesystem::path(strPath).lexically_normal().string();
    // A file already open further up, or a chain too deep to be anything but a loop, reads like a missing one:
    // following it would never end.
    const bool bLoop = std::find(vecOpen.begin(), vecOpen.end(), strKey) != vecOpen.end() ||
                       static_cast<int>(vecOpen.size()) > c_nRenderModeMaxIncludeDepth;
    std::ifstream file;
    if (!bLoop)
        file.open(strPath);
    if (bLoop || !file)
        return RenderModeFailure(
            bShowErrors, "Failed to read [" + QString::fromStdString(strPath).toLocal8Bit().toStdString() + "]\n", {});
    vecOpen.push_back(strKey);
    const std::string strFolder = std::filesystem::path(strPath).parent_path().string();
    bool bIgnoring = false;
    std::string strLine;
    int nResult = eRenderModeBuilt;
    while (nResult == eRenderModeBuilt && std::getline(file, strLine))
    {
        const std::string strTrimmed = RenderModeTrim(strLine);
        if (strTrimmed.rfind("//", 0) == 0)
        {
            if (strTrimmed.find("<IGNORE_GPU>") != std::string::npos)
                bIgnoring = true;
            else if (strTrimmed.find("<END_IGNORE>") != std::string::npos)
                bIgnoring = false;
            continue;
        }
        if (bIgnoring)
            continue;
        if (strTrimmed.rfind("#include", 0) == 0)
        {
            const size_t nOpen = strTrimmed.find('"', 8);
            const size_t nClose = nOpen == std::string::npos ? nOpen : strTrimmed.find('"', nOpen + 1);
            if (nClose != std::string::npos)
                nResult = PreprocessShaderFileAt(strFolder + "/" + strTrimmed.substr(nOpen + 1, nClose - nOpen - 1),
                                                 strOut, bShowErrors, vecOpen);
            continue;
        }
        strOut += strTrimmed + "\n";
    }
    vecOpen.pop_back();
    return nResult;
}
} // namespace

bool RenderModeProgramBinariesAvailable()
{
    return GLEW_ARB_get_program_binary && glGetProgramBinary != nullptr && glProgramBinary != nullptr;
}

int ShowShaderError(const std::string& strMessage, const std::string& strSource)
{
    if (!g_pSysApp->IsBatchMode())
    {
        const int nAnswer = g_pSysApp->ShowShaderErrorDialog(strMessage, strSource);
        if (nAnswer == eRenderModeRetry || nAnswer == eRenderModeAbort)
            return nAnswer;
    }
    // Batch jobs and applications without the dialog cannot ask: the message goes out as one line and the
    // caller stops instead of building again.
    std::string strLine = strMessage;
    std::replace(strLine.begin(), strLine.end(), '\n', ' ');
    fprintf(stdout, "%s\n", strLine.c_str());
    fflush(stdout);
    return eRenderModeReported;
}

int PreprocessShaderFile(const std::string& strPath, std::string& strOut, bool bShowErrors)
{
    std::vector<std::string> vecOpen;
    return PreprocessShaderFileAt(strPath, strOut, bShowErrors, vecOpen);
}

int LoadShaderSource(const std::string& strPath, std::string& strOut, bool bShowErrors)
{
    std::string strText;
    const int nResult = PreprocessShaderFile(strPath, strText, bShowErrors);
    strOut = std::move(strText);
    return nResult;
}

int CompileShader(uint32_t& uiShader, bool bVertex, const std::string& strText, bool bShowErrors)
{
    uiShader = glCreateShader(bVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const GLchar* pText = strText.c_str();
    glShaderSource(uiShader, 1, &pText, nullptr);
    glCompileShader(uiShader);
    GLint nStatus = GL_FALSE;
    glGetShaderiv(uiShader, GL_COMPILE_STATUS, &nStatus);
    if (nStatus == GL_TRUE)
        return eRenderModeBuilt;
    std::string strMessage = std::string("Failed to compile ") + (bVertex ? "vertex" : "fragment") + " shader";
    if (bShowErrors)
        strMessage += RenderModeInfoLog(uiShader, false);
    glDeleteShader(uiShader);
    uiShader = 0;
    return RenderModeFailure(bShowErrors, strMessage, strText);
}

void BindVertexAttributeNames(uint32_t uiProgram)
{
    for (GLuint n = 0; n < std::size(c_aszRenderModeAttributeNames); ++n)
        glBindAttribLocation(uiProgram, n, c_aszRenderModeAttributeNames[n]);
}

void BindSamplerUnits(uint32_t uiProgram)
{
    glUseProgram(uiProgram);
    for (int nUnit = 0; nUnit < static_cast<int>(std::size(c_aszRenderModeSamplerNames)); ++nUnit)
    {
        const GLint nLocation = glGetUniformLocation(uiProgram, c_aszRenderModeSamplerNames[nUnit]);
        if (nLocation >= 0)
            glUniform1i(nLocation, nUnit);
    }
    glUseProgram(0);
}

int BuildRenderModeProgram(SShaderProgram& program, const std::string& strRenderMode, const std::string& strDefines,
                           bool bShowErrors)
{
    program.m_uiProgram = 0;
    program.m_nCBLocation = -1;
    std::string strFolder = g_pSysApp->GetRenderModesDir();
    std::error_code error;
    if (!std::filesystem::is_regular_file(strFolder + strRenderMode, error))
        strFolder = RenderModeUserFolder();
    SCachedShaderProgram& entry = g_mapShaderProgramCache[strRenderMode + strDefines];

    // A program or binary older than any of its sources is out of date, together with its binary.
    const std::string strShaders = g_pSysApp->GetStandardShadersDir();
    long long nNewest = RenderModeFileTime(strFolder + strRenderMode);
    for (const char* szFile : c_aszRenderModeStandardFiles)
        nNewest = std::max(nNewest, RenderModeFileTime(strShaders + szFile));
    if (entry.m_nTimeStamp < nNewest)
    {
        if (entry.m_uiProgram != 0)
            RenderModeDeleteProgram(entry.m_uiProgram);
        entry.m_uiProgram = 0;
        entry.m_nCBLocation = 0;
        entry.m_nTimeStamp = SCachedShaderProgram::c_nNoTimeStamp;
        entry.m_vecBinary.clear();
        entry.m_uiFormat = 0;
    }
    if (entry.m_uiProgram != 0)
    {
        program.m_uiProgram = entry.m_uiProgram;
        program.m_nCBLocation = entry.m_nCBLocation;
        return eRenderModeBuilt;
    }
    const GLuint uiFromBinary =
        RenderModeProgramBinariesAvailable() && !entry.m_vecBinary.empty() ? RenderModeProgramFromBinary(entry) : 0;
    if (uiFromBinary != 0)
    {
        entry.m_uiProgram = uiFromBinary;
        program.m_uiProgram = uiFromBinary;
        program.m_nCBLocation = entry.m_nCBLocation;
        return eRenderModeBuilt;
    }

    const char* szVendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    std::string strVendor = szVendor != nullptr ? szVendor : "";
    std::transform(strVendor.begin(), strVendor.end(), strVendor.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string strVendorLine = strVendor.find("NVIDIA") != std::string::npos ? "#define NVIDIA\n" : "";

    std::string strVertexSource;
    if (const int nResult = LoadShaderSource(strShaders + "vs.fx", strVertexSource, bShowErrors); nResult != 0)
        return nResult;
    std::string strFragmentSource;
    if (const int nResult = LoadShaderSource(strShaders + "fs.fx", strFragmentSource, bShowErrors); nResult != 0)
        return nResult;
    std::string strModeSource;
    if (const int nResult = LoadShaderSource(strFolder + strRenderMode, strModeSource, bShowErrors); nResult != 0)
        return nResult;
    if (const size_t nMarker = strFragmentSource.find("[[RENDER_MODE]]"); nMarker != std::string::npos)
        strFragmentSource.replace(nMarker, 15, strModeSource);
    InsertMapAdjustment(strFragmentSource);
    const std::string strVertexText = "#version 120\n" + strVendorLine + strDefines + strVertexSource;
    const std::string strFragmentText = "#version 120\n" + strVendorLine + strDefines + strFragmentSource;

    GLuint uiVertex = 0;
    GLuint uiFragment = 0;
    int nResult = CompileShader(uiVertex, true, strVertexText, bShowErrors);
    if (nResult == eRenderModeBuilt)
        nResult = CompileShader(uiFragment, false, strFragmentText, bShowErrors);
    if (nResult == eRenderModeBuilt)
    {
        const GLuint uiProgram = glCreateProgram();
        glAttachShader(uiProgram, uiVertex);
        glAttachShader(uiProgram, uiFragment);
        BindVertexAttributeNames(uiProgram);
        if (RenderModeProgramBinariesAvailable())
            glProgramParameteri(uiProgram, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        glLinkProgram(uiProgram);
        GLint nLinked = GL_FALSE;
        glGetProgramiv(uiProgram, GL_LINK_STATUS, &nLinked);
        if (nLinked == GL_TRUE)
        {
            BindSamplerUnits(uiProgram);
            const GLint nLocation = glGetUniformLocation(uiProgram, "CB");
            if (nLocation == -1)
            {
                nResult = RenderModeFailure(bShowErrors, "Could not find uniform location \"CB\" in linked program.", {});
                glDeleteProgram(uiProgram);
            }
            else
            {
                entry.m_uiProgram = uiProgram;
                entry.m_nCBLocation = nLocation;
                entry.m_nTimeStamp = nNewest;
                RenderModeStoreBinary(uiProgram, entry);
                program.m_uiProgram = uiProgram;
                program.m_nCBLocation = nLocation;
            }
        }
        else
        {
            std::string strMessage = "Failed to link render mode [" + strRenderMode + "]";
            if (bShowErrors)
                strMessage += RenderModeInfoLog(uiProgram, true);
            nResult = RenderModeFailure(bShowErrors, strMessage, {});
            glDeleteProgram(uiProgram);
        }
    }
    // A linked program keeps what it needs of its shaders.
    if (uiVertex != 0)
        glDeleteShader(uiVertex);
    if (uiFragment != 0)
        glDeleteShader(uiFragment);
    return nResult;
}

void DeleteShaderPrograms()
{
    for (auto& [strKey, entry] : g_mapShaderProgramCache)
        if (entry.m_uiProgram != 0)
            RenderModeDeleteProgram(entry.m_uiProgram);
    g_mapShaderProgramCache.clear();
}

void UploadConstantBuffer()
{
    // The shaders read the transforms transposed; the writers keep their own order.
    auto transpose = [](int nRegister) {
        float* pMatrix = &g_aShaderConstantBlock[static_cast<size_t>(nRegister)].x;
        for (int r = 0; r < 4; ++r)
            for (int c = r + 1; c < 4; ++c)
                std::swap(pMatrix[r * 4 + c], pMatrix[c * 4 + r]);
    };
    for (const int nRegister : {0, 12, 8})
        transpose(nRegister);
    glUniform4fv(g_nConstantBlockLocation, c_nShaderConstantRegisters, &g_aShaderConstantBlock[0].x);
    for (const int nRegister : {0, 12, 8})
        transpose(nRegister);
}

void BindShaderProgram(const SShaderProgram& program)
{
    if (program.m_uiProgram == 0)
        return;
    glUseProgram(program.m_uiProgram);
    g_nConstantBlockLocation = program.m_nCBLocation;
    UploadConstantBuffer();
}

uint32_t DrainShaderErrors(const char* szWhere, uint32_t (*pfnGetError)())
{
    // A lost context answers GL_INVALID_OPERATION for ever: the sixth in a row ends the drain.
    const bool bReport = g_pSysApp->IsStateFlagSet();
    auto next = [&]() -> GLenum { return pfnGetError != nullptr ? pfnGetError() : glGetError(); };
    int nInvalidOperations = 0;
    GLenum eFirst = GL_NO_ERROR;
    for (GLenum eError = next(); eError != GL_NO_ERROR; eError = next())
    {
        if (eFirst == GL_NO_ERROR)
            eFirst = eError;
        if (eError == GL_INVALID_OPERATION)
        {
            if (++nInvalidOperations == 6)
            {
                if (bReport)
                    PrintConsoleError("%s - Internal Error, OpenGL context not bound", szWhere);
                return eFirst;
            }
            continue;
        }
        nInvalidOperations = 0;
        if (bReport)
        {
            const GLubyte* pText = gluErrorString(eError);
            PrintConsoleError("%s - OpenGL error: %s (%d)", szWhere,
                              pText != nullptr ? reinterpret_cast<const char*>(pText) : "unknown error",
                              static_cast<int>(eError));
        }
    }
    return eFirst;
}
