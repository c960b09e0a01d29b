// Writes the generation editor's data below an application data folder (and the tree window tool bar's
// transform and fast-edit icons): the labels' bitmap font
// "verdana_large.fnt" (rendered from the installed DejaVu Sans), the icon pictures of boxes, badges and
// messages (simple discs, rings and squares with alpha; the editor tints most of them), the icons of the
// Cage, SubDiv, Cap, Fin, Knot and mesh converter generators, the stitch's four state icons, and the
// projector's icon mesh "Scene Objects/Projector.obj" (an emitter disc facing -Z with a short barrel behind it)
// with its ambient-occlusion picture, and the scene cameras' icon meshes "Scene Objects/Perspective.obj" and
// "Scene Objects/Orthographic.obj" with theirs, the scene light's icon models and texture, the default ambient
// image and the sky of the bundled HDRI preset, and the cursor of an asset
// dragged from its pane ("Cursors/dragdrop_true.png") and the generator icon of the view's pending-selection menu
// ("Tree Window ToolBar/generator.png"), the mesh preview's alignment figure ("Asset Bars/mesh_visual_aids.tga"),
// the cut-out editor's three point-generation icons ("Asset Bars/Slices.png", "SlicesCenter.png",
// "Adaptive.png"), the material preview's sample mesh ("Asset Bars/material_tex.skd": a gently bent leaf card) and
// the wind wizard's pictures of the seven model kinds under "Wind Wizard/". Run by hand
// after a change here: editor_art app_data
//
// The font file is little-endian: magic 6666, atlas width W, height H, glyph cell height G, then 256 glyph
// records of 24 bytes (top, left, bottom, right as unsigned pixels, present as signed, advance as a float
// fraction of G) and W x H coverage bytes in rows of W.
#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr int c_nAtlasWidth = 256;
constexpr int c_nAtlasHeight = 256;
constexpr int c_nCell = 28;      // glyph cell height in pixels
constexpr int c_nPixelSize = 21; // the font's pixel size inside the cell

void PutU32(std::vector<uint8_t>& vecData, size_t nOffset, uint32_t uiValue)
{
    for (int i = 0; i < 4; ++i)
        vecData[nOffset + static_cast<size_t>(i)] = static_cast<uint8_t>(uiValue >> (8 * i));
}

bool WriteFile(const QString& strPath, const std::vector<uint8_t>& vecData)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char*>(vecData.data()), static_cast<qint64>(vecData.size())) ==
           static_cast<qint64>(vecData.size());
}

// The printable 7-bit characters, row by row into the atlas; the other codes have no glyph.
bool WriteFont(const QString& strPath)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(c_nPixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font);
    QImage atlas(c_nAtlasWidth, c_nAtlasHeight, QImage::Format_ARGB32);
    atlas.fill(Qt::transparent);
    std::vector<uint8_t> vecData(6160 + static_cast<size_t>(c_nAtlasWidth) * c_nAtlasHeight, 0);
    PutU32(vecData, 0, 6666);
    PutU32(vecData, 4, c_nAtlasWidth);
    PutU32(vecData, 8, c_nAtlasHeight);
    PutU32(vecData, 12, c_nCell);
    {
        QPainter painter(&atlas);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const int nBaseline = static_cast<int>(std::lround((c_nCell + metrics.ascent() - metrics.descent()) * 0.5));
        int x = 0;
        int y = 0;
        for (int c = 32; c < 127; ++c)
        {
            const int nAdvance = static_cast<int>(std::ceil(metrics.horizontalAdvance(QChar(c))));
            // One pixel apart, so that filtering does not bleed a neighbour in.
            if (x + nAdvance + 1 > c_nAtlasWidth)
            {
                x = 0;
                y += c_nCell + 1;
            }
            if (y + c_nCell > c_nAtlasHeight)
                return false;
            painter.drawText(QPointF(x, y + nBaseline), QString(QChar(c)));
            const size_t nRecord = 16 + 24 * static_cast<size_t>(c);
            PutU32(vecData, nRecord, static_cast<uint32_t>(y));
            PutU32(vecData, nRecord + 4, static_cast<uint32_t>(x));
            PutU32(vecData, nRecord + 8, static_cast<uint32_t>(y + c_nCell));
            PutU32(vecData, nRecord + 12, static_cast<uint32_t>(x + nAdvance));
            PutU32(vecData, nRecord + 16, 1);
            const float fAdvance = static_cast<float>(nAdvance) / static_cast<float>(c_nCell);
            uint32_t uiBits = 0;
            std::memcpy(&uiBits, &fAdvance, sizeof(uiBits));
            PutU32(vecData, nRecord + 20, uiBits);
            x += nAdvance + 1;
        }
    }
    for (int row = 0; row < c_nAtlasHeight; ++row)
        for (int column = 0; column < c_nAtlasWidth; ++column)
            vecData[6160 + static_cast<size_t>(row) * c_nAtlasWidth + static_cast<size_t>(column)] =
                static_cast<uint8_t>(qAlpha(atlas.pixel(column, row)));
    return WriteFile(strPath, vecData);
}

// The picture as PNG or TGA (by extension) through FreeImage, alpha kept.
bool SavePicture(const QImage& image, const QString& strPath)
{
    const QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    FIBITMAP* pBitmap = FreeImage_ConvertFromRawBits(const_cast<BYTE*>(picture.constBits()), picture.width(),
                                                     picture.height(), static_cast<int>(picture.bytesPerLine()), 32,
                                                     FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
    if (pBitmap == nullptr)
        return false;
    const bool bTga = strPath.endsWith(".tga", Qt::CaseInsensitive);
    const QByteArray aPath = QFile::encodeName(strPath);
    const bool bSaved = FreeImage_Save(bTga ? FIF_TARGA : FIF_PNG, pBitmap, aPath.constData(),
                                       bTga ? TARGA_DEFAULT : PNG_Z_BEST_COMPRESSION) != 0;
    FreeImage_Unload(pBitmap);
    return bSaved;
}

// A picture painted in a square of side 2 about the origin, y up, antialiased, on transparency.
QImage Paint(int nWidth, int nHeight, const std::function<void(QPainter&)>& paint)
{
    QImage image(nWidth, nHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(nWidth * 0.5, nHeight * 0.5);
    painter.scale(nWidth * 0.5, -nHeight * 0.5);
    painter.setPen(Qt::NoPen);
    paint(painter);
    return image;
}

// A disc whose alpha falls from the centre to the rim along the given profile.
QImage SoftDisc(int nSize, const std::function<double(double)>& alphaAtRadius)
{
    QImage image(nSize, nSize, QImage::Format_ARGB32);
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x)
        {
            const double dx = (x + 0.5) / nSize * 2.0 - 1.0;
            const double dy = (y + 0.5) / nSize * 2.0 - 1.0;
            const double a = std::clamp(alphaAtRadius(std::sqrt(dx * dx + dy * dy)), 0.0, 1.0);
            image.setPixel(x, y, qRgba(255, 255, 255, static_cast<int>(std::lround(a * 255.0))));
        }
    return image;
}

QPen Pen(const QColor& color, double dWidth)
{
    QPen pen(color, dWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The plate of a mesh helper dot: a white disc, a little transparent, inside a dark rim.
void HelperDisc(QPainter& painter)
{
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.setPen(Pen(Qt::black, 0.08));
    painter.drawEllipse(QPointF(0, 0), 0.96, 0.96);
}

// A mesh converter dot: a white ring in a dark rim, a little transparent inside, round a white arrow in a dark
// outline that points up (dUp 1) or down (dUp -1).
void ConverterDot(QPainter& painter, double dUp)
{
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.setPen(Pen(Qt::black, 0.32));
    painter.drawEllipse(QPointF(0, 0), 0.82, 0.82);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Pen(Qt::white, 0.16));
    painter.drawEllipse(QPointF(0, 0), 0.82, 0.82);
    QPainterPath arrow;
    arrow.moveTo(0.0, 0.55 * dUp);
    arrow.lineTo(0.36, 0.05 * dUp);
    arrow.lineTo(0.13, 0.05 * dUp);
    arrow.lineTo(0.13, -0.5 * dUp);
    arrow.lineTo(-0.13, -0.5 * dUp);
    arrow.lineTo(-0.13, 0.05 * dUp);
    arrow.lineTo(-0.36, 0.05 * dUp);
    arrow.closeSubpath();
    painter.setPen(Pen(Qt::black, 0.1));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
}

void RoundedSquare(QPainter& painter, double dHalf, double dRadius)
{
    painter.drawRoundedRect(QRectF(-dHalf, -dHalf, 2 * dHalf, 2 * dHalf), dRadius, dRadius);
}

// The stitch's state icon: a white rim (a ring for generator editing, a rounded square for node editing, so the
// view's tint shows the selection) round a dark disc with a green tick for a usable stitch or a red cross for one
// that is not.
QImage StitchIcon(bool bGood, bool bNode)
{
    return Paint(64, 64, [&](QPainter& p) {
        p.setBrush(QColor(20, 20, 20, 200));
        p.setPen(Pen(Qt::white, 0.16));
        // The rim reaches the picture's edges: the icon covers its whole square on the screen.
        if (bNode)
            RoundedSquare(p, 0.92, 0.2);
        else
            p.drawEllipse(QPointF(0.0, 0.0), 0.92, 0.92);
        p.setBrush(Qt::NoBrush);
        if (bGood)
        {
            p.setPen(Pen(QColor(70, 215, 80), 0.2));
            const QPointF aTick[] = {QPointF(-0.42, 0.0), QPointF(-0.12, -0.32), QPointF(0.45, 0.35)};
            p.drawPolyline(aTick, 3);
        }
        else
        {
            p.setPen(Pen(QColor(230, 55, 45), 0.2));
            p.drawLine(QPointF(-0.35, -0.35), QPointF(0.35, 0.35));
            p.drawLine(QPointF(-0.35, 0.35), QPointF(0.35, -0.35));
        }
    });
}

// A message badge: a coloured disc or triangle with a white mark.
QImage MessageBadge(const QColor& color, bool bTriangle, bool bInfo)
{
    return Paint(32, 32, [&](QPainter& p) {
        p.setBrush(color);
        if (bTriangle)
        {
            QPainterPath path;
            path.moveTo(0.0, 0.92);
            path.lineTo(0.95, -0.8);
            path.lineTo(-0.95, -0.8);
            path.closeSubpath();
            p.drawPath(path);
        }
        else
            p.drawEllipse(QPointF(0, 0), 0.92, 0.92);
        p.setBrush(Qt::white);
        const double dTop = bTriangle ? 0.45 : 0.55;
        if (bInfo)
        {
            p.drawEllipse(QPointF(0, 0.45), 0.13, 0.13);
            p.drawRect(QRectF(-0.1, -0.6, 0.2, 0.8));
        }
        else
        {
            p.drawRect(QRectF(-0.1, -0.1, 0.2, dTop + 0.1));
            p.drawEllipse(QPointF(0, -0.42), 0.12, 0.12);
        }
    });
}

// The collapsed-group badge, two units wide and one high: the upper or lower edge of a stack of cards.
QImage GroupBadge(bool bTop, const QColor& color)
{
    return Paint(64, 32, [&](QPainter& p) {
        p.setPen(Pen(color, 0.12));
        const double y = bTop ? 0.35 : -0.1;
        p.drawLine(QPointF(-0.75, y), QPointF(0.75, y));
        p.drawLine(QPointF(-0.55, y - 0.35), QPointF(0.55, y - 0.35));
    });
}

// The projector's icon: a disc of radius 1 and thickness 0.2 whose emitting face lies in the XY plane, and a
// barrel of radius 0.45 up to z = 0.7 behind it. Texture coordinates map x and y onto the picture, whose
// shade darkens where the barrel meets the disc and towards the rim.
bool WriteProjectorIcon(const QDir& folder)
{
    constexpr int c_nSides = 24;
    constexpr double c_dPi = 3.14159265358979323846;
    QString strText = "# Projector icon: emitter disc with a barrel, written by editor_art\n";
    int nVertices = 0;
    int nNormals = 0;
    const auto vertex = [&](double x, double y, double z) {
        strText += QString::asprintf("v %.5f %.5f %.5f\nvt %.5f %.5f\n", x, y, z, 0.5 + 0.5 * x, 0.5 + 0.5 * y);
        return ++nVertices;
    };
    const auto normal = [&](double x, double y, double z) {
        strText += QString::asprintf("vn %.5f %.5f %.5f\n", x, y, z);
        return ++nNormals;
    };
    const auto face = [&](int a, int b, int c, int na, int nb, int nc) {
        strText += QString::asprintf("f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, na, b, b, nb, c, c, nc);
    };
    // A closed cylinder between the heights, its caps facing -Z and +Z.
    const auto cylinder = [&](double r, double z0, double z1) {
        const int nDown = normal(0, 0, -1);
        const int nUp = normal(0, 0, 1);
        const int nBottomCentre = vertex(0, 0, z0);
        const int nTopCentre = vertex(0, 0, z1);
        for (int i = 0; i < c_nSides; ++i)
        {
            const double a0 = 2.0 * c_dPi * i / c_nSides;
            const double a1 = 2.0 * c_dPi * (i + 1) / c_nSides;
            const int nSide0 = normal(std::cos(a0), std::sin(a0), 0);
            const int nSide1 = normal(std::cos(a1), std::sin(a1), 0);
            const int b0 = vertex(r * std::cos(a0), r * std::sin(a0), z0);
            const int b1 = vertex(r * std::cos(a1), r * std::sin(a1), z0);
            const int t0 = vertex(r * std::cos(a0), r * std::sin(a0), z1);
            const int t1 = vertex(r * std::cos(a1), r * std::sin(a1), z1);
            face(nBottomCentre, b1, b0, nDown, nDown, nDown);
            face(nTopCentre, t0, t1, nUp, nUp, nUp);
            face(b0, b1, t1, nSide0, nSide1, nSide1);
            face(b0, t1, t0, nSide0, nSide1, nSide0);
        }
    };
    cylinder(1.0, 0.0, 0.2);
    cylinder(0.45, 0.2, 0.7);
    QFile file(folder.filePath("Scene Objects/Projector.obj"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray text = strText.toUtf8();
    if (file.write(text) != text.size())
        return false;
    file.close();
    QImage image(128, 128, QImage::Format_ARGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const double u = (x + 0.5) / 64.0 - 1.0;
            const double v = (y + 0.5) / 64.0 - 1.0;
            const double r = std::sqrt(u * u + v * v);
            const double dCrease = std::exp(-std::pow((r - 0.45) / 0.08, 2.0));
            const double dRim = std::max(0.0, r - 0.8) * 2.0;
            const int nShade = static_cast<int>(std::lround(255.0 * std::clamp(1.0 - 0.45 * dCrease - dRim, 0.3, 1.0)));
            image.setPixel(x, y, qRgba(nShade, nShade, nShade, 255));
        }
    return SavePicture(image, folder.filePath("Scene Objects/Projector_AO.png"));
}

// Writes an OBJ mesh of axis-aligned boxes, each face with its own normal; the texture coordinates map x and
// the longer of y and z onto the picture.
bool WriteBoxesObj(const QString& strPath, const char* szComment, const std::vector<std::array<double, 6>>& vecBoxes)
{
    QString strText = QString::fromUtf8(szComment);
    int nVertices = 0;
    int nNormal = 0;
    for (const std::array<double, 6>& b : vecBoxes)
    {
        // Each face: its normal and four corners counter-clockwise seen from outside.
        const double x0 = b[0], y0 = b[1], z0 = b[2], x1 = b[3], y1 = b[4], z1 = b[5];
        const double aFaces[6][3 + 12] = {
            {-1, 0, 0, x0, y0, z0, x0, y0, z1, x0, y1, z1, x0, y1, z0},
            {1, 0, 0, x1, y0, z0, x1, y1, z0, x1, y1, z1, x1, y0, z1},
            {0, -1, 0, x0, y0, z0, x1, y0, z0, x1, y0, z1, x0, y0, z1},
            {0, 1, 0, x0, y1, z0, x0, y1, z1, x1, y1, z1, x1, y1, z0},
            {0, 0, -1, x0, y0, z0, x0, y1, z0, x1, y1, z0, x1, y0, z0},
            {0, 0, 1, x0, y0, z1, x1, y0, z1, x1, y1, z1, x0, y1, z1},
        };
        for (const auto& aFace : aFaces)
        {
            strText += QString::asprintf("vn %.5f %.5f %.5f\n", aFace[0], aFace[1], aFace[2]);
            ++nNormal;
            const int nFirst = nVertices + 1;
            for (int i = 0; i < 4; ++i)
            {
                const double x = aFace[3 + 3 * i], y = aFace[4 + 3 * i], z = aFace[5 + 3 * i];
                strText += QString::asprintf("v %.5f %.5f %.5f\nvt %.5f %.5f\n", x, y, z, 0.5 + 0.5 * x,
                                             0.5 + 0.5 * (std::abs(y) > std::abs(z) ? y : z));
                ++nVertices;
            }
            for (const int nCorner : {1, 2})
                strText += QString::asprintf("f %d/%d/%d %d/%d/%d %d/%d/%d\n", nFirst, nFirst, nNormal, nFirst + nCorner,
                                             nFirst + nCorner, nNormal, nFirst + nCorner + 1, nFirst + nCorner + 1,
                                             nNormal);
        }
    }
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray text = strText.toUtf8();
    return file.write(text) == text.size();
}

// A picture that darkens towards its rim and along a crease line, as ambient occlusion would.
QImage CameraOcclusion(double dCrease)
{
    QImage image(128, 128, QImage::Format_ARGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const double u = (x + 0.5) / 64.0 - 1.0;
            const double v = (y + 0.5) / 64.0 - 1.0;
            const double dRim = std::max(0.0, std::max(std::abs(u), std::abs(v)) - 0.75) * 2.0;
            const double dLine = std::exp(-std::pow((v - dCrease) / 0.06, 2.0));
            const int nShade = static_cast<int>(std::lround(255.0 * std::clamp(1.0 - 0.35 * dLine - dRim, 0.35, 1.0)));
            image.setPixel(x, y, qRgba(nShade, nShade, nShade, 255));
        }
    return image;
}

// The scene cameras' icons. The perspective camera looks along +Y with +Z up: a body behind the origin, a lens
// tube in front of it and a viewfinder on top. The orthographic camera is drawn turned by -90 degrees about +X, so
// its mesh looks along +Z: a flat body behind the origin and a square lens tube in front of it.
bool WriteCameraIcons(const QDir& folder)
{
    const bool bPerspective = WriteBoxesObj(folder.filePath("Scene Objects/Perspective.obj"),
                                            "# Perspective camera icon, written by editor_art\n",
                                            {{-0.5, -1.0, -0.35, 0.5, 0.0, 0.35},
                                             {-0.25, 0.0, -0.25, 0.25, 0.45, 0.25},
                                             {-0.2, -0.8, 0.35, 0.2, -0.35, 0.55}}) &&
                              SavePicture(CameraOcclusion(0.0), folder.filePath("Scene Objects/Perspective_AO.png"));
    const bool bOrthographic = WriteBoxesObj(folder.filePath("Scene Objects/Orthographic.obj"),
                                             "# Orthographic camera icon, written by editor_art\n",
                                             {{-0.6, -0.4, -0.8, 0.6, 0.4, 0.0},
                                              {-0.35, -0.35, 0.0, 0.35, 0.35, 0.45}}) &&
                               SavePicture(CameraOcclusion(0.3), folder.filePath("Scene Objects/Orthographic_AO.png"));
    return bPerspective && bOrthographic;
}

// The gvh text of display models: the triangle count, then three lines "x y z nx ny nz u v" per triangle.
class CGvhWriter
{
    public:
        void Triangle(const std::array<double, 8>& a, const std::array<double, 8>& b, const std::array<double, 8>& c)
        {
            for (const std::array<double, 8>* p : {&a, &b, &c})
                m_strBody += QString::asprintf("%.5g %.5g %.5g %.5g %.5g %.5g %.5g %.5g\n", (*p)[0], (*p)[1], (*p)[2],
                                               (*p)[3], (*p)[4], (*p)[5], (*p)[6], (*p)[7]);
            ++m_nTriangles;
        }
        bool Save(const QString& strPath) const
        {
            QFile file(strPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
                return false;
            const QByteArray text = (QString::number(m_nTriangles) + "\n" + m_strBody).toUtf8();
            return file.write(text) == text.size();
        }

    private:
        QString m_strBody;
        int m_nTriangles = 0;
};

constexpr int c_nLightIconSides = 20;
constexpr double c_dLightPi = 3.14159265358979323846;

// A band about the Y axis between the heights, its normals pointing outwards (inwards with bInside).
void LightIconBand(CGvhWriter& gvh, double r0, double r1, double y0, double y1, bool bInside)
{
    const double dSlope = (r0 - r1) / (y1 - y0);
    for (int i = 0; i < c_nLightIconSides; ++i)
    {
        const double a0 = 2.0 * c_dLightPi * i / c_nLightIconSides;
        const double a1 = 2.0 * c_dLightPi * (i + 1) / c_nLightIconSides;
        const double s = bInside ? -1.0 : 1.0;
        const double l = std::sqrt(1.0 + dSlope * dSlope);
        auto v = [&](double r, double a, double y) {
            return std::array<double, 8>{
                r * std::cos(a),        y, r * std::sin(a), s * std::cos(a) / l, s * dSlope / l, s * std::sin(a) / l,
                a / (2.0 * c_dLightPi), y};
        };
        // Counter-clockwise seen from the side the normals face.
        if (bInside)
        {
            gvh.Triangle(v(r0, a0, y0), v(r1, a0, y1), v(r1, a1, y1));
            gvh.Triangle(v(r0, a0, y0), v(r1, a1, y1), v(r0, a1, y0));
        }
        else
        {
            gvh.Triangle(v(r0, a0, y0), v(r1, a1, y1), v(r1, a0, y1));
            gvh.Triangle(v(r0, a0, y0), v(r0, a1, y0), v(r1, a1, y1));
        }
    }
}

// A disc across the Y axis at the height, facing -Y (bDown) or +Y, centred on (x, z).
void LightIconDisc(CGvhWriter& gvh, double r, double y, bool bDown, double x = 0.0, double z = 0.0)
{
    const double ny = bDown ? -1.0 : 1.0;
    for (int i = 0; i < c_nLightIconSides; ++i)
    {
        const double a0 = 2.0 * c_dLightPi * i / c_nLightIconSides;
        const double a1 = 2.0 * c_dLightPi * (i + 1) / c_nLightIconSides;
        const std::array<double, 8> c{x, y, z, 0, ny, 0, 0.5, 0.5};
        const std::array<double, 8> p0{
            x + r * std::cos(a0),    y, z + r * std::sin(a0), 0, ny, 0, 0.5 + 0.5 * std::cos(a0),
            0.5 + 0.5 * std::sin(a0)};
        const std::array<double, 8> p1{
            x + r * std::cos(a1),    y, z + r * std::sin(a1), 0, ny, 0, 0.5 + 0.5 * std::cos(a1),
            0.5 + 0.5 * std::sin(a1)};
        if (bDown)
            gvh.Triangle(c, p0, p1);
        else
            gvh.Triangle(c, p1, p0);
    }
}

// An uncompressed 32-bit square DDS (stored B, G, R, A), the layout the texture loader reads; the texel at
// column x, row y is bgraAt(x, y).
bool WriteDds(const QString& strPath, int nSide, const std::function<std::array<uint8_t, 4>(int, int)>& bgraAt)
{
    std::vector<uint8_t> vecData(128 + static_cast<size_t>(nSide) * nSide * 4, 0);
    std::memcpy(vecData.data(), "DDS ", 4);
    PutU32(vecData, 4, 124);
    PutU32(vecData, 8, 0x100F); // caps, height, width, pitch, pixel format
    PutU32(vecData, 12, static_cast<uint32_t>(nSide));
    PutU32(vecData, 16, static_cast<uint32_t>(nSide));
    PutU32(vecData, 20, static_cast<uint32_t>(nSide) * 4);
    PutU32(vecData, 28, 1);
    PutU32(vecData, 76, 32);
    PutU32(vecData, 80, 0x41); // RGB with alpha
    PutU32(vecData, 88, 32);
    PutU32(vecData, 92, 0x00FF0000u);
    PutU32(vecData, 96, 0x0000FF00u);
    PutU32(vecData, 100, 0x000000FFu);
    PutU32(vecData, 104, 0xFF000000u);
    PutU32(vecData, 108, 0x1000); // a texture
    size_t i = 128;
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x, i += 4)
        {
            const std::array<uint8_t, 4> auiBgra = bgraAt(x, y);
            std::copy(auiBgra.begin(), auiBgra.end(), vecData.begin() + static_cast<std::ptrdiff_t>(i));
        }
    return WriteFile(strPath, vecData);
}

bool WriteFlatDds(const QString& strPath, int nSide, const std::array<uint8_t, 4>& auiBgra)
{
    return WriteDds(strPath, nSide, [&](int, int) { return auiBgra; });
}

// The sketch canvas's drawing paper: a warm off-white with a fine fibre grain, tiling (the grain is a sum of
// whole waves over the side) so that no seam shows where the paper repeats. Fixed waves, no random numbers:
// the file is the same on every run.
bool WritePaperDds(const QString& strPath)
{
    constexpr int c_nSide = 256;
    return WriteDds(strPath, c_nSide, [](int x, int y) {
        const double u = 2.0 * M_PI * x / c_nSide;
        const double v = 2.0 * M_PI * y / c_nSide;
        const double grain = 0.35 * std::sin(23.0 * u + 3.0 * v) + 0.25 * std::sin(41.0 * v - 7.0 * u) +
                             0.2 * std::sin(67.0 * u + 59.0 * v) + 0.2 * std::sin(97.0 * u - 89.0 * v);
        const auto shade = [&](double base) {
            return static_cast<uint8_t>(std::clamp(std::lround(base + 6.0 * grain), 0L, 255L));
        };
        return std::array<uint8_t, 4>{shade(226.0), shade(238.0), shade(244.0), 255};
    });
}

// The scene light's icon, shining along -Y of its model (the light turns it onto its own -Z): a lamp housing
// (Light.gvh), its lens with a cone of light (LightDiffuse.gvh, the directional colour), a ring round the
// housing (LightAmbient.gvh, the ambient colour), a glint on the lens (LightSpecular.gvh) and a plain light
// grey texture (LightMap.dds).
bool WriteLightIcon(const QDir& folder)
{
    CGvhWriter body, diffuse, ambient, specular;
    LightIconBand(body, 0.38, 0.3, 0.0, 0.55, false);
    LightIconDisc(body, 0.3, 0.55, false);
    LightIconBand(body, 0.38, 0.38, -0.02, 0.0, true);
    LightIconDisc(diffuse, 0.36, -0.01, true);
    LightIconBand(diffuse, 0.22, 0.02, -0.85, -0.15, false);
    LightIconDisc(diffuse, 0.22, -0.15, false);
    LightIconBand(ambient, 0.44, 0.44, 0.22, 0.34, false);
    LightIconBand(ambient, 0.44, 0.44, 0.22, 0.34, true);
    LightIconDisc(specular, 0.07, -0.02, true, 0.16, 0.14);
    const QString strFolder = folder.filePath("Scene Objects/");
    return body.Save(strFolder + "Light.gvh") && diffuse.Save(strFolder + "LightDiffuse.gvh") &&
           ambient.Save(strFolder + "LightAmbient.gvh") && specular.Save(strFolder + "LightSpecular.gvh") &&
           WriteFlatDds(strFolder + "LightMap.dds", 8, {220, 220, 220, 255});
}

// A float RGB latitude-longitude picture, row 0 at the bottom (the ground), written by FreeImage.
bool SaveFloatPicture(const QString& strPath, FREE_IMAGE_FORMAT eFormat, int nWidth, int nHeight,
                      const std::function<std::array<float, 3>(double, double)>& colourAt)
{
    FIBITMAP* pBitmap = FreeImage_AllocateT(FIT_RGBF, nWidth, nHeight);
    if (pBitmap == nullptr)
        return false;
    for (int y = 0; y < nHeight; ++y)
    {
        auto* pRow = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(pBitmap, y));
        const double dLatitude = ((y + 0.5) / nHeight - 0.5) * c_dLightPi;
        for (int x = 0; x < nWidth; ++x)
        {
            const double dLongitude = ((x + 0.5) / nWidth - 0.5) * 2.0 * c_dLightPi;
            const std::array<float, 3> c = colourAt(dLatitude, dLongitude);
            pRow[x] = {c[0], c[1], c[2]};
        }
    }
    const QByteArray aPath = QFile::encodeName(strPath);
    const bool bSaved = FreeImage_Save(eFormat, pBitmap, aPath.constData(), 0) != 0;
    FreeImage_Unload(pBitmap);
    return bSaved;
}

// The default ambient image ("ambient3color.exr": white sky, horizon and ground bands the shaders tint) and a
// small synthetic sky for the bundled HDRI preset ("light_presets/synthetic_sky.hdr": a blue sky brightening to
// the horizon, a warm sun, a green-brown ground).
bool WriteEnvironmentImages(const QDir& folder)
{
    const bool bAmbient = SaveFloatPicture(
        folder.filePath("ambient3color.exr"), FIF_EXR, 32, 16, [](double dLatitude, double) -> std::array<float, 3> {
            const double t = dLatitude / (0.5 * c_dLightPi); // -1 ground .. 1 sky
            const float f = static_cast<float>(t > 0.15 ? 1.0 : t < -0.15 ? 0.4 : 0.8);
            return {f, f, f};
        });
    const bool bSky = QDir().mkpath(folder.filePath("light_presets")) &&
                      SaveFloatPicture(folder.filePath("light_presets/synthetic_sky.hdr"), FIF_HDR, 64, 32,
                                       [](double dLatitude, double dLongitude) -> std::array<float, 3> {
                                           if (dLatitude < 0.0)
                                               return {0.12f, 0.11f, 0.06f};
                                           const double dHaze = std::exp(-dLatitude * 3.0);
                                           std::array<float, 3> c{static_cast<float>(0.25 + 0.6 * dHaze),
                                                                  static_cast<float>(0.45 + 0.5 * dHaze),
                                                                  static_cast<float>(0.95 + 0.1 * dHaze)};
                                           const double dSun = std::hypot(dLatitude - 0.6, dLongitude - 0.8);
                                           if (dSun < 0.12)
                                               c = {40.0f, 36.0f, 30.0f};
                                           return c;
                                       });
    return bAmbient && bSky;
}

struct SPicture
{
        const char* m_szFile;
        QImage m_image;
};

// The wind wizard's pictures of the seven model kinds ("Wind Wizard/"), simple silhouettes on transparency:
// a brown trunk or stem and green foliage, drawn for the 64 x 64 icons of the dialog's model list.
bool WriteWindWizardPictures(const QDir& folder)
{
    if (!QDir().mkpath(folder.filePath("Wind Wizard")))
        return false;
    const QColor bark(110, 78, 48);
    const QColor leaf(72, 146, 62);
    const QColor darkLeaf(40, 104, 52);
    const QColor blossom(236, 150, 190);
    const SPicture aPictures[] = {
        // A stately shade tree: a thick trunk under a wide, round crown of three lobes.
        {"Wind Wizard/shade_tree.png", Paint(64, 64, [&](QPainter& p) {
             p.setBrush(bark);
             p.drawPolygon(QPolygonF({QPointF(-0.14, -0.95), QPointF(0.14, -0.95), QPointF(0.08, -0.1),
                                      QPointF(-0.08, -0.1)}));
             p.setBrush(leaf);
             p.drawEllipse(QPointF(0.0, 0.35), 0.62, 0.5);
             p.drawEllipse(QPointF(-0.5, 0.12), 0.38, 0.32);
             p.drawEllipse(QPointF(0.5, 0.12), 0.38, 0.32);
         })},
        // A tall pine: a thin trunk with four narrowing tiers of needles.
        {"Wind Wizard/tall_pine.png", Paint(64, 64, [&](QPainter& p) {
             p.setBrush(bark);
             p.drawRect(QRectF(-0.06, -0.95, 0.12, 0.4));
             p.setBrush(darkLeaf);
             for (int i = 0; i < 4; ++i)
             {
                 const double y = -0.6 + 0.38 * i;
                 const double w = 0.55 - 0.1 * i;
                 p.drawPolygon(QPolygonF({QPointF(-w, y), QPointF(w, y), QPointF(0.0, y + 0.55)}));
             }
         })},
        // An ornamental tree: a slender trunk and a small round crown dotted with blossoms.
        {"Wind Wizard/ornamental.png", Paint(64, 64, [&](QPainter& p) {
             p.setBrush(bark);
             p.drawRect(QRectF(-0.05, -0.95, 0.1, 0.75));
             p.setBrush(leaf);
             p.drawEllipse(QPointF(0.0, 0.2), 0.55, 0.55);
             p.setBrush(blossom);
             for (const QPointF& dot : {QPointF(-0.25, 0.4), QPointF(0.2, 0.5), QPointF(0.3, 0.05),
                                        QPointF(-0.3, 0.0), QPointF(0.0, 0.25), QPointF(-0.05, -0.2)})
                 p.drawEllipse(dot, 0.08, 0.08);
         })},
        // A palm: a leaning, curved trunk with five long fronds from its top.
        {"Wind Wizard/palm.png", Paint(64, 64, [&](QPainter& p) {
             QPainterPath trunk;
             trunk.moveTo(-0.2, -0.95);
             trunk.quadTo(-0.15, 0.0, 0.15, 0.5);
             p.setPen(Pen(bark, 0.12));
             p.setBrush(Qt::NoBrush);
             p.drawPath(trunk);
             p.setPen(Pen(leaf, 0.1));
             for (const QPointF& end : {QPointF(-0.85, 0.2), QPointF(-0.5, 0.85), QPointF(0.25, 0.95),
                                        QPointF(0.85, 0.6), QPointF(0.9, 0.05)})
             {
                 QPainterPath frond;
                 frond.moveTo(0.15, 0.5);
                 frond.quadTo((0.15 + end.x()) * 0.5, std::max(end.y(), 0.5) + 0.2, end.x(), end.y());
                 p.drawPath(frond);
             }
         })},
        // A bush: a low, wide mound of foliage on the ground.
        {"Wind Wizard/bush.png", Paint(64, 64, [&](QPainter& p) {
             p.setBrush(leaf);
             p.drawEllipse(QPointF(-0.4, -0.45), 0.45, 0.4);
             p.drawEllipse(QPointF(0.4, -0.45), 0.45, 0.4);
             p.drawEllipse(QPointF(0.0, -0.2), 0.5, 0.45);
             p.setBrush(darkLeaf);
             p.drawRect(QRectF(-0.85, -0.9, 1.7, 0.1));
         })},
        // Grass: a tuft of thin blades bending outwards.
        {"Wind Wizard/grass.png", Paint(64, 64, [&](QPainter& p) {
             p.setPen(Pen(leaf, 0.08));
             p.setBrush(Qt::NoBrush);
             for (int i = -3; i <= 3; ++i)
             {
                 QPainterPath blade;
                 blade.moveTo(0.06 * i, -0.9);
                 blade.quadTo(0.1 * i, 0.0, 0.25 * i, 0.55 - 0.08 * std::abs(i));
                 p.drawPath(blade);
             }
         })},
        // A fern: arching fronds from one point, each with short leaflets along it.
        {"Wind Wizard/fern.png", Paint(64, 64, [&](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             for (const double dSide : {-1.0, -0.45, 0.45, 1.0})
             {
                 QPainterPath frond;
                 const QPointF base(0.0, -0.85);
                 const QPointF control(0.35 * dSide, 0.75);
                 const QPointF tip(0.9 * dSide, -0.1 + 0.35 * (1.0 - std::abs(dSide)));
                 frond.moveTo(base);
                 frond.quadTo(control, tip);
                 p.setPen(Pen(darkLeaf, 0.06));
                 p.drawPath(frond);
                 p.setPen(Pen(leaf, 0.05));
                 for (int i = 2; i < 10; ++i)
                 {
                     const double t = i / 10.0;
                     const QPointF at = frond.pointAtPercent(t);
                     const double dLength = 0.16 * (1.0 - t) + 0.04;
                     p.drawLine(at, at + QPointF(-dLength * 0.6, dLength));
                     p.drawLine(at, at + QPointF(dLength * 0.6, -dLength * 0.2));
                 }
             }
         })},
    };
    bool bGood = true;
    for (const SPicture& sPicture : aPictures)
        bGood = SavePicture(sPicture.m_image, folder.filePath(sPicture.m_szFile)) && bGood;
    return bGood;
}
} // namespace

// The material preview's sample mesh: a card of 5 x 9 vertices standing in the x-z plane (x in [-0.45, 0.45], z in
// [0.25, 1.85]) and facing +y, bent back at its sides and tip like a leaf. The file holds the vertex count, the
// vertices in the 164-byte render-vertex layout (position, normal, binormal, tangent, texture coordinates, then
// zeros for the LOD and wind vectors and the anchor, pick 0 and white), the index count and the indices.
bool WriteMaterialSampleMesh(const QString& strPath)
{
    constexpr int c_nColumns = 5;
    constexpr int c_nRows = 9;
    std::vector<float> vecVertices;
    std::vector<uint32_t> vecColours;
    for (int r = 0; r < c_nRows; ++r)
        for (int c = 0; c < c_nColumns; ++c)
        {
            const float u = static_cast<float>(c) / (c_nColumns - 1);
            const float v = static_cast<float>(r) / (c_nRows - 1);
            const float x = 0.45f - 0.9f * u; // the camera looks along -y: u grows to the right of the picture
            const float z = 0.25f + 1.6f * v;
            const float y = -0.25f * x * x - 0.08f * v * v;
            // The normal of the bent card: the surface's slope in x and z.
            const float fNx = 0.5f * x;
            const float fNz = 0.16f * v / 1.6f;
            const float fLength = std::sqrt(fNx * fNx + 1.0f + fNz * fNz);
            const float afVertex[40] = {x,
                                        y,
                                        z,
                                        1.0f, // position, occlusion
                                        fNx / fLength,
                                        1.0f / fLength,
                                        fNz / fLength,
                                        0.0f, // normal
                                        0.0f,
                                        0.0f,
                                        1.0f,
                                        0.0f, // binormal (+v)
                                        -1.0f,
                                        0.0f,
                                        0.0f, // tangent (+u)
                                        u,
                                        v,
                                        0.0f,
                                        0.0f}; // texture coordinates
            vecVertices.insert(vecVertices.end(), afVertex, afVertex + 40);
            vecColours.push_back(0xFFFFFFFFu);
        }
    std::vector<uint32_t> vecIndices;
    for (int r = 0; r + 1 < c_nRows; ++r)
        for (int c = 0; c + 1 < c_nColumns; ++c)
        {
            const uint32_t a = static_cast<uint32_t>(r * c_nColumns + c);
            const uint32_t b = a + 1;
            const uint32_t d = a + c_nColumns;
            const uint32_t e = d + 1;
            vecIndices.insert(vecIndices.end(), {a, b, e, a, e, d});
        }
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const uint32_t uiVertexCount = static_cast<uint32_t>(vecColours.size());
    file.write(reinterpret_cast<const char*>(&uiVertexCount), 4);
    for (uint32_t i = 0; i < uiVertexCount; ++i)
    {
        file.write(reinterpret_cast<const char*>(&vecVertices[i * 40]), 39 * 4);
        const uint32_t uiPick = 0;
        file.write(reinterpret_cast<const char*>(&uiPick), 4);
        file.write(reinterpret_cast<const char*>(&vecColours[i]), 4);
    }
    const uint32_t uiIndexCount = static_cast<uint32_t>(vecIndices.size());
    file.write(reinterpret_cast<const char*>(&uiIndexCount), 4);
    file.write(reinterpret_cast<const char*>(vecIndices.data()), static_cast<qint64>(uiIndexCount * 4));
    return file.error() == QFile::NoError;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: editor_art APP_DATA_FOLDER\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() || !QDir().mkpath(folder.filePath("Property Bar")))
    {
        std::fprintf(stderr, "editor_art: no folder %s\n", argv[1]);
        return 1;
    }
    const QColor white(Qt::white);
    const QColor menuGrey(128, 128, 128);
    const QColor yellow(255, 230, 0);
    const QColor iconGrey(64, 64, 64); // tool-button icons on the light button face
    const SPicture aPictures[] = {
        // A strip brightest at its top edge (under the root), fading downwards and towards both ends.
        {"generation_ground.png", [] {
             QImage image(128, 32, QImage::Format_ARGB32);
             for (int y = 0; y < 32; ++y)
                 for (int x = 0; x < 128; ++x)
                 {
                     const double u = (x + 0.5) / 128.0 * 2.0 - 1.0;
                     const double v = (y + 0.5) / 32.0;
                     const double a = (1.0 - u * u) * (1.0 - v);
                     image.setPixel(x, y, qRgba(255, 255, 255, static_cast<int>(std::lround(a * 255.0))));
                 }
             return image;
         }()},
        {"generator_shadow.png", SoftDisc(64, [](double r) { return std::pow(1.0 - r, 1.5); })},
        {"generator_ring.png", Paint(64, 64, [&](QPainter& p) {
             p.setPen(Pen(white, 0.08));
             p.drawEllipse(QPointF(0, 0), 0.92, 0.92);
         })},
        {"generator_link.png", SoftDisc(16, [](double r) { return (0.95 - r) * 8.0; })},
        {"generator_highlight.tga", SoftDisc(64, [](double r) { return 1.0 - std::fabs(r - 0.85) * 6.0; })},
        // Pointing down, towards the root box under the hint.
        {"arrow.png", Paint(32, 32, [&](QPainter& p) {
             QPainterPath path;
             path.moveTo(0.0, -0.9);
             path.lineTo(0.8, 0.3);
             path.lineTo(-0.8, 0.3);
             path.closeSubpath();
             p.setBrush(white);
             p.drawPath(path);
         })},
        // A pen stroke in the lower right of the box (the badge is drawn half a unit off the box centre).
        {"generator_hand-drawn.png", Paint(64, 64, [&](QPainter& p) {
             p.setPen(Pen(white, 0.07));
             QPainterPath path;
             path.moveTo(-0.35, -0.15);
             path.cubicTo(-0.15, 0.2, 0.1, -0.3, 0.3, 0.1);
             p.drawPath(path);
         })},
        {"generator_target.png", Paint(64, 64, [&](QPainter& p) {
             p.setPen(Pen(white, 0.05));
             p.drawEllipse(QPointF(0, 0), 0.28, 0.28);
             p.setBrush(white);
             p.drawEllipse(QPointF(0, 0), 0.08, 0.08);
         })},
        {"generator_not_hand_drawn_source.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.16));
             p.drawEllipse(QPointF(0, 0), 0.6, 0.6);
             p.drawLine(QPointF(-0.42, -0.42), QPointF(0.42, 0.42));
         })},
        // A dark veil with a slash over the whole box.
        {"generator_hidden.png", Paint(64, 64, [&](QPainter& p) {
             p.setBrush(QColor(0, 0, 0, 110));
             RoundedSquare(p, 0.9, 0.15);
             p.setPen(Pen(white, 0.08));
             p.drawLine(QPointF(-0.6, -0.6), QPointF(0.6, 0.6));
         })},
        {"generator_drop.png", Paint(64, 64, [&](QPainter& p) {
             p.setPen(Pen(white, 0.12));
             p.drawLine(QPointF(0, -0.5), QPointF(0, 0.5));
             p.drawLine(QPointF(-0.5, 0), QPointF(0.5, 0));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(0, 0), 0.85, 0.85);
         })},
        {"generator_group_top.png", GroupBadge(true, white)},
        {"generator_group_top_selected.png", GroupBadge(true, yellow)},
        {"generator_group_bottom.png", GroupBadge(false, white)},
        {"generator_group_bottom_selected.png", GroupBadge(false, yellow)},
        {"generator_crosshair.png", Paint(64, 64, [&](QPainter& p) {
             p.setPen(Pen(white, 0.07));
             p.drawEllipse(QPointF(0, 0), 0.6, 0.6);
             p.drawLine(QPointF(-0.95, 0), QPointF(-0.3, 0));
             p.drawLine(QPointF(0.3, 0), QPointF(0.95, 0));
             p.drawLine(QPointF(0, -0.95), QPointF(0, -0.3));
             p.drawLine(QPointF(0, 0.3), QPointF(0, 0.95));
         })},
        // Three falling "z" of an inactive generator.
        {"zzz.tga", Paint(64, 64, [&](QPainter& p) {
             p.setPen(Pen(white, 0.09));
             const double aScale[] = {0.35, 0.25, 0.18};
             const QPointF aCentre[] = {QPointF(-0.35, -0.3), QPointF(0.15, 0.15), QPointF(0.5, 0.5)};
             for (int i = 0; i < 3; ++i)
             {
                 const double s = aScale[i];
                 const QPointF c = aCentre[i];
                 const QPointF a[] = {c + QPointF(-s, s), c + QPointF(s, s), c + QPointF(-s, -s), c + QPointF(s, -s)};
                 p.drawPolyline(a, 4);
             }
         })},
        {"dot.png", SoftDisc(32, [](double r) { return (0.9 - r) * 12.0; })},
        // The generator entry of the view's pending-selection menu, tinted with the generator's colour: a box
        // with a stem forking from its top.
        {"Tree Window ToolBar/generator.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(white);
             p.drawRoundedRect(QRectF(-0.8, 0.05, 1.6, 0.8), 0.2, 0.2);
             p.setPen(Pen(white, 0.16));
             p.drawLine(QPointF(0.0, 0.05), QPointF(0.0, -0.45));
             p.drawLine(QPointF(0.0, -0.45), QPointF(-0.5, -0.85));
             p.drawLine(QPointF(0.0, -0.45), QPointF(0.5, -0.85));
         })},
        // The mesh preview's alignment figure, drawn over the plane of the mesh's origin (the picture's centre): a
        // leaf card growing up +Y from the origin with its midrib, and the stem below it.
        {"Asset Bars/mesh_visual_aids.tga", Paint(128, 256, [&](QPainter& p) {
             QPainterPath leaf;
             leaf.moveTo(0.0, 0.02);
             leaf.cubicTo(0.95, 0.2, 0.85, 0.75, 0.0, 0.98);
             leaf.cubicTo(-0.85, 0.75, -0.95, 0.2, 0.0, 0.02);
             p.setBrush(white);
             p.drawPath(leaf);
             p.setPen(Pen(QColor(0, 0, 0, 0), 0.04));
             p.setCompositionMode(QPainter::CompositionMode_Clear);
             p.drawLine(QPointF(0.0, 0.08), QPointF(0.0, 0.9));
             p.setCompositionMode(QPainter::CompositionMode_SourceOver);
             p.setPen(Pen(white, 0.05));
             p.drawLine(QPointF(0.0, 0.02), QPointF(0.0, -0.35));
         })},
        // The cut-out editor's point generation: slices across the outline, the same with a centre line, and
        // points spread by curvature.
        {"Asset Bars/Slices.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(iconGrey, 0.1));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(0, 0), 0.55, 0.85);
             for (double y : {-0.5, -0.17, 0.17, 0.5})
                 p.drawLine(QPointF(-0.5, y), QPointF(0.5, y));
         })},
        {"Asset Bars/SlicesCenter.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(iconGrey, 0.1));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(0, 0), 0.55, 0.85);
             for (double y : {-0.5, -0.17, 0.17, 0.5})
                 p.drawLine(QPointF(-0.5, y), QPointF(0.5, y));
             p.setPen(Pen(QColor(230, 160, 0), 0.12));
             p.drawLine(QPointF(0, -0.85), QPointF(0, 0.85));
         })},
        {"Asset Bars/Adaptive.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(iconGrey, 0.1));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(0, 0), 0.55, 0.85);
             p.setPen(Qt::NoPen);
             p.setBrush(iconGrey);
             const QPointF aDots[] = {QPointF(0, 0.6),     QPointF(-0.25, 0.3), QPointF(0.25, 0.3),
                                      QPointF(0, 0),       QPointF(-0.3, -0.3), QPointF(0.3, -0.3),
                                      QPointF(0, -0.62)};
             for (const QPointF& pt : aDots)
                 p.drawEllipse(pt, 0.09, 0.09);
         })},
        // The cursor of an asset dragged from its pane: an arrow in a dark rim with a small plus beside its tip.
        {"Cursors/dragdrop_true.png", Paint(32, 32, [&](QPainter& p) {
             QPainterPath arrow;
             arrow.moveTo(-0.9, 0.95);
             arrow.lineTo(-0.9, -0.2);
             arrow.lineTo(-0.62, 0.05);
             arrow.lineTo(-0.42, -0.4);
             arrow.lineTo(-0.28, -0.33);
             arrow.lineTo(-0.48, 0.12);
             arrow.lineTo(-0.12, 0.12);
             arrow.closeSubpath();
             p.setPen(Pen(QColor(24, 24, 24), 0.08));
             p.setBrush(white);
             p.drawPath(arrow);
             p.setBrush(QColor(24, 24, 24));
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(0.45, -0.45), 0.42, 0.42);
             p.setPen(Pen(white, 0.12));
             p.drawLine(QPointF(0.45, -0.7), QPointF(0.45, -0.2));
             p.drawLine(QPointF(0.2, -0.45), QPointF(0.7, -0.45));
         })},
        // A hand-drawn spine's control point in the 3D view, tinted by its state: a white disc in a dark rim, so
        // that it reads on pale bark and on the sky alike.
        {"ControlPoint.png", Paint(32, 32, [&](QPainter& p) {
             p.setBrush(QColor(24, 24, 24));
             p.drawEllipse(QPointF(0, 0), 0.92, 0.92);
             p.setBrush(white);
             p.drawEllipse(QPointF(0, 0), 0.7, 0.7);
         })},
        // The pen tip while drawing by hand: a white ring in a dark rim around a small centre dot.
        {"ControlPointHandDraw.png", Paint(64, 64, [&](QPainter& p) {
             p.setPen(Pen(QColor(24, 24, 24), 0.2));
             p.drawEllipse(QPointF(0, 0), 0.8, 0.8);
             p.setPen(Pen(white, 0.1));
             p.drawEllipse(QPointF(0, 0), 0.8, 0.8);
             p.setPen(Qt::NoPen);
             p.setBrush(white);
             p.drawEllipse(QPointF(0, 0), 0.16, 0.16);
         })},
        // The mesh helper's start and end dots: a white disc (the view tints it) with a dark rim and letter.
        {"HelperStart.png", Paint(64, 64, [&](QPainter& p) {
             HelperDisc(p);
             QPainterPath path;
             path.moveTo(0.38, 0.36);
             path.cubicTo(0.3, 0.58, -0.42, 0.58, -0.38, 0.22);
             path.cubicTo(-0.34, -0.06, 0.38, 0.02, 0.38, -0.24);
             path.cubicTo(0.38, -0.6, -0.32, -0.58, -0.4, -0.34);
             p.setBrush(Qt::NoBrush);
             p.setPen(Pen(Qt::black, 0.16));
             p.drawPath(path);
         })},
        {"HelperEnd.png", Paint(64, 64, [&](QPainter& p) {
             HelperDisc(p);
             p.setPen(Pen(Qt::black, 0.16));
             p.drawLine(QPointF(-0.3, 0.45), QPointF(-0.3, -0.45));
             p.drawLine(QPointF(-0.3, 0.45), QPointF(0.35, 0.45));
             p.drawLine(QPointF(-0.3, 0.0), QPointF(0.25, 0.0));
             p.drawLine(QPointF(-0.3, -0.45), QPointF(0.35, -0.45));
         })},
        // The mesh converter's top and bottom dots: a white ring (the view tints it) in a dark rim round an arrow
        // pointing up the tube for the top dot and down it for the bottom dot.
        {"HelperTop.png", Paint(64, 64, [&](QPainter& p) { ConverterDot(p, 1.0); })},
        {"HelperBottom.png", Paint(64, 64, [&](QPainter& p) { ConverterDot(p, -1.0); })},
        // The box plate, opaque so that its tint shows as the box colour.
        {"generator_blank.tga", Paint(64, 64, [&](QPainter& p) {
             p.setBrush(white);
             RoundedSquare(p, 0.94, 0.18);
         })},
        // The box outline over the outer sixth of the plate.
        {"generator_border.tga", Paint(64, 64, [&](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(white, 0.14));
             RoundedSquare(p, 0.87, 0.14);
         })},
        // The Decal generator: a small square of grid cells laid onto a curved surface.
        {"generator_decal_node.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             QPainterPath surface;
             surface.moveTo(-0.95, -0.55);
             surface.cubicTo(QPointF(-0.4, -0.95), QPointF(0.4, -0.95), QPointF(0.95, -0.55));
             p.drawPath(surface);
             for (int i = 0; i < 3; ++i)
             {
                 const double d = -0.5 + 0.5 * i;
                 p.drawLine(QPointF(d, -0.6 - 0.12 * (1 - i % 2)), QPointF(d, 0.35));
                 p.drawLine(QPointF(-0.5, d + 0.1), QPointF(0.5, d + 0.1));
             }
         })},
        // The Mesh (branch mesh) generator: a box standing on a branch, seen from a corner.
        {"generator_branch_mesh_node.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             p.drawLine(QPointF(-0.9, 0.85), QPointF(0.9, 0.55));
             const QPointF aFront[] = {QPointF(-0.55, 0.75), QPointF(0.2, 0.62), QPointF(0.2, -0.35),
                                       QPointF(-0.55, -0.22), QPointF(-0.55, 0.75)};
             p.drawPolyline(aFront, 5);
             const QPointF aTop[] = {QPointF(-0.55, -0.22), QPointF(-0.1, -0.62), QPointF(0.65, -0.75),
                                     QPointF(0.2, -0.35)};
             p.drawPolyline(aTop, 4);
             p.drawLine(QPointF(0.65, -0.75), QPointF(0.65, 0.22));
             p.drawLine(QPointF(0.65, 0.22), QPointF(0.2, 0.62));
         })},
        // The Mesh detail generator: a small cup set into a curved surface.
        {"generator_mesh_detail_node.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             QPainterPath surface;
             surface.moveTo(-0.95, -0.55);
             surface.cubicTo(QPointF(-0.4, -0.95), QPointF(0.4, -0.95), QPointF(0.95, -0.55));
             p.drawPath(surface);
             QPainterPath cup;
             cup.moveTo(-0.45, 0.55);
             cup.cubicTo(QPointF(-0.45, -0.2), QPointF(0.45, -0.2), QPointF(0.45, 0.55));
             p.drawPath(cup);
             p.drawEllipse(QPointF(0.0, 0.55), 0.45, 0.14);
         })},
        // The Cage generator: a control mesh, a square of three by three faces.
        {"generator_cage.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             for (int i = 0; i < 4; ++i)
             {
                 const double d = -0.75 + 0.5 * i;
                 p.drawLine(QPointF(d, -0.75), QPointF(d, 0.75));
                 p.drawLine(QPointF(-0.75, d), QPointF(0.75, d));
             }
         })},
        // The SubDiv generator: a bent branch drawn as its cage, two rails joined by rings.
        {"generator_subdiv.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             const QPointF aLeft[] = {QPointF(-0.62, -0.9), QPointF(-0.5, -0.3), QPointF(-0.2, 0.25),
                                      QPointF(0.25, 0.75)};
             const QPointF aRight[] = {QPointF(-0.05, -0.9), QPointF(0.05, -0.4), QPointF(0.3, 0.05),
                                       QPointF(0.7, 0.45)};
             p.drawPolyline(aLeft, 4);
             p.drawPolyline(aRight, 4);
             for (int i = 0; i < 4; ++i)
                 p.drawLine(aLeft[i], aRight[i]);
         })},
        // The Cap generator: a branch end closed by a dome with its lip.
        {"generator_cap.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             p.drawLine(QPointF(-0.55, -0.95), QPointF(-0.55, -0.05));
             p.drawLine(QPointF(0.55, -0.95), QPointF(0.55, -0.05));
             QPainterPath dome;
             dome.moveTo(-0.75, -0.05);
             dome.cubicTo(QPointF(-0.75, 0.9), QPointF(0.75, 0.9), QPointF(0.75, -0.05));
             dome.closeSubpath();
             p.drawPath(dome);
         })},
        // The Fin generator: a trunk's edge with a flake of bark standing out of it.
        {"generator_fin.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             p.drawLine(QPointF(-0.6, -0.95), QPointF(-0.6, 0.95));
             QPainterPath flake;
             flake.moveTo(-0.6, -0.45);
             flake.cubicTo(QPointF(0.1, -0.35), QPointF(0.75, 0.05), QPointF(0.8, 0.55));
             flake.cubicTo(QPointF(0.3, 0.45), QPointF(-0.2, 0.35), QPointF(-0.6, 0.35));
             p.drawPath(flake);
         })},
        // The older Leaf generator: one flat leaf on a short stalk, its midrib down the middle.
        {"generator_leaf.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             QPainterPath blade;
             blade.moveTo(-0.55, 0.55);
             blade.cubicTo(QPointF(-0.75, -0.1), QPointF(-0.1, -0.8), QPointF(0.75, -0.8));
             blade.cubicTo(QPointF(0.75, 0.05), QPointF(0.1, 0.75), QPointF(-0.55, 0.55));
             p.drawPath(blade);
             p.drawLine(QPointF(-0.9, 0.9), QPointF(0.45, -0.45));
         })},
        // The Frond generator: a curved stalk with leaflets along both its sides, shortening towards its tip.
        {"generator_new_frond.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             QPainterPath stalk;
             stalk.moveTo(-0.7, 0.9);
             stalk.cubicTo(QPointF(-0.3, 0.1), QPointF(0.2, -0.5), QPointF(0.8, -0.85));
             p.drawPath(stalk);
             p.setPen(Pen(white, 0.08));
             for (int i = 0; i < 5; ++i)
             {
                 const double t = 0.15 + 0.17 * i;
                 const QPointF ptOn = stalk.pointAtPercent(t);
                 const double dLength = 0.55 * (1.0 - 0.6 * t);
                 p.drawLine(ptOn, ptOn + QPointF(-dLength, -dLength * 0.9));
                 p.drawLine(ptOn, ptOn + QPointF(dLength, dLength * 0.5));
             }
         })},
        // The Knot generator: a stretch of bark with a knot on it, its rim round its core.
        {"generator_knot.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             p.drawLine(QPointF(-0.55, -0.95), QPointF(-0.55, 0.95));
             p.drawLine(QPointF(0.55, -0.95), QPointF(0.55, 0.95));
             p.drawEllipse(QPointF(0.0, 0.05), 0.36, 0.46);
             p.setBrush(white);
             p.drawEllipse(QPointF(0.0, 0.05), 0.13, 0.17);
         })},
        // The mesh converter: a stretch of a tube between its bottom and top dots, a dashed spine through it.
        {"generator_conversion-tools.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             p.drawLine(QPointF(-0.45, -0.6), QPointF(-0.45, 0.6));
             p.drawLine(QPointF(0.45, -0.6), QPointF(0.45, 0.6));
             p.drawEllipse(QPointF(0.0, 0.6), 0.45, 0.18);
             p.drawEllipse(QPointF(0.0, -0.6), 0.45, 0.18);
             p.setBrush(white);
             p.drawEllipse(QPointF(0.0, 0.6), 0.12, 0.12);
             p.drawEllipse(QPointF(0.0, -0.6), 0.12, 0.12);
             p.drawLine(QPointF(0.0, -0.3), QPointF(0.0, -0.1));
             p.drawLine(QPointF(0.0, 0.1), QPointF(0.0, 0.3));
         })},
        // The Stitch generator: a branch leaving its parent's side, the seam between them crossed by stitches.
        {"generator_stitch_node.tga", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.11));
             p.drawLine(QPointF(-0.55, -0.95), QPointF(-0.55, 0.95));
             p.drawLine(QPointF(-0.55, 0.05), QPointF(0.85, -0.75));
             p.drawLine(QPointF(-0.55, 0.6), QPointF(0.85, -0.2));
             p.setPen(Pen(white, 0.08));
             for (int i = 0; i < 3; ++i)
             {
                 const double y = 0.55 - 0.22 * i;
                 p.drawLine(QPointF(-0.8, y), QPointF(-0.3, y - 0.22));
             }
         })},
        {"generator_stitch_node_good.tga", StitchIcon(true, false)},
        {"generator_stitch_node_bad.tga", StitchIcon(false, false)},
        {"generator_stitch_node_good_node.tga", StitchIcon(true, true)},
        {"generator_stitch_node_bad_node.tga", StitchIcon(false, true)},
        {"Property Bar/error.png", MessageBadge(QColor(215, 45, 40), false, false)},
        {"Property Bar/warning.png", MessageBadge(QColor(235, 170, 20), true, false)},
        {"Property Bar/Note.png", MessageBadge(QColor(50, 120, 215), false, true)},
        // The tree window's transform tool: four arrows, a circling arrow, a box with a corner handle.
        {"Tree Window ToolBar/translate.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.12));
             p.drawLine(QPointF(-0.8, 0), QPointF(0.8, 0));
             p.drawLine(QPointF(0, -0.8), QPointF(0, 0.8));
             for (const QPointF& tip : {QPointF(0.8, 0), QPointF(-0.8, 0), QPointF(0, 0.8), QPointF(0, -0.8)})
             {
                 const QPointF side(tip.y() * 0.3, tip.x() * 0.3);
                 p.drawLine(tip, tip * 0.62 + side);
                 p.drawLine(tip, tip * 0.62 - side);
             }
         })},
        {"Tree Window ToolBar/rotate.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.12));
             p.drawArc(QRectF(-0.7, -0.7, 1.4, 1.4), 30 * 16, 300 * 16);
             const QPointF tip(0.7 * std::cos(M_PI / 6.0), 0.7 * std::sin(M_PI / 6.0));
             p.drawLine(tip, tip + QPointF(0.0, -0.35));
             p.drawLine(tip, tip + QPointF(-0.33, 0.05));
         })},
        {"Tree Window ToolBar/scale.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.12));
             p.drawRect(QRectF(-0.75, -0.75, 1.0, 1.0));
             p.drawLine(QPointF(0.0, 0.0), QPointF(0.75, 0.75));
             p.drawLine(QPointF(0.75, 0.75), QPointF(0.4, 0.75));
             p.drawLine(QPointF(0.75, 0.75), QPointF(0.75, 0.4));
         })},
        // The fast-edit button's check box, on and off.
        {"Tree Window ToolBar/big_checked.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.12));
             p.drawRoundedRect(QRectF(-0.8, -0.8, 1.6, 1.6), 0.2, 0.2);
             p.setPen(Pen(QColor(120, 220, 90), 0.18));
             p.drawLine(QPointF(-0.5, 0.0), QPointF(-0.15, -0.4));
             p.drawLine(QPointF(-0.15, -0.4), QPointF(0.5, 0.45));
         })},
        {"Tree Window ToolBar/big_unchecked.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(white, 0.12));
             p.drawRoundedRect(QRectF(-0.8, -0.8, 1.6, 1.6), 0.2, 0.2);
         })},
        // The generation editor's hand-drawing entries: drawing into the selected generators (a target of two
        // rings with a centre dot) and locking them (a closed padlock), in a mid grey that reads on light and dark menus alike.
        {"Generation Toolbar/target.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(menuGrey, 0.13));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(0.0, 0.0), 0.78, 0.78);
             p.drawEllipse(QPointF(0.0, 0.0), 0.45, 0.45);
             p.setPen(Qt::NoPen);
             p.setBrush(menuGrey);
             p.drawEllipse(QPointF(0.0, 0.0), 0.16, 0.16);
         })},
        {"Generation Toolbar/lock.png", Paint(32, 32, [&](QPainter& p) {
             p.setPen(Pen(menuGrey, 0.16));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(-0.42, -0.02, 0.84, 0.84), 0, -180 * 16);
             p.drawLine(QPointF(-0.42, 0.05), QPointF(-0.42, 0.4));
             p.drawLine(QPointF(0.42, 0.05), QPointF(0.42, 0.4));
             p.setPen(Qt::NoPen);
             p.setBrush(menuGrey);
             p.drawRoundedRect(QRectF(-0.68, -0.85, 1.36, 0.9), 0.12, 0.12);
         })},
    };
    bool bGood = WriteFont(folder.filePath("verdana_large.fnt"));
    if (!QDir().mkpath(folder.filePath("Cursors")) || !QDir().mkpath(folder.filePath("Tree Window ToolBar")) ||
        !QDir().mkpath(folder.filePath("Generation Toolbar")) || !QDir().mkpath(folder.filePath("Asset Bars")))
    {
        std::fprintf(stderr, "editor_art: no folder Cursors, Tree Window ToolBar, Generation Toolbar or Asset Bars\n");
        bGood = false;
    }
    if (!QDir().mkpath(folder.filePath("Scene Objects")) || !WriteProjectorIcon(folder))
    {
        std::fprintf(stderr, "editor_art: the projector icon was not written\n");
        bGood = false;
    }
    if (!WriteCameraIcons(folder))
    {
        std::fprintf(stderr, "editor_art: the camera icons were not written\n");
        bGood = false;
    }
    if (!WriteLightIcon(folder) || !WriteEnvironmentImages(folder))
    {
        std::fprintf(stderr, "editor_art: the light's icon or environment images were not written\n");
        bGood = false;
    }
    if (!QDir().mkpath(folder.filePath("sketch")) || !WritePaperDds(folder.filePath("sketch/paper.dds")))
    {
        std::fprintf(stderr, "editor_art: the sketch paper was not written\n");
        bGood = false;
    }
    if (!bGood)
        std::fprintf(stderr, "editor_art: the font did not fit or was not written\n");
    if (!WriteMaterialSampleMesh(folder.filePath("Asset Bars/material_tex.skd")))
    {
        std::fprintf(stderr, "editor_art: the material preview's sample mesh was not written\n");
        bGood = false;
    }
    if (!WriteWindWizardPictures(folder))
    {
        std::fprintf(stderr, "editor_art: the wind wizard's pictures were not written\n");
        bGood = false;
    }
    for (const SPicture& sPicture : aPictures)
        if (!SavePicture(sPicture.m_image, folder.filePath(sPicture.m_szFile)))
        {
            std::fprintf(stderr, "editor_art: %s not written\n", sPicture.m_szFile);
            bGood = false;
        }
    return bGood ? 0 : 1;
}
