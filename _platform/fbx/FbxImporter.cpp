#include "fbx/FbxImporter.h"
#include "fbx/FbxRecordReader.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxSceneReader.h"

#include <QFile>
#include <QFileInfo>

#include <new>
#include <stdexcept>

bool FbxImporter::Fail(const std::string& strError)
{
    m_Status.SetCode(FbxStatus::eFailure, strError);
    return false;
}

bool FbxImporter::Initialize(const char* szFileName, int, void*)
{
    m_strFileName = szFileName ? szFileName : "";
    m_uiVersion = 0;
    m_bAscii = false;
    m_bReady = false;
    m_aWarnings.clear();
    if (m_strFileName.empty())
        return Fail("no file name was given");
    QFile file(QString::fromStdString(m_strFileName));
    if (!file.open(QIODevice::ReadOnly))
        return Fail("cannot open " + m_strFileName + ": " + file.errorString().toStdString());
    const QByteArray aHead = file.read(4096);
    uint32_t uiVersion = 0;
    const CFbxRecordReader::EEncoding eEncoding =
        CFbxRecordReader::DetectEncoding(std::string(aHead.constData(), size_t(aHead.size())), uiVersion);
    if (eEncoding == CFbxRecordReader::eUnknownEncoding)
        return Fail(m_strFileName + " is not an FBX file (neither the binary magic nor an ASCII FBX header)");
    if (uiVersion < MIN_VERSION || uiVersion > MAX_VERSION)
        return Fail(m_strFileName + " is FBX version " + std::to_string(uiVersion) + "; versions " +
                    std::to_string(MIN_VERSION) + " to " + std::to_string(MAX_VERSION) + " are read");
    m_uiVersion = uiVersion;
    m_bAscii = eEncoding == CFbxRecordReader::eAscii;
    m_bReady = true;
    m_Status.Clear();
    return true;
}

void FbxImporter::GetFileVersion(int& nMajor, int& nMinor, int& nRevision) const
{
    nMajor = int(m_uiVersion / 1000);
    nMinor = int(m_uiVersion / 100 % 10);
    nRevision = int(m_uiVersion / 10 % 10);
}

bool FbxImporter::Import(FbxScene* pScene, bool)
{
    if (!m_bReady)
        return Fail("the importer was not initialised with a readable file");
    if (!pScene)
        return Fail("no scene to import into");
    m_aWarnings.clear();
    try
    {
        CFbxRecordReader reader;
        if (!reader.ReadAnyFile(m_strFileName))
            return Fail(m_strFileName + ": " + reader.GetError());
        // The version the content declares, which for ASCII may differ from the header comment.
        const uint32_t uiVersion = reader.GetVersion() ? reader.GetVersion() : m_uiVersion;
        if (uiVersion < MIN_VERSION || uiVersion > MAX_VERSION)
            return Fail(m_strFileName + " is FBX version " + std::to_string(uiVersion) + "; versions " +
                        std::to_string(MIN_VERSION) + " to " + std::to_string(MAX_VERSION) + " are read");
        std::string strError;
        const std::string strFolder = QFileInfo(QString::fromStdString(m_strFileName)).absolutePath().toStdString();
        if (!CFbxSceneReader(reader.GetRecords(), *pScene, strFolder, m_aWarnings).Read(strError))
            return Fail(m_strFileName + ": " + strError);
    }
    catch (const std::bad_alloc&)
    {
        return Fail(m_strFileName + ": there is not enough memory to read the file");
    }
    catch (const std::exception& error)
    {
        return Fail(m_strFileName + ": the file could not be read (" + error.what() + ")");
    }
    m_Status.Clear();
    return true;
}
