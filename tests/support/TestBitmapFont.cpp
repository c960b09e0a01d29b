#include <GL/glew.h>

#include "TestBitmapFont.h"
#include "oxacommon/OxaTextureText.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace
{
constexpr int c_nCell = 32; // pixels per glyph cell of the atlas
constexpr int c_nAtlas = 16 * c_nCell;
} // namespace

bool InstallTestBitmapFont()
{
    if (g_sTextureTextFont.m_bInitialized)
        return true;
    QFont font("DejaVu Sans");
    font.setPixelSize(22);
    const QFontMetrics metrics(font);
    QImage atlas(c_nAtlas, c_nAtlas, QImage::Format_RGBA8888);
    atlas.fill(Qt::transparent);
    {
        QPainter painter(&atlas);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (int c = 32; c < 127; ++c)
            painter.drawText(QRect((c % 16) * c_nCell, (c / 16) * c_nCell, c_nCell, c_nCell),
                             Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(c)));
    }
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    if (uiTexture == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c_nAtlas, c_nAtlas, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.constBits());
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    const float fLine = static_cast<float>(c_nCell);
    const GLuint uiBase = glGenLists(256);
    for (int c = 0; c < 256; ++c)
    {
        const float fAdvance = c >= 32 && c < 127 ? static_cast<float>(metrics.horizontalAdvance(QChar(c))) : 0.0f;
        g_sTextureTextFont.m_afAdvance[c] = fAdvance;
        // Image row 0 is uploaded as t = 0: the glyph's top lies at the smaller t of its cell.
        const float u0 = static_cast<float>(c % 16) / 16.0f;
        const float u1 = u0 + fAdvance / c_nAtlas;
        const float t0 = static_cast<float>(c / 16 + 1) / 16.0f; // bottom of the glyph
        const float t1 = static_cast<float>(c / 16) / 16.0f;     // top
        glNewList(uiBase + static_cast<GLuint>(c), GL_COMPILE);
        if (fAdvance > 0.0f)
        {
            glBegin(GL_QUADS);
            glTexCoord2f(u0, t0);
            glVertex2f(0.0f, 0.0f);
            glTexCoord2f(u1, t0);
            glVertex2f(fAdvance, 0.0f);
            glTexCoord2f(u1, t1);
            glVertex2f(fAdvance, fLine);
            glTexCoord2f(u0, t1);
            glVertex2f(0.0f, fLine);
            glEnd();
        }
        glTranslatef(fAdvance, 0.0f, 0.0f);
        glEndList();
    }
    g_sTextureTextFont.m_uiTexture = uiTexture;
    g_sTextureTextFont.m_uiListBase = uiBase;
    g_sTextureTextFont.m_fLineHeight = fLine;
    g_sTextureTextFont.m_bInitialized = true;
    return true;
}

void RemoveTestBitmapFont()
{
    if (!g_sTextureTextFont.m_bInitialized)
        return;
    glDeleteTextures(1, &g_sTextureTextFont.m_uiTexture);
    glDeleteLists(g_sTextureTextFont.m_uiListBase, 256);
    g_sTextureTextFont = STextureTextFont();
}
