/*
 * Collects skin geometry, uploads it to OpenGL buffer objects and draws it as faces or as lines.
 * Content comes in two ways: AddSkin copies skins one after another into the buffer's own arrays,
 * while an attached skin is read from its own arrays, and the later methods branch on
 * m_pAttachedSkin. FinishVBOs uploads indices and vertices, RefreshVB can renew the vertices
 * alone, and m_bUploadCurrent tells whether drawing may use the result or must read from memory.
 * New content lowers that flag and the one for the line list. The glew header has to precede other
 * OpenGL headers.
 */
#include <GL/glew.h>
#include "model/TreeBuffer.h"

#include "nodes/core/Skin.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstddef>

namespace
{
CTreeBuffer::UploadErrorHook g_pfnTreeBufferUploadErrorHook = nullptr;
// The draw hook and its context belong to one thread, so a hook set on one thread is not asked
// about draws made on another. The upload hook above is shared by all threads.
thread_local CTreeBuffer::DrawHook t_pfnTreeBufferDrawHook = nullptr;
thread_local void* t_pTreeBufferDrawHookContext = nullptr;

// The tree vertex's attributes in location order: offset, components, type, normalised.
struct STreeBufferAttribute
{
        size_t m_nOffset;
        GLint m_nComponents;
        GLenum eType;
        GLboolean m_bNormalised;
};
// The row number is the attribute location given to OpenGL, so moving a row changes what the
// shader reads at that location. The two byte attributes are normalised: a stored 255 arrives as
// 1.0.
const STreeBufferAttribute c_asTreeBufferAttributes[12] = {
    {offsetof(SSkinVertex, in_vPosition), 4, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vNormal), 4, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vBinormal), 4, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vTangent), 3, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vTexCoords), 4, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vLodData), 4, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vBranchWindAlpha), 4, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vBranchWindBeta), 4, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vBranchWindGamma), 4, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vAnchor), 4, GL_FLOAT, GL_FALSE},
    {offsetof(SSkinVertex, in_vPickIndex), 4, GL_UNSIGNED_BYTE, GL_TRUE},
    {offsetof(SSkinVertex, in_vColor), 4, GL_UNSIGNED_BYTE, GL_TRUE},
};

// Reads the pending errors of earlier GL work so that they do not count as an upload's failure; a lost context
// answers GL_INVALID_OPERATION for ever, so a run of them ends the drain. The first code read is answered.
GLenum TreeBufferDrainErrors()
{
    const GLenum eFirst = glGetError();
    GLenum eCode = eFirst;
    // Six GL_INVALID_OPERATION codes in a row end the loop, and any other code sets the run back
    // to 0. Ordinary pending errors are therefore read until GL_NO_ERROR, and a lost context
    // cannot hang the caller.
    int nInvalidRun = eCode == GL_INVALID_OPERATION ? 1 : 0;
    while (eCode != GL_NO_ERROR && nInvalidRun < 6)
    {
        eCode = glGetError();
        nInvalidRun = eCode == GL_INVALID_OPERATION ? nInvalidRun + 1 : 0;
    }
    return eFirst;
}

// The error an upload of nBytes left: the driver's, or the test hook's in place of none.
GLenum TreeBufferUploadError(size_t nBytes)
{
    // Reading an error also removes it, so the code is fetched once per upload and passed on, not
    // asked for again.
    const GLenum eCode = glGetError();
    if (eCode == GL_NO_ERROR && g_pfnTreeBufferUploadErrorHook != nullptr)
        return g_pfnTreeBufferUploadErrorHook(nBytes);
    return eCode;
}

void TreeBufferReportAllocation(size_t nBytes)
{
    // The size is given in units of 1048576 bytes, so 3145728 bytes are reported as 3.0 MB.
    g_pSysApp->ReportRenderFailure(FormatString("OpenGL failed to allocate %.1f MB of video RAM\n",
                                                static_cast<double>(static_cast<float>(nBytes) / 1048576.0f)));
}

// False when the upload of nBytes failed and was reported (the application then draws from memory).
bool TreeBufferCheckUpload(GLenum ePending, size_t nBytes)
{
    // ePending is the first error that was waiting before the upload. A code equal to it is not
    // held against the upload: a context that answers GL_INVALID_OPERATION both before and after
    // gets true and no report. Running out of memory is reported with the size, other new errors
    // with their text.
    const GLenum eCode = TreeBufferUploadError(nBytes);
    if (eCode == GL_NO_ERROR)
        return true;
    if (eCode == GL_OUT_OF_MEMORY && ePending != GL_OUT_OF_MEMORY)
    {
        TreeBufferReportAllocation(nBytes);
        return false;
    }
    if (eCode != ePending)
    {
        const GLubyte* pText = gluErrorString(eCode);
        g_pSysApp->ReportRenderFailure(pText != nullptr ? reinterpret_cast<const char*>(pText) : "unknown error");
        return false;
    }
    return true;
}

bool TreeBufferUploadStatic(GLenum eTarget, GLuint& uiName, const void* pData, size_t nBytes)
{
    // A name of 0 means no buffer object exists yet. Later uploads reuse the name, and
    // glBufferData replaces the old storage, so the size may change freely.
    if (uiName == 0)
        glGenBuffers(1, &uiName);
    glBindBuffer(eTarget, uiName);
    // Draining directly before glBufferData leaves the check below with errors of this upload.
    const GLenum ePending = TreeBufferDrainErrors();
    glBufferData(eTarget, static_cast<GLsizeiptr>(nBytes), pData, GL_STATIC_DRAW);
    const bool bOk = TreeBufferCheckUpload(ePending, nBytes);
    // The target is left unbound, since a buffer that stays bound would make later draws take
    // their memory pointers for offsets.
    glBindBuffer(eTarget, 0);
    return bOk;
}

// The attached skin's quad or triangle list, by the buffer's primitive.
const uint32_t* TreeBufferSkinIndices(const CSkin& skin, uint32_t uiPrimitive, uint32_t& uiCount)
{
    // The choice follows the primitive recorded for the buffer and does not look at the skin's
    // quad list anew, so the indices fit the mode they are drawn with.
    const bool bQuads = uiPrimitive == CTreeBuffer::c_uiQuads;
    uiCount = bQuads ? skin.m_uiNumQuadIndices : skin.m_uiNumIndices;
    return bQuads ? skin.m_pQuadIndices : skin.m_pIndices;
}
} // namespace

void CTreeBuffer::SetUploadErrorHook(UploadErrorHook pfnHook)
{
    g_pfnTreeBufferUploadErrorHook = pfnHook;
}

void CTreeBuffer::SetDrawHook(DrawHook pfnHook, void* pContext)
{
    t_pfnTreeBufferDrawHook = pfnHook;
    t_pTreeBufferDrawHookContext = pContext;
}

CTreeBuffer::CTreeBuffer()
{
    m_vecIndices.reserve(1024);
    // The vertices are held as raw bytes, so the room for 1024 of them is the product with the
    // vertex size.
    m_vecVertices.reserve(1024 * sizeof(SSkinVertex));
}

CTreeBuffer::~CTreeBuffer()
{
    // Deleting needs a current OpenGL context, but only when a buffer object was created; a buffer
    // that never uploaded makes no OpenGL call here.
    for (uint32_t* pName : {&m_uiIndexBuffer, &m_uiVertexBuffer, &m_uiLineBuffer})
        if (*pName != 0)
            glDeleteBuffers(1, pName);
}

void CTreeBuffer::Clear()
{
    // The buffer objects keep their names and old content for reuse. With m_bUploadCurrent lowered
    // below, no draw takes its vertices from them until the next upload.
    m_vecIndices.clear();
    m_vecVertices.clear();
    m_cBounds.SetEmpty();
    for (uint32_t& uiCounter : m_auiCounters)
        uiCounter = 0;
    m_uiSkinCount = 0;
    m_uiTotal = 0;
    m_uiRecordedIndexCount = 0;
    m_bLineListCurrent = false;
    m_bUploadCurrent = false;
}

uint32_t CTreeBuffer::GetVertexCount() const
{
    return static_cast<uint32_t>(m_vecVertices.size() / sizeof(SSkinVertex));
}

void CTreeBuffer::AddSkin(CSkin& skin, int32_t nPickValue, bool bBinormalFromData)
{
    m_bLineListCurrent = false;
    m_bUploadCurrent = false;
    ++m_uiSkinCount;
    m_pAttachedSkin = nullptr;
    // The vertex count before the append is the offset of this skin. When 100 vertices are already
    // there, the skin's index 0 is stored as 100, so that it still points at the skin's own first
    // vertex.
    const uint32_t uiBase = GetVertexCount();
    // The recorded start and end form a half-open range, which is the form CopyIndexRange takes,
    // so one skin's indices can be picked out of the shared list.
    skin.m_uiBufferIndexStart = GetIndexCount();
    const bool bQuads = skin.m_uiNumQuadIndices > 0 && skin.m_pQuadIndices != nullptr;
    // The buffer has a single primitive, set by the skin added last, so skins sharing a buffer
    // have to be all quads or all triangles.
    m_uiPrimitive = bQuads ? c_uiQuads : c_uiTriangles;
    const uint32_t* puiSource = bQuads ? skin.m_pQuadIndices : skin.m_pIndices;
    const uint32_t uiCount = bQuads ? skin.m_uiNumQuadIndices : (skin.m_pIndices != nullptr ? skin.m_uiNumIndices : 0);
    for (uint32_t i = 0; i < uiCount; ++i)
        m_vecIndices.push_back(puiSource[i] + uiBase);
    skin.m_uiBufferIndexEnd = GetIndexCount();
    skin.m_uiBufferVertexStart = uiBase;

    // The room doubles, so that a refill after Clear reuses the memory of the previous content.
    const size_t nOldBytes = m_vecVertices.size();
    const size_t nNeeded = nOldBytes + size_t(skin.m_uiNumVertices) * sizeof(SSkinVertex);
    if (nNeeded > m_vecVertices.capacity())
    {
        // Starting from at least one vertex keeps the doubling from staying at 0 for ever. With
        // room for 1024 vertices and 2500 needed, the room grows to 2048 and then to 4096.
        size_t nCapacity = std::max<size_t>(m_vecVertices.capacity(), sizeof(SSkinVertex));
        while (nCapacity < nNeeded)
            nCapacity *= 2;
        m_vecVertices.reserve(nCapacity);
    }
    m_vecVertices.resize(nNeeded, 0);
    // The address is taken after the resize, which may have moved the memory, and points just
    // behind the earlier skins.
    if (!m_vecVertices.empty() && skin.m_uiNumVertices > 0)
        skin.CopyVerticesToBuffer(reinterpret_cast<SSkinVertex*>(m_vecVertices.data() + nOldBytes), m_cBounds,
                                  static_cast<uint32_t>(nPickValue), bBinormalFromData);
    skin.m_uiBufferVertexEnd = GetVertexCount();
}

void CTreeBuffer::AttachSkin(CSkin& skin, bool bBinormalFromData)
{
    // Preparation and upload are separate steps: a caller that runs PrepareAttachedSkin alone
    // draws from the skin's memory until FinishVBOs has succeeded.
    PrepareAttachedSkin(skin, bBinormalFromData);
    FinishVBOs();
}

void CTreeBuffer::PrepareAttachedSkin(CSkin& skin, bool bBinormalFromData)
{
    m_bLineListCurrent = false;
    m_bUploadCurrent = false;
    ++m_uiSkinCount;
    // The buffer keeps a pointer and no copy, so the skin and its arrays have to stay alive for as
    // long as the buffer may draw or upload them.
    m_pAttachedSkin = &skin;
    m_uiPrimitive = skin.m_uiNumQuadIndices > 0 && skin.m_pQuadIndices != nullptr ? c_uiQuads : c_uiTriangles;
    // Source and target are the same array here: the skin's vertices are worked over in place,
    // with 0 as the pick value.
    if (skin.m_pVertices != nullptr && skin.m_uiNumVertices > 0)
        skin.CopyVerticesToBuffer(skin.m_pVertices, m_cBounds, 0, bBinormalFromData);
}

void CTreeBuffer::RefreshVB()
{
    if (!g_pSysApp->UseVertexBuffers())
        return;
    // Content that never reached the buffer objects goes up whole: its indices are missing there too.
    if (!m_bUploadCurrent)
    {
        FinishVBOs();
        return;
    }
    const SSkinVertex* pVertices = nullptr;
    size_t nBytes = 0;
    if (m_pAttachedSkin != nullptr)
    {
        if (m_pAttachedSkin->m_uiNumIndices == 0)
            return;
        pVertices = m_pAttachedSkin->m_pVertices;
        nBytes = size_t(m_pAttachedSkin->m_uiNumVertices) * sizeof(SSkinVertex);
    }
    else
    {
        // Without indices there is nothing to draw, so a vertex buffer that already exists is left
        // as it is.
        if (m_vecIndices.empty() && m_uiVertexBuffer != 0)
            return;
        pVertices = reinterpret_cast<const SSkinVertex*>(m_vecVertices.data());
        nBytes = m_vecVertices.size();
    }
    // The index buffer from the last full upload stays in use, so this path suits changed vertex
    // values and not changed faces. A failure lowers the flag, and the next draw reads from
    // memory.
    m_bUploadCurrent = TreeBufferUploadStatic(GL_ARRAY_BUFFER, m_uiVertexBuffer, pVertices, nBytes);
}

void CTreeBuffer::FinishVBOs()
{
    if (!g_pSysApp->UseVertexBuffers())
        return;
    if (m_pAttachedSkin != nullptr)
    {
        const CSkin& skin = *m_pAttachedSkin;
        if (skin.m_uiNumIndices == 0)
            return;
        uint32_t uiCount = 0;
        const uint32_t* puiIndices = TreeBufferSkinIndices(skin, m_uiPrimitive, uiCount);
        bool bOk = TreeBufferUploadStatic(GL_ELEMENT_ARRAY_BUFFER, m_uiIndexBuffer, puiIndices,
                                          size_t(uiCount) * sizeof(uint32_t));
        // The earlier result stands after the && on purpose: in front, a failed index upload would
        // skip the vertex upload.
        bOk = TreeBufferUploadStatic(GL_ARRAY_BUFFER, m_uiVertexBuffer, skin.m_pVertices,
                                     size_t(skin.m_uiNumVertices) * sizeof(SSkinVertex)) &&
              bOk;
        m_bUploadCurrent = bOk;
        return;
    }
    if (m_vecIndices.empty() || m_vecVertices.empty())
        return;
    if (m_uiIndexBuffer == 0)
        glGenBuffers(1, &m_uiIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiIndexBuffer);
    const GLenum ePending = TreeBufferDrainErrors();
    // Draws from the buffer object use this count because it describes what the object holds,
    // whereas draws from memory use the live count.
    m_uiRecordedIndexCount = GetIndexCount();
    // Storage at the capacity, so that a buffer refilled with a little more content keeps its allocation.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vecIndices.capacity() * sizeof(uint32_t)), nullptr,
                 GL_DYNAMIC_DRAW);
    // The filled part can be smaller than the storage: with a capacity of 1024 and 300 indices,
    // 4096 bytes are reserved and 1200 written. The rest is undefined, so a draw must not go past
    // the recorded count.
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_vecIndices.size() * sizeof(uint32_t)),
                    m_vecIndices.data());
    bool bOk = TreeBufferCheckUpload(ePending, m_vecIndices.size() * sizeof(uint32_t));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (m_uiVertexBuffer == 0)
        glGenBuffers(1, &m_uiVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVertexBuffer);
    TreeBufferDrainErrors();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vecVertices.capacity()), nullptr, GL_DYNAMIC_DRAW);
    TreeBufferDrainErrors();
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_vecVertices.size()), m_vecVertices.data());
    const GLenum eCode = TreeBufferUploadError(m_vecVertices.size());
    if (eCode == GL_OUT_OF_MEMORY)
    {
        TreeBufferReportAllocation(m_vecVertices.size());
        bOk = false;
    }
    else if (eCode != GL_NO_ERROR)
    {
        g_pSysApp->Print("<error>VB!!!!!\n");
        bOk = false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Both uploads have to succeed, since one current buffer object is of no use without the
    // other.
    m_bUploadCurrent = bOk;
}

uint32_t CTreeBuffer::GetPrimitiveMode() const
{
    return m_bLines ? GL_LINES : m_uiPrimitive;
}

bool CTreeBuffer::DrawsFromBufferObjects() const
{
    // Binding, index source and index count all depend on this one answer. If they were decided
    // separately, an offset could be read as an address or the other way round.
    return m_bUploadCurrent && m_uiVertexBuffer != 0 && m_uiIndexBuffer != 0 && g_pSysApp->UseVertexBuffers();
}

void CTreeBuffer::BindVertexAttributes() const
{
    // The saved client state is not restored here. The caller has to call glPopClientAttrib after
    // its draw, as the drawing methods below do, or the state stack fills up.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    const bool bBufferObjects = DrawsFromBufferObjects();
    const uint8_t* pBase = nullptr;
    if (bBufferObjects)
        glBindBuffer(GL_ARRAY_BUFFER, m_uiVertexBuffer);
    else
    {
        // While a buffer is bound, OpenGL takes attribute pointers as offsets into it. Unbinding
        // makes them plain memory addresses, which the fallback needs.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        pBase = m_pAttachedSkin != nullptr ? reinterpret_cast<const uint8_t*>(m_pAttachedSkin->m_pVertices)
                                           : m_vecVertices.data();
    }
    PointVertexAttributes(pBase);
}

void CTreeBuffer::PointVertexAttributes(const uint8_t* pBase)
{
    // The bound of 12 is the length of c_asTreeBufferAttributes, and the two have to change
    // together.
    for (GLuint uiLocation = 0; uiLocation < 12; ++uiLocation)
    {
        const STreeBufferAttribute& sAttribute = c_asTreeBufferAttributes[uiLocation];
        glEnableVertexAttribArray(uiLocation);
        // A null pBase leaves the bare offset into the bound buffer, any other base gives a memory
        // address. The sum is formed on integers because arithmetic on a null pointer is not
        // defined.
        glVertexAttribPointer(uiLocation, sAttribute.m_nComponents, sAttribute.eType, sAttribute.m_bNormalised,
                              static_cast<GLsizei>(sizeof(SSkinVertex)),
                              reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(pBase) + sAttribute.m_nOffset));
    }
}

bool CTreeBuffer::GetDrawnArrays(uint32_t& eMode, const uint32_t*& puiIndices, uint32_t& uiIndices,
                                 const uint8_t*& pVertices, uint32_t& uiVertices) const
{
    // The mode is written in each case, but an early false leaves the other outputs untouched, so
    // a caller may read them only after true.
    eMode = GetPrimitiveMode();
    if (m_pAttachedSkin != nullptr)
    {
        if (m_pAttachedSkin->m_uiNumIndices == 0)
            return false;
        puiIndices = TreeBufferSkinIndices(*m_pAttachedSkin, m_uiPrimitive, uiIndices);
        pVertices = reinterpret_cast<const uint8_t*>(m_pAttachedSkin->m_pVertices);
        uiVertices = m_pAttachedSkin->m_uiNumVertices;
        return puiIndices != nullptr && pVertices != nullptr;
    }
    if (m_vecIndices.empty() || m_vecVertices.empty())
        return false;
    puiIndices = m_vecIndices.data();
    // The count follows the same choice as Draw, so the caller learns the number of indices that
    // would really be drawn.
    uiIndices = DrawsFromBufferObjects() ? m_uiRecordedIndexCount : GetIndexCount();
    pVertices = m_vecVertices.data();
    uiVertices = GetVertexCount();
    return true;
}

void CTreeBuffer::DrawElements(uint32_t uiElementBuffer, int32_t nCount, uint32_t eMode) const
{
    // The indices come from uiElementBuffer alone, so without buffer objects there is nothing to
    // draw from. The vertices may still come from memory when their upload is not current.
    if (m_pAttachedSkin != nullptr || nCount <= 0 || !g_pSysApp->UseVertexBuffers())
        return;
    BindVertexAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiElementBuffer);
    // The null index pointer is the offset 0, so drawing starts at the first index of the bound
    // element buffer. Passing c_uiOwnMode selects the buffer's own primitive.
    glDrawElements(eMode == c_uiOwnMode ? GetPrimitiveMode() : eMode, nCount, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    // Unbinding after the pop leaves no element buffer bound, whatever binding the pop may bring
    // back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CTreeBuffer::Draw(bool bAsLines)
{
    if (bAsLines)
    {
        DrawAsLines();
        return;
    }
    // Empty content ends here, before the hook, so the hook is asked only when there are indices.
    // Line drawing has already branched off above and does not ask it.
    if (m_pAttachedSkin != nullptr ? m_pAttachedSkin->m_uiNumIndices == 0 : m_vecIndices.empty())
        return;
    // A hook that answers true has taken the draw over; with false the normal draw goes on.
    if (t_pfnTreeBufferDrawHook != nullptr && t_pfnTreeBufferDrawHook(*this, t_pTreeBufferDrawHookContext))
        return;
    const GLenum eMode = GetPrimitiveMode();
    const bool bBufferObjects = DrawsFromBufferObjects();
    BindVertexAttributes();
    // Without buffer objects the indices come from memory: an element buffer left bound would be read instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bBufferObjects ? m_uiIndexBuffer : 0);
    if (m_pAttachedSkin != nullptr)
    {
        uint32_t uiCount = 0;
        const uint32_t* puiIndices = TreeBufferSkinIndices(*m_pAttachedSkin, m_uiPrimitive, uiCount);
        // With buffer objects the index argument is an offset, so a missing list in memory does
        // not matter. Without them a null list would be read as an address and is skipped.
        if (puiIndices != nullptr || bBufferObjects)
            glDrawElements(eMode, static_cast<GLsizei>(uiCount), GL_UNSIGNED_INT, bBufferObjects ? nullptr : puiIndices);
    }
    else if (!m_vecVertices.empty())
    {
        if (bBufferObjects)
            glDrawElements(eMode, static_cast<GLsizei>(m_uiRecordedIndexCount), GL_UNSIGNED_INT, nullptr);
        else
            glDrawElements(eMode, static_cast<GLsizei>(GetIndexCount()), GL_UNSIGNED_INT, m_vecIndices.data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CTreeBuffer::DrawAsLines()
{
    if (m_bLines || (m_pAttachedSkin != nullptr ? m_pAttachedSkin->m_uiNumIndices == 0 : m_vecIndices.empty()))
        return;
    BindVertexAttributes();
    // The edge list is derived once per content change and then reused, so repeated line draws of
    // unchanged content cost no rebuilding.
    if (!m_bLineListCurrent)
    {
        // This count is right for copied content; for an attached skin, TreeBufferSkinIndices
        // overwrites it through its reference parameter.
        uint32_t uiCount = GetIndexCount();
        const uint32_t* puiIndices = m_vecIndices.data();
        if (m_pAttachedSkin != nullptr)
            puiIndices = TreeBufferSkinIndices(*m_pAttachedSkin, m_uiPrimitive, uiCount);
        // BuildLineIndices appends to its target, so the old list has to go first.
        m_vecLineIndices.clear();
        BuildLineIndices(puiIndices, uiCount, m_uiPrimitive == c_uiQuads, m_vecLineIndices);
        // A failed upload still counts as current: the next content change builds the list again. Meanwhile the
        // lines come from memory.
        m_bLineBufferFilled = UploadIndexList(m_uiLineBuffer, m_vecLineIndices, "CTreeBuffer::DrawAsLines");
        m_bLineListCurrent = true;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_bLineBufferFilled ? m_uiLineBuffer : 0);
    glDrawElements(GL_LINES, static_cast<GLsizei>(m_vecLineIndices.size()), GL_UNSIGNED_INT,
                   m_bLineBufferFilled ? nullptr : m_vecLineIndices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CTreeBuffer::BuildLineIndices(const uint32_t* puiIndices, uint32_t uiCount, bool bQuads,
                                   std::vector<uint32_t>& vecLines)
{
    // Each face gives its closed outline as index pairs: 4 quad corners become 8 indices and 3
    // triangle corners become 6. Incomplete faces at the end are dropped, so 7 triangle indices
    // give two triangles, or 12 line indices. An edge shared by two faces appears twice, and a
    // null list gives nothing.
    const uint32_t uiCorners = bQuads ? 4 : 3;
    for (uint32_t i = 0; puiIndices != nullptr && i + uiCorners <= uiCount; i += uiCorners)
    {
        const uint32_t* p = puiIndices + i;
        if (bQuads)
            vecLines.insert(vecLines.end(), {p[0], p[1], p[1], p[2], p[2], p[3], p[3], p[0]});
        else
            vecLines.insert(vecLines.end(), {p[0], p[1], p[1], p[2], p[0], p[2]});
    }
}

void CTreeBuffer::CopyIndexRange(std::vector<uint32_t>& vecTarget, uint32_t uiFirst, uint32_t uiEnd) const
{
    // The range runs from uiFirst up to but not including uiEnd: 6 and 12 copy the six indices 6
    // to 11. An empty, reversed or overlong range leaves the target unchanged, and a valid one is
    // appended to what it holds.
    if (uiEnd > GetIndexCount() || uiFirst >= uiEnd)
        return;
    vecTarget.insert(vecTarget.end(), m_vecIndices.begin() + uiFirst, m_vecIndices.begin() + uiEnd);
}

bool UploadIndexList(uint32_t& uiElementBuffer, const std::vector<uint32_t>& vecIndices, const char* szLabel)
{
    // The name is passed by reference: a 0 is replaced by a new buffer object, which the caller
    // must keep for later uploads and delete in the end, as the destructor does with the line
    // buffer.
    if (uiElementBuffer == 0)
        glGenBuffers(1, &uiElementBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiElementBuffer);
    const GLenum ePending = DrainShaderErrors(szLabel);
    const size_t nBytes = vecIndices.size() * sizeof(uint32_t);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(nBytes), vecIndices.data(), GL_STATIC_DRAW);
    const bool bOk = TreeBufferCheckUpload(ePending, nBytes);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return bOk;
}
