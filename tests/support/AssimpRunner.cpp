#include "AssimpRunner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

QString FindAssimp()
{
    return QStandardPaths::findExecutable("assimp");
}

SAssimpReport ReadWithAssimp(const QString& strAssimp, const QString& strPath)
{
    SAssimpReport sReport;
    QProcess process;
    process.start(strAssimp, {"info", strPath, "-r"});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    {
        sReport.strText = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
        return sReport;
    }
    sReport.bRan = true;
    sReport.strText = QString::fromUtf8(process.readAllStandardOutput()).toStdString();
    auto count = [&](const char* szLabel) {
        const QRegularExpression re(QString("^%1\\s+(\\d+)").arg(szLabel), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = re.match(QString::fromStdString(sReport.strText));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    sReport.nMeshes = count("Meshes:");
    sReport.nVertices = count("Vertices:");
    sReport.nFaces = count("Faces:");
    sReport.nMaterials = count("Materials:");
    sReport.nBones = count("Bones:");
    return sReport;
}

namespace
{
// assimp's JSON form of the file, written beside it; an empty document, with the reason in strError, on failure.
QJsonDocument ExportJsonWithAssimp(const QString& strAssimp, const QString& strPath, std::string& strError,
                                   const QStringList& listSteps = {})
{
    const QString strJson = strPath + ".assimp.json";
    QProcess process;
    process.start(strAssimp, QStringList{"export", strPath, strJson, "-fassjson"} + listSteps);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    {
        strError = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
        return {};
    }
    QFile file(strJson);
    QJsonParseError sParseError;
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &sParseError) : QJsonDocument();
    if (!document.isObject())
        strError = "no JSON in " + strJson.toStdString() + ": " + sParseError.errorString().toStdString();
    return document;
}

std::vector<SAssimpMesh> ReadAssimpMeshes(const QJsonDocument& document)
{
    std::vector<SAssimpMesh> vecMeshes;
    for (const QJsonValue& value : document.object().value("meshes").toArray())
    {
        const QJsonObject mesh = value.toObject();
        SAssimpMesh& sMesh = vecMeshes.emplace_back();
        sMesh.strName = mesh.value("name").toString().toStdString();
        const QJsonArray aVertices = mesh.value("vertices").toArray();
        for (qsizetype i = 0; i + 2 < aVertices.size(); i += 3)
            sMesh.vecPositions.push_back({float(aVertices[i].toDouble()), float(aVertices[i + 1].toDouble()),
                                          float(aVertices[i + 2].toDouble())});
        // The first texture-coordinate set, one (u, v) per vertex, whatever number of components it stores.
        const QJsonArray aUvSets = mesh.value("texturecoords").toArray();
        const QJsonArray aComponents = mesh.value("numuvcomponents").toArray();
        if (!aUvSets.isEmpty())
        {
            const QJsonArray aUvs = aUvSets[0].toArray();
            const qsizetype nStep = aComponents.isEmpty() ? 2 : std::max<qsizetype>(aComponents[0].toInt(), 2);
            for (qsizetype i = 0; i + 1 < aUvs.size(); i += nStep)
                sMesh.vecTexcoords.push_back({float(aUvs[i].toDouble()), float(aUvs[i + 1].toDouble())});
        }
        for (const QJsonValue& face : mesh.value("faces").toArray())
        {
            const QJsonArray aCorners = face.toArray();
            if (aCorners.size() == 3)
                sMesh.vecTriangles.push_back({aCorners[0].toInt(), aCorners[1].toInt(), aCorners[2].toInt()});
        }
        for (const QJsonValue& bone : mesh.value("bones").toArray())
        {
            SAssimpBone& sBone = sMesh.vecBones.emplace_back();
            sBone.strName = bone.toObject().value("name").toString().toStdString();
            for (const QJsonValue& weight : bone.toObject().value("weights").toArray())
            {
                const QJsonArray aPair = weight.toArray();
                if (aPair.size() == 2)
                    sBone.vecWeights.emplace_back(aPair[0].toInt(), float(aPair[1].toDouble()));
            }
        }
    }
    return vecMeshes;
}

void ReadAssimpNode(const QJsonObject& node, SAssimpNode& sNode)
{
    sNode.strName = node.value("name").toString().toStdString();
    const QJsonArray aTransform = node.value("transformation").toArray();
    for (qsizetype i = 0; i < aTransform.size() && i < 16; ++i)
        sNode.adTransform[size_t(i)] = aTransform[i].toDouble();
    for (const QJsonValue& mesh : node.value("meshes").toArray())
        sNode.vecMeshes.push_back(mesh.toInt());
    for (const QJsonValue& child : node.value("children").toArray())
        ReadAssimpNode(child.toObject(), sNode.vecChildren.emplace_back());
}
} // namespace

bool ReadSceneWithAssimp(const QString& strAssimp, const QString& strPath, SAssimpNode& sRoot,
                         std::vector<SAssimpMesh>& vecMeshes, std::string& strError, const QStringList& listSteps)
{
    const QJsonDocument document = ExportJsonWithAssimp(strAssimp, strPath, strError, listSteps);
    if (!document.isObject())
        return false;
    vecMeshes = ReadAssimpMeshes(document);
    sRoot = SAssimpNode();
    ReadAssimpNode(document.object().value("rootnode").toObject(), sRoot);
    return true;
}

std::vector<SAssimpMesh> ReadMeshesWithAssimp(const QString& strAssimp, const QString& strPath, std::string& strError)
{
    const QJsonDocument document = ExportJsonWithAssimp(strAssimp, strPath, strError);
    return document.isObject() ? ReadAssimpMeshes(document) : std::vector<SAssimpMesh>();
}
