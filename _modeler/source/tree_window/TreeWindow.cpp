#include "tree_window/TreeWindow.h"

#include "fbx/FbxSceneContext.h"
#include "forces/Axis.h"
#include "forces/EditHelper.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "property_pane/ResolutionSelector.h"
#include "property_pane/SeasonSelector.h"
#include "render/Light.h"
#include "shell/TextureStreamer.h"
#include "shell/mainwindow.h"
#include "tables/MessageReaders.h"
#include "widgets/DisplaySystemWidget.h"
#include "wind/Fan.h"

#include <GL/glew.h>
#include <QWidget>
#include <ctime>

namespace
{
const int g_nTreeWindowMetaType = qRegisterMetaType<CTreeWindow*>("CTreeWindow*");

// The model's own scene objects that the view shows: the light, the wind object and the axis, in that order.
std::vector<OxaDisplayObject*> ModelViewObjects(CTreeModel& model)
{
    std::vector<OxaDisplayObject*> vecObjects;
    for (OxaDisplayObject* pObject :
         {static_cast<OxaDisplayObject*>(model.m_pLight), static_cast<OxaDisplayObject*>(model.m_pFan),
          static_cast<OxaDisplayObject*>(model.m_pAxis)})
        if (pObject != nullptr)
            vecObjects.push_back(pObject);
    return vecObjects;
}
} // namespace

CTreeWindow::CTreeWindow() : QObject(nullptr), m_DisplaySystem(this, &GetModel())
{
    m_DemoCamera.m_nRandomIndex = static_cast<uint32_t>(std::time(nullptr) % 9999);

    SetName("New Grovanith");
    m_vecProperties.assign(c_nWindowPropertyIds, nullptr);
    m_DisplaySystem.m_pOwner = this;
    m_DisplaySystem.m_pTreeModel = &GetModel();
    m_DisplaySystem.m_nodeManipulator.m_pModel = &GetModel();
    CreateWindowProperties();

    for (OxaDisplayObject* pObject : ModelViewObjects(GetModel()))
        AddDisplayObject(pObject);

    m_bRestoreLowDetailNav = true;
    m_bRestoreInteractiveDegradation = false;
    m_nRestoreExtras = 32;

    const bool bBatch = g_pSysApp != nullptr && g_pSysApp->IsBatchMode();
    // No event loop delivers a streamer's results in batch work: the library then loads its textures at once.
    if (!bBatch)
    {
        auto* pStreamer = new CTextureStreamer();
        connect(pStreamer, SIGNAL(TexturesFinishedStreaming()), this, SLOT(SlotTexturesFinishedStreaming()));
        GetModel().GetAssets().InstallTextureStreamer(pStreamer);
        m_pTextureStreamer = pStreamer;
    }

    m_pEditHelper = new CEditHelper();
    m_pEditHelper->SetName("Edit Helper");
    AddDisplayObject(m_pEditHelper);
    m_DisplaySystem.m_nodeManipulator.m_pEditHelper = m_pEditHelper;

    // Pop-ups need a window system; a batch main window builds none.
    if (!bBatch)
    {
        QWidget* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
        m_pSeasonSelector = new CSeasonSelector(pMainWindow);
        m_pResolutionSelector = new CResolutionSelector(pMainWindow);
    }
}

CTreeWindow::~CTreeWindow()
{
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp); pMainWindow != nullptr && pMainWindow->isVisible())
        pMainWindow->RefreshPropertyBarHeader();

    for (OxaDisplayObject* pObject : ModelViewObjects(GetModel()))
        RemoveDisplayObject(pObject);
    for (OxaDisplayObject* pObject : m_vecSceneObjectsInView)
        RemoveDisplayObject(pObject);
    m_vecSceneObjectsInView.clear();
    RemoveDisplayObject(m_pEditHelper);
    m_DisplaySystem.m_nodeManipulator.m_pEditHelper = nullptr;
    delete m_pEditHelper;
    m_pEditHelper = nullptr;

    // Shadow buffers exist only after a frame, so with the view's context, which the view makes current before
    // it deletes the window.
    if ((m_nShadowTexture != 0 || m_nShadowFramebuffer != 0) && IsGlContextCurrent())
    {
        if (m_nShadowTexture != 0)
            glDeleteTextures(1, &m_nShadowTexture);
        if (m_nShadowFramebuffer != 0 && glDeleteFramebuffers != nullptr)
            glDeleteFramebuffers(1, &m_nShadowFramebuffer);
    }
    m_nShadowTexture = 0;
    m_nShadowFramebuffer = 0;

    delete m_pSeasonSelector.data();
    delete m_pResolutionSelector.data();
}

bool CTreeWindow::SetName(const std::string& strName)
{
    CTreeDocument::SetName(strName);
    return true;
}

SGuid CTreeWindow::GetClassGuid() const
{
    return SGuid::FromHalves(0x4bb1a274c6a2b3bfull, 0x29262db216f07182ull);
}

bool CTreeWindow::IsActionProperty(OxaProperty* pProperty)
{
    return pProperty != nullptr && (pProperty == m_vecProperties[WP_UPDATE_AUTOMATIC_PLANES] ||
                                    pProperty == m_vecProperties[WP_RESET_TO_DEFAULTS]);
}

OxaProperty* CTreeWindow::GetWindowProperty(int nId) const
{
    return nId >= 0 && nId < static_cast<int>(m_vecProperties.size()) ? m_vecProperties[nId] : nullptr;
}

void CTreeWindow::SaveXml(OxaXMLInterface& xml)
{
    CTreeDocument::SaveXml(xml);
    m_DisplaySystem.SaveXml(xml);
    if (!xml.IsUsable())
        return;
    xml.WriteChildBool("RestoreLowDetailNavState", m_bRestoreLowDetailNav);
    xml.WriteChildBool("RestoreInteractiveDegradationState", m_bRestoreInteractiveDegradation);
    xml.WriteChildInt("RestoreExtras", m_nRestoreExtras);
}

void CTreeWindow::LoadXml(OxaXMLInterface& xml)
{
    CTreeDocument::LoadXml(xml);
    m_DisplaySystem.LoadXml(xml);
    if (!xml.IsUsable())
        return;
    m_bRestoreLowDetailNav = xml.ReadChildBool("RestoreLowDetailNavState", m_bRestoreLowDetailNav);
    m_bRestoreInteractiveDegradation =
        xml.ReadChildBool("RestoreInteractiveDegradationState", m_bRestoreInteractiveDegradation);
    m_nRestoreExtras = xml.ReadChildInt("RestoreExtras", m_nRestoreExtras);
}

void CTreeWindow::ResetViewColors()
{
    m_DisplaySystem.m_colSeparator = OxaVec3(0.5f, 0.5f, 0.5f);
}

void CTreeWindow::OnGraphicsReady()
{
    for (OxaDisplayObject* pObject : ModelViewObjects(GetModel()))
        pObject->InitGraphics();
    GetModel().InitGraphics();
    m_bGraphicsReadyRequest = true;
}

void CTreeWindow::InitGraphics()
{
    if (OxaProperty* pLayout = GetWindowProperty(WP_LAYOUT);
        pLayout != nullptr && pLayout->GetClampedInt() != m_DisplaySystem.m_eLayout)
        pLayout->SetClampedInt(m_DisplaySystem.m_eLayout);
    const std::string strDirectory = g_pSysApp->GetApplicationDir();
    m_texStrengthIndicator.LoadFromFile(strDirectory + "/../app_data/StrengthIndicator.tga");
    m_texStrengthIndicatorOutline.LoadFromFile(strDirectory + "/../app_data/StrengthIndicatorOutline.tga");
    // The message bar shows the generation editor's icons of the message kinds: the same files, so the texture
    // cache hands both the same textures.
    for (int eKind = 0; eKind < c_nMessageKinds; ++eKind)
        m_atexMessageIcons[eKind].LoadFromFile(strDirectory + c_szMessageIconFolder + GetMessageIconName(eKind));
    m_DisplaySystem.InitGraphics();
    m_TextFont.SetHeight(12.0f);
    // Early models named the old bundled gradient as their background picture; the ambient and solid styles
    // never show it, and the file is gone.
    OxaProperty* pStyle = GetWindowProperty(WP_BACKGROUND_STYLE);
    OxaProperty* pImage = GetWindowProperty(WP_BACKGROUND_IMAGE);
    if (pStyle != nullptr && pImage != nullptr && pStyle->GetClampedInt() <= 1 &&
        pImage->GetString().find("app_data/background_gradient.png") != std::string::npos)
        pImage->SetString(std::string());
    m_texWindNoise.LoadFromFile(strDirectory + "/../app_data/game_wind_noise.tga");
}

bool CTreeWindow::HasGenerationEditor() const
{
    const auto* pMainWindow = dynamic_cast<const MainWindow*>(g_pSysApp);
    return pMainWindow != nullptr && pMainWindow->GetGenerationEditor() != nullptr;
}

void CTreeWindow::ReleaseViewGraphics()
{
    m_DisplaySystem.ReleaseGraphics();
}

void CTreeWindow::Resize(int nWidth, int nHeight)
{
    CTreeDocument::Resize(nWidth, nHeight);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // Sets the aspect ratio and, with a context current, the fixed line, normal and lighting states.
    m_DisplaySystem.Resize(static_cast<unsigned int>(nWidth), static_cast<unsigned int>(nHeight));
}

void CTreeWindow::SetViewCursor(int nCursorShape)
{
    if (m_pViewWidget != nullptr)
        m_pViewWidget->setCursor(QCursor(static_cast<Qt::CursorShape>(nCursorShape)));
}

void CTreeWindow::RefreshProperties()
{
    g_pSysApp->RefreshPropertyBar(true, false);
}

bool CTreeWindow::IsHandDrawingActive()
{
    const CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    if (manipulator.m_eEditMode != CNodeManipulator::c_nFreehandEdit)
        return g_pSysApp->IsSpaceDown();
    return manipulator.m_eFreehandTool == 3 || manipulator.m_eFreehandTool == 4;
}

void CTreeWindow::AddDisplayObject(OxaDisplayObject* pObject)
{
    if (pObject != nullptr)
        m_DisplaySystem.AddObject(pObject);
}

void CTreeWindow::RemoveDisplayObject(OxaDisplayObject* pObject)
{
    if (pObject != nullptr)
        m_DisplaySystem.RemoveObject(pObject);
}

void CTreeWindow::GetDisplayObjects(std::vector<OxaDisplayObject*>& vecObjects)
{
    m_DisplaySystem.GetObjects(vecObjects);
}
