#pragma once
// CTreeBuffer: the drawable GPU copy of node skins: one array of 164-byte render vertices, one list of
// 32-bit indices describing triangles or quads, the OpenGL buffer objects they are uploaded into, the bounds
// of the content and counters that the owner keeps in it. Filling works without OpenGL; FinishVBOs and the
// destructor (when something was uploaded) need the GL context current.
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaGlContext.h"

#include <cstdint>
#include <vector>

class CSkin;

class CTreeBuffer
{
    public:
        static constexpr uint32_t c_uiTriangles = 4; // GL_TRIANGLES
        static constexpr uint32_t c_uiQuads = 7;     // GL_QUADS

        // Empty, primitive triangles, with room for 1024 indices and 1024 vertices.
        CTreeBuffer();
        // Deletes the buffer objects that were made.
        ~CTreeBuffer();
        CTreeBuffer(const CTreeBuffer&) = delete;
        CTreeBuffer& operator=(const CTreeBuffer&) = delete;

        // Empties indices and vertices (keeping their room), bounds and counters.
        void Clear();
        // Appends the skin's quads (when it has a quad list) or triangles, offset by the vertices already held,
        // and its vertices (CSkin::CopyVerticesToBuffer); records the ranges in the skin.
        void AddSkin(CSkin& skin, int32_t nPickValue, bool bBinormalFromData);
        // Single-skin mode: the buffer draws the skin's own arrays (prepared in place with pick value 0), as
        // quads when the skin has a quad list; then FinishVBOs. The skin must outlive its attachment.
        void AttachSkin(CSkin& skin, bool bBinormalFromData);
        // AttachSkin without the upload: no GL call, so buffers of different skins can be prepared on worker
        // threads and uploaded (FinishVBOs) afterwards on the thread that holds the context.
        void PrepareAttachedSkin(CSkin& skin, bool bBinormalFromData);
        // Uploads the content into buffer objects; nothing while the application draws without them.
        void FinishVBOs();
        // Uploads the vertex array again after its values changed in memory (ambient occlusion, leaf data); the
        // indices stay. A buffer that has no vertex buffer object yet gets one; content never uploaded is
        // uploaded whole. Nothing while the application draws without buffer objects.
        void RefreshVB();

        // Pushes the client vertex-array state and points the twelve attributes of the tree vertex (locations 0 to
        // 11) into the uploaded vertex buffer object, bound here, or into the vertex array in memory the buffer
        // draws from. The caller pops the state (glPopClientAttrib) and unbinds the array buffer.
        void BindVertexAttributes() const;
        // Draws the content once as its primitive (GL_LINES for a line buffer), from the buffer objects when
        // they hold it, else from memory; with bAsLines as DrawAsLines.
        void Draw(bool bAsLines);
        // What Draw (not as lines) draws: the primitive, the indices and the vertex array they index, with its
        // vertex count. False when Draw draws nothing.
        bool GetDrawnArrays(uint32_t& eMode, const uint32_t*& puiIndices, uint32_t& uiIndices, const uint8_t*& pVertices,
                            uint32_t& uiVertices) const;
        // Points the twelve attributes of the tree vertex (locations 0 to 11) at pBase: an offset into the bound
        // array buffer, or memory while none is bound. The attributes are enabled; the caller keeps the client
        // state.
        static void PointVertexAttributes(const uint8_t* pBase);
        // Draws the edges of the triangles (a-b, b-c, a-c) or quads (a-b, b-c, c-d, d-a) as GL_LINES from a line
        // list built once per content change and kept in its own element buffer; nothing for a line buffer or
        // an empty one.
        void DrawAsLines();
        // Appends indices [uiFirst, uiEnd) to vecTarget; nothing when uiEnd lies beyond the index count. Owners
        // build the index lists of selected or highlighted nodes from the ranges recorded in the skins.
        void CopyIndexRange(std::vector<uint32_t>& vecTarget, uint32_t uiFirst, uint32_t uiEnd) const;
        // Appends the edges of the triangles or quads as line index pairs: a quad (a, b, c, d) gives a-b, b-c, c-d,
        // d-a, a triangle (a, b, c) a-b, b-c, a-c.
        static void BuildLineIndices(const uint32_t* puiIndices, uint32_t uiCount, bool bQuads,
                                     std::vector<uint32_t>& vecLines);
        // Draws nCount indices of the caller's element buffer over this buffer's vertices, as the buffer's own
        // mode (GetPrimitiveMode) or eMode when given (the generators' edge and point passes). Draws only while
        // the application uses buffer objects; nothing for an attached skin.
        void DrawElements(uint32_t uiElementBuffer, int32_t nCount, uint32_t eMode = c_uiOwnMode) const;
        // GL_LINES for a line buffer, else the primitive.
        uint32_t GetPrimitiveMode() const;

        // The code the upload check reads after each upload of nBytes bytes, in place of a GL_NO_ERROR that
        // glGetError answered; null (the default) leaves the check to the driver. Lets tests raise the failures
        // that a driver with enough memory never raises.
        using UploadErrorHook = uint32_t (*)(size_t nBytes);
        static void SetUploadErrorHook(UploadErrorHook pfnHook);
        // Offered every draw of Draw (not DrawAsLines) on the thread that set it, before anything is drawn: when
        // it answers true it took the draw over and Draw draws nothing. Null (the default) draws everything. The
        // visibility render records its draws through it to draw them on other contexts.
        using DrawHook = bool (*)(CTreeBuffer& buffer, void* pContext);
        static void SetDrawHook(DrawHook pfnHook, void* pContext);
        static constexpr uint32_t c_uiOwnMode = 0xFFFFFFFFu;

        uint32_t GetVertexCount() const;
        uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_vecIndices.size()); }

        int32_t m_nKind = 0;               // the owner's tag
        CSkin* m_pAttachedSkin = nullptr;  // when set, drawn from that skin's arrays
        std::vector<uint32_t> m_vecIndices;
        std::vector<uint8_t> m_vecVertices; // 164 bytes per vertex
        bool m_bLineListCurrent = false;
        std::vector<uint32_t> m_vecLineIndices;
        uint32_t m_uiIndexBuffer = 0;
        uint32_t m_uiVertexBuffer = 0;
        uint32_t m_uiLineBuffer = 0;
        OxaBox m_cBounds;
        uint32_t m_auiCounters[3] = {};
        uint32_t m_uiSkinCount = 0;
        uint32_t m_uiTotal = 0;
        uint32_t m_uiPrimitive = c_uiTriangles;
        bool m_bLines = false;
        uint32_t m_uiRecordedIndexCount = 0;
        // The buffer objects hold the present content: FinishVBOs uploaded it and nothing was added or cleared
        // since. While false, drawing reads memory, so a refill the application did not upload still shows.
        bool m_bUploadCurrent = false;

    private:
        // Draws from the buffer objects: the application uses them and they hold the present content.
        bool DrawsFromBufferObjects() const;
        // The line buffer object holds the line list (its upload did not fail).
        bool m_bLineBufferFilled = false;
};

// Uploads an index list into its element buffer (made on first use) with GL_STATIC_DRAW: pending errors are
// drained first (printed under szLabel while the application's state flag is set); a new error of the upload
// goes to OxaSysApp::ReportRenderFailure. False when the upload failed. The GL context must be current.
bool UploadIndexList(uint32_t& uiElementBuffer, const std::vector<uint32_t>& vecIndices, const char* szLabel);
