#pragma once
// Picture files written for tests through FreeImage, in the format it derives from the file name (TGA and
// others Qt cannot write).
#include <QByteArray>
#include <QString>

class QColor;

// An opaque picture of the size, its red rising with the row; creates the folder. False when it cannot be saved.
bool WriteTestPicture(const QString& strPath, int nWidth, int nHeight);
// The bytes of a PNG file of the size in one colour.
QByteArray PngBytes(int nWidth, int nHeight, const QColor& color);
