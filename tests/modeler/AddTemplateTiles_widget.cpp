// The "Add Geometry" dialog of the running application: a click on a tile adds its template to the active tree
// through the main window's generation editor, and the dialog stays open for the next one.
#include "MainWindowTestKit.h"
#include "generation_editor/AddTemplateDialog.h"

#include "generators/Link.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QLabel>
#include <QToolButton>

TEST_F(MainWindowShellTest, AnAddGeometryTileAddsItsTemplateToTheActiveTree)
{
    MainWindow& main = Build();
    // A template of one branch generator "Twig" in the application's templates folder.
    {
        CTreeWindow window;
        CTreeModel& model = window.GetModel();
        CGenerator* pTwig = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
        pTwig->SetName("Twig");
        pTwig->SetLevel(1);
        OxaMasterXMLInterface xml;
        CTreeDocument::WriteFileHeader(xml);
        ASSERT_TRUE(window.SerializeObjects(pTwig, xml, 0, true));
        ASSERT_TRUE(QDir(m_folder.Path()).mkpath("root/app/templates"));
        ASSERT_TRUE(xml.SaveCompressedFile(m_folder.FilePathUtf8("root/app/templates/Twig.gvt")));
    }
    CAddTemplateDialog::ForgetScannedTemplates();
    CTreeWindow* pWindow = Open(SaveModel("tree.gvm"));
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = pWindow->GetModel();
    model.SelectAll(false);

    CAddTemplateDialog dialog(&main);
    CTemplateButton* pTile = nullptr;
    for (CTemplateButton* pEach : dialog.findChildren<CTemplateButton*>())
        if (pEach->m_pLabel->text() == "Twig")
            pTile = pEach;
    ASSERT_NE(pTile, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    pTile->m_pButton->click();
    pTile->m_pButton->click();

    std::vector<CGenerator*> vecTwigs;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->GetName().rfind("Twig", 0) == 0)
            vecTwigs.push_back(pGenerator);
    ASSERT_EQ(vecTwigs.size(), 2u);
    // Nothing was selected: the first goes below the root.
    std::vector<CGenerator*> vecParents;
    model.GetParentGenerators(vecTwigs.front(), vecParents);
    EXPECT_EQ(vecParents, std::vector<CGenerator*>{model.m_pRootNode->GetGenerator()});
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    CAddTemplateDialog::ForgetScannedTemplates();
}
