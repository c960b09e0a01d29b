#pragma once
// The arithmetic of the photo render that needs no OpenGL and no widgets: the size rules of the photo dialog, the
// aperture samples, the depth-to-distance conversion, the focus mix that finishes a photo, and the processing of
// a photo (bloom, tone mapping, display curve, image effects and dither) into an 8-bit picture.
#include <FreeImage.h>
#include <string>
#include <vector>

// The photo's effect settings as the dialog's fields hold them, with the scene light's tone mapper.
struct SPhotoEffects
{
        float m_fExposure = 1.0f;
        float m_fBloomAmount = 0.5f;
        float m_fBloomCutoff = 0.75f;
        float m_fBloomBlur = 0.1f;
        float m_fBrightness = 0.0f;
        float m_fContrast = 0.0f;
        float m_fSaturation = 0.0f;
        float m_fVignette = 0.1f;
        float m_fSepia = 0.0f;
        float m_afSepiaColor[3] = {0.75f, 0.625f, 0.3f}; // sRGB, as the colour button shows it
        // "Rendering:Tonemapper": 0 ACES, 1 ACES (luminance), 2 Unreal, 3 Uncharted, 4 Reinhard,
        // 5 Reinhard (Luminance), 6 and anything else None.
        int m_nTonemapper = 0;
};

struct SPhotoSize
{
        int m_nWidth = 0;
        int m_nHeight = 0;
        bool operator==(const SPhotoSize& other) const = default;
};

struct SApertureOffset
{
        float m_fX = 0.0f;
        float m_fY = 0.0f;
};

// The scale "None" and the Reinhard forms apply before their curve.
constexpr float c_fPhotoPreScale = 1.4166666f;

// The tone mapper of the index on one linear colour (red, green, blue), in place.
void ToneMapPhotoColor(int nTonemapper, float (&afColor)[3]);
// The display curve of a channel clamped to [0, 1]; the result is clamped to [0, 1].
float PhotoDisplayCurve(float x);
// The 8 x 8 ordered-dither index (0 to 63) of a row and column.
int PhotoBayerIndex(int nRow, int nColumn);

// A new 24-bit picture of the photo (FIT_RGBF, row 0 at the bottom) with the effects applied: for display rows
// from the top with bytes red, green, blue; else rows from the bottom with bytes blue, green, red, as FreeImage
// saves them. Null without a photo or when the memory cannot be had.
FIBITMAP* ProcessPhoto(FIBITMAP* pPhoto, const SPhotoEffects& effects, bool bForDisplay);

// The half-size N of the sample grid for a render of W x Hr: trunc(sqrt(max(W, Hr)) x maximum-blur factor x 8),
// doubled for a final render, 1 when below 2.
int PhotoGridHalfSize(int nWidth, int nRenderHeight, float fMaxBlurFactor, bool bPreview);
// The aperture offsets of the grid (-N..N on both axes), in rows then columns: inside the unit disc for shape 0
// (Circle), inside the polygon of 8, 7, 6, 5, 4 or 3 corners for shapes 1 to 6 (edges in, corners out); scaled
// so that the aperture stays round on a W x Hr picture.
std::vector<SApertureOffset> PhotoApertureSamples(int nShape, int nHalfSize, int nWidth, int nRenderHeight);

// The view size limited by the renderbuffer maximum, keeping its aspect (single precision, truncated).
SPhotoSize LimitPhotoViewSize(SPhotoSize view, int nMaximum);
// The renderbuffer limit the size fields use: 4096 for a report of 9 or less, 16384 for one above a million.
int PhotoRenderbufferLimit(int nReported);
// "Keep aspect ratio": the size of the view's aspect for the typed fields; the width leads when bWidthLeads, else
// the height; the other side is held within the maximum, which then moves the leading one. A view side of 0
// counts as 1.
SPhotoSize KeepPhotoAspect(double dWidth, double dHeight, SPhotoSize view, int nMaximum, bool bWidthLeads);
// The preview render of a W x H photo that fits a pw x ph preview widget (both at least 1).
SPhotoSize PhotoPreviewRenderSize(int nWidth, int nHeight, int nPreviewWidth, int nPreviewHeight);
// The height a W x H photo is rendered at: taller when the view has a fixed aspect (sFixed differs from sView) and
// the photo is wider than it; the photo is then the middle H rows.
int PhotoRenderHeight(int nWidth, int nHeight, SPhotoSize view, SPhotoSize fixed);
// A depth-buffer value as the distance from the camera for the clip pair; 1 (empty background) gives fFar.
float PhotoDepthToDistance(float z, float fNear, float fFar);
// The pixel of a fraction along a side of nSize pixels: trunc(nSize x f + 0.5), limited to [0, nSize - 1].
int PhotoPixelAt(int nSize, float fFraction);
// The file name proposed for the photo of a model file: its name without folder and extension, then ".png".
std::string PhotoDefaultName(const std::string& strModelPath);

// Finishes an accumulated photo (FIT_RGBF, W x H) of nSamples samples: mixed towards a blurred copy by
// clamp(|z - d| / z, 0, 1) ^ range factor of the depth image (FIT_FLOAT, any size), then divided by the samples.
// False, with the photo unchanged, when the copy cannot be had.
bool FinishPhoto(FIBITMAP* pPhoto, FIBITMAP* pDepth, float fFocusDistance, float fRangeFactor, int nSamples);
