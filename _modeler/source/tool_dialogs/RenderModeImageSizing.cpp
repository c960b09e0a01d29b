/*
 * Turns sizes, names, angles and pixels into the numbers the image render works with. The
 * functions share no state, so each result depends only on its arguments, and the alpha functions
 * can be called from parallel loops. For a render, RenderHeight fixes the buffer height first,
 * SequenceDigits sets the number width once, and ImageFileName then uses that width for each file.
 */
#include "tool_dialogs/RenderModeImageSizing.h"

#include "oxacommon/OxaMatrix.h"

#include <QSet>

#include <algorithm>
#include <cmath>

SImageSize FitImageSize(SImageSize sView, int nLimit)
{
    float w = static_cast<float>(sView.m_nWidth);
    float h = static_cast<float>(sView.m_nHeight);
    const auto fLimit = static_cast<float>(nLimit);
    if (w > fLimit)
    {
        h = std::trunc(h * fLimit / w);
        w = fLimit;
    }
    // This tests the height already scaled above, so both limits hold: with a limit of 4096, 5000
    // x 10000 becomes 4096 x 8192 and then 2048 x 4096.
    if (h > fLimit)
    {
        w = std::trunc(w * fLimit / h);
        h = fLimit;
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

int NextPowerOfTwo(int n)
{
    int nPower = 1;
    // The second condition stops before the shift reaches the sign bit; a larger n gets 1 << 30.
    while (nPower < n && nPower < (1 << 30))
        nPower <<= 1;
    return nPower;
}

SImageSize KeepAspect(SImageSize sTyped, SImageSize sView, bool bFromWidth)
{
    const auto vw = static_cast<float>(sView.m_nWidth);
    const auto vh = static_cast<float>(sView.m_nHeight);
    // An empty view has no aspect, and dividing by it would fail.
    if (vw <= 0.0f || vh <= 0.0f)
        return sTyped;
    const auto fLimit = static_cast<float>(c_nRenderImageFieldLimit);
    float w = static_cast<float>(sTyped.m_nWidth);
    float h = static_cast<float>(sTyped.m_nHeight);
    if (bFromWidth)
    {
        h = std::trunc(w * vh / vw);
        // A typed width of 4000 in a 1000 x 2000 view asks for a height of 8000, so the height
        // becomes 4096 and the width 2048.
        if (h > fLimit)
        {
            w = std::trunc(vw * fLimit / vh);
            h = fLimit;
        }
    }
    else
    {
        w = std::trunc(h * vw / vh);
        if (w > fLimit)
        {
            w = fLimit;
            h = std::trunc(vh * fLimit / vw);
        }
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

QString NextFreeSuffix(const QStringList& astrSuffixes)
{
    const QSet<QString> setTaken(astrSuffixes.begin(), astrSuffixes.end());
    int n = 2;
    while (setTaken.contains(QString::number(n)))
        ++n;
    return QString::number(n);
}

uint32_t TimelineFrames(uint32_t uiStart, uint32_t uiEnd)
{
    return uiEnd - uiStart;
}

int SequenceDigits(uint32_t uiFrames)
{
    // The logarithm of 0 is not finite, so this case is settled first.
    if (uiFrames == 0)
        return 4;
    return std::max(4, static_cast<int>(std::trunc(std::log10(static_cast<double>(uiFrames)))) + 1);
}

QString ImageFileName(const QString& strChosen, const QString& strSuffix, int nFrame, int nDigits)
{
    const int nDot = strChosen.lastIndexOf('.');
    const int nSlash = std::max(strChosen.lastIndexOf('/'), strChosen.lastIndexOf('\\'));
    // A dot before the last slash belongs to a folder name. "out/Tree.PNG" with suffix "2", frame
    // 7 and four digits gives "out/Tree_2_0007.png".
    const bool bExtension = nDot > nSlash;
    QString strName = bExtension ? strChosen.left(nDot) : strChosen;
    if (!strSuffix.isEmpty())
        strName += (strSuffix.startsWith('_') ? QString() : QStringLiteral("_")) + strSuffix;
    if (nFrame >= 0)
        strName += QStringLiteral("_") + QStringLiteral("%1").arg(nFrame, nDigits, 10, QLatin1Char('0'));
    return strName + "." + (bExtension ? strChosen.mid(nDot + 1).toLower() : QString());
}

bool IsExrFileName(const QString& strChosen)
{
    return strChosen.endsWith(QStringLiteral(".exr"), Qt::CaseInsensitive);
}

void TurntableRotation(float fDegrees, float (&afRows)[9])
{
    const float fRadians = fDegrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    const float afRotation[9] = {c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f};
    std::copy(std::begin(afRotation), std::end(afRotation), std::begin(afRows));
}

OxaVec4 TurnSequenceLight(const OxaVec4& vecAxisAngle, float fPitch, float fAzimuth)
{
    OxaMatrix3 matOwn;
    OxaVec3 vecAxis = vecAxisAngle.GetXYZ();
    vecAxis.Normalize();
    // An axis of zero length has no direction, so the light's own rotation is left out.
    if (vecAxis.Length() > 0.0f)
        matOwn.RotateAboutAxis(vecAxis, vecAxisAngle.w);
    // The matrices multiply on the right, so the world-axis turns are built apart and put in front.
    OxaMatrix3 matPitch;
    matPitch.RotateX(fPitch);
    OxaMatrix3 matAzimuth;
    matAzimuth.RotateZ(fAzimuth);
    return MultiplyMatrix3x3(matAzimuth, MultiplyMatrix3x3(matPitch, matOwn)).GetAxisAngle();
}

uint8_t AlphaFromPass(uint8_t uiBlue, uint8_t uiGreen, uint8_t uiRed)
{
    const float fAlpha = 0.21f * float(uiBlue) + 0.72f * float(uiGreen) + 0.07f * float(uiRed);
    // The clamp comes before the cast because converting an out-of-range float to a byte is
    // undefined.
    return static_cast<uint8_t>(std::clamp(fAlpha, 0.0f, 255.0f));
}

float AlphaFromPass(float fBlue, float fGreen, float fRed)
{
    // Not clamped, so EXR alpha can exceed 1.
    return 0.21f * fBlue + 0.72f * fGreen + 0.07f * fRed;
}

int RenderHeight(int nWidth, int nOutputHeight, SImageSize sView, SImageSize sSafe, bool bFitToSafeFrame,
                 bool bSceneCamera)
{
    if (!bFitToSafeFrame || bSceneCamera || sView == sSafe || sSafe.m_nWidth <= 0 || sSafe.m_nHeight <= 0 ||
        nOutputHeight <= 0)
        return nOutputHeight;
    const float fAspect = float(sSafe.m_nWidth) / float(sSafe.m_nHeight);
    // A picture no wider than the safe frame keeps its height; only a wider one is rendered
    // taller.
    if (float(nWidth) / float(nOutputHeight) <= fAspect)
        return nOutputHeight;
    return static_cast<int>(std::trunc(float(nWidth) / fAspect + 0.5f));
}
