#pragma once
// SShaderProgram: what a caller keeps of one render-mode shader program, the GL program name and the location
// of its constant-block uniform "CB". The first record made in a process reads the program-binary cache.
#include <cstdint>
#include <string>

struct SShaderProgram
{
        // An empty record {0, -1}.
        SShaderProgram();

        uint32_t m_uiProgram = 0;   // 0: no program
        int32_t m_nCBLocation = -1; // -1: no "CB" uniform
};

// Render-mode programs: built from the standard shaders "vs.fx" and "fs.fx" of the standard shaders folder with
// the render-mode file's text spliced into the fragment shader, kept per render mode and define block for the
// whole process, bound with the shared constant block "CB". GL context current.
// Results of BuildRenderModeProgram and of the shader reading and compiling helpers.
enum ERenderModeBuild : int
{
    eRenderModeBuilt = 0,
    eRenderModeRetry = 1,    // failed; build again (the user chose Retry) or, unshown, simply failed
    eRenderModeAbort = 2,    // failed; the user chose to quit
    eRenderModeReported = 3, // failed; the error was printed (batch mode, or no dialog to ask)
};

// Builds (or takes from the process-wide table keyed by file name and define block) the program of a render-mode
// file for the defines; the record is valid only after eRenderModeBuilt. Without bShowErrors every failure gives
// eRenderModeRetry and nothing is shown.
int BuildRenderModeProgram(SShaderProgram& program, const std::string& strRenderMode, const std::string& strDefines,
                           bool bShowErrors);
// Reports a failed build: printed as one line in batch mode or when the application has no dialog
// (eRenderModeReported), else the application's dialog answers eRenderModeRetry or eRenderModeAbort.
int ShowShaderError(const std::string& strMessage, const std::string& strSource);
// Reads a shader file into strOut (appended): lines trimmed, comment lines dropped, the lines between comment
// lines holding "<IGNORE_GPU>" and "<END_IGNORE>" left out, and each "#include "name"" replaced by that file,
// read relative to the including file's folder. A file that cannot be opened, includes itself (directly or
// not) or lies more than 16 includes deep fails as "Failed to read [path]".
int PreprocessShaderFile(const std::string& strPath, std::string& strOut, bool bShowErrors);
// PreprocessShaderFile into an empty text that then replaces strOut; the same result.
int LoadShaderSource(const std::string& strPath, std::string& strOut, bool bShowErrors);
// Compiles one shader from the whole text; on failure the shader is deleted, uiShader is 0 and the result is
// eRenderModeRetry or, with bShowErrors, the answer to the error (the info log and the text are shown).
int CompileShader(uint32_t& uiShader, bool bVertex, const std::string& strText, bool bShowErrors);
// The tree vertex's attribute names at locations 0 to 11; before linking.
void BindVertexAttributeNames(uint32_t uiProgram);
// The material, shadow, noise, ambient-image and blend-mask samplers on their fixed units 0 to 10 (names the
// program lacks are skipped); leaves no program in use.
void BindSamplerUnits(uint32_t uiProgram);
// Whether the current context's driver hands out and takes back program binaries (GL_ARB_get_program_binary).
bool RenderModeProgramBinariesAvailable();
// Deletes every program of the process-wide table with its shaders and empties the table (the application's
// close; tests start over with it). The GL context must be current when a program was built.
void DeleteShaderPrograms();

// The "CB" location of the bound program that UploadConstantBuffer sends the block to.
extern int32_t g_nConstantBlockLocation;
// Uploads the shared constant block to the bound program, its three transform matrices transposed.
void UploadConstantBuffer();
// Nothing for program 0; else binds it, makes its "CB" location current and uploads the block.
void BindShaderProgram(const SShaderProgram& program);
// Reads pending GL errors (from pfnGetError instead of glGetError when given) until none is left or the sixth
// GL_INVALID_OPERATION in a row, which means no context is bound. Printed only while the application's state
// flag is set: "<where> - OpenGL error: <text> (<code>)", "<where> - Internal Error, OpenGL context not bound".
// Answers the first code read (GL_NO_ERROR when none was pending).
uint32_t DrainShaderErrors(const char* szWhere, uint32_t (*pfnGetError)() = nullptr);
