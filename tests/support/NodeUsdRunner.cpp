#include "NodeUsdRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

QString FindNodeUsdOracles(std::string& strWhyNot)
{
    if (QStandardPaths::findExecutable("node").isEmpty())
    {
        strWhyNot = "node is not installed";
        return {};
    }
    const QString strModules = QStringLiteral(GROVANITH_NODE_ORACLES_DIR) + "/node_modules";
    for (const char* szFile : {"tinyusdz/tinyusdz.wasm", "three/examples/jsm/loaders/USDLoader.js"})
        if (!QFileInfo::exists(strModules + "/" + szFile))
        {
            strWhyNot = "the node oracles are not installed in " + strModules.toStdString() +
                        " (./dev test installs them with npm ci)";
            return {};
        }
    return strModules;
}

std::vector<SNodeUsdReport> RunNodeUsdOracles(const QString& strModules, const QStringList& aFiles,
                                              std::string& strError)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable("node"),
                  QStringList{QStringLiteral(GROVANITH_NODE_ORACLES_SCRIPT), strModules} + aFiles);
    const bool bFinished = process.waitForFinished(120000);
    const QByteArray aOutput = process.readAllStandardOutput();
    if (!bFinished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    {
        strError = "node failed: " + QString::fromUtf8(aOutput + process.readAllStandardError()).toStdString();
        return {};
    }
    std::vector<SNodeUsdReport> vecReports;
    for (const QByteArray& aLine : aOutput.split('\n'))
    {
        if (aLine.trimmed().isEmpty())
            continue;
        const QJsonObject line = QJsonDocument::fromJson(aLine).object();
        const QJsonObject tiny = line.value("tinyusdz").toObject();
        const QJsonObject three = line.value("three").toObject();
        SNodeUsdReport& sReport = vecReports.emplace_back();
        sReport.strFile = line.value("file").toString().toStdString();
        sReport.bTinyusdzRead = tiny.value("ok").toBool();
        sReport.strTinyusdzError = tiny.value("error").toString().toStdString();
        sReport.strTinyusdzLayer = tiny.value("layer").toString().toStdString();
        sReport.bThreeRead = three.value("ok").toBool();
        sReport.strThreeError = three.value("error").toString().toStdString();
        sReport.dThreeTriangles = three.value("triangles").toDouble();
        for (const QJsonValue& mesh : three.value("meshes").toArray())
        {
            auto& sMesh = sReport.vecThreeMeshes.emplace_back();
            sMesh.first = mesh.toObject().value("name").toString().toStdString();
            for (const QJsonValue& group : mesh.toObject().value("groups").toArray())
                sMesh.second.push_back(group.toDouble());
        }
        const QJsonArray aBox = three.value("box").toArray();
        sReport.bThreeHasBox = aBox.size() == 6;
        for (qsizetype i = 0; sReport.bThreeHasBox && i < 6; ++i)
            sReport.adThreeBox[size_t(i)] = aBox[i].toDouble();
    }
    if (vecReports.size() != size_t(aFiles.size()))
        strError = "node reported " + std::to_string(vecReports.size()) + " of " + std::to_string(aFiles.size()) +
                   " files: " + aOutput.toStdString();
    return vecReports;
}
