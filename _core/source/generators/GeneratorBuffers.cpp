// The generator's vertex-buffer store: per level of detail and slot, one tree buffer per {geometry kind,
// material}, filled by the node instances' buffer hooks and drawn per render pass.
#include <GL/glew.h>
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"
#include "tables/CoreTables.h"

namespace
{
// Geometry kinds the buffer code treats specially.
constexpr int32_t c_nGeneratorBuffersKindOutlined = 1;
constexpr int32_t c_nGeneratorBuffersKindEditOnly = 2;
constexpr int32_t c_nGeneratorBuffersKindUnlit = 15;
constexpr int32_t c_nGeneratorBuffersKindLines = 16;
constexpr int32_t c_nGeneratorBuffersKindTransparent = 17;
// The freehand tool that draws nodes by hand.
constexpr int c_nGeneratorBuffersHandDrawTool = 3;
// Shader constant block floats: the picking colour (four floats, not on a register boundary), the
// pick-exclusion mark, and the shadow switch that binding the default material clears.
constexpr int c_nGeneratorBuffersPickColorFloat = 442;
constexpr int c_nGeneratorBuffersMarkFloat = 450;
constexpr int c_nGeneratorBuffersShadowsFloat = 377;
// 1 while the buffer drawn holds flat cards that the vertex shader turns to the camera about their anchors.
constexpr int c_nGeneratorBuffersFacingCardsFloat = 468;
constexpr int32_t c_nGeneratorBuffersKindFacingCards1 = 7;
constexpr int32_t c_nGeneratorBuffersKindFacingCards2 = 9;
// The selection style that outlines kind 1 with a wireframe.
constexpr int c_nGeneratorBuffersWireframeSelection = 1;

// Empties the buffers but keeps the map entries and their GL names for the next fill. An entry
// that gets no geometry afterwards has an index count of 0, which DrawVertexBuffers and
// CollectVertexBuffers skip.
void GeneratorBuffersEmptySlot(CGenerator::VertexBufferSlot& slot)
{
    for (auto& [key, entry] : slot)
    {
        (void)key;
        if (entry.m_pBuffer != nullptr)
            entry.m_pBuffer->Clear();
        entry.m_anHighlightCounts[0] = entry.m_anHighlightCounts[1] = 0;
    }
}

// The entry owns its tree buffer and its three list buffers. One call deletes all three names even
// if only one was created, since glDeleteBuffers ignores zeros. Names that exist need a current GL
// context here.
void GeneratorBuffersFreeSlot(CGenerator::VertexBufferSlot& slot)
{
    for (auto& [key, entry] : slot)
    {
        (void)key;
        if (entry.m_auiListBuffers[0] != 0 || entry.m_auiListBuffers[1] != 0 || entry.m_auiListBuffers[2] != 0)
            glDeleteBuffers(3, entry.m_auiListBuffers);
        delete entry.m_pBuffer;
    }
    slot.clear();
}

// The GL state a geometry kind draws under in the shaded passes, on top of depth less and depth writes on.
struct SGeneratorBuffersKindState
{
        bool m_bOffset = false; // polygon offset fill with the factor and units below
        float m_fOffsetFactor = 1.0f;
        float m_fOffsetUnits = 2.0f;
        bool m_bBlend = false;         // blending over the scene, alpha test off
        bool m_bNoMultisample = false; // multisampling off
        bool m_bLessEqual = false;     // depth function less-or-equal, so that it can lie on equal depths
        bool m_bUnlit = false;         // texturing and lighting off
        bool m_bNearOverlay = false;   // depth writes off, drawn in front of the scene's depth range
};

SGeneratorBuffersKindState GeneratorBuffersKindState(int32_t nKind, bool bTransparent)
{
    SGeneratorBuffersKindState sState;
    switch (nKind)
    {
    // Solid surfaces are pushed back by the default offset of factor 1 and units 2, which leaves
    // room for lines and overlays at the same depth to show on top.
    case 0:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 18:
    case 20:
        sState.m_bOffset = true;
        break;
    case c_nGeneratorBuffersKindOutlined:
    case 13:
    case 21:
        // Kinds 13 and 21 draw as kind 1 does: over coplanar geometry, blended and without multisampling.
        sState.m_bOffset = true;
        sState.m_bBlend = true;
        sState.m_bNoMultisample = true;
        sState.m_bLessEqual = true;
        break;
    // Only the transparent call turns this kind into an overlay in front of the scene. In the
    // opaque call it is an ordinary offset surface that writes depth.
    case c_nGeneratorBuffersKindEditOnly:
        sState.m_bOffset = true;
        if (bTransparent)
        {
            sState.m_bBlend = true;
            sState.m_bNoMultisample = true;
            sState.m_bLessEqual = true;
            sState.m_bNearOverlay = true;
        }
        break;
    case c_nGeneratorBuffersKindUnlit:
        // Twice the default offset, so that at equal depth this kind falls behind the solid
        // surfaces.
        sState.m_bOffset = true;
        sState.m_fOffsetFactor = 2.0f;
        sState.m_fOffsetUnits = 4.0f;
        sState.m_bBlend = true;
        sState.m_bNoMultisample = true;
        sState.m_bUnlit = true;
        break;
    case c_nGeneratorBuffersKindLines:
        sState.m_bBlend = true;
        break;
    case c_nGeneratorBuffersKindTransparent:
        sState.m_bBlend = true;
        sState.m_bNoMultisample = true;
        break;
    default: // no polygon offset
        break;
    }
    return sState;
}

// Makes a program current and uploads the shared constant block to it, as every other program binding does.
void GeneratorBuffersBindProgram(const SShaderProgram& sProgram)
{
    BindShaderProgram(sProgram);
}

// Draws one of the buffer's extra index lists with its own element buffer.
void GeneratorBuffersDrawList(const CTreeBuffer& buffer, const std::vector<uint32_t>& vecList, uint32_t& uiElementBuffer,
                              GLenum eMode, int32_t nCount)
{
    // Returning first means that an entry whose list is never filled never gets a GL buffer.
    if (vecList.empty())
        return;
    // Created on first use. The name is written back through the reference into the entry, where
    // GeneratorBuffersFreeSlot finds it for deletion.
    if (uiElementBuffer == 0)
        glGenBuffers(1, &uiElementBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiElementBuffer);
    // The whole list is uploaded on each draw, so changes to the vector need no dirty flag.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(vecList.size() * sizeof(uint32_t)), vecList.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // A count of 0 draws the whole list. A positive count is passed on as it is, so it must not
    // exceed the size of the list.
    buffer.DrawElements(uiElementBuffer, nCount > 0 ? nCount : static_cast<int32_t>(vecList.size()), eMode);
}
} // namespace

// Prepares the store for nLodCount levels. Buffers are freed only when the number of levels
// changes; otherwise they are emptied and reused. A negative count gives no levels. Both flags are
// set so that the next CreateVertexBuffers call does not return early and refills in full.
void CGenerator::ResetVertexBuffers(int32_t nLodCount)
{
    if (static_cast<int32_t>(m_vecVertexBuffers.size()) != nLodCount)
    {
        DeleteVertexBuffers();
        m_vecVertexBuffers.resize(static_cast<size_t>(std::max(0, nLodCount)));
    }
    m_bGeometryChanged = true;
    m_bFullRefill = true;
    for (std::vector<VertexBufferSlot>& vecSlots : m_vecVertexBuffers)
        for (VertexBufferSlot& slot : vecSlots)
            GeneratorBuffersEmptySlot(slot);
}

void CGenerator::DeleteVertexBuffers()
{
    if (m_vecVertexBuffers.empty())
        return;
    // Deleting GL buffers needs the view's context to be current, so this comes before the slots
    // are freed. A store without levels returns earlier and leaves the current context alone.
    if (g_pSysApp != nullptr)
        g_pSysApp->MakeViewContextCurrent();
    for (std::vector<VertexBufferSlot>& vecSlots : m_vecVertexBuffers)
        for (VertexBufferSlot& slot : vecSlots)
            GeneratorBuffersFreeSlot(slot);
    m_vecVertexBuffers.clear();
}

// Fills one level from the nodes and is meant to be called for the levels in ascending order:
// m_bGeometryChanged stays set until the last one is built. With nLodCount 3, levels 0 and 1 leave
// it set and level 2 clears it. A hidden generator returns with the flag still set, so its fill is
// made up for once it is shown.
void CGenerator::CreateVertexBuffers(int32_t nLod, int32_t nLodCount, bool bPartial)
{
    if (IsHiddenOrConcealed() || !m_bGeometryChanged)
        return;
    if (nLod < 0 || nLod >= static_cast<int32_t>(m_vecVertexBuffers.size()))
        return;
    // A full build always empties the slots first. A partial one does so only after a buffer reset
    // and otherwise works on the existing contents.
    bool bEmpty = bPartial ? m_bBuffersReset : true;
    // Without nodes, a finished computation or a skin refresh there is nothing to fill in. The
    // slots may still be emptied below, so the generator then draws nothing.
    bool bRefill = m_nNextNodeIndex != 0 || m_bComputeDone || m_bComputed;
    if (!bRefill)
        bRefill = m_bSkinRefresh;
    // The request is used up here. It forces emptying, because AddSkinToVertexBuffer adds to the
    // counters of an entry and a second fill on top of the first would count the geometry twice.
    if (m_bSkinRefresh)
    {
        m_bSkinRefresh = false;
        bEmpty = true;
    }
    std::vector<VertexBufferSlot>& vecSlots = m_vecVertexBuffers[static_cast<size_t>(nLod)];
    // Brings the level back to exactly one slot. Surplus slots are freed before they are popped,
    // since the slot map holds raw pointers that its destruction would not delete. A fresh level
    // has no slot and gets an empty one.
    if (vecSlots.size() != 1)
    {
        while (vecSlots.size() > 1)
        {
            GeneratorBuffersFreeSlot(vecSlots.back());
            vecSlots.pop_back();
        }
        vecSlots.resize(1);
        bEmpty = true;
    }
    constexpr int nSlots = 1;
    // m_bFullRefill is cleared after the first level is built, so the levels above 0 ask for a
    // full refill by their number.
    const bool bFullRefill = nLod != 0 || m_bFullRefill;
    // One slot, so one iteration: the node hooks and AddSkinToVertexBuffer run one at a time.
#pragma omp parallel for schedule(static) num_threads(1)
    for (int s = 0; s < nSlots; ++s)
    {
        if (bEmpty)
            GeneratorBuffersEmptySlot(vecSlots[static_cast<size_t>(s)]);
        // The nodes receive their index in m_vecNodes, so null places are skipped but still
        // counted.
        if (bRefill)
            for (size_t k = 0; k < m_vecNodes.size(); ++k)
                if (CNode* pNode = m_vecNodes[k])
                    pNode->AddToVertexBuffer(static_cast<int>(k), nLod, s, nSlots, bFullRefill);
    }
    // Cleared only after the loop, and the nodes have read the copy in bFullRefill.
    m_bFullRefill = false;
    // FinishVBOs runs only with a GL context. The buffer pointer needs no test here, as
    // AddSkinToVertexBuffer creates the buffer together with its entry.
    if (bRefill && IsGlContextCurrent())
        for (VertexBufferSlot& slot : vecSlots)
            for (auto& [key, entry] : slot)
            {
                (void)key;
                entry.m_pBuffer->FinishVBOs();
            }
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatched() && m_pBatchedTemplate != nullptr)
        m_pBatchedTemplate->BuildBatchVertexBuffers();
    // Tested against the last level, so a call with nLodCount 1 and level 0 ends the rebuild at
    // once.
    if (nLod >= nLodCount - 1)
        m_bGeometryChanged = false;
    m_bBuffersReset = false;
}

// Adds one skin to the buffer for its kind and material, creating level slot, entry and buffer as
// needed. Skins with the same pair share a buffer and so go out in one draw. The level must
// already exist through ResetVertexBuffers; a wrong one is reported and the skin dropped.
void CGenerator::AddSkinToVertexBuffer(int32_t nKind, int32_t nSkinArgument, int32_t nTag, int32_t nLod, int32_t nSlot,
                                       uint32_t uiMaterial, CSkin* pSkin, int32_t nCountA, int32_t nCountB,
                                       int32_t nCountC)
{
    if (nLod < 0 || nLod >= static_cast<int32_t>(m_vecVertexBuffers.size()) || nSlot < 0)
    {
        g_pSysApp->Print(("<error>[INTERNAL ERROR] " + GetName() + ": vertex buffer level out of range\n").c_str());
        return;
    }
    std::vector<VertexBufferSlot>& vecSlots = m_vecVertexBuffers[static_cast<size_t>(nLod)];
    // Growing the vector and inserting into the map below are not locked. This is why the fill
    // loop in CreateVertexBuffers has to keep to one thread.
    if (static_cast<size_t>(nSlot) >= vecSlots.size())
        vecSlots.resize(static_cast<size_t>(nSlot) + 1);
    SVertexBufferEntry& entry = vecSlots[static_cast<size_t>(nSlot)][SVertexBufferKey{nKind, uiMaterial}];
    if (entry.m_pBuffer == nullptr)
        entry.m_pBuffer = new CTreeBuffer();
    CTreeBuffer& buffer = *entry.m_pBuffer;
    buffer.m_nKind = nKind;
    buffer.m_auiCounters[2] += static_cast<uint32_t>(nCountC);
    // A null or empty skin adds no geometry and is not linked to the buffer, but its three counts
    // still go into the counters.
    if (pSkin != nullptr && pSkin->m_uiNumVertices > 0)
    {
        // The skin only borrows these pointers. The buffer belongs to the entry and is deleted
        // with it in GeneratorBuffersFreeSlot.
        pSkin->m_pIndexBuffer = &buffer;
        pSkin->m_pVertexBuffer = &buffer;
        buffer.AddSkin(*pSkin, nSkinArgument, m_pTreeModel != nullptr && m_pTreeModel->m_bComputeVertexColors);
    }
    if (nKind == c_nGeneratorBuffersKindLines)
        buffer.m_bLines = true;
    buffer.m_auiCounters[0] += static_cast<uint32_t>(nCountA);
    buffer.m_auiCounters[1] += static_cast<uint32_t>(nCountB);
    // One tag per entry: the last skin added decides it.
    entry.m_nTag = nTag;
}

// Draws the entries of one level that belong to the pass. In pass 0 each kind has its own draw
// level, and true tells the caller that a higher one still has something to draw. With kinds at
// options 0 and 2, level 0 draws the first and returns true, level 1 draws nothing and returns
// true, level 2 draws the second and returns false.
bool CGenerator::DrawVertexBuffers(int32_t nPass, int32_t nLod, int32_t nDrawLevel, uint32_t* pnPickCounter,
                                   bool bTransparent)
{
    // Assumed visible until a category mask says otherwise, so the early returns that follow leave
    // it true.
    m_bInView = true;
    if (!m_bDrawsBuffers || IsHiddenOrConcealed() || m_bReset || m_pTreeModel == nullptr)
        return false;
    CTreeModel& model = *m_pTreeModel;
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatched() && m_pBatchedTemplate != nullptr)
    {
        // A batched generator has one geometry kind, so its range and category mask are checked
        // once. The store below is not used for it.
        const int nKind = m_pBatchedTemplate->GetBatchedGeometryKind();
        if (nKind < 0 || nKind >= CTreeModel::c_nGeometryKinds ||
            (model.m_aGeometryKinds[nKind].m_uiCategoryMask & model.m_uiDrawMask) == 0)
        {
            m_bInView = false;
            return false;
        }
        // Batched geometry is drawn at draw level 0 only, and this branch never asks for a higher
        // one.
        if (nDrawLevel != 0 || !IsGlContextCurrent())
            return false;
        bool bDraw = nPass == 0 || nPass == 3 || nPass == 4 || nPass == 5 || nPass == 6 || nPass == 7;
        // The selection passes 1 and 8 need a selected generator. Passes outside both tests, such
        // as 2, 9 and 10, draw nothing for batched geometry.
        if (nPass == 1 || nPass == 8)
            bDraw = IsSelected();
        if (bDraw)
        {
            glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
            m_pBatchedTemplate->DrawBatched(nPass, pnPickCounter);
            glPopAttrib();
        }
        return false;
    }
    const int nEditMode = g_pSysApp->GetEditMode();
    if (nLod < 0 || nLod >= static_cast<int32_t>(m_vecVertexBuffers.size()))
        return false;
    // In edit mode 0 the selection is the generator as a whole, so an unselected one has nothing
    // to show in these passes. In the other modes the highlight lists of the entries decide.
    if (nEditMode == 0 && (nPass == 1 || nPass == 8 || nPass == 10) && !IsSelected())
        return false;
    const bool bContext = IsGlContextCurrent();
    bool bHigherLevel = false;
    for (VertexBufferSlot& slot : m_vecVertexBuffers[static_cast<size_t>(nLod)])
        for (auto& [key, entry] : slot)
        {
            const int32_t nKind = key.m_nKind;
            // The transparent call is for these two kinds; the rest were drawn by the opaque one.
            if (bTransparent && nKind != c_nGeneratorBuffersKindEditOnly && nKind != c_nGeneratorBuffersKindTransparent)
                continue;
            if (nPass == 3)
            {
                // Reset before the tests below, so that an entry they skip does not keep an id
                // from an earlier pick pass.
                entry.m_nPickId = -1;
                if (m_bPickExcluded)
                    return false;
            }
            // In pass 0 this kind waits for the transparent call, otherwise it would be blended
            // twice.
            if (nPass == 0 && nKind == c_nGeneratorBuffersKindTransparent && !bTransparent)
                continue;
            if (nKind == c_nGeneratorBuffersKindEditOnly && nEditMode <= 0 && !IsSelected())
                continue;
            // The ground overlays stay out of the second shaded pass and of renders that force LOD 0.
            const bool bOverlayKind = nKind == c_nGeneratorBuffersKindLines || nKind == c_nGeneratorBuffersKindTransparent;
            if (bOverlayKind && (nPass == 5 || model.m_bForceLod0))
                continue;
            if (g_pSysApp->IsBeautyRender() && nKind == c_nGeneratorBuffersKindUnlit && key.m_uiMaterial == 0)
                continue;
            // Comes before the draw level test, so an emptied entry cannot ask the caller for
            // another level.
            if (entry.m_pBuffer->GetIndexCount() == 0)
                continue;
            const bool bKnownKind = nKind >= 0 && nKind < CTreeModel::c_nGeometryKinds;
            const SGeometryKindShaders* pShaders = bKnownKind ? &model.m_aGeometryKinds[nKind] : nullptr;
            if (nPass == 0 && pShaders != nullptr)
            {
                // The higher level is noted before the entry is skipped for not matching; the
                // other way round the caller would never learn of it.
                if (pShaders->m_nOption > nDrawLevel)
                    bHigherLevel = true;
                if (pShaders->m_nOption != nDrawLevel)
                    continue;
            }
            // The null test comes first because an unknown kind has no mask to read. One entry
            // outside the draw mask is enough to clear m_bInView for the whole generator.
            if (pShaders == nullptr || (pShaders->m_uiCategoryMask & model.m_uiDrawMask) == 0)
            {
                m_bInView = false;
                continue;
            }
            // The loop goes on without a context, so the return value and m_bInView come out the
            // same as with one.
            if (!bContext)
                continue;
            DrawOneVertexBuffer(entry, key, nPass, *pShaders, pnPickCounter, bTransparent, nEditMode);
        }
    return bHigherLevel;
}

// Draws one entry for one pass. Values in the shader constant block have to be written before a
// program is bound, because binding is what uploads the block. GL state is restored partly by the
// attribute pop and partly by hand, as depth function, depth writes and depth range are outside
// the pushed groups.
void CGenerator::DrawOneVertexBuffer(SVertexBufferEntry& entry, const SVertexBufferKey& sKey, int32_t nPass,
                                     const SGeometryKindShaders& sShaders, uint32_t* pnPickCounter, bool bTransparent,
                                     int32_t nEditMode)
{
    const int32_t nKind = sKey.m_nKind;
    CTreeBuffer& buffer = *entry.m_pBuffer;
    const bool bSelectedInGeneratorMode = nEditMode == 0 && IsSelected();
    const bool bEdges = nPass >= 7 && nPass <= 9;
    CTreeModel& model = *m_pTreeModel;
    // Only node types that build their cards flat ask for the turn; other cards in these kinds are built
    // facing their own way already.
    const bool bFacingCards =
        (nKind == c_nGeneratorBuffersKindFacingCards1 || nKind == c_nGeneratorBuffersKindFacingCards2) &&
        m_pTemplateNode != nullptr && m_pTemplateNode->TurnsCardsToCamera();
    // Written for every entry, since the block is shared and the value would otherwise carry over
    // to kinds that must not turn.
    ShaderBlockFloat(c_nGeneratorBuffersFacingCardsFloat) = bFacingCards ? 1.0f : 0.0f;
    auto draw = [&](int32_t nCode) {
        // Overlays are left out of image renders, the beauty render and offscreen pictures.
        if ((nKind == c_nGeneratorBuffersKindLines || nKind == c_nGeneratorBuffersKindTransparent) &&
            (g_pSysApp->IsOverlayHidden() || g_pSysApp->IsBeautyRender() || model.m_bOffscreenRender))
            return;
        // Code 0 takes program 0, codes 3 and 4 take program 1, and codes 1, 2 and 5 to 9 take
        // program 2. Other codes draw nothing; pass 10 goes through drawList instead.
        int nProgram = -1;
        if (nCode == 0)
            nProgram = 0;
        else if (nCode == 3 || nCode == 4)
            nProgram = 1;
        else if (nCode == 1 || nCode == 2 || (nCode >= 5 && nCode <= 9))
            nProgram = 2;
        if (nProgram < 0)
            return;
        // The entry takes the next id from the caller's counter, and the id goes out as a colour
        // with the lowest byte first. Id 258 is 1 * 256 + 2, so the four floats are 2/255, 1/255,
        // 0 and 0. This must happen before the program is bound below.
        if (nCode == 3 && pnPickCounter != nullptr)
        {
            entry.m_nPickId = static_cast<int32_t>((*pnPickCounter)++);
            const uint32_t uiId = static_cast<uint32_t>(entry.m_nPickId);
            for (int nByte = 0; nByte < 4; ++nByte)
                ShaderBlockFloat(c_nGeneratorBuffersPickColorFloat + nByte) =
                    static_cast<float>((uiId >> (8 * nByte)) & 0xFF) / 255.0f;
        }
        GeneratorBuffersBindProgram(sShaders.m_aPrograms[nProgram]);
        // Blended ground must not hide what is drawn after it, so it leaves no depth. The mask is
        // set back right after the draw because no attribute pop restores it.
        if (nKind == c_nGeneratorBuffersKindTransparent)
            glDepthMask(GL_FALSE);
        // Edges by the draw's own code: the wireframe selection draws code 5 whole, in line mode.
        buffer.Draw(nCode >= 7 && nCode <= 9);
        if (nKind == c_nGeneratorBuffersKindTransparent)
            glDepthMask(GL_TRUE);
    };
    auto drawList = [&](std::vector<uint32_t>& vecList, uint32_t& uiElementBuffer, int32_t nCount = 0) {
        // Lists always use program 2, whatever the pass, and do not go through the overlay test in
        // draw.
        GeneratorBuffersBindProgram(sShaders.m_aPrograms[2]);
        // How the indices are read depends on the pass: pairs as edges in passes 7 to 9, single
        // points in pass 10, otherwise the primitives of the buffer itself.
        const GLenum eMode = bEdges ? GL_LINES : (nPass == 10 ? GL_POINTS : buffer.GetPrimitiveMode());
        GeneratorBuffersDrawList(buffer, vecList, uiElementBuffer, eMode, nCount);
    };
    // The material is also noted in the model, so both have to be set together for code that asks
    // which material is being drawn.
    const auto bindMaterial = [&]() {
        const int nMaterial = static_cast<int>(sKey.m_uiMaterial);
        model.GetAssets().BindMaterial(nMaterial);
        model.m_nDrawMaterial = nMaterial;
    };
    // GL_POLYGON_BIT covers the polygon mode and offsets, GL_ENABLE_BIT the switches. The cases
    // may change those freely, and break rather than return so that the pop at the end is reached.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT);
    switch (nPass)
    {
    case 1:
    case 8:
        if (nKind == c_nGeneratorBuffersKindLines && nPass == 1)
            break;
        if (nKind == c_nGeneratorBuffersKindOutlined &&
            g_pSysApp->GetSelectionStyle() == c_nGeneratorBuffersWireframeSelection)
        {
            // The wireframe of the selection, pulled towards the viewer so that it lies over its own surface.
            glEnable(GL_POLYGON_OFFSET_LINE);
            glPolygonOffset(-1.0f, -4.0f);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glEnable(GL_CULL_FACE);
            // A generator selected as a whole draws its full buffer with code 5, while the other
            // edit modes draw only the highlighted indices. The same split holds for the plain
            // branch below.
            if (bSelectedInGeneratorMode)
                draw(5);
            else if (nEditMode != 0)
                drawList(entry.m_vecHighlight, entry.m_auiListBuffers[0]);
            glDisable(GL_POLYGON_OFFSET_LINE);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glDisable(GL_CULL_FACE);
        }
        else if (bSelectedInGeneratorMode)
            draw(nPass);
        else if (nEditMode != 0)
            drawList(entry.m_vecHighlight, entry.m_auiListBuffers[0]);
        break;
    case 2:
    case 9:
        if (nKind == c_nGeneratorBuffersKindTransparent)
            break;
        // Either the whole buffer or only the second highlight list, which has its own element
        // buffer and so does not disturb the first.
        if (m_bWholeHighlight)
            draw(nPass);
        else
            drawList(entry.m_vecSecondHighlight, entry.m_auiListBuffers[1]);
        break;
    case 3:
        // Hand-drawn nodes pick in front of the rest, except while the hand-draw tool works on an object:
        // then the picks must find the surfaces behind them.
        if (m_bHandDrawn && !(g_pSysApp->GetFreehandTool() == c_nGeneratorBuffersHandDrawTool &&
                              g_pSysApp->GetActiveViewObject() != nullptr))
            glDepthRange(0.0, 0.01);
        bindMaterial();
        draw(3);
        // Set back in all cases, since the attribute pop does not restore the depth range and
        // later draws would be squeezed to the front.
        glDepthRange(0.0, 1.0);
        break;
    case 4:
        // Lines and the transparent kind take no part in this pass.
        if (nKind != c_nGeneratorBuffersKindLines && nKind != c_nGeneratorBuffersKindTransparent)
        {
            glEnable(GL_POLYGON_OFFSET_FILL);
            bindMaterial();
            draw(4);
        }
        break;
    case 7:
        if (nKind != c_nGeneratorBuffersKindTransparent)
            draw(7);
        break;
    case 10:
        drawList(entry.m_vecPoints, entry.m_auiListBuffers[2]);
        break;
    case 0:
    case 5:
    case 6: {
        // Written before the draw, so that the upload at program binding carries the mark of this
        // generator.
        ShaderBlockFloat(c_nGeneratorBuffersMarkFloat) = m_bPickExcluded ? 1.0f : 0.0f;
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        // The enables and the polygon offset go back with the attribute pop; depth function, depth writes and
        // depth range are not in the pushed groups and are set back by hand below.
        const SGeneratorBuffersKindState sState = GeneratorBuffersKindState(nKind, bTransparent);
        if (sState.m_bOffset)
        {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(sState.m_fOffsetFactor, sState.m_fOffsetUnits);
        }
        if (sState.m_bBlend)
        {
            glDisable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
            // Colours mix by source alpha, while the alpha values are added. Source alpha 0.5
            // takes half of each colour, and destination alpha 0.25 becomes 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        }
        if (sState.m_bNoMultisample)
            glDisable(GL_MULTISAMPLE);
        if (sState.m_bLessEqual)
            glDepthFunc(GL_LEQUAL);
        if (sState.m_bUnlit)
        {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
        }
        if (sState.m_bNearOverlay)
        {
            glDepthMask(GL_FALSE);
            glDepthRange(0.0, 0.01);
        }
        if (nKind == c_nGeneratorBuffersKindLines)
        {
            // The lines of a selected generator are opaque yellow. Others use the application's
            // line colour at a quarter of its alpha: 0.8 becomes 0.2.
            if (IsSelected())
                glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            else
            {
                const OxaVec4 vecLine = g_pSysApp->GetLineColor();
                glColor4f(vecLine.x, vecLine.y, vecLine.z, 0.25f * vecLine.w);
            }
        }
        else if (nKind == c_nGeneratorBuffersKindTransparent)
            glColor4f(0.0f, 0.0f, 0.0f, 0.1f);
        // The highlighted part lies at the same depth as the surface already drawn, so equal depth
        // has to pass. The count of 1 limits the draw to the first index of the list.
        if (nPass == 6)
        {
            glDepthFunc(GL_LEQUAL);
            drawList(entry.m_vecHighlight, entry.m_auiListBuffers[0], 1);
        }
        else
        {
            // Binding the default material switches shadows off; the pass's own setting comes back after the draw.
            const float fShadows = ShaderBlockFloat(c_nGeneratorBuffersShadowsFloat);
            if (nKind == c_nGeneratorBuffersKindEditOnly)
                model.GetAssets().BindDefaultMaterial(bTransparent);
            else
                bindMaterial();
            draw(nPass);
            ShaderBlockFloat(c_nGeneratorBuffersShadowsFloat) = fShadows;
        }
        // Every shaded draw leaves depth less behind, also after the transparent edit-only kind.
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDepthRange(0.0, 1.0);
        break;
    }
    default:
        break;
    }
    glPopAttrib();
    // Put back to 0 so that a program bound after this function does not turn its geometry.
    ShaderBlockFloat(c_nGeneratorBuffersFacingCardsFloat) = 0.0f;
}

// Appends to three parallel lists: the same index gives a buffer, its material and its leaf flag,
// so they must be pushed together. The pointers are borrowed and last only until the store is
// deleted. A generator at level 0 adds nothing.
void CGenerator::CollectVertexBuffers(std::vector<CTreeBuffer*>& vecBuffers, std::vector<uint32_t>& vecMaterials,
                                      std::vector<bool>& vecLeafFlags)
{
    if (GetLevel() == 0)
        return;
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatched() && m_pBatchedTemplate != nullptr)
    {
        m_pBatchedTemplate->CollectBatchedBuffers(vecBuffers, vecMaterials, vecLeafFlags);
        return;
    }
    const bool bLeaf = m_pTemplateNode != nullptr && m_pTemplateNode->IsCullable();
    for (std::vector<VertexBufferSlot>& vecSlots : m_vecVertexBuffers)
        for (VertexBufferSlot& slot : vecSlots)
            for (auto& [key, entry] : slot)
                if (entry.m_pBuffer != nullptr && entry.m_pBuffer->GetIndexCount() > 0)
                {
                    vecBuffers.push_back(entry.m_pBuffer);
                    vecMaterials.push_back(key.m_uiMaterial);
                    vecLeafFlags.push_back(bLeaf);
                }
}

// The root generator keeps its nodes visible. The geometry is marked as changed so that the next
// CreateVertexBuffers call rebuilds the buffers.
void CGenerator::HideAllNodes()
{
    if (IsRootGenerator())
        return;
    m_bGeometryChanged = true;
    const int nCount = static_cast<int>(m_vecNodes.size());
#pragma omp parallel for schedule(static)
    // The nodes are handled in parallel, so SetHidden must not change data that nodes share.
    for (int i = 0; i < nCount; ++i)
        if (CNode* pNode = m_vecNodes[static_cast<size_t>(i)])
            pNode->SetHidden(true);
}

// Clears both reasons for a node not to be seen, while HideAllNodes sets only the first.
void CGenerator::ShowAllNodes()
{
    if (IsRootGenerator())
        return;
    const int nCount = static_cast<int>(m_vecNodes.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nCount; ++i)
        if (CNode* pNode = m_vecNodes[static_cast<size_t>(i)])
        {
            pNode->SetHidden(false);
            pNode->SetConcealed(false);
        }
}

// Hidden and concealed are merged: a target copied from a concealed generator becomes hidden
// itself. The exclusion from the computation is not copied but always cleared.
void CGenerator::CopyEditorStateTo(CGenerator& target)
{
    target.SetHidden(IsHiddenOrConcealed());
    target.SetName(GetName());
    target.m_bCollapsed = m_bCollapsed;
    target.m_bHiddenByCollapse = m_bHiddenByCollapse;
    target.m_bHasDescendants = m_bHasDescendants;
    target.m_bComputeExcluded = false;
}

// Counts the generators on the longest path down from this one, itself included. An excluded child
// counts 0 and a stopping one 1, and neither is followed further. A first generator, an ordinary
// child and a stopping child below that give 1 + (1 + 1) = 3. For the first generator the stop
// query is skipped, so it cannot end the count.
int32_t CGenerator::CountSubDLevels(bool bFirst, bool bState)
{
    if (m_pTemplateNode != nullptr)
    {
        if (bFirst)
            bState = m_pTemplateNode->IsSubDSource(m_vecDerivedProperties, bState);
        else
        {
            bool bStop = false;
            bool bExcluded = false;
            bool bSource = false;
            m_pTemplateNode->QuerySubDStop(m_vecDerivedProperties, bState, bStop, bExcluded, bSource);
            if (bExcluded)
                return 0;
            if (bStop)
                return 1;
        }
    }
    std::vector<CGenerator*> vecChildren;
    if (m_pTreeModel != nullptr)
        m_pTreeModel->GetChildGenerators(this, vecChildren);
    // The children are compared, not added up: with results 2 and 3 this generator returns 4.
    int32_t nDeepest = 0;
    for (CGenerator* pChild : vecChildren)
        nDeepest = std::max(nDeepest, pChild->CountSubDLevels(false, bState));
    return 1 + nDeepest;
}

// Walks down from this generator and works out who takes part in the subdivision. Exclusion
// cancels what was inherited, but a source takes part even if it is excluded or inherits nothing.
void CGenerator::PropagateSubDFlag(bool bInherited)
{
    bool bStop = false;
    bool bExcluded = false;
    bool bSource = false;
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->QuerySubDStop(m_vecDerivedProperties, true, bStop, bExcluded, bSource);
    bool bTakesPart = bInherited && !bExcluded;
    m_bSubDSource = bSource;
    if (bSource)
        bTakesPart = true;
    // The children inherit this final flag. A generator whose node type is not capable therefore
    // cuts off everything below it, until a source starts again.
    m_bSubDPart = bTakesPart && m_pTemplateNode != nullptr && m_pTemplateNode->IsSubDCapable();
    std::vector<CGenerator*> vecChildren;
    if (m_pTreeModel != nullptr)
        m_pTreeModel->GetChildGenerators(this, vecChildren);
    for (CGenerator* pChild : vecChildren)
        pChild->PropagateSubDFlag(m_bSubDPart);
}
