// Model and template files: the format written, reading it back, damaged and foreign files, version
// upgrades, the atomic save and templates.
#include "AllocationMeter.h"
#include "DecimalCommaLocale.h"
#include "ModelFileText.h"
#include "ModelFolderSysApp.h"
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "TempFolder.h"
#include "TestData.h"
#include "assets/Assets.h"
#include "document/TreeDocument.h"
#include "document/TreeDocumentXml.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditData.h"
#include "oxacommon/OxaBase64.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <QDir>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <set>

namespace
{

class CModelFileSysApp : public CModelFolderSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument.get(); }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDocument.get(); }
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        QUuid CreateUuid() override
        {
            ++m_nUuids;
            return CModelFolderSysApp::CreateUuid();
        }
        std::unique_ptr<CTreeDocument> m_pDocument;
        std::string m_strApplicationDir;
        int m_nUuids = 0; // identifiers made
};

std::vector<std::string> ModelFileRootChildren(const pugi::xml_document& document)
{
    std::vector<std::string> vecNames;
    for (pugi::xml_node child : document.document_element().children())
        vecNames.push_back(child.name());
    return vecNames;
}

bool FailAfterFirstModelBlock(size_t nBytesWritten)
{
    return nBytesWritten == 0;
}

class ModelFileTest : public ::testing::Test
{
    protected:
        void SetUp() override { NewDocument(); }
        void TearDown() override
        {
            m_sysApp.m_pDocument.reset();
            CScriptedNode::ResetTemplate();
        }

        void NewDocument()
        {
            m_sysApp.m_pDocument.reset();
            m_sysApp.m_pDocument = std::make_unique<CTreeDocument>();
        }
        CTreeDocument& Document() { return *m_sysApp.m_pDocument; }
        CTreeModel& Model() { return Document().GetModel(); }
        CGenerator* RootGenerator() { return Model().m_pRootNode->GetGenerator(); }
        CGenerator* AddGenerator(const char* szType, const char* szName, CGenerator* pParent, int nLevel)
        {
            CGenerator* pGenerator = CreateGenerator(&Model(), Model().GetNodeTemplate(szType));
            pGenerator->SetName(szName);
            pGenerator->SetLevel(nLevel);
            if (pParent != nullptr)
                LinkGenerators(&Model(), pParent, pGenerator);
            return pGenerator;
        }
        CGenerator* FindGenerator(const std::string& strName)
        {
            for (CGenerator* pGenerator : Model().m_vecGenerators)
                if (pGenerator->GetName() == strName)
                    return pGenerator;
            return nullptr;
        }
        // A node of the generator below the parent, listed as the tree model lists the nodes it makes.
        CNode* AddNode(CNode* pParent, CGenerator* pGenerator)
        {
            CNode* pNode = pGenerator->m_pTemplateNode->CreateNew();
            pParent->AddChild(pNode);
            pNode->SetGenerator(pGenerator);
            pGenerator->AddNode(pNode);
            return pNode;
        }
        std::string PathOf(const char* szName) const { return m_folder.FilePathUtf8(szName); }
        int CountPrints(const std::string& strPart) const
        {
            int nCount = 0;
            for (const std::string& strPrint : m_sysApp.GetPrints())
                nCount += strPrint.find(strPart) != std::string::npos ? 1 : 0;
            return nCount;
        }
        // The saved model's text, changed by the caller and written back as a plain file.
        std::string RewriteModelFile(const std::string& strFrom, const char* szTo,
                                     const std::function<void(pugi::xml_node)>& fnChange)
        {
            pugi::xml_document document;
            EXPECT_TRUE(document.load_string(ReadModelFileText(strFrom).c_str()));
            fnChange(document.document_element());
            const std::string strPath = PathOf(szTo);
            EXPECT_TRUE(document.save_file(strPath.c_str()));
            return strPath;
        }

        CModelFileSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};

} // namespace

TEST_F(ModelFileTest, TrunkModelReopensWithItsObjectsAndSavesAgainByteForByte)
{
    CGenerator* pTrunk = AddGenerator("Branch", "Trunk", RootGenerator(), 1);
    const SGuid guidRoot = RootGenerator()->GetGuid();
    const SGuid guidTrunk = pTrunk->GetGuid();
    const std::string strPath = PathOf("trunk.gvm");
    Document().SetModified(true);
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    EXPECT_FALSE(Document().IsModified());
    EXPECT_EQ(Document().GetFilePath(), strPath);

    const QByteArray aFirst = CTempFolder::ReadFile(QString::fromStdString(strPath));
    ASSERT_GT(aFirst.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(aFirst[0]), 0x1F); // gzip
    EXPECT_EQ(static_cast<unsigned char>(aFirst[1]), 0x8B);
    const std::string strText = ReadModelFileText(strPath);
    EXPECT_EQ(strText.rfind(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!--Grovanith Modeler model-->", 0),
              0u);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(strText.c_str()));
    const pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.name(), "GrovanithModel");
    EXPECT_STREQ(root.attribute("Version").value(), "10.1.0");
    EXPECT_EQ(ModelFileRootChildren(document),
              (std::vector<std::string>{"Preview", "Assets", "Light", "Fan", "Forces", "Generators", "Links", "Nodes",
                                        "CollisionObjects", "SceneCameras", "Projectors", "GeoCaptures", "RuleScript",
                                        "GenerateCollisionDialog8", "Window"}));
    const pugi::xml_node trunk = root.child("Generators").find_child_by_attribute("Generator", "Type", "Branch");
    ASSERT_TRUE(trunk);
    EXPECT_STREQ(trunk.attribute("Level").value(), "1");
    EXPECT_STREQ(trunk.child("Extra").first_child().name(), "Level");
    EXPECT_STREQ(root.child("GenerateCollisionDialog8").child("EncompassPercentage").text().get(), "0.75");

    // Whatever changed since is replaced by the file's content.
    pTrunk->SetName("Renamed");
    AddGenerator("Branch", "Extra", pTrunk, 2);
    Document().SetModified(true);
    Model().m_bConcealed = true;
    ASSERT_TRUE(Document().OpenModelFile(strPath, true));
    EXPECT_FALSE(Model().m_bConcealed) << "nothing of the file is concealed";
    EXPECT_TRUE(Document().IsComputingSuspended());
    EXPECT_FALSE(Document().IsModified());
    ASSERT_EQ(Model().m_vecGenerators.size(), 2u);
    CGenerator* pRoot = Model().m_vecGenerators[0];
    CGenerator* pReadTrunk = Model().m_vecGenerators[1];
    EXPECT_EQ(pRoot->GetClassName(), "Tree");
    EXPECT_EQ(pRoot->GetGuid(), guidRoot);
    EXPECT_EQ(pReadTrunk->GetName(), "Trunk");
    EXPECT_EQ(pReadTrunk->GetGuid(), guidTrunk);
    EXPECT_EQ(pReadTrunk->GetLevel(), 1);
    ASSERT_EQ(Model().m_vecLinks.size(), 1u);
    EXPECT_EQ(Model().m_vecLinks[0]->GetSource(), pRoot);
    EXPECT_EQ(Model().m_vecLinks[0]->GetTarget(), pReadTrunk);
    ASSERT_NE(Model().m_pRootNode, nullptr);
    EXPECT_EQ(Model().m_pRootNode->GetGenerator(), pRoot);

    // Every saved value came back: the same model writes the same bytes.
    const std::string strSecond = PathOf("second.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strSecond));
    EXPECT_EQ(ReadModelFileText(strSecond), strText);
    EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strSecond)), aFirst);
}

TEST_F(ModelFileTest, DamagedOrForeignFilesAreRefusedBeforeAnythingChanges)
{
    AddGenerator("Branch", "Trunk", RootGenerator(), 1);
    const std::string strGood = PathOf("good.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strGood));
    const QByteArray aGood = CTempFolder::ReadFile(QString::fromStdString(strGood));
    const std::string strNoTree = RewriteModelFile(strGood, "no-tree.xml", [](pugi::xml_node root) {
        root.child("Generators").find_child_by_attribute("Generator", "Type", "Tree").set_name("Removed");
    });
    const std::string strNewer = RewriteModelFile(
        strGood, "newer.xml", [](pugi::xml_node root) { root.attribute("Version").set_value("11.0.0"); });

    struct SCase
    {
            std::string strPath;
            std::string strMessage;
    };
    const std::vector<SCase> vecCases = {
        {PathOf("missing.gvm"), "<alert>File [%s] cannot be found.\n"},
        {m_folder.WriteFile("text.gvm", "just some text").toStdString(), "<alert>File [%s] is invalid or corrupt.\n"},
        {m_folder.WriteFile("cut.gvm", aGood.left(aGood.size() / 2)).toStdString(),
         "<alert>File [%s] is invalid or corrupt.\n"},
        {m_folder.WriteFile("other.xml", "<?xml version=\"1.0\"?><Other><Generators/></Other>").toStdString(),
         "<alert>File [%s] is not a valid Grovanith model file.\n"},
        {strNoTree, "<alert>File [%s] is not a valid Grovanith model file.\n"},
        {strNewer, "<alert>File [%s] was written by a newer version (11.0.0) and cannot be opened.\n"},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.strPath);
        Document().SetModified(true);
        m_sysApp.Clear();
        EXPECT_FALSE(Document().OpenModelFile(sCase.strPath, false));
        std::string strExpected = sCase.strMessage;
        strExpected.replace(strExpected.find("%s"), 2, sCase.strPath);
        EXPECT_EQ(m_sysApp.GetPrintedText(), strExpected);
        EXPECT_EQ(Model().m_vecGenerators.size(), 2u);
        EXPECT_NE(FindGenerator("Trunk"), nullptr);
        EXPECT_EQ(Document().GetFilePath(), strGood);
        EXPECT_TRUE(Document().IsModified());
    }
}

TEST_F(ModelFileTest, ObjectsThatCannotBePlacedAreReportedOnceAndSkipped)
{
    AddGenerator("Branch", "Trunk", RootGenerator(), 1);
    const std::string strGood = PathOf("good.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strGood));
    const std::string strPath = RewriteModelFile(strGood, "damaged.xml", [](pugi::xml_node root) {
        pugi::xml_node link = root.child("Links").append_child("Link");
        link.append_child("Name").text().set("Dangling");
        link.append_child("SourceGUID").text().set("AAAAAAAAAAAAAAAAAAAAAQ==");
        link.append_child("TargetGUID").text().set("AAAAAAAAAAAAAAAAAAAAAg==");
        pugi::xml_node node = root.child("Nodes").append_child("Node");
        node.append_attribute("Type").set_value("Nonexistent");
        node.append_child("Name").text().set("Stranger");
        pugi::xml_node orphan = root.child("Nodes").append_child("Node");
        orphan.append_attribute("Type").set_value("Branch");
        orphan.append_child("Name").text().set("Orphan");
        orphan.append_child("GeneratorGUID")
            .text()
            .set(root.child("Generators").first_child().child("GUID").text().get());
        orphan.append_child("ParentGUID").text().set("AAAAAAAAAAAAAAAAAAAAAw==");
        // Trunk above Tree: a cycle.
        pugi::xml_node cycle = root.child("Links").append_copy(root.child("Links").child("Link"));
        cycle.child("Name").text().set("Backwards");
        const std::string strSource = cycle.child("SourceGUID").text().get();
        cycle.child("SourceGUID").text().set(cycle.child("TargetGUID").text().get());
        cycle.child("TargetGUID").text().set(strSource.c_str());
        root.append_child("FutureSection").text().set("ignored");
    });
    m_sysApp.Clear();
    ASSERT_TRUE(Document().OpenModelFile(strPath, false));
    EXPECT_EQ(CountPrints("<warning>"), 4) << m_sysApp.GetPrintedText();
    EXPECT_EQ(CountPrints("link \"Dangling\" names a generator that is missing"), 1);
    EXPECT_EQ(CountPrints("link \"Backwards\" would close a cycle"), 1);
    EXPECT_EQ(CountPrints("node \"Stranger\" is of the unknown type"), 1);
    EXPECT_EQ(CountPrints("node \"Orphan\" has a parent that is missing"), 1);
    EXPECT_NE(FindGenerator("Trunk"), nullptr);
    EXPECT_EQ(Model().m_vecLinks.size(), 1u);
    EXPECT_NE(Model().m_pRootNode, nullptr);
}

TEST_F(ModelFileTest, ValuesKeepTheirFormUnderACommaLocale)
{
    CGenerator* pTrunk = AddGenerator("Branch", "Trunk", RootGenerator(), 1);
    auto* pMasks = dynamic_cast<OxaMultiProperty*>(pTrunk->FindProperty("Generation:Masks"));
    ASSERT_NE(pMasks, nullptr);
    while (pMasks->GetEntryCount() < 2)
        ASSERT_NE(pMasks->AppendEntry(), nullptr);
    OxaProperty* pReal = Document().AddProperty("View:Test distance", OxaProperty::eTypeReal, true);
    pReal->SetAsFloat(0.1);
    // The root generator's "File:Embed geometry" comes from the root node's template.
    OxaProperty* pEmbed = RootGenerator()->FindProperty("File:Embed geometry");
    ASSERT_NE(pEmbed, nullptr);
    pEmbed->SetInt(0);

    const std::string strPath = PathOf("values.gvm");
    {
        CDecimalCommaLocale locale;
        if (!locale.IsActive())
            GTEST_SKIP() << "no locale with a decimal comma is installed or could be generated";
        ASSERT_TRUE(Document().SaveModelFile(strPath));
        pReal->SetAsFloat(0.5);
        ASSERT_TRUE(Document().OpenModelFile(strPath, false));
    }
    EXPECT_FLOAT_EQ(static_cast<float>(pReal->GetFloat()), 0.1f);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(ReadModelFileText(strPath).c_str()));
    const pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.first_child().name(), "Preview");
    EXPECT_STREQ(root.first_child().next_sibling().name(), "SmartSave");
    EXPECT_STREQ(root.child("SmartSave").text().get(), "1");
    bool bFound = false;
    for (pugi::xml_node property : root.child("Window").child("Properties").children("Property"))
        if (std::string(property.child("Name").text().get()) == "View:Test distance")
        {
            EXPECT_STREQ(property.child("Value").text().get(), "0.100000001");
            bFound = true;
        }
    EXPECT_TRUE(bFound);
    CGenerator* pReadTrunk = FindGenerator("Trunk");
    ASSERT_NE(pReadTrunk, nullptr);
    auto* pReadMasks = dynamic_cast<OxaMultiProperty*>(pReadTrunk->FindProperty("Generation:Masks"));
    ASSERT_NE(pReadMasks, nullptr);
    EXPECT_EQ(pReadMasks->GetEntryCount(), 2);

    // With the geometry embedded the section is left out.
    OxaProperty* pReadEmbed = RootGenerator()->FindProperty("File:Embed geometry");
    ASSERT_NE(pReadEmbed, nullptr);
    pReadEmbed->SetInt(1);
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    ASSERT_TRUE(document.load_string(ReadModelFileText(strPath).c_str()));
    EXPECT_FALSE(document.document_element().child("SmartSave"));
}

TEST_F(ModelFileTest, OlderFilesGetTheLeafWindGroupAndNewerMinorVersionsOpenWithAWarning)
{
    CGenerator* pLeaves = AddGenerator("Leaf Mesh", "Leaves", RootGenerator(), 1);
    ASSERT_NE(pLeaves->FindProperty("Wind:Group"), nullptr);
    pLeaves->FindProperty("Wind:Group")->SetInt(1);
    pLeaves->FindProperty("Wind:VFX:Group")->SetInt(0);
    CGenerator* pBatched = AddGenerator("BatchedLeaf", "Batched", RootGenerator(), 1);
    ASSERT_NE(pBatched->FindProperty("Wind:Group"), nullptr);
    pBatched->FindProperty("Wind:Group")->SetInt(1);
    pBatched->FindProperty("Wind:VFX:Group")->SetInt(0);
    const std::string strCurrent = PathOf("current.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strCurrent));

    struct SCase
    {
            const char* szVersion;
            int nVfxGroup;
            bool bWarning;
    };
    for (const SCase& sCase : {SCase{"9.4.0", 1, false}, SCase{"10.1.0", 0, false}, SCase{"10.2.0", 0, true}})
    {
        SCOPED_TRACE(sCase.szVersion);
        const std::string strPath = RewriteModelFile(strCurrent, "versioned.xml", [&sCase](pugi::xml_node root) {
            root.attribute("Version").set_value(sCase.szVersion);
        });
        m_sysApp.Clear();
        ASSERT_TRUE(Document().OpenModelFile(strPath, false));
        CGenerator* pRead = FindGenerator("Leaves");
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->FindProperty("Wind:VFX:Group")->GetInt(), sCase.nVfxGroup);
        CGenerator* pReadBatched = FindGenerator("Batched");
        ASSERT_NE(pReadBatched, nullptr);
        EXPECT_EQ(pReadBatched->FindProperty("Wind:VFX:Group")->GetInt(), sCase.nVfxGroup);
        const std::string strWarning = "<warning>File [" + strPath +
                                       "] was written by a newer version (10.2.0); settings this version does not "
                                       "know are ignored.\n";
        EXPECT_EQ(m_sysApp.GetPrintedText() == strWarning, sCase.bWarning) << m_sysApp.GetPrintedText();
    }
}

// The click-place combo is stored as the chosen entry's value; files of earlier builds held the entry's position.
TEST_F(ModelFileTest, ClickPlaceValuesSurviveSavingAndOlderFilesReadTheirPositionsAsValues)
{
    CGenerator* pTrunk = AddGenerator("Branch", "Trunk", RootGenerator(), 1);
    // A new generator is left to the click: 0, no entry, and not snapped onto "Ready" when read.
    EXPECT_EQ(pTrunk->m_pClickPlace->GetClampedInt(), 0);
    EXPECT_EQ(pTrunk->GetClickPlaceMode(), 0);
    EXPECT_EQ(pTrunk->m_pClickPlace->GetValueText(), "0");
    const auto reopened = [this](const std::string& strPath) {
        NewDocument();
        EXPECT_TRUE(Document().OpenModelFile(strPath, false));
        CGenerator* pRead = FindGenerator("Trunk");
        return pRead != nullptr ? pRead->m_pClickPlace->GetClampedInt() : -100;
    };
    const std::string strSaved = PathOf("clicks.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strSaved));
    EXPECT_EQ(reopened(strSaved), 0);

    const std::string strXPath = "//Property[Name='Generation:Shared:Click place']";
    for (const int nValue : {-3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
    {
        SCOPED_TRACE(nValue);
        NewDocument();
        AddGenerator("Branch", "Trunk", RootGenerator(), 1)->m_pClickPlace->SetClampedInt(nValue);
        const std::string strPath = PathOf("value.gvm");
        ASSERT_TRUE(Document().SaveModelFile(strPath));
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(ReadModelFileText(strPath).c_str()));
        bool bWritten = false;
        for (const pugi::xpath_node& found : document.select_nodes(strXPath.c_str()))
            if (found.node().child("Value").text().as_int() == nValue)
                bWritten = std::string(found.node().child("ItemValue").text().as_string()) == "true";
        EXPECT_TRUE(bWritten);
        EXPECT_EQ(reopened(strPath), nValue);
    }

    struct SCase
    {
            const char* szName;
            int nStored;
            int nRead;
    };
    // Positions limited to the list as the earlier reading limited them; the older name never held positions.
    const SCase asCases[] = {{"Generation:Shared:Click place", 0, -3}, {"Generation:Shared:Click place", 1, -2},
                             {"Generation:Shared:Click place", 2, -1}, {"Generation:Shared:Click place", 3, 1},
                             {"Generation:Shared:Click place", 7, 5},  {"Generation:Shared:Click place", 12, 10},
                             {"Generation:Shared:Click place", 13, 10}, {"Generation:Shared:Click place", -4, -3},
                             {"Generation:More:Click place", 4, 4}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(std::string(sCase.szName) + " " + std::to_string(sCase.nStored));
        const std::string strOld = RewriteModelFile(strSaved, "older.gvm", [&](pugi::xml_node root) {
            for (const pugi::xpath_node& found : root.select_nodes(strXPath.c_str()))
            {
                pugi::xml_node element = found.node();
                element.remove_child("ItemValue");
                element.child("Name").text().set(sCase.szName);
                element.child("Value").text().set(sCase.nStored);
            }
        });
        EXPECT_EQ(reopened(strOld), sCase.nRead);
    }
}

TEST_F(ModelFileTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    CGenerator* pTrunk = AddGenerator("Branch", "Trunk", RootGenerator(), 1);
    const std::string strPath = PathOf("kept.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    const QByteArray aOld = CTempFolder::ReadFile(QString::fromStdString(strPath));

    pTrunk->SetName("Changed");
    Document().SetModified(true);
    m_sysApp.Clear();
    const auto pfnPrevious = OxaMasterXMLInterface::SetWriteBlockHook(&FailAfterFirstModelBlock);
    const bool bSaved = Document().SaveModelFile(strPath);
    OxaMasterXMLInterface::SetWriteBlockHook(pfnPrevious);
    EXPECT_FALSE(bSaved);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<alert>There was an error saving to the file [" + strPath + "]\n");
    EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strPath)), aOld);
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.gvm"});
    EXPECT_TRUE(Document().IsModified());

    const std::string strNoFolder = PathOf("absent/model.gvm");
    m_sysApp.Clear();
    EXPECT_FALSE(Document().SaveModelFile(strNoFolder));
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<alert>There was an error saving to the file [" + strNoFolder + "]\n");
    EXPECT_EQ(Document().GetFilePath(), strPath);
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"kept.gvm"});
}

TEST_F(ModelFileTest, APackageSaveThatCouldNotCopyEveryFileFailsAndNamesThem)
{
    const QString strPackage = m_folder.FilePath("package");
    QDir().mkpath(strPackage);
    m_sysApp.SetModelFolder(strPackage);
    const std::string strPresent = m_folder.WriteFile("bark.png", "picture").toStdString();
    const std::string strMissing = PathOf("missing.png");
    std::string strName = "Bark";
    CAssets& cAssets = Model().GetAssets();
    CAssets::SMaterial& sMaterial = cAssets.m_asMaterials[static_cast<size_t>(cAssets.AddMaterial(strName, -1))];
    sMaterial.Maps[0].TexFilename = strPresent;
    sMaterial.Maps[1].TexFilename = strMissing;
    SPackageOptions sOptions;
    sOptions.CollectAssets = true;
    sOptions.SourceFolder = m_folder.Path().toStdString() + "/";
    Document().SetModified(true);
    m_sysApp.Clear();

    const std::string strTarget = strPackage.toStdString() + "/model.gvm";
    EXPECT_FALSE(Document().SaveModelFile(strTarget, &sOptions));
    EXPECT_TRUE(Document().IsModified());
    EXPECT_EQ(Document().GetFilePath(), "");
    // The missing file is named, then the save is reported as failed.
    const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
    ASSERT_EQ(vecPrints.size(), 2u);
    EXPECT_EQ(vecPrints[0].find("<warning>Could not copy [" + strMissing + "] to ["), 0u);
    EXPECT_EQ(vecPrints[1], "<alert>There was an error saving to the file [" + strTarget +
                                "]: not every file it refers to could be copied beside it (see the warnings above)\n");
    // The file itself is written, with the copied picture beside it and the missing one at its own place.
    EXPECT_EQ(CTempFolder::ReadFile(strPackage + "/bark.png"), QByteArray("picture"));
    const std::string strText = ReadModelFileText(strTarget);
    EXPECT_NE(strText.find(">bark.png<"), std::string::npos);
    EXPECT_NE(strText.find(">../missing.png<"), std::string::npos);

    // With every file there the package save succeeds.
    m_folder.WriteFile("missing.png", "now there");
    m_sysApp.Clear();
    EXPECT_TRUE(Document().SaveModelFile(strTarget, &sOptions));
    EXPECT_FALSE(Document().IsModified());
    EXPECT_EQ(m_sysApp.GetPrintedText().find("<alert>"), std::string::npos);
}

TEST_F(ModelFileTest, TemplatesAddRenamedGeneratorsBelowTheSelectionOrTheRoot)
{
    CGenerator* pBranch = AddGenerator("Branch", "Branch", RootGenerator(), 3);
    CGenerator* pLeaves = AddGenerator("Branch", "Leaves", pBranch, 4);
    ASSERT_EQ(Model().m_vecLinks.size(), 2u);
    CLink* pInner = Model().m_vecLinks[1];

    // The generation editor's template writer.
    const std::string strTemplate = PathOf("pair.gvt");
    OxaMasterXMLInterface xml;
    Document().SetSerializing(true);
    CTreeDocument::WriteFileHeader(xml);
    Document().SetSerializing(false);
    ASSERT_TRUE(Document().SerializeObjects(pBranch, xml, -2, true));
    ASSERT_TRUE(Document().SerializeObjects(pLeaves, xml, -2, true));
    ASSERT_TRUE(Document().SerializeObjects(pInner, xml, 0, true));
    ASSERT_TRUE(xml.SaveCompressedFile(strTemplate));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(ReadModelFileText(strTemplate).c_str()));
    const pugi::xml_node root = document.document_element();
    std::vector<std::string> vecLevels;
    for (pugi::xml_node generator : root.child("Generators").children("Generator"))
        vecLevels.push_back(generator.attribute("Level").value());
    EXPECT_EQ(vecLevels, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(std::distance(root.child("Links").children("Link").begin(), root.child("Links").children("Link").end()),
              1);

    const std::string strBranchKey = DocumentGuidKey(pBranch->GetGuid());
    NewDocument();
    ASSERT_TRUE(Document().LoadTemplateFile(strTemplate, false, false));
    ASSERT_TRUE(Document().LoadTemplateFile(strTemplate, false, false));
    ASSERT_EQ(Model().m_vecGenerators.size(), 5u);
    for (const char* szName : {"Branch", "Branch 2"})
    {
        SCOPED_TRACE(szName);
        CGenerator* pTop = FindGenerator(szName);
        ASSERT_NE(pTop, nullptr);
        EXPECT_EQ(pTop->GetLevel(), 1);
        std::vector<CGenerator*> vecChildren;
        Model().GetChildGenerators(RootGenerator(), vecChildren);
        EXPECT_NE(std::find(vecChildren.begin(), vecChildren.end(), pTop), vecChildren.end());
    }
    ASSERT_NE(FindGenerator("Leaves 2"), nullptr);
    EXPECT_EQ(FindGenerator("Leaves 2")->GetLevel(), 2);
    std::set<std::string> setGuids;
    for (CGenerator* pGenerator : Model().m_vecGenerators)
        setGuids.insert(DocumentGuidKey(pGenerator->GetGuid()));
    EXPECT_EQ(setGuids.size(), 5u);
    EXPECT_EQ(setGuids.count(strBranchKey), 0u); // fresh identities, not the file's

    // The caller links what it receives.
    const size_t nLinks = Model().m_vecLinks.size();
    std::vector<CGenerator*> vecAdded;
    ASSERT_TRUE(Document().LoadTemplateFile(strTemplate, true, true, &vecAdded));
    ASSERT_EQ(vecAdded.size(), 2u);
    EXPECT_EQ(Model().m_vecLinks.size(), nLinks + 1); // only the template's own link
    for (const CLink* pLink : Model().m_vecLinks)
        EXPECT_NE(pLink->GetTarget(), vecAdded[0]);

    m_sysApp.Clear();
    Document().SetSerializing(true);
    EXPECT_FALSE(Document().LoadTemplateFile(strTemplate, false, false));
    Document().SetSerializing(false);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error>Serializer should not be used during another serialization.\n");
    m_sysApp.Clear();
    EXPECT_FALSE(Document().LoadTemplateFile(PathOf("none.gvt"), true, false));
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error>File [" + PathOf("none.gvt") + "] cannot be found.\n");
    const std::string strForeign = m_folder.WriteFile("foreign.gvt", "<Other/>").toStdString();
    m_sysApp.Clear();
    EXPECT_FALSE(Document().LoadTemplateFile(strForeign, false, false));
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<alert>File [" + strForeign + "] is not a valid Grovanith template file.\n");
    EXPECT_EQ(Model().m_vecGenerators.size(), 7u);
}

TEST_F(ModelFileTest, InternalTemplatesMergeThroughTheActiveDocument)
{
    CGenerator* pBranch = AddGenerator("Branch", "Trunk", RootGenerator(), 1);
    CGenerator* pLeaves = AddGenerator("Branch", "Twigs", pBranch, 2);
    CLink* pInner = Model().m_vecLinks[1];
    OxaMasterXMLInterface xml;
    Document().SetSerializing(true);
    CTreeDocument::WriteFileHeader(xml);
    Document().SetSerializing(false);
    ASSERT_TRUE(Document().SerializeObjects(pBranch, xml, 0, true));
    ASSERT_TRUE(Document().SerializeObjects(pLeaves, xml, 0, true));
    ASSERT_TRUE(Document().SerializeObjects(pInner, xml, 0, true));
    ASSERT_TRUE(QDir().mkpath(m_folder.FilePath("internal_templates")));
    ASSERT_TRUE(QDir().mkpath(m_folder.FilePath("bin")));
    ASSERT_TRUE(xml.SaveCompressedFile(PathOf("internal_templates/pair.gvt")));
    m_sysApp.m_strApplicationDir = PathOf("bin");

    // Without the flag the top generator stays where the template put it, unlinked.
    NewDocument();
    const size_t nLinks = Model().m_vecLinks.size();
    CGenerator* pLoose = Model().LoadInternalTemplate("pair.gvt", false);
    ASSERT_NE(pLoose, nullptr);
    EXPECT_EQ(pLoose->GetName(), "Trunk");
    EXPECT_EQ(Model().m_vecLinks.size(), nLinks + 1); // the template's own link only
    EXPECT_FALSE(pLoose->m_bEverBeenLinked);

    // With it the top generator hangs at level 1 under the root generator.
    CGenerator* pAttached = Model().LoadInternalTemplate("pair.gvt", true);
    ASSERT_NE(pAttached, nullptr);
    EXPECT_NE(pAttached, pLoose);
    EXPECT_EQ(pAttached->GetLevel(), 1);
    EXPECT_TRUE(pAttached->m_bEverBeenLinked);
    std::vector<CGenerator*> vecChildren;
    Model().GetChildGenerators(RootGenerator(), vecChildren);
    EXPECT_NE(std::find(vecChildren.begin(), vecChildren.end(), pAttached), vecChildren.end());
    EXPECT_EQ(std::find(vecChildren.begin(), vecChildren.end(), pLoose), vecChildren.end());

    // A template that cannot be read adds nothing and answers null; the loader reports it.
    const size_t nGenerators = Model().m_vecGenerators.size();
    m_sysApp.Clear();
    EXPECT_EQ(Model().LoadInternalTemplate("none.gvt", true), nullptr);
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    EXPECT_EQ(CountPrints("cannot be found"), 1);
    // Without an active document nothing is read.
    m_sysApp.m_strApplicationDir.clear();
    CTreeDocument* pDocument = m_sysApp.m_pDocument.release();
    EXPECT_EQ(pDocument->GetModel().LoadInternalTemplate("pair.gvt", true), nullptr);
    m_sysApp.m_pDocument.reset(pDocument);
}

namespace
{
// Equal texts; otherwise the first line that differs, with its number (a whole-file diff is too large to show).
::testing::AssertionResult SameText(const std::string& strExpected, const std::string& strActual)
{
    if (strExpected == strActual)
        return ::testing::AssertionSuccess();
    size_t nLine = 1, nStart = 0;
    for (size_t i = 0; i < std::min(strExpected.size(), strActual.size()) && strExpected[i] == strActual[i]; ++i)
        if (strExpected[i] == '\n')
        {
            ++nLine;
            nStart = i + 1;
        }
    const auto line = [nStart](const std::string& str) { return str.substr(nStart, str.find('\n', nStart) - nStart); };
    return ::testing::AssertionFailure() << "line " << nLine
                                         << " differs:\n  expected: " << line(strExpected).substr(0, 300)
                                         << "\n  actual:   " << line(strActual).substr(0, 300);
}

// The identifiers of the "Node" elements of a file, in file order, as their base64 text.
std::vector<std::string> FileNodeGuids(const pugi::xml_node& root)
{
    std::vector<std::string> vecGuids;
    for (pugi::xml_node node : root.child("Nodes").children("Node"))
        vecGuids.push_back(node.child("GUID").text().get());
    return vecGuids;
}

std::string GuidText(const SGuid& guid)
{
    return EncodeBase64(&guid, sizeof(SGuid));
}

pugi::xml_node FileNodeByGuid(const pugi::xml_node& root, const SGuid& guid)
{
    for (pugi::xml_node node : root.child("Nodes").children("Node"))
        if (GuidText(guid) == node.child("GUID").text().get())
            return node;
    return pugi::xml_node();
}

std::vector<SGuid> ChildGuids(const CNode& node)
{
    std::vector<SGuid> vecGuids;
    for (size_t i = 0; i < node.GetChildObjectCount(); ++i)
        if (CNode* pChild = node.GetChildNode(i))
            vecGuids.push_back(pChild->GetGuid());
    return vecGuids;
}
} // namespace

// Trunk below the root; A and B below Trunk, C below A. Nodes: trunk; a0, a1 and b0 on the trunk; c0 on a0.
class ModelFileNodesTest : public ModelFileTest
{
    protected:
        void SetUp() override
        {
            ModelFileTest::SetUp();
            m_pTrunk = AddGenerator("Branch", "Trunk", RootGenerator(), 1);
            m_pA = AddGenerator("Branch", "A", m_pTrunk, 2);
            m_pB = AddGenerator("Branch", "B", m_pTrunk, 2);
            m_pC = AddGenerator("Branch", "C", m_pA, 3);
            m_pTrunkNode = AddNode(Model().m_pRootNode, m_pTrunk);
            m_pA0 = AddNode(m_pTrunkNode, m_pA);
            m_pA1 = AddNode(m_pTrunkNode, m_pA);
            m_pB0 = AddNode(m_pTrunkNode, m_pB);
            m_pC0 = AddNode(m_pA0, m_pC);
        }
        // The node of the model with this identifier.
        CNode* NodeByGuid(const SGuid& guid)
        {
            for (CGenerator* pGenerator : Model().m_vecGenerators)
                for (CNode* pNode : pGenerator->m_vecNodes)
                    if (pNode != nullptr && pNode->GetGuid() == guid)
                        return pNode;
            return nullptr;
        }
        size_t CountNodes()
        {
            size_t nCount = 0;
            for (CGenerator* pGenerator : Model().m_vecGenerators)
                for (CNode* pNode : pGenerator->m_vecNodes)
                    nCount += pNode != nullptr ? 1 : 0;
            return nCount;
        }

        CGenerator* m_pTrunk = nullptr;
        CGenerator* m_pA = nullptr;
        CGenerator* m_pB = nullptr;
        CGenerator* m_pC = nullptr;
        CNode* m_pTrunkNode = nullptr;
        CNode* m_pA0 = nullptr;
        CNode* m_pA1 = nullptr;
        CNode* m_pB0 = nullptr;
        CNode* m_pC0 = nullptr;
};

TEST_F(ModelFileNodesTest, EveryNodeIsWrittenDepthFirstAndReadBackInItsPlace)
{
    m_pA1->SetState(CNode::c_uiStateDeleted, true);
    m_pB0->SetHidden(true);
    SNodeEdit edit;
    edit.fOffset = 0.25f;
    m_pA0->m_aEdits.push_back(edit);
    m_pA0->m_anEditIndex[CNode::ePlacementEditPosition] = 0;
    const SGuid guidRoot = Model().m_pRootNode->GetGuid(), guidTrunk = m_pTrunkNode->GetGuid(),
                guidA0 = m_pA0->GetGuid(), guidA1 = m_pA1->GetGuid(), guidB0 = m_pB0->GetGuid(),
                guidC0 = m_pC0->GetGuid();

    const std::string strPath = PathOf("nodes.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    const std::string strText = ReadModelFileText(strPath);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(strText.c_str()));
    // Depth first from the root, each node's children in their list order.
    EXPECT_EQ(FileNodeGuids(document.document_element()),
              (std::vector<std::string>{GuidText(guidRoot), GuidText(guidTrunk), GuidText(guidA0), GuidText(guidC0),
                                        GuidText(guidA1), GuidText(guidB0)}));

    m_sysApp.Clear();
    NewDocument();
    // Every object of the file takes the identifier it was saved with; none is made only to be replaced.
    m_sysApp.m_nUuids = 0;
    ASSERT_TRUE(Document().OpenModelFile(strPath, true));
    EXPECT_EQ(m_sysApp.m_nUuids, 0);
    EXPECT_EQ(CountPrints("<warning>"), 0) << m_sysApp.GetPrintedText();
    EXPECT_EQ(Model().m_pRootNode->GetGuid(), guidRoot);
    EXPECT_EQ(ChildGuids(*Model().m_pRootNode), std::vector<SGuid>{guidTrunk});
    CNode* pTrunkNode = NodeByGuid(guidTrunk);
    ASSERT_NE(pTrunkNode, nullptr);
    EXPECT_EQ(ChildGuids(*pTrunkNode), (std::vector<SGuid>{guidA0, guidA1, guidB0}));
    CNode* pA0 = NodeByGuid(guidA0);
    ASSERT_NE(pA0, nullptr);
    EXPECT_EQ(ChildGuids(*pA0), std::vector<SGuid>{guidC0});
    EXPECT_EQ(pA0->GetGenerator(), FindGenerator("A"));
    ASSERT_EQ(pA0->m_aEdits.size(), 1u);
    EXPECT_EQ(pA0->m_aEdits[0].fOffset, 0.25f);
    EXPECT_EQ(pA0->m_anEditIndex[CNode::ePlacementEditPosition], 0);
    EXPECT_TRUE(NodeByGuid(guidA1)->TestState(CNode::c_uiStateDeleted));
    EXPECT_TRUE(NodeByGuid(guidB0)->IsHidden());
    // Read nodes count as new at their parent's first placement; the root is never placed.
    EXPECT_TRUE(pA0->TestState(CNode::c_uiStateUnplaced));
    EXPECT_FALSE(Model().m_pRootNode->TestState(CNode::c_uiStateUnplaced));
    EXPECT_EQ(FindGenerator("A")->m_vecNodes.size(), 2u);

    // Every saved value came back: the same bytes again.
    const std::string strSecond = PathOf("second.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strSecond));
    EXPECT_TRUE(SameText(strText, ReadModelFileText(strSecond)));
    EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strSecond)),
              CTempFolder::ReadFile(QString::fromStdString(strPath)));

    // Children of two generators that interleave under one parent, and a child listed before its parent,
    // are read grouped by generator in file order, parents first.
    const std::string strShuffled = RewriteModelFile(strPath, "shuffled.xml", [&](pugi::xml_node root) {
        pugi::xml_node nodes = root.child("Nodes");
        nodes.insert_move_after(FileNodeByGuid(root, guidB0), FileNodeByGuid(root, guidA0));
        nodes.insert_move_before(FileNodeByGuid(root, guidC0), FileNodeByGuid(root, guidTrunk));
    });
    std::vector<std::string> vecShuffled;
    {
        pugi::xml_document shuffled;
        ASSERT_TRUE(shuffled.load_file(strShuffled.c_str()));
        vecShuffled = FileNodeGuids(shuffled.document_element());
    }
    EXPECT_EQ(vecShuffled, (std::vector<std::string>{GuidText(guidRoot), GuidText(guidC0), GuidText(guidTrunk),
                                                     GuidText(guidA0), GuidText(guidB0), GuidText(guidA1)}));
    m_sysApp.Clear();
    ASSERT_TRUE(Document().OpenModelFile(strShuffled, true));
    EXPECT_EQ(CountPrints("<warning>"), 0) << m_sysApp.GetPrintedText();
    ASSERT_NE(NodeByGuid(guidTrunk), nullptr);
    EXPECT_EQ(ChildGuids(*NodeByGuid(guidTrunk)), (std::vector<SGuid>{guidA0, guidA1, guidB0}));
    EXPECT_EQ(ChildGuids(*NodeByGuid(guidA0)), std::vector<SGuid>{guidC0});
}

namespace
{
// The OBJ text of a computed tree exported as the export driver does, into a folder of its own (the file's name,
// which the text names its material file by, is the same for every folder).
std::string ExportObjText(CTreeModel& model, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::string strPath = (folder / "tree.obj").string();
    if (!ExportComputedModel(model, strPath, SExportSettings()))
        return std::string();
    return CTempFolder::ReadFile(QString::fromStdString(strPath)).toStdString();
}
} // namespace

// A computed tree saved with all its nodes opens as the same tree: the nodes read from the file take their values
// from their parents' first placement, and a hidden one stays hidden.
TEST_F(ModelFileTest, AComputedTreeSavedWithItsNodesOpensAsTheSameTree)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Small(), Model());
    ASSERT_TRUE(kit.GetErrors().empty());
    Model().ComputeSynchronously(1);
    ASSERT_GE(kit.Twigs()->m_vecNodes.size(), 2u);
    kit.Twigs()->m_vecNodes[1]->SetHidden(true);
    Model().ComputeSynchronously(1);
    const std::string strSaved = ExportObjText(Model(), PathOf("saved"));
    ASSERT_NE(strSaved.find("\nf "), std::string::npos);
    const std::string strPath = PathOf("computed.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));

    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strPath, true));
    EXPECT_EQ(CountPrints("<warning>"), 0) << m_sysApp.GetPrintedText();
    Model().ComputeSynchronously(1);
    EXPECT_TRUE(ExportObjText(Model(), PathOf("opened")) == strSaved);
}

TEST_F(ModelFileNodesTest, AFileOfTheRootNodeAloneStillOpens)
{
    // Files written before every node was kept hold the root node only; their instances are generated again.
    const std::string strPath = PathOf("full.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    const std::string strRootOnly = RewriteModelFile(strPath, "root-only.xml", [](pugi::xml_node root) {
        pugi::xml_node nodes = root.child("Nodes");
        while (nodes.first_child().next_sibling())
            nodes.remove_child(nodes.first_child().next_sibling());
    });
    m_sysApp.Clear();
    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strRootOnly, true));
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    EXPECT_EQ(CountNodes(), 1u);
    EXPECT_EQ(Model().m_pRootNode->GetChildObjectCount(), 0u);
    EXPECT_EQ(FindGenerator("C")->m_vecNodes.size(), 0u);
    EXPECT_TRUE(Model().m_bRecomputePending);
}

TEST_F(ModelFileNodesTest, DamagedNodesAreReportedOnceAndTheOthersRead)
{
    CNode* pHandDrawn = m_pB0;
    pHandDrawn->m_pHandDrawn = new SHandDrawnData();
    pHandDrawn->m_pHandDrawn->HandDrawnPoints = MakeStraightStroke(OxaVec3(), OxaVec3(0, 0, 4), 8);
    const std::string strGood = PathOf("good.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strGood));
    const SGuid guidA0 = m_pA0->GetGuid(), guidA1 = m_pA1->GetGuid(), guidB0 = m_pB0->GetGuid(),
                guidC0 = m_pC0->GetGuid(), guidTrunk = m_pTrunkNode->GetGuid();
    const size_t nAll = CountNodes();
    const auto freeHand = [](pugi::xml_node node) {
        pugi::xml_node extra = node.child("Extra");
        return extra.child("FreeHand") ? extra.child("FreeHand") : extra.append_child("FreeHand");
    };
    const auto paintMap = [](pugi::xml_node freeHandElement, int nWidth, int nHeight) {
        pugi::xml_node map = freeHandElement.append_child("PaintDisplacement");
        map.append_child("m_nWidth").text().set(nWidth);
        map.append_child("m_nHeight").text().set(nHeight);
        map.append_child("m_bWasClear").text().set(0);
        return map;
    };

    struct SCase
    {
            const char* szName;
            std::function<void(pugi::xml_node)> fnDamage;
            const char* szWarning; // the one warning
            size_t nNodesRead;
    };
    const std::vector<SCase> vecCases = {
        {"no generator", [&](pugi::xml_node root) { FileNodeByGuid(root, guidA1).remove_child("GeneratorGUID"); },
         "names a generator that is missing", nAll - 1},
        {"under an unlinked generator's node",
         [&](pugi::xml_node root) {
             FileNodeByGuid(root, guidC0).child("ParentGUID").text().set(GuidText(guidTrunk).c_str());
         },
         "which is not linked below the generator of its parent", nAll - 1},
        {"repeated identifier",
         [&](pugi::xml_node root) { FileNodeByGuid(root, guidA1).child("GUID").text().set(GuidText(guidA0).c_str()); },
         "repeats the identifier of an object read before", nAll - 1},
        {"no identifier", [&](pugi::xml_node root) { FileNodeByGuid(root, guidA1).child("GUID").text().set("!"); },
         "has no identifier that can be read", nAll - 1},
        {"type of another generator",
         [&](pugi::xml_node root) { FileNodeByGuid(root, guidA1).attribute("Type").set_value("Leaf Mesh"); },
         "which its generator \"A\" does not make", nAll - 1},
        {"hand-drawn points cut short",
         [&](pugi::xml_node root) {
             pugi::xml_node points =
                 FileNodeByGuid(root, guidB0).child("Extra").child("HandDrawn").child("HandDrawnPoints");
             const std::string strText = points.text().get();
             points.text().set(strText.substr(0, strText.size() / 2).c_str());
         },
         "'HandDrawnPoints' holds data for", nAll},
        {"hand-drawn count at the largest int",
         [&](pugi::xml_node root) {
             FileNodeByGuid(root, guidB0)
                 .child("Extra")
                 .child("HandDrawn")
                 .child("NumHandDrawnPoints")
                 .text()
                 .set("2147483647");
         },
         "'HandDrawnPoints' holds data for 8 of the 2147483647 entries", nAll},
        {"paint map of 100000 x 100000",
         [&](pugi::xml_node root) {
             paintMap(freeHand(FileNodeByGuid(root, guidA0)), 100000, 100000)
                 .append_child("m_pData")
                 .text()
                 .set("AAAA");
         },
         "Paint map 'PaintDisplacement' of 100000 x 100000 values is larger than 4096 x 4096", nAll},
        {"paint map holding a memory handle",
         [&](pugi::xml_node root) {
             paintMap(freeHand(FileNodeByGuid(root, guidA0)), 2, 2)
                 .append_child("RamChunk")
                 .append_child("pData")
                 .text()
                 .set("AQAAAAAAAAA=");
         },
         "Paint map 'PaintDisplacement' names memory of another session", nAll},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.szName);
        const std::string strPath = RewriteModelFile(strGood, "damaged.xml", sCase.fnDamage);
        m_sysApp.Clear();
        NewDocument();
        ASSERT_TRUE(Document().OpenModelFile(strPath, true));
        EXPECT_EQ(CountPrints("<warning>"), 1) << m_sysApp.GetPrintedText();
        EXPECT_EQ(CountPrints(sCase.szWarning), 1) << m_sysApp.GetPrintedText();
        EXPECT_EQ(CountNodes(), sCase.nNodesRead);
        ASSERT_NE(NodeByGuid(guidTrunk), nullptr);
        EXPECT_NE(NodeByGuid(guidB0), nullptr);
        if (CNode* pA0 = NodeByGuid(guidA0); pA0 != nullptr && pA0->m_pEditData != nullptr)
        {
            const SPaintBuffer& sMap = pA0->m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement];
            EXPECT_EQ(sMap.m_nWidth, 0);
            EXPECT_TRUE(sMap.m_vecData.empty());
        }
    }
}

TEST_F(ModelFileNodesTest, ProjectorsAndCapturesAreSavedAndReadBack)
{
    CProjector* pFirst = CreateProjector(&Model(), 0);
    CProjector* pSecond = CreateProjector(&Model(), 3);
    pSecond->SetName("Second projector");
    pSecond->SetHidden(true);
    ASSERT_NE(pFirst->GetTargetCheck(*m_pTrunk), nullptr);
    pFirst->GetTargetCheck(*m_pTrunk)->SetInt(1);
    pSecond->GetTargetCheck(*m_pTrunk)->SetInt(0);
    pSecond->GetTargetCheck(*m_pA)->SetInt(1);
    CGeoCapture* pCapture = CreateGeoCapture(&Model());
    CGeoCapture* pBuddy = CreateGeoCapture(&Model());
    pBuddy->SetName("Buddy");
    pBuddy->SetHidden(true);
    const std::vector<SGuid> vecGuids = {pFirst->GetGuid(), pSecond->GetGuid(), pCapture->GetGuid(), pBuddy->GetGuid()};

    const std::string strPath = PathOf("scene.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));
    const std::string strText = ReadModelFileText(strPath);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(strText.c_str()));
    const pugi::xml_node root = document.document_element();
    EXPECT_EQ(std::distance(root.child("Projectors").children("Projector").begin(),
                            root.child("Projectors").children("Projector").end()),
              2);
    EXPECT_EQ(std::distance(root.child("GeoCaptures").children("GeoCapture").begin(),
                            root.child("GeoCaptures").children("GeoCapture").end()),
              2);

    m_sysApp.Clear();
    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strPath, true));
    EXPECT_EQ(CountPrints("<warning>"), 0) << m_sysApp.GetPrintedText();
    ASSERT_EQ(Model().m_vecProjectors.size(), 2u);
    ASSERT_EQ(Model().m_vecGeoCaptures.size(), 2u);
    CProjector* pReadFirst = Model().m_vecProjectors[0];
    CProjector* pReadSecond = Model().m_vecProjectors[1];
    EXPECT_EQ(pReadFirst->GetGuid(), vecGuids[0]);
    EXPECT_EQ(pReadSecond->GetGuid(), vecGuids[1]);
    EXPECT_EQ(pReadSecond->GetName(), "Second projector");
    EXPECT_FALSE(pReadFirst->IsHidden());
    EXPECT_TRUE(pReadSecond->IsHidden());
    EXPECT_EQ(pReadFirst->m_pShape->GetInt(), 0);
    EXPECT_EQ(pReadSecond->m_pShape->GetInt(), 3);
    EXPECT_EQ(pReadSecond->m_nShapeType, 3); // the cast and the drawing follow the file's shape
    CGenerator* pTrunk = FindGenerator("Trunk");
    CGenerator* pA = FindGenerator("A");
    ASSERT_NE(pReadSecond->GetTargetCheck(*pTrunk), nullptr);
    EXPECT_TRUE(pReadFirst->GetTargetCheck(*pTrunk)->GetClampedBool());
    EXPECT_FALSE(pReadSecond->GetTargetCheck(*pTrunk)->GetClampedBool());
    EXPECT_TRUE(pReadSecond->GetTargetCheck(*pA)->GetClampedBool());
    EXPECT_EQ(Model().m_vecGeoCaptures[0]->GetGuid(), vecGuids[2]);
    EXPECT_EQ(Model().m_vecGeoCaptures[1]->GetGuid(), vecGuids[3]);
    EXPECT_EQ(Model().m_vecGeoCaptures[1]->GetName(), "Buddy");
    EXPECT_TRUE(Model().m_vecGeoCaptures[1]->IsHidden());
    EXPECT_FALSE(Model().m_vecGeoCaptures[0]->IsHidden());

    const std::string strSecond = PathOf("second.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strSecond));
    EXPECT_TRUE(SameText(strText, ReadModelFileText(strSecond)));
}

TEST_F(ModelFileTest, ModelsWithWholeNumbersThatAreNotNumbersReadAndCompute)
{
    // Files of the fuzz rerun (tests/data/bad-input): whole-number curves whose values become NaN once
    // evaluated, read and computed under the sanitizers, where a cast of NaN to a count ends the run.
    for (const char* szFile : {"node-nan-count.xml", "model-nan-count.gvm"})
    {
        SCOPED_TRACE(szFile);
        NewDocument();
        const CAllocationMeter meter;
        ASSERT_TRUE(Document().OpenModelFile(TestDataPath(std::string("bad-input/") + szFile), false));
        Model().ComputeSynchronously(1);
        EXPECT_FALSE(Model().m_cComputeBudget.IsExceeded()) << Model().m_cComputeBudget.GetErrorText();
        EXPECT_LT(meter.GetPeakBytes(), size_t(256) << 20);
    }
}

TEST_F(ModelFileTest, ATemplateOfAThousandGeneratorsRefreshesTheirAssetListsOnce)
{
    // Once per generator, every generator's lists: the square of their number.
    const int32_t nRefreshes = Model().m_asAssetRefreshes[CAssets::eAssetMaterial].m_nCount;
    std::vector<CGenerator*> vecAdded;
    ASSERT_TRUE(
        Document().LoadTemplateFile(TestDataPath("bad-input/template-many-generators.gvt"), false, false, &vecAdded));
    EXPECT_GT(vecAdded.size(), 1000u);
    EXPECT_EQ(Model().m_asAssetRefreshes[CAssets::eAssetMaterial].m_nCount, nRefreshes + 1);
}

TEST_F(ModelFileTest, FilesPastTheGeneratorBoundAreRefusedBeforeAnyGeneratorIsMade)
{
    // The regression template holds 1,101 generators: a second copy of it passes the bound with the first.
    const std::string strTemplate = TestDataPath("bad-input/template-many-generators.gvt");
    ASSERT_TRUE(Document().LoadTemplateFile(strTemplate, false, false));
    const size_t nGenerators = Model().m_vecGenerators.size();
    ASSERT_LE(nGenerators, size_t(c_nMaxDocumentGenerators));
    EXPECT_FALSE(Document().LoadTemplateFile(strTemplate, false, false));
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    EXPECT_EQ(CountPrints("<alert>File [" + strTemplate + "] holds 1101 generators; with the " +
                          std::to_string(nGenerators) +
                          " of the tree that is more than a tree may have (2000). It was "
                          "not read.\n"),
              1);

    // A model file of more generators than the bound opens nothing of itself; the open tree stays.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(ReadModelFileText(strTemplate).c_str()));
    pugi::xml_node generators = document.document_element().child("Generators");
    const pugi::xml_node branch = generators.find_child_by_attribute("Generator", "Type", "Branch");
    while (std::distance(generators.children("Generator").begin(), generators.children("Generator").end()) <=
           c_nMaxDocumentGenerators)
        generators.append_copy(branch);
    document.document_element().set_name("GrovanithModel");
    const std::string strModel = PathOf("many.gvm");
    ASSERT_TRUE(document.save_file(strModel.c_str()));
    EXPECT_FALSE(Document().OpenModelFile(strModel, false));
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    EXPECT_EQ(CountPrints("<alert>File [" + strModel +
                          "] holds 2001 generators, more than a tree may have (2000). It "
                          "was not read.\n"),
              1);
}

TEST_F(ModelFileTest, ValuesOutsideTheirRangesReadWithinThemAndTheFileNamesEachOnce)
{
    // Every branch generator of the regression template given a radial count of -5 and a length count of NaN: one
    // warning each for the whole file, and the generators hold the range's end and the default.
    pugi::xml_document document;
    ASSERT_TRUE(
        document.load_string(ReadModelFileText(TestDataPath("bad-input/template-many-generators.gvt")).c_str()));
    int nChanged = 0;
    for (pugi::xml_node generator : document.document_element().child("Generators").children("Generator"))
    {
        if (std::string(generator.attribute("Type").as_string()) != "Branch")
            continue;
        pugi::xml_node properties = generator.append_child("Properties");
        for (const auto& [szName, szValue] :
             {std::pair{"Segments:Radial:Absolute", "-5"}, std::pair{"Segments:Length:Absolute", "NaN"}})
        {
            pugi::xml_node property = properties.append_child("SplineProperty");
            property.append_child("Name").text().set(szName);
            property.append_child("Value").text().set(szValue);
        }
        ++nChanged;
    }
    ASSERT_GT(nChanged, 1000);
    const std::string strTemplate = PathOf("counts.gvt");
    ASSERT_TRUE(document.save_file(strTemplate.c_str()));
    std::vector<CGenerator*> vecAdded;
    ASSERT_TRUE(Document().LoadTemplateFile(strTemplate, false, false, &vecAdded));
    ASSERT_FALSE(vecAdded.empty());
    const auto* pRadial = static_cast<CSplineProperty*>(vecAdded.back()->FindProperty("Segments:Radial:Absolute"));
    const auto* pLength = static_cast<CSplineProperty*>(vecAdded.back()->FindProperty("Segments:Length:Absolute"));
    ASSERT_TRUE(pRadial != nullptr && pLength != nullptr);
    EXPECT_EQ(pRadial->m_fValue, 0.0f);
    EXPECT_EQ(pLength->m_fValue, 10.0f);
    const std::string strFile = "<warning>File [" + strTemplate + "]: \"Segments:";
    const std::string strCount = " (" + std::to_string(nChanged) + " values of it were kept within the range).\n";
    EXPECT_EQ(CountPrints(strFile + "Radial:Absolute\" -5 is outside its range; 0 is used" + strCount), 1);
    EXPECT_EQ(CountPrints(strFile + "Length:Absolute\" NaN is no number; 10 is used" + strCount), 1);
    EXPECT_EQ(CountPrints("is used"), 2);
}

// Scene cameras come back with their names, kinds, lenses and overlay choice; an FBX camera without a file opens
// without touching GL (batch mode has no context).
TEST_F(ModelFileTest, SceneCamerasReopenWithTheirKindAndLens)
{
    CSceneCamera* pCamera = CreateSceneCamera(&Model());
    pCamera->SetName("Side shot");
    pCamera->m_pType->SetInt(CSceneCamera::eKindOrthographic);
    pCamera->m_pWidth->SetAsFloat(10.0);
    pCamera->m_pOverlayShow->SetInt(CSceneCamera::eOverlayAlways);
    CSceneCamera* pFbx = CreateSceneCamera(&Model());
    pFbx->SetName("From file");
    pFbx->m_pType->SetInt(CSceneCamera::eKindFbx);
    pFbx->m_pFieldOfView->SetAsFloat(30.0);
    const std::string strPath = PathOf("cameras.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));

    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strPath, false));
    const std::vector<CSceneCamera*>& vecCameras = Model().m_vecSceneCameras;
    ASSERT_EQ(vecCameras.size(), 2u);
    EXPECT_EQ(vecCameras[0]->GetName(), "Side shot");
    EXPECT_EQ(vecCameras[0]->GetKind(), CSceneCamera::eKindOrthographic);
    EXPECT_FLOAT_EQ(vecCameras[0]->m_pWidth->GetFloat(), 10.0f);
    EXPECT_EQ(vecCameras[0]->m_pOverlayShow->GetClampedInt(), CSceneCamera::eOverlayAlways);
    EXPECT_FLOAT_EQ(vecCameras[0]->GetAspectRatio(), 2.0f);
    EXPECT_EQ(vecCameras[1]->GetName(), "From file");
    EXPECT_EQ(vecCameras[1]->GetKind(), CSceneCamera::eKindFbx);
    EXPECT_FLOAT_EQ(vecCameras[1]->m_pFieldOfView->GetFloat(), 30.0f);
    EXPECT_EQ(vecCameras[1]->GetAspectRatio(), 1.0f);
    EXPECT_TRUE(vecCameras[1]->m_vecSamples.empty());
}

// A model whose FBX camera names a file samples the chosen camera as it opens, with no GL context (batch work).
TEST_F(ModelFileTest, AnFbxCameraIsSampledWhenItsModelOpens)
{
    ASSERT_FALSE(IsGlContextCurrent());
    CSceneCamera* pCamera = CreateSceneCamera(&Model());
    pCamera->m_pType->SetInt(CSceneCamera::eKindFbx);
    pCamera->m_pFbxFilename->SetString(TestDataPath("fbx/camera_two.fbx"));
    pCamera->m_pFbxCameras->SetInt(1);
    const std::string strPath = PathOf("fbx-camera.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strPath));

    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strPath, false));
    ASSERT_EQ(Model().m_vecSceneCameras.size(), 1u);
    CSceneCamera& camera = *Model().m_vecSceneCameras[0];
    camera.GetKind(); // the edits the load left pending
    EXPECT_EQ(camera.m_strFbxCameraName, "Side");
    ASSERT_EQ(camera.m_vecSamples.size(), 1u);
    const OxaVec3 p = camera.GetCurrentSample().m_vecPosition;
    EXPECT_NEAR(p.x, 500.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 100.0f, 1e-3f);
    EXPECT_TRUE(camera.UsesOrthographicPreview());
    EXPECT_EQ(CountPrints("<error>"), 0);
}
