#pragma once
// CRawXmlDocument: one raw XML document (root "GrovanithRaw") being written, the work the plain and the game
// raw exporters share: the document frame, the "Object" list with its points, vertices, faces, leaf references
// and spines, the "Meshes", "Bones" and "Wind" sections. Numbers are written in the "C" conventions whatever the
// locale; texts are escaped. A cancel seen anywhere is remembered: the exporter then discards the document.
#include "geoexport/ExportValueList.h"
#include "geoexport/GameExportFlow.h"
#include "oxacommon/OxaXMLFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class CTreeGeometry;
struct OxaBox;
struct STreeGeometryBatch;
struct SWindConfig;

class CRawXmlDocument
{
    public:
        // bReportProgress: each object reports "Exporting geometry" (the plain document).
        CRawXmlDocument(CTreeGeometry& geometry, bool bReportProgress);

        // Opens the document with the byte-order mark, the declaration and the tools comment; false when the
        // file cannot be made.
        bool Open(const std::string& strFilename);
        // The root element with its version, the root node's user data and, when given, the Source path.
        void BeginRoot(const std::string* pSource);
        // Ends every element and writes the file; false when it could not be written.
        bool Finish() { return m_writer.Close(); }
        // Drops the document; an older file at the target keeps its bytes.
        void Discard() { m_writer.Discard(); }

        // Polls the application once (a cancel is remembered) and answers whether the export was cancelled. A piece
        // only counts its polls, for its document to make them in order.
        bool PollCancel()
        {
            if (m_pDocument != nullptr)
            {
                ++m_nPiecePolls;
                return false;
            }
            return m_cancel.Poll();
        }
        bool IsCancelled() const { return m_cancel.IsCancelled(); }
        CGameExportCancel& Cancel() { return m_cancel; }

        // One "Object" for the batch, then one for each child, depth first; parents named by ParentID.
        void WriteRawObject(const STreeGeometryBatch& batch, const STreeGeometryBatch* pParent, bool bExtended,
                            bool bBones);
        // "Objects" with Count and the box's corners in export space (each corner by itself); the element stays
        // open for the objects. fLodNear and fLodFar are written when pLod is given (game document).
        void BeginObjects(const OxaBox& box, const std::pair<float, float>* pLod);
        // The "Meshes" section of the leaf-reference meshes (none when no item references a mesh); numbers the
        // pairs (mesh, material) the leaf references then name.
        void WriteRawMeshes();
        void WriteRawBones();
        // The "Wind" element of the game document from the wind set-up.
        void WriteRawWind(const SWindConfig& sWind);

        OxaXMLFileWriter& Writer() { return m_writer; }

        // Writes a list element of nCount values fnValue(i).
        template <class FValue>
        void WriteRealList(const char* szName, size_t nCount, FValue fnValue)
        {
            m_list.Clear();
            for (size_t i = 0; i < nCount; ++i)
                m_list.AddReal(double(fnValue(i)));
            WriteList(szName);
        }
        template <class FValue>
        void WriteIntList(const char* szName, size_t nCount, FValue fnValue)
        {
            m_list.Clear();
            for (size_t i = 0; i < nCount; ++i)
                m_list.AddInt(int64_t(fnValue(i)));
            WriteList(szName);
        }

    private:
        // Makes this an empty piece of the document: its objects go into memory, at the document's depth.
        bool BeginPiece(const CRawXmlDocument& document);
        // One "Object" element, without its children.
        void WriteObjectElement(const STreeGeometryBatch& batch, const STreeGeometryBatch* pParent, bool bExtended,
                                bool bBones);
        int32_t MeshNumber(int32_t nMeshId, int32_t nMaterialId) const;
        void WriteList(const char* szName);
        // Attributes of three reals: szPrefix + "X", "Y", "Z".
        void AddVectorAttributes(const char* szPrefix, const float (&afValue)[3]);
        void WriteObjectGeometry(const STreeGeometryBatch& batch, bool bExtended, bool bBones);
        void WriteVertexWindLists(const STreeGeometryBatch& batch);
        void WriteLeafReferences(const STreeGeometryBatch& batch, bool bBones);
        void WriteCurve(const char* szName, const float* pValues, size_t nCount, float fScale);

        CTreeGeometry& m_geometry;
        OxaXMLFileWriter m_writer;
        CExportValueList m_list;
        // (mesh asset ID, material ID) -> the number the "Meshes" section gave the pair.
        std::map<std::pair<int32_t, int32_t>, int32_t> m_mapMeshNumbers;
        bool m_bReportProgress;
        uint32_t m_uiObjectCounter = 0;
        CGameExportCancel m_cancel;
        // Of a piece: the document it is written for, and the polls it owes.
        const CRawXmlDocument* m_pDocument = nullptr;
        size_t m_nPiecePolls = 0;
};
