#pragma once
// The host of scene-object drawing tests: a recording host whose application folder finds the repository's
// app_data (the icon models) unless a test points it elsewhere, and whose image-render and beauty-render states a
// test sets.
#include "RecordingSysApp.h"

#include <string>

class CSceneObjectDrawingSysApp : public CRecordingSysApp
{
    public:
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        bool IsOverlayHidden() override { return m_bRenderingImage; }
        bool IsBeautyRender() override { return m_bBeautyRender; }
        std::string m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
        bool m_bRenderingImage = false;
        bool m_bBeautyRender = false;
};
