#pragma once
// The arithmetic of the render-mode image dialog and its render, kept apart from the widgets: picture sizes in
// single precision with truncation (as the fields show them), file-name suffixes of the image rows and the
// sequence's frame counts.
#include "oxacommon/OxaVector.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The largest side a size field offers.
constexpr int c_nRenderImageFieldLimit = 4096;

struct SImageSize
{
        int m_nWidth = 0;
        int m_nHeight = 0;
        bool operator==(const SImageSize& other) const = default;
};

// The view's size brought within nLimit on both sides, keeping its aspect.
SImageSize FitImageSize(SImageSize sView, int nLimit = c_nRenderImageFieldLimit);
// The smallest power of two not below n (n itself when it is one; 1 for n below 2).
int NextPowerOfTwo(int n);
// Keep aspect ratio: the height for a typed width (bFromWidth), else the width for a typed height, for a view of
// the size; the other side is held within the field limit, which then moves the typed one.
SImageSize KeepAspect(SImageSize sTyped, SImageSize sView, bool bFromWidth);
// The smallest number from 2 up whose decimal text no suffix of the list is.
QString NextFreeSuffix(const QStringList& astrSuffixes);
// The frames of a sequence over the timeline [start, end] (end before start counts round, as unsigned numbers).
uint32_t TimelineFrames(uint32_t uiStart, uint32_t uiEnd);

// The digits of a sequence's frame numbers: at least four, more when the frame count has more (0 frames: 4).
int SequenceDigits(uint32_t uiFrames);
// The file of an image row: the chosen name's base, "_" and the suffix (unless empty; no "_" before one that
// starts with it), for a sequence frame (nFrame >= 0) "_" and the number in nDigits digits, then the lower-cased
// extension. EXR files are named without the suffix part (pass an empty one).
QString ImageFileName(const QString& strChosen, const QString& strSuffix, int nFrame, int nDigits);
// Whether the chosen name asks for one EXR file per frame.
bool IsExrFileName(const QString& strChosen);
// The turntable's rotation by fDegrees about Z, row by row.
void TurntableRotation(float fDegrees, float (&afRows)[9]);
// The scene light's rotation (axis, angle in degrees) after one capture-camera step of a sequence: its own rotation
// first, then fPitch degrees about the world X axis, then fAzimuth degrees about the world Z axis.
OxaVec4 TurnSequenceLight(const OxaVec4& vecAxisAngle, float fPitch, float fAzimuth);
// The alpha an alpha pass's pixel gives: its weighted luminance, blue weighted 0.21 and red 0.07.
uint8_t AlphaFromPass(uint8_t uiBlue, uint8_t uiGreen, uint8_t uiRed);
float AlphaFromPass(float fBlue, float fGreen, float fRed);
// The height a picture of w x hOut is rendered at: taller when it is fitted to the view's safe frame (sView
// without, sSafe with it) and is wider than the safe frame; the output is the middle hOut rows.
int RenderHeight(int nWidth, int nOutputHeight, SImageSize sView, SImageSize sSafe, bool bFitToSafeFrame,
                 bool bSceneCamera);
