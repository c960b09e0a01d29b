#pragma once
// The visibility render on several threads. The model draws its 64 views once with the tree buffers' draws
// recorded instead of made (CTreeBuffer::SetDrawHook), each with what decides its depths: the program and the
// constant block it held, the fixed state and the bound textures. The recorded draws are then made again on
// contexts of their own that share the model's objects, each context drawing a share of the views into an atlas
// of its own, from buffer objects filled once for all contexts, and the atlases are merged into the model's by the
// smallest depth per pixel. With a depth test that keeps the nearer fragment, a depth buffer holds the smallest
// depth of every fragment drawn into it, whatever their order or context: the merged atlas has the bits a single
// context draws.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

class CTreeBuffer;

// The offscreen atlas of a visibility render: one colour texture and one depth renderbuffer.
struct SVisibilityFramebuffer
{
        uint32_t m_uiFramebuffer = 0;
        uint32_t m_uiColour = 0;
        uint32_t m_uiDepth = 0;
        // Makes and binds the framebuffer, nAtlas pixels square; false when it is not complete.
        bool Create(int32_t nAtlas);
        // Unbinds and deletes what Create made.
        void Release();
};

// The fixed state of one recorded draw that decides which fragments it leaves and at what depth.
struct SVisibilityDrawState
{
        static constexpr int c_nSwitches = 9;
        static constexpr int c_nTextureUnits = 11;
        bool m_abSwitches[c_nSwitches] = {};
        int32_t m_nCullFace = 0;
        int32_t m_nFrontFace = 0;
        int32_t m_nAlphaFunc = 0;
        float m_fAlphaReference = 0.0f;
        int32_t m_nDepthFunc = 0;
        bool m_bDepthMask = true;
        float m_fOffsetFactor = 0.0f;
        float m_fOffsetUnits = 0.0f;
        uint32_t m_auiTextures2D[c_nTextureUnits] = {};
        uint32_t m_auiTexturesCube[c_nTextureUnits] = {};
};

// The registers of the programs' constant block ("CB").
constexpr int c_nVisibilityBlockRegisters = 170;

struct SVisibilityDraw
{
        // What the tree buffer draws (CTreeBuffer::GetDrawnArrays).
        uint32_t m_eMode = 0;
        const uint32_t* m_puiIndices = nullptr;
        uint32_t m_uiIndices = 0;
        const uint8_t* m_pVertices = nullptr;
        uint32_t m_uiVertices = 0;
        int32_t m_nView = 0;
        uint32_t m_uiProgram = 0;
        SVisibilityDrawState m_sState;
        std::array<float, 4 * c_nVisibilityBlockRegisters> m_afBlock = {}; // as the program held it
};

// Takes the tree-buffer draws of the calling thread while it runs. A draw is taken only when it can be made
// again alike: a program is bound, it fills triangles or quads into the atlas at the view's tile, the depth test
// keeps the nearer fragment and nothing else (scissor, stencil, clip planes, a depth range) cuts fragments away.
// Any other draw is made as usual.
class CVisibilityDrawRecorder
{
    public:
        CVisibilityDrawRecorder() = default;
        ~CVisibilityDrawRecorder();
        CVisibilityDrawRecorder(const CVisibilityDrawRecorder&) = delete;
        CVisibilityDrawRecorder& operator=(const CVisibilityDrawRecorder&) = delete;

        void Start(uint32_t uiFramebuffer);
        void Stop();
        // The view whose draws follow and its tile's viewport.
        void SetView(int32_t nView, int32_t nX, int32_t nY, int32_t nTile);
        const std::vector<SVisibilityDraw>& GetDraws() const { return m_vecDraws; }
        // The indices the taken draws draw, all views together.
        uint64_t GetIndexCount() const { return m_nIndices; }

    private:
        static bool TakeDraw(CTreeBuffer& buffer, void* pRecorder);
        bool Take(const CTreeBuffer& buffer);

        std::vector<SVisibilityDraw> m_vecDraws;
        std::map<uint32_t, std::vector<int32_t>> m_mapBlockLocations; // per program, of each register
        uint64_t m_nIndices = 0;
        uint32_t m_uiFramebuffer = 0;
        int32_t m_nView = 0;
        int32_t m_anViewport[4] = {};
        bool m_bRecording = false;
};

// How many contexts draw a visibility render of nIndices indices (all views) on nThreads threads: one per
// c_nVisibilityIndicesPerContext indices (so a small tree stays on the calling thread's context: a context of its
// own costs its start and its programs' compilation), at most nThreads and c_nVisibilityMaxContexts, at least 1.
// On the software rasterizer the large recipe's game export peaks at 0.88 GB with two contexts, 1.1 GB with
// three and 1.5-2.0 GB with four (0.97 GB when the calling thread drew alone), and past two the render gained
// no measurable time on a loaded 15-core machine.
constexpr uint64_t c_nVisibilityIndicesPerContext = 4000000;
constexpr int c_nVisibilityMaxContexts = 2;
int GetVisibilityContextCount(uint64_t nIndices, int nThreads);

// Makes the recorded draws and merges their depths into vecDepths (the atlas read back, nAtlas pixels square, each
// pixel the smaller of the two): on nContexts contexts of their own when nContexts > 1 and the application can
// make them, else on the calling thread's context into uiFramebuffer (the model's atlas), which is read back. The
// calling thread's context is current and the views' tiles are nTile pixels square, view i at column i mod 8 and
// row i div 8.
void ReplayVisibilityDraws(const std::vector<SVisibilityDraw>& vecDraws, int32_t nAtlas, int32_t nTile,
                           uint32_t uiFramebuffer, int nContexts, std::vector<float>& vecDepths);
