#pragma once
// What the USD layer's tests share: a fixture that keeps the layer quiet and its diagnostics empty between tests,
// reading a written file back with the tests' own reader, and the node oracles over a set of written files.
#include "NodeUsdRunner.h"
#include "TempFolder.h"
#include "UsdaFileView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CUsdLayerTest : public ::testing::Test
{
    protected:
        void SetUp() override;
        void TearDown() override;

        // Warnings the layer posted since the test began.
        static size_t Diagnostics();
        static std::string DiagnosticsText();

        // Reads a written file with UsdaFileView, failing the test with the reader's error.
        static bool ReadBack(CUsdaFileView& view, const std::string& strPath);

        CTempFolder m_folder;
};

// tinyusdz parses each file: the last check of a test, which skips (saying why) when the oracles are not installed.
void ExpectReadByTinyusdz(const std::vector<std::string>& vecFiles);

// The oracle reports of the files, or none (with the reason in strSkip) when the oracles are not installed. A
// failed node run fails the test.
std::vector<SNodeUsdReport> ReadWithNodeOracles(const std::vector<std::string>& vecFiles, std::string& strSkip);
