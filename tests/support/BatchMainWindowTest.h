#pragma once
// A test over the application's batch main window (no display needed), with the user settings in a temporary
// INI folder of its own so that no run reads or leaves the machine's preferences.
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <memory>

class MainWindow;

class CBatchMainWindowTest : public ::testing::Test
{
    protected:
        CBatchMainWindowTest();
        ~CBatchMainWindowTest() override;

        void SetUp() override;
        void TearDown() override;

        CTempFolder m_folder;
        std::unique_ptr<MainWindow> m_pWindow;
};
