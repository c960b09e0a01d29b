/*
 * Records tree-buffer draws together with the GL state that shapes their depths, then makes them
 * again and folds the result into a depth array by the per-pixel minimum. The recorder's hook
 * turns down a draw it could not repeat alike, so the replay may rely on a depth test that keeps
 * the nearest fragment. With several contexts, program binaries and shared buffers are prepared on
 * the calling context first, and each context then links, draws, reads back and merges under a
 * mutex. If any step of that fails, the calling context makes all recorded draws again. The
 * recorded pointers refer to the model's own arrays, which must stay alive and unchanged until the
 * replay has ended.
 */
#include <GL/glew.h>

#include "model/VisibilityReplay.h"

#include "model/TreeBuffer.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace
{
// The position in this table is the index into m_abSwitches for both reading and applying, so a
// new switch needs its entry here and a larger c_nSwitches.
constexpr GLenum c_aeVisibilitySwitches[SVisibilityDrawState::c_nSwitches] = {
    GL_CULL_FACE,        GL_ALPHA_TEST,      GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_MULTISAMPLE,
    GL_DEPTH_CLAMP,      GL_POLYGON_SMOOTH,  GL_SAMPLE_COVERAGE,     GL_SAMPLE_ALPHA_TO_ONE};
static_assert(sizeof(c_aeVisibilitySwitches) / sizeof(GLenum) == SVisibilityDrawState::c_nSwitches);

// The zero start gives a defined result when the query fails and writes nothing.
GLint VisibilityInteger(GLenum eName)
{
    GLint n = 0;
    glGetIntegerv(eName, &n);
    return n;
}

// Whether nothing of the fixed state cuts fragments away that the replay would keep, and the depth buffer keeps
// the nearest fragment.
bool VisibilityStateReplayable()
{
    // Apart from the depth test, which the replay turns on itself, none of the states checked here
    // is recorded, so a draw that depends on one could not be repeated.
    if (!glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_SCISSOR_TEST) || glIsEnabled(GL_STENCIL_TEST))
        return false;
    for (GLenum ePlane = GL_CLIP_PLANE0; ePlane <= GL_CLIP_PLANE5; ++ePlane)
        if (glIsEnabled(ePlane))
            return false;
    // Both functions leave the smallest depth in the buffer. They differ only when depths are
    // equal, where the stored value is the same either way.
    const GLint nDepthFunc = VisibilityInteger(GL_DEPTH_FUNC);
    if (nDepthFunc != GL_LESS && nDepthFunc != GL_LEQUAL)
        return false;
    GLint anPolygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, anPolygonMode);
    if (anPolygonMode[0] != GL_FILL || anPolygonMode[1] != GL_FILL)
        return false;
    // The replay sets no depth range, so the draw must have used the default of 0 to 1.
    GLfloat afRange[2] = {};
    glGetFloatv(GL_DEPTH_RANGE, afRange);
    return afRange[0] == 0.0f && afRange[1] == 1.0f;
}

void ReadVisibilityState(SVisibilityDrawState& sState)
{
    for (int i = 0; i < SVisibilityDrawState::c_nSwitches; ++i)
        sState.m_abSwitches[i] = glIsEnabled(c_aeVisibilitySwitches[i]) == GL_TRUE;
    sState.m_nCullFace = VisibilityInteger(GL_CULL_FACE_MODE);
    sState.m_nFrontFace = VisibilityInteger(GL_FRONT_FACE);
    sState.m_nAlphaFunc = VisibilityInteger(GL_ALPHA_TEST_FUNC);
    glGetFloatv(GL_ALPHA_TEST_REF, &sState.m_fAlphaReference);
    sState.m_nDepthFunc = VisibilityInteger(GL_DEPTH_FUNC);
    GLboolean bMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bMask);
    sState.m_bDepthMask = bMask == GL_TRUE;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &sState.m_fOffsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &sState.m_fOffsetUnits);
    // Texture binding queries answer for the active unit, so the loop has to switch units. The
    // unit active before is put back, because the model goes on drawing after the recording.
    const GLint nActive = VisibilityInteger(GL_ACTIVE_TEXTURE);
    for (int nUnit = 0; nUnit < SVisibilityDrawState::c_nTextureUnits; ++nUnit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
        sState.m_auiTextures2D[nUnit] = static_cast<uint32_t>(VisibilityInteger(GL_TEXTURE_BINDING_2D));
        sState.m_auiTexturesCube[nUnit] = static_cast<uint32_t>(VisibilityInteger(GL_TEXTURE_BINDING_CUBE_MAP));
    }
    glActiveTexture(static_cast<GLenum>(nActive));
}

// Sets the full recorded state for each draw instead of the difference from the last one, so draws
// can be skipped or shared out among contexts without changing the others.
void ApplyVisibilityState(const SVisibilityDrawState& sState)
{
    for (int i = 0; i < SVisibilityDrawState::c_nSwitches; ++i)
        (sState.m_abSwitches[i] ? glEnable : glDisable)(c_aeVisibilitySwitches[i]);
    // Not part of the record, since a draw made without the depth test is never taken.
    glEnable(GL_DEPTH_TEST);
    glCullFace(static_cast<GLenum>(sState.m_nCullFace));
    glFrontFace(static_cast<GLenum>(sState.m_nFrontFace));
    glAlphaFunc(static_cast<GLenum>(sState.m_nAlphaFunc), sState.m_fAlphaReference);
    glDepthFunc(static_cast<GLenum>(sState.m_nDepthFunc));
    glDepthMask(sState.m_bDepthMask ? GL_TRUE : GL_FALSE);
    glPolygonOffset(sState.m_fOffsetFactor, sState.m_fOffsetUnits);
    for (int nUnit = 0; nUnit < SVisibilityDrawState::c_nTextureUnits; ++nUnit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
        glBindTexture(GL_TEXTURE_2D, sState.m_auiTextures2D[nUnit]);
        glBindTexture(GL_TEXTURE_CUBE_MAP, sState.m_auiTexturesCube[nUnit]);
    }
    glActiveTexture(GL_TEXTURE0);
}

// A program and the location its constant block starts at.
struct SVisibilityProgram
{
        GLuint m_uiProgram = 0;
        // GL reports a uniform it cannot find as -1, so a negative value marks a program without
        // the block.
        GLint m_nBlock = -1;
};

// A linked program's driver binary, for a context of its own to link the same program from.
struct SVisibilityBinary
{
        GLenum m_eFormat = 0;
        std::vector<uint8_t> m_vecBytes;
};

// Must run where the original programs live, that is on the calling context. The map is keyed by
// the original program name, which the recorded draws keep using to find their program on any
// context.
bool ReadVisibilityBinaries(const std::vector<SVisibilityDraw>& vecDraws,
                            std::map<uint32_t, SVisibilityBinary>& mapBinaries)
{
    if (!RenderModeProgramBinariesAvailable())
        return false;
    for (const SVisibilityDraw& sDraw : vecDraws)
    {
        if (mapBinaries.count(sDraw.m_uiProgram) != 0)
            continue;
        SVisibilityBinary& sBinary = mapBinaries[sDraw.m_uiProgram];
        GLint nLength = 0;
        glGetProgramiv(sDraw.m_uiProgram, GL_PROGRAM_BINARY_LENGTH, &nLength);
        sBinary.m_vecBytes.resize(static_cast<size_t>(std::max(nLength, 0)));
        GLsizei nWritten = 0;
        glGetProgramBinary(sDraw.m_uiProgram, nLength, &nWritten, &sBinary.m_eFormat, sBinary.m_vecBytes.data());
        // Nothing written means the driver gave no binary; the caller then falls back to drawing
        // on its own context.
        if (nWritten <= 0)
            return false;
        // Loading takes the exact size, so the buffer is cut to the bytes written.
        sBinary.m_vecBytes.resize(static_cast<size_t>(nWritten));
    }
    return true;
}

// The programs of the binaries linked in the current context; false when one does not link.
bool LinkVisibilityPrograms(const std::map<uint32_t, SVisibilityBinary>& mapBinaries,
                            std::map<uint32_t, SVisibilityProgram>& mapPrograms)
{
    // A failure does not end the loop: the flag is carried along, and each program made is in
    // mapPrograms for DeleteVisibilityPrograms to find.
    bool bLinked = true;
    for (const auto& [uiOriginal, sBinary] : mapBinaries)
    {
        SVisibilityProgram& sProgram = mapPrograms[uiOriginal];
        sProgram.m_uiProgram = glCreateProgram();
        BindVertexAttributeNames(sProgram.m_uiProgram);
        glProgramBinary(sProgram.m_uiProgram, sBinary.m_eFormat, sBinary.m_vecBytes.data(),
                        static_cast<GLsizei>(sBinary.m_vecBytes.size()));
        GLint nStatus = GL_FALSE;
        glGetProgramiv(sProgram.m_uiProgram, GL_LINK_STATUS, &nStatus);
        if (nStatus == GL_TRUE)
        {
            // Loading a binary resets the uniforms to their initial values, so the sampler units
            // have to be assigned again.
            BindSamplerUnits(sProgram.m_uiProgram);
            sProgram.m_nBlock = glGetUniformLocation(sProgram.m_uiProgram, "CB");
        }
        bLinked = bLinked && nStatus == GL_TRUE && sProgram.m_nBlock >= 0;
    }
    return bLinked;
}

void DeleteVisibilityPrograms(std::map<uint32_t, SVisibilityProgram>& mapPrograms)
{
    // GL only marks a program for deletion while it is in use, so it is unbound first.
    glUseProgram(0);
    // Program 0 (none made) is ignored by the delete.
    for (auto& [uiOriginal, sProgram] : mapPrograms)
        glDeleteProgram(sProgram.m_uiProgram);
    mapPrograms.clear();
}

// The recorded arrays in buffer objects, each array once: a draw from memory would copy its vertices for every
// draw, on every context.
struct SVisibilityArrays
{
        std::map<const void*, GLuint> m_mapVertexBuffers;
        // The index count is part of the key, as draws may start at the same address with
        // different counts.
        std::map<std::pair<const void*, uint32_t>, GLuint> m_mapIndexBuffers;
        bool Fill(const std::vector<SVisibilityDraw>& vecDraws)
        {
            bool bFilled = true;
            const auto upload = [&bFilled](GLenum eTarget, GLuint& uiBuffer, const void* pData, size_t nBytes) {
                glGenBuffers(1, &uiBuffer);
                glBindBuffer(eTarget, uiBuffer);
                glBufferData(eTarget, static_cast<GLsizeiptr>(nBytes), pData, GL_STATIC_DRAW);
                glBindBuffer(eTarget, 0);
                bFilled = bFilled && glGetError() == GL_NO_ERROR;
            };
            // Errors left from earlier calls are drained first, so bFilled tells only of the
            // uploads below.
            while (glGetError() != GL_NO_ERROR)
            {
            }
            for (const SVisibilityDraw& sDraw : vecDraws)
            {
                // The map's operator[] makes the entry and passes it by reference for glGenBuffers
                // to fill. That entry is what stops a second upload of the same array.
                if (m_mapVertexBuffers.count(sDraw.m_pVertices) == 0)
                    upload(GL_ARRAY_BUFFER, m_mapVertexBuffers[sDraw.m_pVertices], sDraw.m_pVertices,
                           size_t(sDraw.m_uiVertices) * sizeof(SSkinVertex));
                const std::pair<const void*, uint32_t> key(sDraw.m_puiIndices, sDraw.m_uiIndices);
                if (m_mapIndexBuffers.count(key) == 0)
                    upload(GL_ELEMENT_ARRAY_BUFFER, m_mapIndexBuffers[key], sDraw.m_puiIndices,
                           size_t(sDraw.m_uiIndices) * sizeof(uint32_t));
            }
            return bFilled;
        }
        // Also fits a Fill that failed part way, as it goes by the entries made. Clearing the maps
        // keeps a second call from deleting the names again.
        void Release()
        {
            for (const auto& [pData, uiBuffer] : m_mapVertexBuffers)
                glDeleteBuffers(1, &uiBuffer);
            for (const auto& [key, uiBuffer] : m_mapIndexBuffers)
                glDeleteBuffers(1, &uiBuffer);
            m_mapVertexBuffers.clear();
            m_mapIndexBuffers.clear();
        }
};

// Makes the recorded draws of the views that bTakes picks, each view in its tile, into the bound framebuffer: from
// the buffer objects when given, else from memory.
template <typename Picks>
void MakeVisibilityDraws(const std::vector<SVisibilityDraw>& vecDraws, int32_t nTile, const SVisibilityArrays* pArrays,
                         const std::map<uint32_t, SVisibilityProgram>& mapPrograms, const Picks& bTakes)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    for (const SVisibilityDraw& sDraw : vecDraws)
    {
        if (!bTakes(sDraw.m_nView))
            continue;
        const auto it = mapPrograms.find(sDraw.m_uiProgram);
        if (it == mapPrograms.end())
            continue;
        // Eight tiles to a row: view 10 with tiles of 256 pixels lies in column 2, row 1, at (512,
        // 256).
        glViewport((sDraw.m_nView % 8) * nTile, (sDraw.m_nView / 8) * nTile, nTile, nTile);
        ApplyVisibilityState(sDraw.m_sState);
        glUseProgram(it->second.m_uiProgram);
        // Loads the whole block from its first register. Draws share programs, so each must bring
        // its own values or it would use those of the draw before.
        glUniform4fv(it->second.m_nBlock, c_nVisibilityBlockRegisters, sDraw.m_afBlock.data());
        // The vertex buffer has to be bound before the attributes are pointed, because GL takes
        // the binding at that moment. With a buffer the null pointer means offset 0; without one
        // the address in memory is used.
        glBindBuffer(GL_ARRAY_BUFFER, pArrays != nullptr ? pArrays->m_mapVertexBuffers.at(sDraw.m_pVertices) : 0);
        CTreeBuffer::PointVertexAttributes(pArrays != nullptr ? nullptr : sDraw.m_pVertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER,
                     pArrays != nullptr ? pArrays->m_mapIndexBuffers.at({sDraw.m_puiIndices, sDraw.m_uiIndices}) : 0);
        glDrawElements(static_cast<GLenum>(sDraw.m_eMode), static_cast<GLsizei>(sDraw.m_uiIndices), GL_UNSIGNED_INT,
                       pArrays != nullptr ? nullptr : sDraw.m_puiIndices);
    }
    // The vertex-array group holds the buffer bindings as well.
    glPopClientAttrib();
}

// Reads the bound framebuffer's depths and keeps the smaller of each pixel's two in vecDepths.
void MergeVisibilityDepths(int32_t nAtlas, std::vector<float>& vecDepths, std::mutex* pMutex)
{
    // Filled with the far depth, so a pixel that the read does not write leaves the merged value
    // as it was.
    std::vector<float> vecOwn(static_cast<size_t>(nAtlas) * static_cast<size_t>(nAtlas), 1.0f);
    // Pack settings left by other code would shift or pad the rows, while vecOwn has room for
    // exactly nAtlas by nAtlas floats.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, nAtlas, nAtlas, GL_DEPTH_COMPONENT, GL_FLOAT, vecOwn.data());
    // The lock is taken after the read-back, so contexts wait for each other only during the
    // merge. Without a mutex the lock stays empty, which suits a single caller.
    std::unique_lock<std::mutex> lock;
    if (pMutex != nullptr)
        lock = std::unique_lock<std::mutex>(*pMutex);
    for (size_t i = 0; i < vecOwn.size() && i < vecDepths.size(); ++i)
        vecDepths[i] = std::min(vecDepths[i], vecOwn[i]);
}

// The draws of the views v with v mod nContexts = k on context k, each into an atlas of its own.
bool ReplayOnOwnContexts(const std::vector<SVisibilityDraw>& vecDraws, const SVisibilityArrays& sArrays,
                         int32_t nAtlas, int32_t nTile, int nContexts, std::vector<float>& vecDepths)
{
    std::map<uint32_t, SVisibilityBinary> mapBinaries;
    if (!ReadVisibilityBinaries(vecDraws, mapBinaries))
        return false;
    // The buffers and textures are read by every context: what the calling context still has queued for them
    // is done before the others start.
    glFinish();
    std::mutex mutexDepths;
    // One char per context, not bool: std::vector<bool> packs its elements into shared bits, and
    // threads writing neighbouring ones would race.
    std::vector<char> vecDone(static_cast<size_t>(nContexts), 0);
    const bool bRan = g_pSysApp->RunOnSharedGlContexts(nContexts, [&](int k) {
        std::map<uint32_t, SVisibilityProgram> mapPrograms;
        SVisibilityFramebuffer sFramebuffer;
        if (LinkVisibilityPrograms(mapBinaries, mapPrograms) && sFramebuffer.Create(nAtlas))
        {
            // A context's defaults; named here, as the clear depends on them. Nothing reads the colours.
            glViewport(0, 0, nAtlas, nAtlas);
            glDisable(GL_SCISSOR_TEST);
            glDepthMask(GL_TRUE);
            glClearDepth(1.0);
            glClear(GL_DEPTH_BUFFER_BIT);
            // With two contexts, context 0 draws the even views and context 1 the odd ones.
            MakeVisibilityDraws(vecDraws, nTile, &sArrays, mapPrograms, [k, nContexts](int32_t nView) {
                return nView % nContexts == k;
            });
            glFinish();
            MergeVisibilityDepths(nAtlas, vecDepths, &mutexDepths);
            // Set last, so a context counts as done only once its depths are merged.
            vecDone[static_cast<size_t>(k)] = 1;
        }
        // Reached after a failed link or framebuffer too, so partly made objects are deleted on
        // the context that made them.
        DeleteVisibilityPrograms(mapPrograms);
        sFramebuffer.Release();
        glFinish();
    });
    // One context's failure fails the whole replay, even though others may already have merged
    // their views.
    return bRan && std::all_of(vecDone.begin(), vecDone.end(), [](char c) { return c != 0; });
}
} // namespace

// On success the framebuffer stays bound, ready for the draws. On failure the objects made so far
// are kept until Release is called.
bool SVisibilityFramebuffer::Create(int32_t nAtlas)
{
    glGenFramebuffers(1, &m_uiFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
    glGenTextures(1, &m_uiColour);
    glBindTexture(GL_TEXTURE_2D, m_uiColour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, nAtlas, nAtlas, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uiColour, 0);
    glGenRenderbuffers(1, &m_uiDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uiDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, nAtlas, nAtlas);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uiDepth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void SVisibilityFramebuffer::Release()
{
    // Name 0 is ignored by the deletes: what Create did not make is passed over.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &m_uiDepth);
    glDeleteTextures(1, &m_uiColour);
    glDeleteFramebuffers(1, &m_uiFramebuffer);
    m_uiDepth = m_uiColour = m_uiFramebuffer = 0;
}

CVisibilityDrawRecorder::~CVisibilityDrawRecorder()
{
    // The hook holds this object's address, so it must be removed before the object goes.
    Stop();
}

// Earlier draws and their index count are kept: a second Start adds to them.
void CVisibilityDrawRecorder::Start(uint32_t uiFramebuffer)
{
    m_uiFramebuffer = uiFramebuffer;
    m_bRecording = true;
    CTreeBuffer::SetDrawHook(&CVisibilityDrawRecorder::TakeDraw, this);
}

void CVisibilityDrawRecorder::Stop()
{
    // A recorder that is not running leaves the hook alone, since it may belong to another one.
    if (!m_bRecording)
        return;
    m_bRecording = false;
    CTreeBuffer::SetDrawHook(nullptr, nullptr);
}

// Sets no GL viewport, it only notes the one expected. Take turns down draws made under a
// different viewport, so this must be called for each view before its draws.
void CVisibilityDrawRecorder::SetView(int32_t nView, int32_t nX, int32_t nY, int32_t nTile)
{
    m_nView = nView;
    m_anViewport[0] = nX;
    m_anViewport[1] = nY;
    m_anViewport[2] = nTile;
    m_anViewport[3] = nTile;
}

// The hook takes a plain function and a pointer, so this static method leads back to the recorder
// that Start passed.
bool CVisibilityDrawRecorder::TakeDraw(CTreeBuffer& buffer, void* pRecorder)
{
    return static_cast<CVisibilityDrawRecorder*>(pRecorder)->Take(buffer);
}

// True means the draw is recorded and must not be made now. All checks come before the first
// change to the list, so a draw turned down leaves no partial entry.
bool CVisibilityDrawRecorder::Take(const CTreeBuffer& buffer)
{
    const GLuint uiProgram = static_cast<GLuint>(VisibilityInteger(GL_CURRENT_PROGRAM));
    SVisibilityDraw sArrays;
    if (uiProgram == 0 ||
        !buffer.GetDrawnArrays(sArrays.m_eMode, sArrays.m_puiIndices, sArrays.m_uiIndices, sArrays.m_pVertices,
                               sArrays.m_uiVertices) ||
        sArrays.m_uiIndices == 0 || sArrays.m_eMode == GL_LINES ||
        static_cast<uint32_t>(VisibilityInteger(GL_DRAW_FRAMEBUFFER_BINDING)) != m_uiFramebuffer)
        return false;
    GLint anViewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, anViewport);
    if (!std::equal(anViewport, anViewport + 4, m_anViewport) || !VisibilityStateReplayable())
        return false;
    // Locations are looked up once per program and kept, including -1 for registers it lacks. Each
    // register is asked for by name, as glGetUniformfv reads one array element at a time.
    std::vector<int32_t>& vecLocations = m_mapBlockLocations[uiProgram];
    if (vecLocations.empty())
        for (int i = 0; i < c_nVisibilityBlockRegisters; ++i)
            vecLocations.push_back(glGetUniformLocation(uiProgram, ("CB[" + std::to_string(i) + "]").c_str()));
    // Copies the pointers and counts, not the vertices or indices behind them.
    SVisibilityDraw& sDraw = m_vecDraws.emplace_back(sArrays);
    sDraw.m_nView = m_nView;
    sDraw.m_uiProgram = uiProgram;
    ReadVisibilityState(sDraw.m_sState);
    // Registers the program does not have stay at zero.
    for (int i = 0; i < c_nVisibilityBlockRegisters; ++i)
        if (vecLocations[static_cast<size_t>(i)] >= 0)
            glGetUniformfv(uiProgram, vecLocations[static_cast<size_t>(i)], &sDraw.m_afBlock[4 * static_cast<size_t>(i)]);
    m_nIndices += sDraw.m_uiIndices;
    return true;
}

int GetVisibilityContextCount(uint64_t nIndices, int nThreads)
{
    // Whole shares only: 3 million indices give 0, raised to 1 below; 9 million give 2; 20 million
    // give 5, cut to the maximum of 2. A thread count of 1 or less also gives 1.
    const uint64_t nShares = nIndices / c_nVisibilityIndicesPerContext;
    const int nMost = std::clamp(nThreads, 1, c_nVisibilityMaxContexts);
    return static_cast<int>(std::clamp<uint64_t>(nShares, 1, static_cast<uint64_t>(nMost)));
}

void ReplayVisibilityDraws(const std::vector<SVisibilityDraw>& vecDraws, int32_t nAtlas, int32_t nTile,
                           uint32_t uiFramebuffer, int nContexts, std::vector<float>& vecDepths)
{
    if (vecDraws.empty())
        return;
    // The attribute stack does not cover the current program, so it is saved and restored by hand.
    const GLint nProgram = VisibilityInteger(GL_CURRENT_PROGRAM);
    if (nContexts > 1)
    {
        SVisibilityArrays sArrays;
        const bool bDone =
            sArrays.Fill(vecDraws) && ReplayOnOwnContexts(vecDraws, sArrays, nAtlas, nTile, nContexts, vecDepths);
        // The buffers are freed whether or not the contexts succeeded; the fallback below draws
        // without them.
        sArrays.Release();
        if (bDone)
            return;
    }
    // Here the model's own programs draw from the arrays in memory, as the model draws them: each takes the block it
    // held back for its draw. A draw made twice (when some contexts ran) leaves the same smallest depths.
    std::map<uint32_t, SVisibilityProgram> mapPrograms;
    // Each program stands for itself here. These are the model's own, so they are not passed to
    // DeleteVisibilityPrograms.
    for (const SVisibilityDraw& sDraw : vecDraws)
        if (mapPrograms.count(sDraw.m_uiProgram) == 0)
            mapPrograms[sDraw.m_uiProgram] = {sDraw.m_uiProgram, glGetUniformLocation(sDraw.m_uiProgram, "CB")};
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // No clear here, so depths already drawn into this atlas stay and take part in the depth test.
    // The attribute stack does not hold this binding either: it remains for the read-back at the
    // end and after the return.
    glBindFramebuffer(GL_FRAMEBUFFER, uiFramebuffer);
    MakeVisibilityDraws(vecDraws, nTile, nullptr, mapPrograms, [](int32_t) { return true; });
    glFinish();
    glPopAttrib();
    glUseProgram(static_cast<GLuint>(nProgram));
    MergeVisibilityDepths(nAtlas, vecDepths, nullptr);
}
