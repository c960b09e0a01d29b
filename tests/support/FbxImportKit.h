#pragma once
// The reader's tests: a file imported through FbxImporter into a scene that lives as long as the result, the
// committed FBX fixtures (tests/data/fbx, made by make_fixtures.py there) and what Blender and assimp reported
// about them (expected.json), nodes by name and points through matrices.
#include "fbx/FbxMath.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>
#include <string>
#include <vector>

class FbxManager;
class FbxNode;
class FbxScene;

struct SFbxImport
{
        SFbxImport();
        ~SFbxImport();
        SFbxImport(const SFbxImport&) = delete;
        SFbxImport& operator=(const SFbxImport&) = delete;

        FbxManager* pManager = nullptr;
        FbxScene* pScene = nullptr;
        bool bInitialized = false; // the importer accepted the file
        bool bImported = false;
        std::string strError; // the importer's status text
        std::vector<std::string> aWarnings;

        // The node of that name anywhere under the root, or null.
        FbxNode* Node(const std::string& strName) const;
        // The names of the nodes depth-first from the root (the root left out), each as "parent/name".
        std::vector<std::string> Tree() const;
        // Whether some warning holds the text.
        bool Warned(const std::string& strPart) const;
        std::string WarningsText() const;
};

std::unique_ptr<SFbxImport> ImportFbx(const std::string& strPath);
// An ASCII 7.4 file: the sections given before the objects (definitions, global settings), then the objects and
// the connections.
QByteArray FbxAsciiScene(const std::string& strObjects, const std::string& strConnections,
                         const std::string& strBefore = "");
std::string FbxFixture(const std::string& strName);
// expected.json of the fixtures.
QJsonObject FbxExpected();
FbxVector4 Vec(const QJsonValue& value); // [x, y, z]
FbxVector4 Apply(const FbxMatrix& m, const FbxVector4& p);
// The node's global matrix times its geometric offset: where its attribute's points land.
FbxMatrix AttributeMatrix(const FbxNode* pNode, int64_t nTime = 0x7fffffffffffffffll);
double Distance(const FbxVector4& a, const FbxVector4& b);
