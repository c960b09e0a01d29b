#pragma once
// CAxis: the world-axis indicator of the 3D view. Three short red, green and blue lines labelled "X", "Y" and "Z",
// drawn in a small square in the upper right corner of each viewport and turned like the scene.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaTextureText.h"

class CTreeModel;

class CAxis : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        explicit CAxis(CTreeModel* pModel);
        ~CAxis() override = default;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Axis"; }
        // Text height 10, anchored left of its middle.
        void InitGraphics() override;
        bool IsModelObject() override { return false; }
        // The view draws it like its other scene objects.
        bool IsSceneObject() override { return true; }
        bool IsHandleObject() override { return true; }
        // The indicator in its corner viewport, in the first pass only, never in a shadow, image or beauty render;
        // the view's axis-indicator mode decides whether it shows (2 always, 1 while selected, 0 never).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;

        // The corner viewport (x, y, size) of the indicator inside a viewport, at the device pixel ratio.
        struct SCornerViewport
        {
                int m_nX = 0;
                int m_nY = 0;
                int m_nSize = 0;
        };
        static SCornerViewport GetCornerViewport(int nX, int nY, int nWidth, int nHeight, float fPixelRatio);

        CTreeModel* m_pModel; // the owner

    private:
        OxaTextureText m_text; // the labels
};
