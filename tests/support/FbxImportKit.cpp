#include "FbxImportKit.h"
#include "TestData.h"

#include "fbx/FbxImporter.h"
#include "fbx/FbxScene.h"

#include <QFile>
#include <QJsonDocument>

#include <cmath>
#include <functional>

SFbxImport::SFbxImport()
{
    pManager = FbxManager::Create();
    pScene = FbxScene::Create(pManager, "My Scene");
}

SFbxImport::~SFbxImport()
{
    pManager->Destroy();
}

FbxNode* SFbxImport::Node(const std::string& strName) const
{
    std::function<FbxNode*(FbxNode*)> find = [&](FbxNode* pNode) -> FbxNode* {
        if (pNode->GetName() == strName && pNode != pScene->GetRootNode())
            return pNode;
        for (int n = 0; n < pNode->GetChildCount(); ++n)
            if (FbxNode* pFound = find(pNode->GetChild(n)))
                return pFound;
        return nullptr;
    };
    return find(pScene->GetRootNode());
}

std::vector<std::string> SFbxImport::Tree() const
{
    std::vector<std::string> aNames;
    std::function<void(FbxNode*)> walk = [&](FbxNode* pNode) {
        for (int n = 0; n < pNode->GetChildCount(); ++n)
        {
            FbxNode* pChild = pNode->GetChild(n);
            aNames.push_back((pNode == pScene->GetRootNode() ? std::string() : std::string(pNode->GetName())) + "/" +
                             pChild->GetName());
            walk(pChild);
        }
    };
    walk(pScene->GetRootNode());
    return aNames;
}

bool SFbxImport::Warned(const std::string& strPart) const
{
    for (const std::string& str : aWarnings)
        if (str.find(strPart) != std::string::npos)
            return true;
    return false;
}

std::string SFbxImport::WarningsText() const
{
    std::string str;
    for (const std::string& strWarning : aWarnings)
        str += strWarning + "\n";
    return str;
}

std::unique_ptr<SFbxImport> ImportFbx(const std::string& strPath)
{
    auto pImport = std::make_unique<SFbxImport>();
    FbxImporter* pImporter = FbxImporter::Create(pImport->pManager, "");
    pImport->bInitialized = pImporter->Initialize(strPath.c_str(), -1, nullptr);
    pImport->bImported = pImport->bInitialized && pImporter->Import(pImport->pScene);
    pImport->strError = pImporter->GetStatus().GetErrorString();
    pImport->aWarnings = pImporter->GetWarnings();
    pImporter->Destroy();
    return pImport;
}

QByteArray FbxAsciiScene(const std::string& strObjects, const std::string& strConnections, const std::string& strBefore)
{
    return QByteArray::fromStdString("; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n" +
                                     strBefore + "Objects:  {\n" + strObjects + "}\nConnections:  {\n" +
                                     strConnections + "}\n");
}

std::string FbxFixture(const std::string& strName)
{
    return TestDataPath("fbx/" + strName);
}

QJsonObject FbxExpected()
{
    return QJsonDocument::fromJson(ReadTestData("fbx/expected.json")).object();
}

FbxVector4 Vec(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return FbxVector4(a[0].toDouble(), a[1].toDouble(), a[2].toDouble());
}

FbxVector4 Apply(const FbxMatrix& m, const FbxVector4& p)
{
    return m.MultNormalize(FbxVector4(p[0], p[1], p[2], 1.0));
}

FbxMatrix AttributeMatrix(const FbxNode* pNode, int64_t nTime)
{
    const FbxMatrix geometric(pNode->GetGeometricTranslation(FbxNode::eSourcePivot),
                              pNode->GetGeometricRotation(FbxNode::eSourcePivot),
                              pNode->GetGeometricScaling(FbxNode::eSourcePivot));
    // Row vectors: the geometric offset acts first, then the node's global matrix.
    return geometric * FbxMatrix(pNode->EvaluateGlobalTransform(FbxTime(nTime)));
}

double Distance(const FbxVector4& a, const FbxVector4& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
