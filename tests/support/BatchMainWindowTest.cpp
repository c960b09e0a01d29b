#include "BatchMainWindowTest.h"

#include "shell/mainwindow.h"

#include <QSettings>

CBatchMainWindowTest::CBatchMainWindowTest() = default;

CBatchMainWindowTest::~CBatchMainWindowTest() = default;

void CBatchMainWindowTest::SetUp()
{
    ASSERT_TRUE(m_folder.IsValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
    m_pWindow = std::make_unique<MainWindow>(false, false);
}

void CBatchMainWindowTest::TearDown()
{
    m_pWindow.reset();
    QSettings().clear();
    QSettings::setDefaultFormat(QSettings::NativeFormat);
}
