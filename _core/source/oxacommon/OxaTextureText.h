#pragma once
// Labels drawn into the OpenGL views with the one process-wide bitmap font: a glyph atlas texture
// and 256 display lists, list base + c drawing character code c as a textured quad and advancing by
// its width. A text object carries only its height and its anchor; measuring, bounding and drawing
// are done against the shared font, which the generation editor loads once.
#include <string>

struct OxaBox;

// The shared font. Until m_bInitialized is set every text operation reports an error and draws nothing.
struct STextureTextFont
{
        bool m_bInitialized = false;
        unsigned int m_uiTexture = 0;  // glyph atlas
        unsigned int m_uiListBase = 0; // first of 256 consecutive display lists
        float m_fLineHeight = 0.0f;    // pixels
        float m_afAdvance[256] = {};   // pixels per character code
};

extern STextureTextFont g_sTextureTextFont;
// Says that text was asked for before the bitmap font was loaded (not in batch work, which has no font).
void ReportMissingTextureTextFont();

// Offset of the anchor from the drawing position and the measured size of a text.
struct STextMetrics
{
        float m_fDx = 0.0f;
        float m_fDy = 0.0f;
        float m_fWidth = 0.0f;
        float m_fHeight = 0.0f;
};

class OxaBaseText
{
    public:
        virtual ~OxaBaseText() = default;
};

class OxaTextureTextDef;

class OxaTextureText : public OxaBaseText
{
    public:
        // Anchor codes: rows top (0-2), middle (3-5), baseline (6-8), bottom (9-11); within a row left,
        // centre, right. Any other code anchors like 9 (bottom left).
        OxaTextureText();
        ~OxaTextureText() override;
        OxaTextureText(const OxaTextureText&) = delete;
        OxaTextureText& operator=(const OxaTextureText&) = delete;

        virtual void SetAlignment(int nAlignment);
        virtual int GetAlignment() const;
        virtual void SetHeight(float fHeight);
        virtual float GetHeight() const;
        // The flat box the text covers around the drawing position (depth -0.01..0.01).
        virtual OxaBox GetBounds(const std::string& strText) const;
        // Draws the text at the current OpenGL position; a maxWidth above 0 cuts a longer text so it
        // ends in "...". Expects Begin to have run.
        virtual void Draw(const std::string& strText, float fMaxWidth);

        // When false, Draw saves and restores the OpenGL matrix; when true (the default) the anchor
        // translation and the glyph scale stay applied.
        void SetKeepMatrix(bool bKeep);

        STextMetrics MeasureText(const std::string& strText) const;
        // The text as Draw shows it within fMaxWidth: cut after the byte whose advance reaches the width,
        // its last three bytes (fewer when shorter) replaced by "."; unchanged when fMaxWidth <= 0.
        std::string FitToWidth(const std::string& strText, float fMaxWidth) const;

        // Prepares OpenGL for a run of Draw calls: blending, the font texture and the list base.
        static void Begin();

    private:
        OxaTextureTextDef* m_pDef;
};
