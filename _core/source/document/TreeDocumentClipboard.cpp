// The object clipboard: copying the selection in the file's object form, and pasting it back as new objects.
#include "document/TreeDocument.h"

#include "document/TreeDocumentXml.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "oxacommon/OxaBase64.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaUuidGuid.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tables/CoreTables.h"

#include <QScopedValueRollback>
#include <QUuid>
#include <algorithm>
#include <pugixml.hpp>
#include <set>

// Copies the selected objects into an XML document in the model file's own form, and reads such a
// document back as new objects. Both directions use the shared clipboard unless the caller passes
// an XML interface. A paste duplicates the source, gives the objects in it fresh GUIDs, then reads
// them into the model, so one copy can be pasted repeatedly. The GUID renewal is a separate step
// that the file import also runs, with some replacements fixed beforehand. Copy and paste both
// refuse while serializing, and set the file state only around the actual writing or reading.
pugi::xml_node DocumentRootElement(const pugi::xml_node& node)
{
    for (pugi::xml_node child : node.root().children())
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

SGuid NewDocumentGuid()
{
    return GuidFromUuid(g_pSysApp->CreateUuid());
}

// Entries already in mapTexts win over fresh GUIDs: the import presets the file's root generator
// and root node to those of the open tree. The map is taken by value, so the caller's copy doesn't
// change.
void RenewDocumentGuids(pugi::xml_node root, const std::vector<std::string>& vecCollections,
                        std::map<std::string, std::string> mapTexts)
{
    for (const std::string& strCollection : vecCollections)
        for (pugi::xml_node element : root.child(strCollection.c_str()).children())
        {
            // A missing GUID element reads as empty text and is skipped. A GUID met twice keeps
            // its first replacement, so both elements still share one identity.
            const std::string strOld = element.child("GUID").text().get();
            if (strOld.empty() || mapTexts.count(strOld) != 0)
                continue;
            const SGuid guid = NewDocumentGuid();
            mapTexts[strOld] = EncodeBase64(&guid, sizeof(guid));
        }
    if (mapTexts.empty())
        return;
    // Every text that names one of the objects names its new identity: the objects' own GUID, link ends,
    // node parents and generators, the generator lists of forces.
    std::vector<pugi::xml_node> vecPending{root};
    while (!vecPending.empty())
    {
        const pugi::xml_node node = vecPending.back();
        vecPending.pop_back();
        for (pugi::xml_node child : node.children())
        {
            if (child.type() == pugi::node_pcdata)
            {
                // Only a text that equals an old GUID as a whole is replaced; attributes are not
                // looked at. Each text is visited once, so a new GUID is never mapped again.
                auto it = mapTexts.find(child.value());
                if (it != mapTexts.end())
                    child.set_value(it->second.c_str());
            }
            else if (child.type() == pugi::node_element)
                vecPending.push_back(child);
        }
    }
}

bool CTreeDocument::CopySelection(OxaMasterXMLInterface* pXml, bool bCut)
{
    if (RefuseWhileSerializing())
        return false;
    OxaMasterXMLInterface& xml = pXml != nullptr ? *pXml : g_xmlGeneratorClipboard;

    // The selected generators with everything hidden inside the collapsed ones, in model order.
    std::set<CGenerator*> setGenerators;
    for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
    {
        if (!pGenerator->IsSelected())
            continue;
        // Descendants of a collapsed generator join even when not selected themselves; the set
        // absorbs those reached twice.
        setGenerators.insert(pGenerator);
        if (pGenerator->m_bCollapsed)
        {
            std::vector<CGenerator*> vecDescendants;
            m_cModel.GetDescendantGenerators(pGenerator, vecDescendants);
            setGenerators.insert(vecDescendants.begin(), vecDescendants.end());
        }
    }
    std::vector<CGenerator*> vecGenerators;
    // The set is ordered by pointer, so a second pass over the model restores model order.
    for (CGenerator* pGenerator : m_cModel.m_vecGenerators)
        if (setGenerators.count(pGenerator) != 0)
            vecGenerators.push_back(pGenerator);
    std::vector<CForceObject*> vecForces;
    for (CForceObject* pForce : m_cModel.m_vecForces)
        if (pForce->IsSelected())
            vecForces.push_back(pForce);
    std::vector<CCollisionObject*> vecCollisionObjects;
    for (CCollisionObject* pObject : m_cModel.m_vecCollisionObjects)
        if (pObject->IsSelected())
            vecCollisionObjects.push_back(pObject);
    // The links among the copied generators, and the one from an uncopied parent, by which a paste attaches
    // beside the original.
    std::vector<CLink*> vecLinks;
    int nInnerLinks = 0;
    for (CLink* pLink : m_cModel.m_vecLinks)
    {
        if (setGenerators.count(pLink->GetTarget()) == 0)
            continue;
        // Only the target has to be copied. With A linked to B and B linked to C, copying B and C
        // takes both links, but only B to C counts as inner.
        vecLinks.push_back(pLink);
        if (setGenerators.count(pLink->GetSource()) != 0)
            ++nInnerLinks;
    }
    // Checked before the header is written, so an empty selection leaves the target XML untouched.
    if (vecGenerators.empty() && vecForces.empty() && vecCollisionObjects.empty())
        return false;

    {
        const QScopedValueRollback writing(m_eFileState, EFileState::eWriting);
        WriteFileHeader(xml);
        for (CForceObject* pForce : vecForces)
            AppendObject(pForce, xml, 0);
        for (CGenerator* pGenerator : vecGenerators)
            AppendObject(pGenerator, xml, 0);
        for (CLink* pLink : vecLinks)
            AppendObject(pLink, xml, 0);
        for (CCollisionObject* pObject : vecCollisionObjects)
            AppendObject(pObject, xml, 0);
    }
    // The link from an uncopied parent doesn't count here: one generator with its parent link
    // gives true, a collapsed one with two descendants gives false.
    m_bSingleGeneratorCopy =
        vecGenerators.size() == 1 && nInnerLinks == 0 && vecForces.empty() && vecCollisionObjects.empty();

    if (bCut)
    {
        // Deletion comes after the writing, which still needs the objects. Links are not listed
        // here.
        std::vector<OxaPropertyContainer*> vecCut(vecForces.begin(), vecForces.end());
        vecCut.insert(vecCut.end(), vecGenerators.begin(), vecGenerators.end());
        vecCut.insert(vecCut.end(), vecCollisionObjects.begin(), vecCollisionObjects.end());
        m_cModel.DeleteObjects(vecCut, true);
        m_bModified = true;
    }
    return true;
}

bool CTreeDocument::PasteObjects(OxaMasterXMLInterface* pXml)
{
    if (RefuseWhileSerializing())
        return false;
    const OxaMasterXMLInterface& source = pXml != nullptr ? *pXml : g_xmlGeneratorClipboard;
    // Without a root element the name is an empty string, so an empty document is refused here
    // too.
    if (!source.IsUsable() || DocumentRootElement(source.GetCurrentElement()).name() !=
                                  std::string(c_szRootElement))
    {
        g_pSysApp->Print("<warning>There is nothing to paste.\n");
        return false;
    }
    // The copy is worked on, so that the clipboard stays as it was for the next paste.
    OxaMasterXMLInterface xml;
    xml.NewDocument(c_szRootElement, "");
    pugi::xml_node root = xml.GetCurrentElement();
    for (pugi::xml_node child : DocumentRootElement(source.GetCurrentElement()).children())
        root.append_copy(child);
    // The same groups are read below. Group 3, the nodes, is absent because a copy writes none.
    const std::vector<std::string> vecSections = {g_astrObjectGroupNames[0], g_astrObjectGroupNames[1],
                                                  g_astrObjectGroupNames[2], g_astrObjectGroupNames[4]};
    // An uncopied parent is not among the elements, so its GUID gets no replacement and the link
    // to it still names the original.
    RenewDocumentGuids(root, vecSections, {});

    // Closing the step before and after the snapshots keeps the paste apart from neighbouring
    // edits in the undo history.
    CloseUndoStep();
    std::vector<OxaPropertyContainer*> vecPasted;
    {
        const QScopedValueRollback pasting(m_eFileState, EFileState::ePasting);
        m_cModel.StopCollisionThread();
        m_cModel.SelectAll(false);
        g_pSysApp->SelectAll(false);
        // Forces first (generators name them), links once both of their generators exist.
        vecPasted = ReadMergedObjects(xml, {0, 1, 2, 4}, "clipboard", false);
    }
    if (vecPasted.empty())
        return false;
    for (OxaPropertyContainer* pObject : vecPasted)
    {
        pObject->SetSelected(true);
        PushUndoSnapshot(pObject, "paste", true);
        if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject))
            pGenerator->MarkForRecompute();
    }
    CloseUndoStep();
    FinishMerge();
    return true;
}
