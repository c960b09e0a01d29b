#pragma once
// Runs the node oracles on written USD files: tinyusdz 0.9.0-rc10 (a strict USD parser, the file read as one layer)
// and three 0.187.0's USDLoader, pinned by tests/support/node/package.json and its lock. ./dev test installs them into
// the build tree when node and npm are on the machine; FindNodeUsdOracles answers empty otherwise (with the reason),
// and the tests skip those checks. One node run reads all the files it is given.
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <utility>
#include <vector>

struct SNodeUsdReport
{
        std::string strFile;
        bool bTinyusdzRead = false;
        std::string strTinyusdzError;
        std::string strTinyusdzLayer; // the layer as tinyusdz writes it back
        bool bThreeRead = false;
        std::string strThreeError;
        double dThreeTriangles = 0;
        // Per mesh, its name and the triangles of each of its material groups (none when it has no groups).
        std::vector<std::pair<std::string, std::vector<double>>> vecThreeMeshes;
        bool bThreeHasBox = false;
        std::array<double, 6> adThreeBox{}; // min x, y, z, max x, y, z of the world box
};

// The installed node_modules folder, or empty with the reason in strWhyNot.
QString FindNodeUsdOracles(std::string& strWhyNot);
// One report per file, in order; empty, with node's words in strError, when node failed.
std::vector<SNodeUsdReport> RunNodeUsdOracles(const QString& strModules, const QStringList& aFiles,
                                              std::string& strError);
