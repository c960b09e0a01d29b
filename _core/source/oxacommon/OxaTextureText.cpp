#include <GL/glew.h>

#include "oxacommon/OxaTextureText.h"

#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

STextureTextFont g_sTextureTextFont;

class OxaTextureTextDef
{
    public:
        explicit OxaTextureTextDef(OxaTextureText* pOwner) : m_pOwner(pOwner) {}

        float m_fHeight = 1.0f;
        bool m_bKeepMatrix = true;
        int m_nAlignment = 9;
        OxaTextureText* m_pOwner;
};

void ReportMissingTextureTextFont()
{
    // A batch run (training images) draws with no bitmap font by design: its labels are left out silently.
    if (!g_pSysApp->IsBatchMode())
        g_pSysApp->Print("%s", "<error> OxaTextureText is not initialized.\n");
}

namespace
{
bool CheckFont()
{
    if (g_sTextureTextFont.m_bInitialized)
        return true;
    ReportMissingTextureTextFont();
    return false;
}

// Only printable 7-bit characters take room; control bytes and bytes from 128 up add no width.
bool TakesRoom(unsigned char c)
{
    return c >= 32 && c <= 127;
}
} // namespace

OxaTextureText::OxaTextureText() : m_pDef(new OxaTextureTextDef(this)) {}

OxaTextureText::~OxaTextureText()
{
    delete m_pDef;
}

void OxaTextureText::SetAlignment(int nAlignment)
{
    m_pDef->m_nAlignment = nAlignment;
}

int OxaTextureText::GetAlignment() const
{
    return m_pDef->m_nAlignment;
}

void OxaTextureText::SetHeight(float fHeight)
{
    m_pDef->m_fHeight = fHeight;
}

float OxaTextureText::GetHeight() const
{
    return m_pDef->m_fHeight;
}

void OxaTextureText::SetKeepMatrix(bool bKeep)
{
    m_pDef->m_bKeepMatrix = bKeep;
}

STextMetrics OxaTextureText::MeasureText(const std::string& strText) const
{
    STextMetrics metrics;
    if (CheckFont())
    {
        float fAdvance = 0.0f;
        for (unsigned char c : strText)
            if (TakesRoom(c))
                fAdvance += g_sTextureTextFont.m_afAdvance[c];
        metrics.m_fWidth = (m_pDef->m_fHeight / g_sTextureTextFont.m_fLineHeight) * fAdvance;
    }
    // Anchor offsets as fractions of the width and the height, per alignment code.
    static constexpr float s_afDx[12] = {0, -0.5f, -1, 0, -0.5f, -1, 0, -0.5f, -1, 0, -0.5f, -1};
    static constexpr float s_afDy[12] = {-1, -1, -1, -0.5f, -0.5f, -0.5f, -0.19f, -0.19f, -0.19f, 0, 0, 0};
    const int nCode = m_pDef->m_nAlignment >= 0 && m_pDef->m_nAlignment < 12 ? m_pDef->m_nAlignment : 9;
    metrics.m_fHeight = m_pDef->m_fHeight;
    metrics.m_fDx = s_afDx[nCode] * metrics.m_fWidth;
    metrics.m_fDy = s_afDy[nCode] * metrics.m_fHeight;
    return metrics;
}

OxaBox OxaTextureText::GetBounds(const std::string& strText) const
{
    const STextMetrics m = MeasureText(strText);
    const float fX1 = m.m_fDx + m.m_fWidth;
    const float fY1 = m.m_fDy + m.m_fHeight;
    return OxaBox(OxaVec3(std::min(m.m_fDx, fX1), std::min(m.m_fDy, fY1), -0.01f),
                  OxaVec3(std::max(m.m_fDx, fX1), std::max(m.m_fDy, fY1), 0.01f));
}

std::string OxaTextureText::FitToWidth(const std::string& strText, float fMaxWidth) const
{
    if (fMaxWidth <= 0.0f || !g_sTextureTextFont.m_bInitialized)
        return strText;
    const float fScale = m_pDef->m_fHeight / g_sTextureTextFont.m_fLineHeight;
    float fWidth = 0.0f;
    for (size_t i = 0; i < strText.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(strText[i]);
        if (TakesRoom(c))
            fWidth += g_sTextureTextFont.m_afAdvance[c] * fScale;
        if (fWidth >= fMaxWidth)
        {
            std::string strCut = strText.substr(0, i + 1);
            std::fill(strCut.end() - static_cast<std::ptrdiff_t>(std::min<size_t>(3, strCut.size())), strCut.end(),
                      '.');
            return strCut;
        }
    }
    return strText;
}

void OxaTextureText::Begin()
{
    if (!CheckFont())
        return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_sTextureTextFont.m_uiTexture);
    glListBase(g_sTextureTextFont.m_uiListBase);
}

void OxaTextureText::Draw(const std::string& strText, float fMaxWidth)
{
    if (!CheckFont() || strText.empty())
        return;
    const float fScale = m_pDef->m_fHeight / g_sTextureTextFont.m_fLineHeight;
    const std::string strShown = FitToWidth(strText, fMaxWidth);
    const STextMetrics metrics = MeasureText(strShown);
    if (!m_pDef->m_bKeepMatrix)
        glPushMatrix();
    glTranslatef(metrics.m_fDx, metrics.m_fDy, 0.0f);
    glScalef(fScale, fScale, 1.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glCallLists(static_cast<GLsizei>(strShown.size()), GL_UNSIGNED_BYTE, strShown.data());
    if (!m_pDef->m_bKeepMatrix)
        glPopMatrix();
}
