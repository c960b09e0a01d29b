#pragma once
// Test kit of the 3D view's tests (header only: shared by test_modeler and test_modeler_gl).
//   CViewTestSysApp      a recording host whose document state (loading, restoring), clock, control scheme, held
//                        mouse buttons, modifiers, Space and letter keys the test sets.
//   CViewTestOwner       a tree document as the view's owner, recording the cursors it is asked to show.
//   CRecordingProjection a projection of a chosen type that records the extents and framings it receives; it
//                        loads no matrices, or a chosen orthographic view (the pictures' test projection).
//   CRecordingCamera     a camera display object with a chosen movement mode that records FrameBox.
//   InstallRecordingProjection  puts a recording projection at a position of a view.
//   CDisplaySystemTest   a fixture with the host, the owner and a display system of the owner's model.
#include "GlDrawing.h"
#include "RecordingSysApp.h"
#include "document/TreeDocument.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaMouseState.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Projection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class CViewTestSysApp : public CRecordingSysApp
{
    public:
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }
        float GetElapsedSeconds() override { return m_fSeconds; }
        bool IsOverlayHidden() override { return m_bOverlayHidden; }
        bool IsBeautyRender() override { return m_bBeautyRender; }
        int GetControlScheme() override { return m_nControlScheme; }
        bool IsControlDown() override { return m_bControl; }
        bool IsShiftDown() override { return m_bShift; }
        bool IsAltDown() override { return m_bAlt; }
        bool IsSpaceDown() override { return m_bSpace; }
        bool KeyState(int nCharacter) override { return m_strKeysHeld.find(char(nCharacter)) != std::string::npos; }
        bool MouseAction(int nKind) override
        {
            return MouseActionFromButtons(nKind, m_nControlScheme, m_bLeft, m_bMiddle, m_bRight, m_bAlt, m_bShift);
        }
        // Holds exactly these buttons and modifiers.
        void Hold(bool bLeft, bool bMiddle, bool bRight, bool bAlt = false, bool bShift = false, bool bControl = false)
        {
            m_bLeft = bLeft;
            m_bMiddle = bMiddle;
            m_bRight = bRight;
            m_bAlt = bAlt;
            m_bShift = bShift;
            m_bControl = bControl;
        }

        int m_nControlScheme = 0;
        bool m_bLeft = false;
        bool m_bMiddle = false;
        bool m_bRight = false;
        bool m_bAlt = false;
        bool m_bShift = false;
        bool m_bControl = false;
        bool m_bSpace = false;
        std::string m_strKeysHeld; // the upper-case letter keys held
        bool m_bOverlayHidden = false;
        bool m_bBeautyRender = false;
        bool m_bLoading = false;
        bool m_bRestoring = false;
        float m_fSeconds = 0.0f;
};

class CShadedViewSysApp : public CViewTestSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        bool UseVertexBuffers() override { return true; }
        std::string GetStandardShadersDir() override { return ShadersRoot() + "standard_shaders/"; }
        std::string GetRenderModesDir() override { return ShadersRoot() + "render_modes/"; }

    private:
        static std::string ShadersRoot() { return std::string(GROVANITH_TEST_DATA_DIR) + "/../../"; }
};

class CViewTestOwner : public CTreeDocument
{
    public:
        CViewTestOwner() { SetName("Test Tree"); }
        void SetViewCursor(int nCursorShape) override { m_vecCursors.push_back(nCursorShape); }

        std::vector<int> m_vecCursors;
};

// One framing call: ZoomExtents (with the extents held then) or ZoomToBox.
struct SRecordedFraming
{
        bool m_bToBox = false;
        OxaBox m_box;
        OxaVec3 m_vecDirection;
        OxaVec3 m_vecUp;
        float m_fMargin = 0.0f;
};

class CRecordingProjection : public CProjection
{
    public:
        CRecordingProjection(OxaGrid* pGrid, SViewportCamera* pView, int nType)
            : CProjection(pGrid, pView), m_nType(nType)
        {
        }

        void Apply(bool bPicking) override
        {
            if (!m_bOrthographic)
                return;
            LoadOrthographicView(&m_vecViewCenter.x, &m_vecViewDirection.x, &m_vecViewUp.x, m_fViewSize,
                                 m_fViewDistance);
            CaptureViewMatrices(bPicking);
        }
        // From now on Apply loads an orthographic view of a square of side fSize around the centre, looking along
        // the direction from fDistance away.
        void SetOrthographicView(const OxaVec3& vecCenter, const OxaVec3& vecDirection, const OxaVec3& vecUp,
                                 float fSize, float fDistance)
        {
            m_bOrthographic = true;
            m_vecViewCenter = vecCenter;
            m_vecViewDirection = vecDirection;
            m_vecViewUp = vecUp;
            m_fViewSize = fSize;
            m_fViewDistance = fDistance;
        }
        void DrawGrid() override {}
        std::string GetLabel() override { return "recording"; }
        int GetProjectionType() override { return m_nType; }
        void SetExtents(const OxaBox& box) override
        {
            CProjection::SetExtents(box);
            m_vecExtents.push_back(box);
        }
        void ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override
        {
            m_vecFramings.push_back({false, m_boxExtents, vecDirection, vecUp, fMargin});
        }
        void ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override
        {
            m_vecFramings.push_back({true, box, vecDirection, vecUp, fMargin});
        }
        bool Animate() override
        {
            ++m_nAnimateCalls;
            return CProjection::Animate();
        }
        void NavigateBy(float fLeftDx, float fLeftDy, float fMiddleDx, float fMiddleDy) override
        {
            m_vecNavigations.push_back({fLeftDx, fLeftDy, fMiddleDx, fMiddleDy});
        }

        int m_nType;
        bool m_bOrthographic = false;
        OxaVec3 m_vecViewCenter;
        OxaVec3 m_vecViewDirection{0.0f, 1.0f, 0.0f};
        OxaVec3 m_vecViewUp{0.0f, 0.0f, 1.0f};
        float m_fViewSize = 1.0f;
        float m_fViewDistance = 1.0f;
        int m_nAnimateCalls = 0;
        std::vector<OxaBox> m_vecExtents;
        std::vector<SRecordedFraming> m_vecFramings;
        std::vector<std::vector<float>> m_vecNavigations;
};

class CRecordingCamera : public Oxa3dCamera
{
    public:
        explicit CRecordingCamera(const std::string& strName, int nMovementMode = 0) : m_nMovementMode(nMovementMode)
        {
            SetName(strName);
            CreateTransformProperties(true, true);
        }

        SGuid GetClassGuid() const override { return SGuid::FromHalves(0x0d15b1a7000000aaull, 0x0000000000000072ull); }
        std::string GetClassName() const override { return "RecordingCamera"; }
        bool IsSceneObject() override { return true; }
        void ApplyView(SViewportCamera* pViewport) override {}
        int GetMovementMode() override { return m_nMovementMode; }
        void FrameBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override
        {
            m_vecFramings.push_back({true, box, vecDirection, vecUp, fMargin});
        }
        void CopyFrom(const OxaDisplayObject* pOther) override { m_pCopiedFrom = pOther; }

        int m_nMovementMode;
        std::vector<SRecordedFraming> m_vecFramings;
        const OxaDisplayObject* m_pCopiedFrom = nullptr;
};

// Replaces the view's projection at the position by a recording one of the same type.
inline CRecordingProjection* InstallRecordingProjection(C3dDisplaySystem& view, int nPosition)
{
    const int nType = view.m_apProjections[nPosition]->GetProjectionType();
    delete view.m_apProjections[nPosition];
    auto* pProjection = new CRecordingProjection(view.m_apGrids[nPosition], view.m_apCameras[nPosition], nType);
    view.m_apProjections[nPosition] = pProjection;
    return pProjection;
}

class CDisplaySystemTest : public ::testing::Test
{
    protected:
        // What building the owner's model printed and requested is no part of the test.
        CDisplaySystemTest() { m_sysApp.Clear(); }

        CRecordingProjection* InstallRecordingProjection(int nPosition)
        {
            return ::InstallRecordingProjection(m_view, nPosition);
        }
        std::vector<CRecordingProjection*> InstallRecordingProjections()
        {
            std::vector<CRecordingProjection*> vecProjections;
            for (int nPosition = 0; nPosition < C3dDisplaySystem::c_nPositions; ++nPosition)
                vecProjections.push_back(InstallRecordingProjection(nPosition));
            return vecProjections;
        }
        std::vector<int> ProjectionTypes()
        {
            std::vector<int> vecTypes;
            for (CProjection* pProjection : m_view.m_apProjections)
                vecTypes.push_back(pProjection->GetProjectionType());
            return vecTypes;
        }
        static void PlaceMouse(OxaMouseState& mouseState, float x, float y)
        {
            mouseState.GetRecord().vecPosition = OxaVec2(x, y);
        }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
};
