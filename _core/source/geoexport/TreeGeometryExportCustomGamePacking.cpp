// The vertex packer of the runtime-SDK exporter: loading a descriptor and its program, and packing a level's
// batches through the program.
#include "geoexport/ExportFileNames.h"
#include "geoexport/GameEngineBatchPacking.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/TreeGeometryExportCustomGame.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "scripts/LuaSandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstring>
#include <lua.hpp>
#include <pugixml.hpp>
#include <strings.h>

namespace
{
// The instructions one process_vertex call (or the program's chunk) may run.
constexpr uint64_t c_nVertexPackerBudget = 10000000;

bool IsTrueText(const char* szText)
{
    return strcasecmp(szText, "true") == 0;
}

// The descriptor's streams; false when one cannot be packed: a stream without attributes (its stride
// divides) or more attributes than the program can address.
bool ReadPackerStreams(const pugi::xml_node& root, std::vector<SVertexPackerStream>& vecStreams)
{
    vecStreams.clear();
    int32_t nIndex = 0;
    for (const pugi::xml_node& stream : root.children())
    {
        if (stream.type() != pugi::node_element || std::strcmp(stream.name(), "Stream") != 0)
            continue;
        SVertexPackerStream& sStream = vecStreams.emplace_back();
        sStream.m_strName = stream.attribute("Name").value();
        for (const pugi::xml_node& attribute : stream.children())
        {
            if (attribute.type() != pugi::node_element || std::strcmp(attribute.name(), "Attribute") != 0)
                continue;
            SVertexPackerAttribute& sAttribute = sStream.m_vecAttributes.emplace_back();
            const pugi::xml_attribute count = attribute.attribute("Count");
            sAttribute.m_nCount = ParseVertexAttributeCount(count.value(), bool(count));
            sAttribute.m_bNormalize = IsTrueText(attribute.attribute("Normalize").value());
            sAttribute.m_strDescription = attribute.attribute("Description").value();
            sAttribute.m_eType = ParseVertexAttributeType(attribute.attribute("Type").value());
            sAttribute.m_nIndex = nIndex++;
            sStream.m_nStride += sAttribute.m_nCount * GetVertexAttributeSize(sAttribute.m_eType);
        }
        if (sStream.m_vecAttributes.empty())
            return false;
    }
    return nIndex <= c_nVertexPackerAttributeSlots;
}

} // namespace

void CTreeGeometryCustomGameExporter::CloseVertexPacker()
{
    m_pSandbox.reset();
    m_pLuaState = nullptr;
}

bool CTreeGeometryCustomGameExporter::LoadVertexPacker(bool bBillboard)
{
    if (m_pGeometry == nullptr)
        return false;
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    const std::string& strName = bBillboard ? sSettings.SDKBillboardVertexPacking : sSettings.SDKVertexPacking;
    auto reportLoadFailure = [&strName]
    {
        if (!g_pSysApp->IsStateFlagSet())
            g_pSysApp->Print("Could not load vertex packer \"%s\"\n", strName.c_str());
        return false;
    };
    if (!IsPlainFileName(strName))
        return reportLoadFailure();
    const std::string strFolder = g_pSysApp->GetVertexPackingDir();
    OxaMasterXMLInterface xml;
    if (!xml.LoadFile(strFolder + strName + ".xml") || !xml.IsUsable())
        return reportLoadFailure();
    pugi::xml_node root;
    for (const pugi::xml_node& node : xml.GetCurrentElement().root().children())
        if (node.type() == pugi::node_element)
        {
            root = node;
            break;
        }
    if (std::strcmp(root.name(), "GrovanithVertexPacker") != 0)
        return reportLoadFailure();
    std::vector<SVertexPackerStream> vecStreams;
    if (!ReadPackerStreams(root, vecStreams))
        return reportLoadFailure();

    // The descriptor is in: its records replace the packer's.
    std::string& strRecordName = bBillboard ? m_treeWriter.m_strBillboardPackerName : m_treeWriter.m_strVertexPackerName;
    std::string& strRecordText =
        bBillboard ? m_treeWriter.m_strBillboardPackerDescriptor : m_treeWriter.m_strVertexPackerDescriptor;
    auto& vecAttributes = bBillboard ? m_treeWriter.m_vecBillboardAttributes : m_treeWriter.m_vecVertexAttributes;
    strRecordName = StripLeadingUnderscores(strName);
    strRecordText = xml.SaveToString();
    m_bForce32bitIndices = IsTrueText(root.attribute("Force32bitIndices").value());
    m_vecPackerStreams = std::move(vecStreams);
    for (size_t nStream = 0; nStream < m_vecPackerStreams.size(); ++nStream)
        for (const SVertexPackerAttribute& sAttribute : m_vecPackerStreams[nStream].m_vecAttributes)
        {
            GrovanithDataBuffer::GrovanithSDK::CVertexAttributeWriter& cWriter = vecAttributes.emplace_back();
            cWriter.m_eType = uint32_t(sAttribute.m_eType);
            cWriter.m_nCount = uint32_t(sAttribute.m_nCount);
            cWriter.m_bNormalize = sAttribute.m_bNormalize;
            cWriter.m_nStream = uint32_t(nStream);
            cWriter.m_strStreamName = m_vecPackerStreams[nStream].m_strName;
            cWriter.m_strDescription = sAttribute.m_strDescription;
        }

    m_bLuaError = false;
    m_strLuaError.clear();
    const std::string strProgram = root.attribute("Program").value();
    auto reportProgramFailure = [&strProgram]
    {
        g_pSysApp->Print("Could not open lua file \"%s\"\n", strProgram.c_str());
        return false;
    };
    if (!IsPlainFileName(strProgram))
        return reportProgramFailure();
    // A link may not lead the program out of the folder.
    const QString strCanonicalFolder = QFileInfo(QString::fromStdString(strFolder)).canonicalFilePath();
    const QString strCanonicalProgram = QFileInfo(QString::fromStdString(strFolder + strProgram)).canonicalFilePath();
    if (strCanonicalFolder.isEmpty() || strCanonicalProgram.isEmpty() ||
        !strCanonicalProgram.startsWith(strCanonicalFolder + "/"))
        return reportProgramFailure();
    QFile file(strCanonicalProgram);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return reportProgramFailure();
    // Decoded and encoded again: bytes that are no UTF-8 become U+FFFD.
    const std::string strText = QString::fromUtf8(file.readAll()).toStdString();

    CloseVertexPacker();
    m_pSandbox = std::make_unique<CLuaSandbox>(&m_sPackerState);
    m_pLuaState = m_pSandbox->GetState();
    m_pSandbox->SetInstructionBudget(c_nVertexPackerBudget);
    m_pSandbox->SetPoll([this] { return m_cCancel.Poll(); });
    if (!m_pSandbox->RunText(BuildVertexPackerChunk(strText), strProgram, m_strLuaError))
    {
        m_bLuaError = true;
        return false;
    }
    RegisterVertexPackerCallbacks(m_pLuaState);
    return true;
}

void CTreeGeometryCustomGameExporter::PackBatchVertices(const STreeGeometryBatch& batch,
                                                        GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo,
                                                        GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData)
{
    if (!batch.Vertices.empty() && !m_vecPackerStreams.empty() && m_pSandbox != nullptr &&
        cData.m_vecStreamData.size() >= m_vecPackerStreams.size())
    {
        const float(&afMatrix)[3][3] = m_pGeometry->AxisMatrix;
        const uint32_t uiStride0 = uint32_t(m_vecPackerStreams[0].m_nStride);
        const uint32_t uiBase = uint32_t(cData.m_vecStreamData[0].m_vecVertexData.size()) / uiStride0;
        const size_t nCount = batch.Vertices.size();
        for (size_t s = 0; s < m_vecPackerStreams.size(); ++s)
            cData.m_vecStreamData[s].m_vecVertexData.resize((size_t(uiBase) + nCount) * size_t(m_vecPackerStreams[s].m_nStride));
        const float afExtents[6] = {m_boxTreeExtents.m_vecMin.x, m_boxTreeExtents.m_vecMin.y, m_boxTreeExtents.m_vecMin.z,
                                    m_boxTreeExtents.m_vecMax.x, m_boxTreeExtents.m_vecMax.y, m_boxTreeExtents.m_vecMax.z};
        lua_State* pState = m_pLuaState;
        CVertexPackerInputs inputs(pState);
        for (size_t l = 0; l < nCount; ++l)
        {
            const STreeGeometryVertex& v = batch.Vertices[l];
            m_sPackerState.ResetValues();
            m_sPackerState.g_vecVertexBatchChoices.emplace_back();
            // The function and its 25 arguments; a table needs one more slot while it is filled.
            if (!m_pSandbox->CheckStack(28))
            {
                m_bLuaError = true;
                m_strLuaError = "stack overflow";
                return;
            }
            lua_getglobal(pState, "process_vertex");
            inputs.Push(afMatrix, v, uint32_t(batch.TypeCode), afExtents);
            if (!m_pSandbox->Call(25, 0, m_strLuaError))
            {
                m_bLuaError = true;
                return;
            }
            for (size_t s = 0; s < m_vecPackerStreams.size(); ++s)
            {
                const SVertexPackerStream& sStream = m_vecPackerStreams[s];
                uint8_t* pOut = cData.m_vecStreamData[s].m_vecVertexData.data() +
                                (size_t(uiBase) + l) * size_t(sStream.m_nStride);
                for (const SVertexPackerAttribute& sAttribute : sStream.m_vecAttributes)
                    for (int c = 0; c < sAttribute.m_nCount; ++c)
                    {
                        WriteVertexAttributeComponent(m_sPackerState.g_aAttributeValues[sAttribute.m_nIndex][c],
                                                      sAttribute.m_eType, pOut);
                        pOut += GetVertexAttributeSize(sAttribute.m_eType);
                    }
            }
        }

        cData.m_uiIndexSize = 4;
        size_t nTriangles = 0;
        for (const auto& [nId, vecTriangles] : batch.TrianglesByMaterial)
            nTriangles += vecTriangles.size();
        std::vector<std::pair<uint32_t, const std::vector<STreeGeometryTriangle>*>> vecGroups;
        for (const auto& [nId, vecTriangles] : batch.TrianglesByMaterial)
            vecGroups.emplace_back(uint32_t(nId), &vecTriangles);
        std::sort(vecGroups.begin(), vecGroups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        size_t nByte = cData.m_vecIndexData.size();
        cData.m_vecIndexData.resize(nByte + 12 * nTriangles);
        uint32_t uiFirst = uint32_t(nByte / 4);
        for (const auto& [uiId, pTriangles] : vecGroups)
        {
            GrovanithDataBuffer::GrovanithSDK::SDrawRecord& sRecord = cInfo.m_vecDrawRecords.emplace_back();
            const auto itIndex = m_mapMaterialIndex.find(uiId);
            sRecord.m_uiMaterialIndex = itIndex != m_mapMaterialIndex.end() ? itIndex->second : 0u;
            sRecord.m_uiBatchType = uint32_t(batch.TypeCode);
            sRecord.m_uiFirstIndex = uiFirst;
            sRecord.m_uiIndexCount = uint32_t(3 * pTriangles->size());
            for (const STreeGeometryTriangle& aTriangle : *pTriangles)
                for (uint32_t uiCorner : aTriangle)
                {
                    const uint32_t uiIndex = uiCorner + uiBase;
                    std::memcpy(cData.m_vecIndexData.data() + nByte, &uiIndex, 4);
                    nByte += 4;
                }
            uiFirst += sRecord.m_uiIndexCount;
        }
    }
    for (const auto& pChild : batch.Children)
    {
        if (m_cCancel.Poll())
            return;
        if (pChild != nullptr)
            PackBatchVertices(*pChild, cInfo, cData);
    }
}
