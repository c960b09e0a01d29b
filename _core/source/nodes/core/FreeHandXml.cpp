#include "nodes/core/FreeHandXml.h"

#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/NodeStateXml.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

static_assert(sizeof(float) == 4, "paint values are stored as 4-byte floats");
static_assert(sizeof(OxaVec3) == 12 && sizeof(OxaMatrix3) == 36 && sizeof(SGuid) == 16,
              "vertex edits are stored as packed floats and 16-byte identifiers");

namespace
{

struct SPaintMapName
{
        SNodeEditData::EPaintMap eMap;
        const char* szName;
};
// The maps in the order of the file.
const SPaintMapName c_aPaintMapNames[SNodeEditData::ePaintMapCount] = {
    {SNodeEditData::ePaintDisplacement, "PaintDisplacement"},
    {SNodeEditData::ePaintVertices, "PaintVertices"},
    {SNodeEditData::ePaintRed, "PaintRed"},
    {SNodeEditData::ePaintGreen, "PaintGreen"},
    {SNodeEditData::ePaintBlue, "PaintBlue"},
    {SNodeEditData::ePaintWeight, "PaintAlpha"},
    {SNodeEditData::ePaintRedPaint, "PaintRedPaint"},
    {SNodeEditData::ePaintGreenPaint, "PaintGreenPaint"},
    {SNodeEditData::ePaintBluePaint, "PaintBluePaint"},
};

const OxaVec3 c_vecInnerDotColor(1.0f, 1.0f, 1.0f);

// The maps an undo snapshot parks while a paint stroke runs in the active view: those the stroke's mode and
// operation change. Smoothing and erasing vertex colours change every colour map, so all seven are kept.
std::vector<SNodeEditData::EPaintMap> StrokePaintMaps()
{
    OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem();
    const CNodeManipulator* pManipulator = pView != nullptr ? pView->GetNodeManipulator() : nullptr;
    if (pManipulator == nullptr || !pManipulator->m_bPainting)
        return {};
    switch (pManipulator->m_ePaintMode)
    {
        case 0:
            return {SNodeEditData::ePaintDisplacement};
        case 1:
            return {SNodeEditData::ePaintVertices};
        case 2:
            switch (pManipulator->m_aePaintOperation[2])
            {
                case 0:
                    return {SNodeEditData::ePaintRed, SNodeEditData::ePaintGreen, SNodeEditData::ePaintBlue,
                            SNodeEditData::ePaintWeight};
                case 2:
                    return {SNodeEditData::ePaintWeight, SNodeEditData::ePaintRedPaint, SNodeEditData::ePaintGreenPaint,
                            SNodeEditData::ePaintBluePaint};
                default:
                    return {SNodeEditData::ePaintRed,      SNodeEditData::ePaintGreen,      SNodeEditData::ePaintBlue,
                            SNodeEditData::ePaintWeight,   SNodeEditData::ePaintRedPaint,   SNodeEditData::ePaintGreenPaint,
                            SNodeEditData::ePaintBluePaint};
            }
        default:
            return {};
    }
}

bool HasPaintData(const SPaintBuffer& sMap)
{
    return sMap.m_nWidth > 0 && sMap.m_nHeight > 0 &&
           sMap.m_vecData.size() >= static_cast<size_t>(sMap.m_nWidth) * static_cast<size_t>(sMap.m_nHeight);
}

size_t PaintMapFileIndex(SNodeEditData::EPaintMap eMap)
{
    for (size_t i = 0; i < SNodeEditData::ePaintMapCount; ++i)
        if (c_aPaintMapNames[i].eMap == eMap)
            return i;
    return 0;
}

// The RamChunk form of one map: its size and clear flag, and the handle of a copy of its data parked with the
// undo record being written (no handle when none could be parked).
void SavePaintBufferRam(OxaXMLInterface& xml, const SPaintBuffer& sMap, const char* szName)
{
    xml.AppendChild(szName);
    xml.WriteChildInt("m_nWidth", sMap.m_nWidth);
    xml.WriteChildInt("m_nHeight", sMap.m_nHeight);
    xml.WriteChildInt("m_bWasClear", sMap.m_bWasClear ? 1 : 0);
    xml.AppendChild("RamChunk");
    const uint64_t uiHandle = g_pSysApp->StoreUndoRamChunk(
        sMap.m_vecData.data(), static_cast<size_t>(sMap.m_nWidth) * static_cast<size_t>(sMap.m_nHeight) * sizeof(float));
    if (uiHandle != 0)
        xml.WriteChildBinary("pData", &uiHandle, sizeof(uiHandle));
    xml.GoToParent();
    xml.GoToParent();
}

// A count and its array, both only when the array is not empty.
template <typename T>
void WriteEditorArray(OxaXMLInterface& xml, const char* szCount, const char* szData, const std::vector<T>& vec)
{
    if (vec.empty())
        return;
    xml.WriteChildInt(szCount, static_cast<int>(vec.size()));
    xml.WriteChildBinary(szData, vec.data(), vec.size() * sizeof(T));
}

// The stated count: negative reads as 0, and no count goes beyond what every one of its arrays holds.
size_t ReadEditorCount(const OxaXMLInterface& xml, const char* szCount,
                       std::initializer_list<std::pair<const char*, size_t>> columns)
{
    const int nStated = xml.ReadChildInt(szCount, 0);
    size_t nCount = nStated > 0 ? static_cast<size_t>(nStated) : 0;
    for (const auto& [szData, nSize] : columns)
        nCount = std::min(nCount, DecodableBytes(xml, szData) / nSize);
    return nCount;
}

template <typename T>
void ReadEditorColumn(const OxaXMLInterface& xml, const char* szData, size_t nCount, std::vector<T>& vec)
{
    vec.assign(nCount, T());
    if (nCount > 0)
        static_cast<void>(xml.ReadChildBinary(szData, vec.data(), nCount * sizeof(T)));
}

void WriteVertexEditor(OxaXMLInterface& xml, CVertexEditor& editor, int nSkin, int nLod)
{
    xml.AppendChild("Editor");
    xml.WriteChildInt("Skin", nSkin);
    xml.WriteChildInt("Lod", nLod);
    WriteEditorArray(xml, "NumEdits", "VertexMoves", editor.m_vecMoves);
    WriteEditorArray(xml, "NumRotates", "VertexRotates", editor.m_vecRotations);
    WriteEditorArray(xml, "NumCustom", "CustomVerts", editor.m_vecCustomRecords);
    WriteEditorArray(xml, "NumDeleted", "Deleted", editor.m_vecDeleted);
    const size_t nRigs = editor.m_vecRigRecords.size();
    if (nRigs > 0)
    {
        std::vector<SGuid> vecGenerators(nRigs), vecNodes(nRigs);
        std::vector<float> vecStrengths(nRigs);
        std::vector<int32_t> vecActions(nRigs);
        for (size_t i = 0; i < nRigs; ++i)
        {
            const SVertexRigRecord& sRig = editor.m_vecRigRecords[i];
            vecGenerators[i] = sRig.guidGenerator;
            vecNodes[i] = sRig.guidNode;
            vecStrengths[i] = sRig.fStrength;
            // The action is a whole number in the file.
            vecActions[i] = std::isfinite(sRig.fAction) && std::fabs(sRig.fAction) < 2.0e9f
                                ? static_cast<int32_t>(std::lround(sRig.fAction))
                                : 0;
        }
        xml.WriteChildInt("NumRigRecs", static_cast<int>(nRigs));
        xml.WriteChildBinary("RigRecGeneratorGuids", vecGenerators.data(), nRigs * sizeof(SGuid));
        xml.WriteChildBinary("RigRecNodeGuids", vecNodes.data(), nRigs * sizeof(SGuid));
        xml.WriteChildBinary("RigRecStrengths", vecStrengths.data(), nRigs * sizeof(float));
        xml.WriteChildBinary("RigRecActions", vecActions.data(), nRigs * sizeof(int32_t));
    }
    const size_t nStates = editor.m_vecStates.size();
    if (nStates > 0)
    {
        std::vector<uint8_t> vecSelected(nStates);
        std::vector<float> vecStrengths(nStates);
        editor.m_nSelectedCount = 0;
        for (size_t i = 0; i < nStates; ++i)
        {
            vecSelected[i] = editor.m_vecStates[i].bSelected ? 1 : 0;
            vecStrengths[i] = editor.m_vecStates[i].fStrength;
            editor.m_nSelectedCount += vecSelected[i] != 0 ? 1 : 0;
        }
        xml.WriteChildInt("NumSelected", static_cast<int>(nStates));
        xml.WriteChildBinary("SelectedStates", vecSelected.data(), nStates);
        xml.WriteChildBinary("SelectedStrengths", vecStrengths.data(), nStates * sizeof(float));
    }
    xml.WriteChildInt("m_uiLastCount", static_cast<int>(editor.m_uiLastCount));
    xml.WriteChildBool("m_bSoftSelection", editor.m_bSoftSelection);
    xml.WriteChildBool("m_bIgnoreBackfaces", editor.m_bIgnoreBackfaces);
    xml.WriteChildBool("m_bFlow", editor.m_bFlow);
    xml.WriteChildFloat("m_fFalloffDistance", editor.m_fFalloffDistance);
    xml.WriteChildInt("m_eFalloff", editor.m_eFalloff);
    xml.GoToParent();
}

// One "Editor" element (the cursor on it) into a new editor of its cell; editors outside the table are skipped.
void ReadVertexEditor(OxaXMLInterface& xml, std::vector<std::vector<std::unique_ptr<CVertexEditor>>>& vecTable)
{
    const int nSkin = xml.ReadChildInt("Skin", -1);
    const int nLod = xml.ReadChildInt("Lod", -1);
    if (nSkin < 0 || static_cast<size_t>(nSkin) >= vecTable.size() || nLod < 0 ||
        static_cast<size_t>(nLod) >= vecTable[static_cast<size_t>(nSkin)].size())
        return;
    auto pEditor = std::make_unique<CVertexEditor>(nSkin, nLod);
    CVertexEditor& editor = *pEditor;
    ReadEditorColumn(xml, "VertexMoves", ReadEditorCount(xml, "NumEdits", {{"VertexMoves", sizeof(OxaVec3)}}),
                     editor.m_vecMoves);
    ReadEditorColumn(xml, "VertexRotates", ReadEditorCount(xml, "NumRotates", {{"VertexRotates", sizeof(OxaMatrix3)}}),
                     editor.m_vecRotations);
    ReadEditorColumn(xml, "CustomVerts", ReadEditorCount(xml, "NumCustom", {{"CustomVerts", sizeof(uint64_t)}}),
                     editor.m_vecCustomRecords);
    ReadEditorColumn(xml, "Deleted", ReadEditorCount(xml, "NumDeleted", {{"Deleted", 1}}), editor.m_vecDeleted);

    const size_t nRigs = ReadEditorCount(xml, "NumRigRecs",
                                         {{"RigRecGeneratorGuids", sizeof(SGuid)},
                                          {"RigRecNodeGuids", sizeof(SGuid)},
                                          {"RigRecStrengths", sizeof(float)},
                                          {"RigRecActions", sizeof(int32_t)}});
    std::vector<SGuid> vecGenerators, vecNodes;
    std::vector<float> vecRigStrengths;
    std::vector<int32_t> vecActions;
    ReadEditorColumn(xml, "RigRecGeneratorGuids", nRigs, vecGenerators);
    ReadEditorColumn(xml, "RigRecNodeGuids", nRigs, vecNodes);
    ReadEditorColumn(xml, "RigRecStrengths", nRigs, vecRigStrengths);
    ReadEditorColumn(xml, "RigRecActions", nRigs, vecActions);
    editor.m_vecRigRecords.resize(nRigs);
    for (size_t i = 0; i < nRigs; ++i)
        editor.m_vecRigRecords[i] = {vecGenerators[i], vecNodes[i], vecRigStrengths[i],
                                     static_cast<float>(vecActions[i])};

    const int nStatedSelected = xml.ReadChildInt("NumSelected", 0);
    const size_t nSelected =
        ReadEditorCount(xml, "NumSelected", {{"SelectedStates", 1}, {"SelectedStrengths", sizeof(float)}});
    std::vector<uint8_t> vecSelected;
    std::vector<float> vecSelectedStrengths;
    ReadEditorColumn(xml, "SelectedStates", nSelected, vecSelected);
    ReadEditorColumn(xml, "SelectedStrengths", nSelected, vecSelectedStrengths);

    editor.m_uiLastCount =
        static_cast<unsigned int>(xml.ReadChildInt("m_uiLastCount", static_cast<int>(editor.m_uiLastCount)));
    editor.m_bSoftSelection = xml.ReadChildBool("m_bSoftSelection", editor.m_bSoftSelection);
    editor.m_bIgnoreBackfaces = xml.ReadChildBool("m_bIgnoreBackfaces", editor.m_bIgnoreBackfaces);
    editor.m_bFlow = xml.ReadChildBool("m_bFlow", editor.m_bFlow);
    editor.m_fFalloffDistance = xml.ReadChildFloat("m_fFalloffDistance", editor.m_fFalloffDistance);
    const int nFalloff = xml.ReadChildInt("m_eFalloff", editor.m_eFalloff);
    if (nFalloff >= 0 && nFalloff < VERTEX_FALLOFF_COUNT)
        editor.m_eFalloff = nFalloff;

    // Every per-vertex array follows the moves, so that the node's next skin of that many vertices keeps them.
    const size_t n = editor.m_vecMoves.size();
    if (editor.m_vecRotations.size() != n)
        editor.m_vecRotations.assign(n, OxaMatrix3());
    editor.m_vecStates.assign(n, SVertexState());
    if (static_cast<size_t>(std::max(nStatedSelected, 0)) == n && nSelected == n)
        for (size_t i = 0; i < n; ++i)
        {
            editor.m_vecStates[i].bSelected = vecSelected[i] != 0;
            editor.m_vecStates[i].fStrength = vecSelectedStrengths[i];
        }
    editor.m_vecColors.resize(n);
    editor.m_vecInnerColors.resize(n, c_vecInnerDotColor);
    if (editor.m_vecRigRecords.size() != n)
    {
        editor.m_vecRigRecords.resize(n);
        for (SVertexRigRecord& sRig : editor.m_vecRigRecords)
            sRig.fStrength = 0.0f;
    }
    editor.m_bEdited = true;
    editor.UpdateInfoText();
    vecTable[static_cast<size_t>(nSkin)][static_cast<size_t>(nLod)] = std::move(pEditor);
}

void ReadVertexEdits(OxaXMLInterface& xml, SNodeEditData& sData)
{
    const int nSkins = std::clamp(xml.ReadChildInt("NumSkins", 0), 0, c_nMaxStoredVertexEditorRows);
    const int nLods = std::clamp(xml.ReadChildInt("NumLods", 0), 0, c_nMaxStoredVertexEditorLods);
    auto& vecTable = sData.m_vecVertexEditors;
    vecTable.resize(static_cast<size_t>(nSkins));
    for (auto& vecRow : vecTable)
        vecRow.resize(static_cast<size_t>(nLods));
    if (!xml.GoToChild("Editors"))
        return;
    if (xml.GoToFirstSubnode())
    {
        do
            if (xml.IsElement("Editor"))
                ReadVertexEditor(xml, vecTable);
        while (xml.GoToNextSibling());
        xml.GoToParent();
    }
    xml.GoToParent();
}

// The bend's binary children, in the file's order, with their sizes.
struct SBendBinary
{
        const char* szName;
        size_t nOffset;
        size_t nSize;
};
const SBendBinary c_aBendBinaries[] = {
    {"m_matStartWhenApplied", offsetof(SFreehandBend, m_matStartWhenApplied), sizeof(OxaMatrix3)},
    {"m_matInverseWhenApplied", offsetof(SFreehandBend, m_matInverseWhenApplied), sizeof(OxaMatrix3)},
    {"m_vecStartPos", offsetof(SFreehandBend, m_vecStartPos), sizeof(OxaVec3)},
    {"m_vecGrabAtBend", offsetof(SFreehandBend, m_vecGrabAtBend), sizeof(OxaVec3)},
    {"m_vecBendPos", offsetof(SFreehandBend, m_vecBendPos), sizeof(OxaVec3)},
    {"m_matPivotWhenApplied", offsetof(SFreehandBend, m_matPivotWhenApplied), sizeof(OxaMatrix3)},
    {"m_matPivotInverseWhenApplied", offsetof(SFreehandBend, m_matPivotInverseWhenApplied), sizeof(OxaMatrix3)},
    {"m_vecPivotPosWhenApplied", offsetof(SFreehandBend, m_vecPivotPosWhenApplied), sizeof(OxaVec3)},
};

void WriteBends(OxaXMLInterface& xml, const SNodeEditData& sData)
{
    if (sData.m_vecBends.empty())
        return;
    xml.AppendChild("Bends");
    xml.WriteChildInt("m_nCurrentBendIndex", sData.m_nCurrentBendIndex);
    for (const SFreehandBend& sBend : sData.m_vecBends)
    {
        xml.AppendChild("Bend");
        xml.WriteChildFloat("m_fPivot", sBend.m_fPivot);
        xml.WriteChildFloat("m_fGrab", sBend.m_fGrab);
        xml.WriteChildFloat("m_fCurvature", sBend.m_fCurvature);
        xml.WriteChildFloat("m_fTwist", sBend.m_fTwist);
        xml.WriteChildBool("m_bTwist", sBend.m_bTwist);
        xml.WriteChildBool("m_bShift", sBend.m_bShift);
        const auto* pBytes = reinterpret_cast<const unsigned char*>(&sBend);
        for (const SBendBinary& sBinary : c_aBendBinaries)
            xml.WriteChildBinary(sBinary.szName, pBytes + sBinary.nOffset, sBinary.nSize);
        xml.GoToParent();
    }
    xml.GoToParent();
}

// One "Bend" element (the cursor on it); a missing or short child keeps the new bend's value.
SFreehandBend ReadBend(const OxaXMLInterface& xml)
{
    SFreehandBend sBend;
    sBend.m_fPivot = xml.ReadChildFloat("m_fPivot", sBend.m_fPivot);
    sBend.m_fGrab = xml.ReadChildFloat("m_fGrab", sBend.m_fGrab);
    sBend.m_fCurvature = xml.ReadChildFloat("m_fCurvature", sBend.m_fCurvature);
    sBend.m_fTwist = xml.ReadChildFloat("m_fTwist", sBend.m_fTwist);
    sBend.m_bTwist = xml.ReadChildBool("m_bTwist", sBend.m_bTwist);
    sBend.m_bShift = xml.ReadChildBool("m_bShift", sBend.m_bShift);
    auto* pBytes = reinterpret_cast<unsigned char*>(&sBend);
    for (const SBendBinary& sBinary : c_aBendBinaries)
    {
        unsigned char aucValue[sizeof(OxaMatrix3)];
        if (DecodableBytes(xml, sBinary.szName) >= sBinary.nSize &&
            xml.ReadChildBinary(sBinary.szName, aucValue, sBinary.nSize))
            std::memcpy(pBytes + sBinary.nOffset, aucValue, sBinary.nSize);
    }
    return sBend;
}

// Appends the element's bends to the list; the current index is clamped to the bends there are.
void ReadBends(OxaXMLInterface& xml, SNodeEditData& sData)
{
    const int nIndex = xml.ReadChildInt("m_nCurrentBendIndex", sData.m_nCurrentBendIndex);
    if (xml.GoToFirstSubnode())
    {
        do
            if (xml.IsElement("Bend"))
                sData.m_vecBends.push_back(ReadBend(xml));
        while (xml.GoToNextSibling());
        xml.GoToParent();
    }
    sData.m_nCurrentBendIndex = std::clamp(nIndex, 0, static_cast<int>(sData.m_vecBends.size()));
}

// The size of a click record in files written before clicks could attach to a surface: start, angle, group.
constexpr size_t c_nOldClickSize = 12;

void WriteClicks(OxaXMLInterface& xml, const SNodeEditData& sData)
{
    if (sData.m_vecClicks.empty())
        return;
    xml.AppendChild("Clicks");
    xml.WriteChildInt("NumClicks", static_cast<int>(sData.m_vecClicks.size()));
    xml.WriteChildBinary("Spots", sData.m_vecClicks.data(), sData.m_vecClicks.size() * sizeof(SClickPlacement));
    xml.GoToParent();
}

// The older layout is told by its length: exactly 12 bytes per stated click (a whole number of base64 groups,
// so the length is exact), which 28-byte records never give. No count goes beyond the records the data holds.
void ReadClicks(const OxaXMLInterface& xml, SNodeEditData& sData)
{
    const int nStated = xml.ReadChildInt("NumClicks", 0);
    const size_t nCount = nStated > 0 ? static_cast<size_t>(nStated) : 0;
    const size_t nBytes = DecodableBytes(xml, "Spots");
    std::vector<SClickPlacement>& vecClicks = sData.m_vecClicks;
    if (nCount > 0 && nBytes == nCount * c_nOldClickSize)
    {
        struct SOldClick
        {
                float fStart;
                float fAngle;
                int32_t nGroup;
        };
        static_assert(sizeof(SOldClick) == c_nOldClickSize, "the older click record");
        std::vector<SOldClick> vecOld(nCount);
        vecClicks.assign(nCount, SClickPlacement());
        if (!xml.ReadChildBinary("Spots", vecOld.data(), nBytes))
            return;
        for (size_t i = 0; i < nCount; ++i)
        {
            vecClicks[i].m_fStart = vecOld[i].fStart;
            vecClicks[i].m_fAngle = vecOld[i].fAngle;
            vecClicks[i].m_nGroup = vecOld[i].nGroup;
        }
        return;
    }
    vecClicks.assign(std::min(nCount, nBytes / sizeof(SClickPlacement)), SClickPlacement());
    if (!vecClicks.empty() &&
        !xml.ReadChildBinary("Spots", vecClicks.data(), vecClicks.size() * sizeof(SClickPlacement)))
        vecClicks.assign(vecClicks.size(), SClickPlacement());
    for (SClickPlacement& sClick : vecClicks)
        sClick.m_bOnSurface = reinterpret_cast<const unsigned char&>(sClick.m_bOnSurface) != 0;
}

} // namespace

void ClearPaintBuffer(SPaintBuffer& sMap)
{
    sMap.m_nWidth = 0;
    sMap.m_nHeight = 0;
    std::vector<float>().swap(sMap.m_vecData);
    std::vector<float>().swap(sMap.m_vecStroke);
    sMap.m_bWasClear = true;
}

void LoadPaintBuffer(OxaXMLInterface& xml, SPaintBuffer& sMap)
{
    const int nWidth = xml.ReadChildInt("m_nWidth", sMap.m_nWidth);
    const int nHeight = xml.ReadChildInt("m_nHeight", sMap.m_nHeight);
    const bool bWasClear = xml.ReadChildInt("m_bWasClear", sMap.m_bWasClear ? 1 : 0) != 0;
    const std::string strName = xml.GetElementName();
    // A handle names memory parked by the undo record being restored; any other handle, or a block of another
    // size, is never followed and leaves the map as it is.
    if (xml.GetCurrentElement().child("RamChunk") && !g_pSysApp->IsRestoringSnapshot())
    {
        // Files never hold the form: such a handle came from another session.
        g_pSysApp->Print("<warning>Paint map '%s' names memory of another session; it was cleared.\n", strName.c_str());
        ClearPaintBuffer(sMap);
        sMap.m_bWasClear = bWasClear;
        return;
    }
    if (xml.GetCurrentElement().child("RamChunk"))
    {
        uint64_t uiHandle = 0;
        const std::vector<unsigned char>* pBlock = nullptr;
        xml.GoToChild("RamChunk");
        if (DecodableBytes(xml, "pData") >= sizeof(uiHandle) && xml.ReadChildBinary("pData", &uiHandle, sizeof(uiHandle)))
            pBlock = g_pSysApp->FindUndoRamChunk(uiHandle);
        xml.GoToParent();
        const bool bSized = nWidth > 0 && nHeight > 0 && nWidth <= c_nMaxStoredPaintMapSize &&
                            nHeight <= c_nMaxStoredPaintMapSize;
        const size_t nBytes = bSized ? static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * sizeof(float) : 0;
        if (pBlock == nullptr || !bSized || pBlock->size() != nBytes)
        {
            g_pSysApp->Print("<warning>Paint map '%s' names memory that is not held for it; it was left as it is.\n",
                             strName.c_str());
            return;
        }
        sMap.m_vecData.resize(nBytes / sizeof(float));
        std::memcpy(sMap.m_vecData.data(), pBlock->data(), nBytes);
        sMap.m_nWidth = nWidth;
        sMap.m_nHeight = nHeight;
        sMap.m_bWasClear = bWasClear;
        return;
    }
    ClearPaintBuffer(sMap);
    sMap.m_bWasClear = bWasClear;
    if (nWidth <= 0 || nHeight <= 0)
        return;
    if (nWidth > c_nMaxStoredPaintMapSize || nHeight > c_nMaxStoredPaintMapSize)
    {
        g_pSysApp->Print("<warning>Paint map '%s' of %d x %d values is larger than %d x %d; it was cleared.\n",
                         strName.c_str(), nWidth, nHeight, c_nMaxStoredPaintMapSize, c_nMaxStoredPaintMapSize);
        return;
    }
    const uint64_t uiValues = static_cast<uint64_t>(nWidth) * static_cast<uint64_t>(nHeight);
    const uint64_t uiBytes = uiValues * sizeof(float);
    // Data shorter than the size leaves the map without data; nothing is allocated beyond what the file holds.
    if (DecodableBytes(xml, "m_pData") < uiBytes)
        return;
    sMap.m_vecData.assign(static_cast<size_t>(uiValues), 0.0f);
    if (!xml.ReadChildBinary("m_pData", sMap.m_vecData.data(), static_cast<size_t>(uiBytes)))
    {
        ClearPaintBuffer(sMap);
        sMap.m_bWasClear = bWasClear;
        return;
    }
    sMap.m_nWidth = nWidth;
    sMap.m_nHeight = nHeight;
}

void WriteFreeHandRecord(OxaXMLInterface& xml, SNodeEditData& sData, bool bUndoSnapshot)
{
    xml.AppendChild("FreeHand");
    WriteBends(xml, sData);
    if (bUndoSnapshot)
        for (SNodeEditData::EPaintMap eMap : StrokePaintMaps())
        {
            const SPaintBuffer& sMap = sData.m_aPaintMaps[eMap];
            if (HasPaintData(sMap))
                SavePaintBufferRam(xml, sMap, c_aPaintMapNames[PaintMapFileIndex(eMap)].szName);
        }
    else
        for (const SPaintMapName& sName : c_aPaintMapNames)
        {
            const SPaintBuffer& sMap = sData.m_aPaintMaps[sName.eMap];
            if (!HasPaintData(sMap))
                continue;
            xml.AppendChild(sName.szName);
            xml.WriteChildInt("m_nWidth", sMap.m_nWidth);
            xml.WriteChildInt("m_nHeight", sMap.m_nHeight);
            xml.WriteChildInt("m_bWasClear", sMap.m_bWasClear ? 1 : 0);
            xml.WriteChildBinary("m_pData", sMap.m_vecData.data(),
                                 static_cast<size_t>(sMap.m_nWidth) * static_cast<size_t>(sMap.m_nHeight) *
                                     sizeof(float));
            xml.GoToParent();
        }

    auto& vecTable = sData.m_vecVertexEditors;
    if (!vecTable.empty())
    {
        xml.AppendChild("VertexEdits");
        xml.WriteChildInt("NumSkins", static_cast<int>(vecTable.size()));
        xml.WriteChildInt("NumLods", static_cast<int>(vecTable.front().size()));
        xml.AppendChild("Editors");
        for (size_t nSkin = 0; nSkin < vecTable.size(); ++nSkin)
            for (size_t nLod = 0; nLod < vecTable[nSkin].size(); ++nLod)
                if (CVertexEditor* pEditor = vecTable[nSkin][nLod].get(); pEditor != nullptr && pEditor->m_bEdited)
                    WriteVertexEditor(xml, *pEditor, static_cast<int>(nSkin), static_cast<int>(nLod));
        xml.GoToParent();
        xml.GoToParent();
    }
    WriteClicks(xml, sData);

    if (sData.nTrimStyle != 5)
    {
        xml.AppendChild("Trim");
        xml.WriteChildFloat("trim_m_fDistanceAlongSampledSpine", sData.m_fDistanceAlongSampledSpine);
        xml.WriteChildFloat("trim_m_fLengthScale", sData.m_fLengthScale);
        xml.WriteChildInt("trim_style", sData.nTrimStyle);
        xml.GoToParent();
    }
    xml.GoToParent();
}

void ReadFreeHandRecord(OxaXMLInterface& xml, SNodeEditData& sData, bool bRestoringIntoRecord)
{
    // The bends are the element's, in a file and in a snapshot alike: a snapshot holds every bend the node had
    // when it was taken (none without "Bends"), so adding them to the present ones would repeat them.
    sData.m_vecBends.clear();
    sData.m_nCurrentBendIndex = 0;
    if (xml.GoToChild("Bends"))
    {
        ReadBends(xml, sData);
        xml.GoToParent();
    }
    for (const SPaintMapName& sName : c_aPaintMapNames)
    {
        SPaintBuffer& sMap = sData.m_aPaintMaps[sName.eMap];
        const bool bPresent = xml.GoToChild(sName.szName);
        if (bPresent)
        {
            LoadPaintBuffer(xml, sMap);
            xml.GoToParent();
        }
        else if (!bRestoringIntoRecord)
            ClearPaintBuffer(sMap);
        if (!bRestoringIntoRecord)
            continue;
        // A restored snapshot finishes what it brought back: a height map it lacks was clear before the stroke,
        // and a colour map it holds as clear is emptied.
        const bool bHeightMap =
            sName.eMap == SNodeEditData::ePaintDisplacement || sName.eMap == SNodeEditData::ePaintVertices;
        if (sMap.m_bWasClear && (bHeightMap ? !bPresent : bPresent))
            ClearPaintBuffer(sMap);
    }
    if (xml.GoToChild("VertexEdits"))
    {
        ReadVertexEdits(xml, sData);
        xml.GoToParent();
    }
    if (xml.GoToChild("Clicks"))
    {
        ReadClicks(xml, sData);
        xml.GoToParent();
    }
    else
        sData.m_vecClicks.clear();
    if (xml.GoToChild("Trim"))
    {
        sData.m_fDistanceAlongSampledSpine =
            xml.ReadChildFloat("trim_m_fDistanceAlongSampledSpine", sData.m_fDistanceAlongSampledSpine);
        sData.m_fLengthScale = xml.ReadChildFloat("trim_m_fLengthScale", sData.m_fLengthScale);
        sData.nTrimStyle = xml.ReadChildInt("trim_style", sData.nTrimStyle);
        xml.GoToParent();
    }
    else if (bRestoringIntoRecord)
    {
        // Only untrimmed nodes are written without a trim, so a snapshot without one was taken before the
        // trim (a model file without one keeps the trim the node has).
        sData.m_fDistanceAlongSampledSpine = -1.0f;
        sData.m_fLengthScale = 1.0f;
        sData.fPendingTrim = -1.0f;
        sData.nTrimStyle = 5;
    }
}
