/*
 * Turns an FbxScene into a binary FBX file. Initialize takes the file name and checks its folder,
 * SetFileExportVersion picks the format version, and Export does the work: it settles the file's
 * time and id, opens a CFbxBinaryWriter, runs CSceneEncoder over the scene and closes the file
 * with the same id. The encoder first walks the node tree to gather flat lists, counts per object
 * type and connections, then streams the sections from them, so the walk has to come before any
 * section. A fixed identity shared by the whole process can replace the clock, which makes the
 * output repeatable.
 */
#include "fbx/FbxExporter.h"
#include "fbx/FbxBinaryWriter.h"
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxTime.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <omp.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace FbxExporterDetail
{
// Guards g_FixedIdentity, which SetFixedIdentityForTests writes and Export reads, possibly on
// different threads.
std::mutex g_IdentityMutex;
// Empty means that Export takes the time from the clock and derives the file id from it.
std::optional<FbxExporter::SFileIdentity> g_FixedIdentity;

// Gives the mapping mode as the text stored in MappingInformationType. These are words of the file
// format, "ByVertice" included, so their spelling must stay as it is.
const char* MappingName(FbxLayerElement::EMappingMode eMode)
{
    switch (eMode)
    {
        case FbxLayerElement::eByControlPoint: return "ByVertice";
        case FbxLayerElement::eByPolygonVertex: return "ByPolygonVertex";
        case FbxLayerElement::eByPolygon: return "ByPolygon";
        case FbxLayerElement::eByEdge: return "ByEdge";
        case FbxLayerElement::eAllSame: return "AllSame";
        // Modes without a case of their own end up here, so the record still gets a valid text.
        default: return "NoMappingInformation";
    }
}

// Gives the reference mode as the text stored in ReferenceInformationType; a mode other than the
// two index modes is written as "Direct".
const char* ReferenceName(FbxLayerElement::EReferenceMode eMode)
{
    switch (eMode)
    {
        case FbxLayerElement::eIndex: return "Index";
        case FbxLayerElement::eIndexToDirect: return "IndexToDirect";
        default: return "Direct";
    }
}

std::string ObjectName(const FbxObject* pObject, const char* szClass)
{
    // The binary format joins name and class with a zero byte and a one byte. The explicit length
    // 2 is needed because a C string would end at the zero. "Cube" with class "Model" gives 4 + 2
    // + 5 = 11 bytes. The class is appended separately, so a first letter such as the D of
    // "Deformer" can't be read as part of the \x01 escape.
    return std::string(pObject->GetName()) + std::string("\0\x01", 2) + szClass;
}

// Writes one scene: collects the objects in a fixed order, then streams the sections.
class CSceneEncoder
{
    public:
        // Keeps references only: the writer and the scene have to outlive the encoder.
        // Construction gathers nothing, which lets WriteAttributes create short-lived encoders
        // cheaply.
        CSceneEncoder(CFbxBinaryWriter& writer, FbxScene& scene, uint32_t uiVersion) : m_W(writer), m_Scene(scene), m_uiVersion(uiVersion) {}

        // Writes the whole file body once. The lists, counts and connections are members that only
        // grow, so a second call on the same encoder would write the objects twice.
        void Write(const FbxExporter::SFileIdentity& identity)
        {
            // Has to come first: WriteDefinitions needs the final counts, and WriteObjects and
            // WriteConnections need the lists. The root itself is not collected, only what lies
            // below it.
            Collect(m_Scene.GetRootNode());
            // Poses hang on the scene and not on the node tree, so Collect doesn't meet them. The
            // test for empty poses must match the one in WriteObjects, or the count in Definitions
            // would differ from the records written.
            for (const SFbxBindPose& pose : m_Scene.BindPoses())
                if (!pose.aNodes.empty())
                    ++m_mapCounts["Pose"];
            WriteHeaderExtension(identity);
            // These 16 bytes are the same ones Export hands to Finish, so the head and the end of
            // the file are made from one id.
            m_W.BeginNode("FileId");
            m_W.AddRaw(identity.aFileId.data(), 16);
            m_W.EndNode();
            m_W.BeginNode("CreationTime");
            m_W.AddString(TimeText(identity));
            m_W.EndNode();
            m_W.BeginNode("Creator");
            m_W.AddString(CREATOR);
            m_W.EndNode();
            WriteGlobalSettings();
            WriteDocuments();
            m_W.BeginNode("References");
            m_W.EndNode();
            WriteDefinitions();
            WriteObjects();
            WriteConnections();
            m_W.BeginNode("Takes");
            Single("Current", std::string());
            m_W.EndNode();
        }

    private:
        static constexpr const char* CREATOR = "Grovanith Modeler FBX writer";

        // The root node is known in the file as 0, the number WriteDocuments stores under
        // RootNode. Other objects use their unique id.
        int64_t Id(const FbxObject* pObject) const { return pObject == m_Scene.GetRootNode() ? 0 : pObject->GetUniqueID(); }
        // Records an object-to-object connection from the child or used object to its parent or
        // user. The empty property name is what marks it as "OO" when it is written.
        void OO(const FbxObject* pSource, const FbxObject* pDestination) { m_aConnections.push_back({Id(pSource), Id(pDestination), std::string()}); }

        // Walks the tree depth first, parents before their children, and recurses once per level.
        // An object reached by several nodes is listed once but connected to each of them. Two
        // nodes below the root sharing one mesh give two Model entries, one Geometry entry and
        // four connections: two from node to root and two from mesh to node.
        void Collect(FbxNode* pNode)
        {
            for (int n = 0; n < pNode->GetChildCount(); ++n)
            {
                FbxNode* pChild = pNode->GetChild(n);
                m_aNodes.push_back(pChild);
                ++m_mapCounts["Model"];
                OO(pChild, pNode);
                if (FbxNodeAttribute* pAttribute = pChild->GetNodeAttribute())
                {
                    // insert().second is true only at the first meeting, so a shared attribute is
                    // listed, counted and searched for deformers once. The connection below stands
                    // outside this test because each node needs its own.
                    if (m_setSeen.insert(pAttribute).second)
                    {
                        m_aAttributes.push_back(pAttribute);
                        // The key is the record type under which Definitions will announce the
                        // object, so it has to agree with the record that WriteAttribute writes
                        // for it.
                        ++m_mapCounts[dynamic_cast<FbxGeometry*>(pAttribute) ? "Geometry" : "NodeAttribute"];
                        if (auto* pGeometry = dynamic_cast<FbxGeometry*>(pAttribute))
                            CollectDeformers(pGeometry);
                    }
                    OO(pAttribute, pChild);
                }
                // Each material slot of the node adds a connection, in slot order and even if the
                // material repeats. Polygon material indices count along the materials connected
                // to the model, so this order must be kept.
                for (int m = 0; m < pChild->GetMaterialCount(); ++m)
                {
                    FbxSurfaceMaterial* pMaterial = pChild->GetMaterial(m);
                    if (m_setSeen.insert(pMaterial).second)
                    {
                        m_aMaterials.push_back(pMaterial);
                        ++m_mapCounts["Material"];
                        // Texture connections belong to the material and not to the node, so they
                        // are made only when the material is first met; otherwise each further
                        // node using it would repeat them. Sources that are not file textures are
                        // passed over.
                        for (const SFbxPropertySlot& slot : pMaterial->GetPropertySlots())
                            for (FbxObject* pSource : slot.aSources)
                                if (auto* pTexture = dynamic_cast<FbxFileTexture*>(pSource))
                                {
                                    if (m_setSeen.insert(pTexture).second)
                                    {
                                        m_aTextures.push_back(pTexture);
                                        ++m_mapCounts["Texture"];
                                    }
                                    // Connects the texture to the named property of the material.
                                    // It stands outside the seen test, so one texture feeding two
                                    // properties is written once and connected twice.
                                    m_aConnections.push_back({Id(pTexture), Id(pMaterial), slot.strName});
                                }
                    }
                    OO(pMaterial, pChild);
                }
                Collect(pChild);
            }
        }

        // Gathers the skins and vertex cache deformers of a geometry along with the clusters and
        // caches they use. Collect calls it once per geometry, at the first meeting.
        void CollectDeformers(FbxGeometry* pGeometry)
        {
            for (int n = 0; n < pGeometry->GetDeformerCount(); ++n)
            {
                FbxDeformer* pDeformer = pGeometry->GetDeformer(n);
                if (m_setSeen.insert(pDeformer).second)
                {
                    m_aDeformers.push_back(pDeformer);
                    ++m_mapCounts["Deformer"];
                    // Clusters are written as Deformer records too, so they add to the same count:
                    // a skin with 20 clusters adds 21 to "Deformer".
                    if (auto* pSkin = dynamic_cast<FbxSkin*>(pDeformer))
                        for (int c = 0; c < pSkin->GetClusterCount(); ++c)
                        {
                            FbxCluster* pCluster = pSkin->GetCluster(c);
                            m_aClusters.push_back(pCluster);
                            ++m_mapCounts["Deformer"];
                            OO(pCluster, pSkin);
                            // A cluster's link is a node that the walk may not have reached yet.
                            // The cluster is only noted here, and WriteConnections adds the link
                            // connection after all the others.
                            if (pCluster->GetLink())
                                m_aLinks.push_back(pCluster);
                        }
                    if (auto* pCacheDeformer = dynamic_cast<FbxVertexCacheDeformer*>(pDeformer))
                        if (FbxCache* pCache = pCacheDeformer->GetCache(); pCache && m_setSeen.insert(pCache).second)
                        {
                            m_aCaches.push_back(pCache);
                            ++m_mapCounts["Cache"];
                            OO(pCache, pCacheDeformer);
                        }
                }
                OO(pDeformer, pGeometry);
            }
        }

        // Helpers for records of one value.
        void Single(const char* szName, int32_t n) { m_W.BeginNode(szName); m_W.AddInt32(n); m_W.EndNode(); }
        // The overload fixes the type stored in the file: 50.0 goes out as a double and 50 as a
        // 32-bit integer. An unsigned or 64-bit argument would be ambiguous between the two, which
        // is why callers cast to int32_t.
        void Single(const char* szName, double d) { m_W.BeginNode(szName); m_W.AddDouble(d); m_W.EndNode(); }
        void Single(const char* szName, const std::string& str) { m_W.BeginNode(szName); m_W.AddString(str); m_W.EndNode(); }

        // Opens a property record and writes its four leading strings, but leaves the record open.
        // The caller adds the values and must then call EndNode, or everything that follows would
        // be nested inside the property.
        void P(const std::string& strName, const char* szType, const char* szLabel, const char* szFlags)
        {
            m_W.BeginNode("P");
            m_W.AddString(strName);
            m_W.AddString(szType);
            m_W.AddString(szLabel);
            m_W.AddString(szFlags);
        }
        // Writes a complete property with one 32-bit value; it also serves for "enum" and "bool"
        // properties, which are stored as integers.
        void PInt(const std::string& strName, const char* szType, const char* szLabel, int32_t n)
        {
            P(strName, szType, szLabel, "");
            m_W.AddInt32(n);
            m_W.EndNode();
        }
        void PDouble(const std::string& strName, const char* szType, const char* szLabel, double d)
        {
            P(strName, szType, szLabel, "");
            m_W.AddDouble(d);
            m_W.EndNode();
        }
        void PString(const std::string& strName, const char* szType, const char* szLabel, const std::string& str)
        {
            P(strName, szType, szLabel, "");
            m_W.AddString(str);
            m_W.EndNode();
        }

        // The properties of an object that were set (or are always written).
        void WriteProperties70(const FbxObject& object, const std::function<void()>& extra = {})
        {
            // The records made by extra come first, then the slots of the object. extra must write
            // whole property records, each one closed. Without an argument the std::function is
            // empty and tests false.
            m_W.BeginNode("Properties70");
            if (extra)
                extra();
            for (const SFbxPropertySlot& slot : object.GetPropertySlots())
            {
                // Unset slots are left out, so a reader falls back to its own default for them.
                if (!slot.bSet)
                    continue;
                P(slot.strName, slot.strType.c_str(), slot.strLabel.c_str(), slot.strFlags.c_str());
                switch (slot.eKind)
                {
                    // These three kinds share the integer member of the slot, which is narrowed to
                    // the 32 bits the record holds.
                    case EFbxValueKind::Bool:
                    case EFbxValueKind::Int:
                    case EFbxValueKind::Enum: m_W.AddInt32(int32_t(slot.n)); break;
                    case EFbxValueKind::Double: m_W.AddDouble(slot.ad[0]); break;
                    // Writes the elements of slot.ad as separate doubles, where the Double kind
                    // above takes only the first.
                    case EFbxValueKind::Double3:
                    case EFbxValueKind::Color:
                        for (double d : slot.ad)
                            m_W.AddDouble(d);
                        break;
                    case EFbxValueKind::String: m_W.AddString(slot.str); break;
                    // Times are tick counts and stay at 64 bits: one second is TICKS_PER_SECOND
                    // ticks, so a 32-bit value would soon overflow.
                    case EFbxValueKind::Time: m_W.AddInt64(slot.n); break;
                }
                m_W.EndNode();
            }
            m_W.EndNode();
        }

        static std::string TimeText(const FbxExporter::SFileIdentity& id)
        {
            char sz[64];
            // Fields are padded with zeros to a fixed width, and a colon also separates the
            // milliseconds: hour 7 becomes "07" and millisecond 9 becomes "009". The size argument
            // keeps longer values from running past the buffer.
            std::snprintf(sz, sizeof(sz), "%04d-%02d-%02d %02d:%02d:%02d:%03d", id.nYear, id.nMonth, id.nDay, id.nHour, id.nMinute,
                          id.nSecond, id.nMillisecond);
            return sz;
        }

        // Writes the version, the creation time and the document info. The time comes from the
        // same identity as the CreationTime record, so the two agree.
        void WriteHeaderExtension(const FbxExporter::SFileIdentity& id)
        {
            m_W.BeginNode("FBXHeaderExtension");
            Single("FBXHeaderVersion", int32_t(1003));
            // The same number the writer was opened with; the cast settles which Single overload
            // is taken.
            Single("FBXVersion", int32_t(m_uiVersion));
            Single("EncryptionType", int32_t(0));
            m_W.BeginNode("CreationTimeStamp");
            Single("Version", int32_t(1000));
            Single("Year", int32_t(id.nYear));
            Single("Month", int32_t(id.nMonth));
            Single("Day", int32_t(id.nDay));
            Single("Hour", int32_t(id.nHour));
            Single("Minute", int32_t(id.nMinute));
            Single("Second", int32_t(id.nSecond));
            Single("Millisecond", int32_t(id.nMillisecond));
            m_W.EndNode();
            Single("Creator", std::string(CREATOR));
            m_W.BeginNode("SceneInfo");
            const FbxDocumentInfo* pInfo = m_Scene.GetDocumentInfo();
            // A scene may have no document info. The fallback name then has the form ObjectName
            // builds, with its length given because of the zero byte: 10 letters, 2 separators and
            // 9 letters make 21.
            m_W.AddString(pInfo ? ObjectName(pInfo, "SceneInfo") : std::string("GlobalInfo\0\x01SceneInfo", 21));
            m_W.AddString("UserData");
            Single("Type", std::string("UserData"));
            Single("Version", int32_t(100));
            m_W.BeginNode("MetaData");
            Single("Version", int32_t(100));
            Single("Title", std::string());
            Single("Subject", std::string());
            Single("Author", std::string());
            Single("Keywords", pInfo ? pInfo->GetKeywords() : std::string());
            Single("Revision", std::string());
            Single("Comment", pInfo ? pInfo->GetComment() : std::string());
            m_W.EndNode();
            // The properties need a document info to read from; without one the SceneInfo record
            // simply ends after its MetaData.
            if (pInfo)
                WriteProperties70(*pInfo);
            m_W.EndNode();
            m_W.EndNode();
        }

        // Writes the axes, unit and time settings directly with the P helpers, not through
        // WriteProperties70, so a new setting has to be added here by hand.
        void WriteGlobalSettings()
        {
            const FbxGlobalSettings& settings = m_Scene.GetGlobalSettings();
            const FbxAxisSystem& axes = settings.GetAxisSystem();
            const FbxAxisSystem& original = settings.GetOriginalAxisSystem();
            m_W.BeginNode("GlobalSettings");
            Single("Version", int32_t(1000));
            m_W.BeginNode("Properties70");
            PInt("UpAxis", "int", "Integer", axes.GetUpAxis());
            PInt("UpAxisSign", "int", "Integer", axes.GetUpSign());
            PInt("FrontAxis", "int", "Integer", axes.GetFrontAxis());
            PInt("FrontAxisSign", "int", "Integer", axes.GetFrontSign());
            PInt("CoordAxis", "int", "Integer", axes.GetCoordAxis());
            PInt("CoordAxisSign", "int", "Integer", axes.GetCoordSign());
            PInt("OriginalUpAxis", "int", "Integer", original.GetUpAxis());
            PInt("OriginalUpAxisSign", "int", "Integer", original.GetUpSign());
            PDouble("UnitScaleFactor", "double", "Number", settings.GetSystemUnit().GetScaleFactor());
            PDouble("OriginalUnitScaleFactor", "double", "Number", settings.GetSystemUnit().GetScaleFactor());
            // P leaves the record open so that three values can go into it; the EndNode after the
            // loop closes it.
            P("AmbientColor", "ColorRGB", "Color", "");
            for (int n = 0; n < 3; ++n)
                m_W.AddDouble(0.0);
            m_W.EndNode();
            PString("DefaultCamera", "KString", "", "Producer Perspective");
            // The time mode is read from FbxTime and not from the scene, so it is a global setting
            // that holds for whichever scene is exported.
            const FbxTime::EMode eMode = FbxTime::GetGlobalTimeMode();
            PInt("TimeMode", "enum", "", int32_t(eMode));
            PInt("TimeProtocol", "enum", "", 2);
            PInt("SnapOnFrameMode", "enum", "", 0);
            P("TimeSpanStart", "KTime", "Time", "");
            m_W.AddInt64(0);
            m_W.EndNode();
            P("TimeSpanStop", "KTime", "Time", "");
            // The time span runs from 0 to exactly one second, expressed in ticks.
            m_W.AddInt64(FbxTime::TICKS_PER_SECOND);
            m_W.EndNode();
            // The rate counts only in the custom mode; in the other modes the mode itself implies
            // it, and -1 is stored.
            PDouble("CustomFrameRate", "double", "Number", eMode == FbxTime::eCustom ? FbxTime::GetFrameRate(eMode) : -1.0);
            PInt("CurrentTimeMarker", "int", "Integer", -1);
            m_W.EndNode();
            m_W.EndNode();
        }

        // Declares a single document, the scene, with its own unique id.
        void WriteDocuments()
        {
            m_W.BeginNode("Documents");
            Single("Count", int32_t(1));
            m_W.BeginNode("Document");
            m_W.AddInt64(m_Scene.GetUniqueID());
            m_W.AddString(m_Scene.GetName());
            m_W.AddString("Scene");
            m_W.BeginNode("Properties70");
            P("SourceObject", "object", "", "");
            m_W.EndNode();
            PString("ActiveAnimStackName", "KString", "", "");
            m_W.EndNode();
            m_W.BeginNode("RootNode");
            // Has to equal what Id returns for the root node, since top-level models connect to
            // this number.
            m_W.AddInt64(0);
            m_W.EndNode();
            m_W.EndNode();
            m_W.EndNode();
        }

        // Announces how many objects of each type follow, taken from the counts made by Collect
        // and Write. Three models, two geometries and one material give a Count of 1 + 3 + 2 + 1 =
        // 7.
        void WriteDefinitions()
        {
            int32_t nTotal = 1; // GlobalSettings
            for (const auto& [strType, nCount] : m_mapCounts)
                nTotal += nCount;
            m_W.BeginNode("Definitions");
            Single("Version", int32_t(100));
            Single("Count", nTotal);
            auto type = [&](const char* szType, int32_t nCount) {
                m_W.BeginNode("ObjectType");
                m_W.AddString(szType);
                Single("Count", nCount);
                m_W.EndNode();
            };
            type("GlobalSettings", 1);
            // Lists the types in a fixed order instead of the alphabetical order of the map, and
            // leaves out those that don't occur. A new key in m_mapCounts must be added here too,
            // or it would raise the total without getting an ObjectType record.
            for (const char* szType : {"Model", "NodeAttribute", "Geometry", "Material", "Texture", "Deformer", "Cache", "Pose"})
                if (m_mapCounts.count(szType))
                    type(szType, m_mapCounts[szType]);
            m_W.EndNode();
        }

        // Chooses the subtype text of a Model record from the node's attribute. A node without
        // one, or with a type not listed, becomes a "Null".
        static const char* ModelType(const FbxNode* pNode)
        {
            const FbxNodeAttribute* pAttribute = pNode->GetNodeAttribute();
            if (!pAttribute)
                return "Null";
            switch (pAttribute->GetAttributeType())
            {
                case FbxNodeAttribute::eMesh: return "Mesh";
                case FbxNodeAttribute::eNurbsCurve: return "NurbsCurve";
                case FbxNodeAttribute::eLODGroup: return "LodGroup";
                case FbxNodeAttribute::eSkeleton:
                    // The cast relies on the attribute type just tested. WriteNodeAttribute makes
                    // the same choice, so a bone's Model and NodeAttribute records carry the same
                    // word.
                    return static_cast<const FbxSkeleton*>(pAttribute)->GetSkeletonType() == FbxSkeleton::eRoot ? "Root" : "LimbNode";
                default: return "Null";
            }
        }

        // Writes the collected objects type by type. The records refer to each other only by id
        // through the Connections section, so none is nested inside its parent.
        void WriteObjects()
        {
            m_W.BeginNode("Objects");
            WriteAttributes();
            for (const FbxNode* pNode : m_aNodes)
            {
                m_W.BeginNode("Model");
                m_W.AddInt64(Id(pNode));
                m_W.AddString(ObjectName(pNode, "Model"));
                m_W.AddString(ModelType(pNode));
                Single("Version", int32_t(232));
                // The lambda adds properties that don't depend on the slots. DefaultAttributeIndex
                // makes sense only if the node has an attribute to point to.
                WriteProperties70(*pNode, [&] {
                    if (pNode->GetNodeAttribute())
                        PInt("DefaultAttributeIndex", "int", "Integer", 0);
                    PInt("InheritType", "enum", "", 1);
                });
                m_W.BeginNode("Shading");
                // Stored as a flag: false for wire frame, true for every other shading mode.
                m_W.AddBool(pNode->GetShadingMode() != FbxNode::eWireFrame);
                m_W.EndNode();
                Single("Culling", std::string("CullingOff"));
                m_W.EndNode();
            }
            for (const FbxSurfaceMaterial* pMaterial : m_aMaterials)
            {
                m_W.BeginNode("Material");
                m_W.AddInt64(Id(pMaterial));
                m_W.AddString(ObjectName(pMaterial, "Material"));
                m_W.AddString("");
                Single("Version", int32_t(102));
                Single("ShadingModel", std::string(pMaterial->GetShadingModelName()));
                Single("MultiLayer", int32_t(0));
                // The shading model is stored twice, as a record of its own above and as a
                // property here; both come from the same getter and have to stay equal.
                WriteProperties70(*pMaterial, [&] { PString("ShadingModel", "KString", "", pMaterial->GetShadingModelName()); });
                m_W.EndNode();
            }
            for (const FbxFileTexture* pTexture : m_aTextures)
                WriteTexture(*pTexture);
            for (const FbxDeformer* pDeformer : m_aDeformers)
            {
                m_W.BeginNode("Deformer");
                m_W.AddInt64(Id(pDeformer));
                m_W.AddString(ObjectName(pDeformer, "Deformer"));
                // Tells a skin from the rest: whatever is not a skin is written as a vertex cache
                // deformer. The clusters of the skins follow in their own loop below.
                if (pDeformer->GetDeformerType() == FbxDeformer::eSkin)
                {
                    m_W.AddString("Skin");
                    Single("Version", int32_t(101));
                    // The spelling of this record name is part of the file format and must not be
                    // corrected.
                    Single("Link_DeformAcuracy", 50.0);
                }
                else
                {
                    m_W.AddString("VertexCacheDeformer");
                    Single("Version", int32_t(100));
                    WriteProperties70(*pDeformer);
                }
                m_W.EndNode();
            }
            for (const FbxCluster* pCluster : m_aClusters)
                WriteCluster(*pCluster);
            for (const FbxCache* pCache : m_aCaches)
            {
                m_W.BeginNode("Cache");
                m_W.AddInt64(Id(pCache));
                m_W.AddString(ObjectName(pCache, "Cache"));
                m_W.AddString("");
                Single("Version", int32_t(100));
                FbxString strRelative, strAbsolute;
                // Fills both strings, which the lambda below then writes as the relative and the
                // absolute path.
                pCache->GetCacheFileName(strRelative, strAbsolute);
                WriteProperties70(*pCache, [&] {
                    PString("CacheFile", "KString", "XRefUrl", strRelative);
                    PString("CacheFileAbsolutePath", "KString", "XRefUrl", strAbsolute);
                    PInt("CacheFileType", "enum", "", int32_t(pCache->GetCacheFileFormat()));
                });
                m_W.EndNode();
            }
            for (const SFbxBindPose& pose : m_Scene.BindPoses())
            {
                // Skips the same poses that Write left out of the count.
                if (pose.aNodes.empty())
                    continue;
                m_W.BeginNode("Pose");
                m_W.AddInt64(pose.nId);
                // The length 6 covers the two separator bytes and the four letters of "Pose";
                // without it the text would end at the zero byte.
                m_W.AddString(pose.strName + std::string("\0\x01Pose", 6));
                m_W.AddString("BindPose");
                Single("Type", std::string("BindPose"));
                Single("Version", int32_t(100));
                // Has to match the number of PoseNode records the loop below writes, one for each
                // entry of aNodes.
                Single("NbPoseNodes", int32_t(pose.aNodes.size()));
                for (const auto& [pNode, matrix] : pose.aNodes)
                {
                    m_W.BeginNode("PoseNode");
                    m_W.BeginNode("Node");
                    m_W.AddInt64(Id(pNode));
                    m_W.EndNode();
                    WriteMatrix("Matrix", matrix);
                    m_W.EndNode();
                }
                m_W.EndNode();
            }
            m_W.EndNode();
        }

        // Writes one attribute with the method for its class. WriteAttributes also calls it on
        // fresh encoders in several threads, so it and the methods below it may use only the
        // writer, the scene and the version, not the collected lists, and may only read the scene.
        void WriteAttribute(const FbxNodeAttribute* pAttribute)
        {
            if (const auto* pMesh = dynamic_cast<const FbxMesh*>(pAttribute))
                WriteMesh(*pMesh);
            else if (const auto* pCurve = dynamic_cast<const FbxNurbsCurve*>(pAttribute))
                WriteCurve(*pCurve);
            else
                WriteNodeAttribute(*pAttribute);
        }

        // The size of an attribute's records, in corners and points.
        static size_t AttributeWeight(const FbxNodeAttribute* pAttribute)
        {
            // A cube with 8 points and 24 corners weighs 32. The weight is only an estimate of the
            // work and memory, so the layer elements are not counted.
            if (const auto* pMesh = dynamic_cast<const FbxMesh*>(pAttribute))
                return pMesh->ControlPoints().size() + pMesh->PolygonVertices().size();
            if (const auto* pCurve = dynamic_cast<const FbxNurbsCurve*>(pAttribute))
                return pCurve->ControlPoints().size();
            return 1;
        }

        // The attributes in their order. Most trees have thousands of small meshes: runs of them are encoded side
        // by side, each on one thread into a piece of its own, and the pieces appended in order; a run is cut at
        // a size that bounds the memory the pieces hold. A mesh large enough to compress its arrays in several
        // blocks side by side is encoded on this thread, as are all when there is one thread.
        void WriteAttributes()
        {
            const size_t nCount = m_aAttributes.size();
            // Inside an outer parallel region a nested one normally gets a single thread, so the
            // pieces would cost copies and gain nothing.
            if (omp_get_max_threads() == 1 || omp_in_parallel())
            {
                for (const FbxNodeAttribute* pAttribute : m_aAttributes)
                    WriteAttribute(pAttribute);
                return;
            }
            std::vector<std::unique_ptr<CFbxBinaryWriter>> aPieces;
            // Each pass handles either one large attribute or one run. A failed writer ends the
            // loop early, since further encoding would be wasted.
            for (size_t nFirst = 0; nFirst < nCount && !m_W.HasFailed();)
            {
                // Handling the large ones first also ensures that the run below starts with an
                // attribute that fits, so it holds at least one and nFirst advances.
                if (AttributeWeight(m_aAttributes[nFirst]) > LARGE_ATTRIBUTE_WEIGHT)
                {
                    WriteAttribute(m_aAttributes[nFirst++]);
                    continue;
                }
                size_t nEnd = nFirst;
                // The weight is tested before an attribute is added, so a run can pass RUN_WEIGHT
                // by its last member: at most 524287 + 65536 = 589823.
                for (size_t nWeight = 0; nEnd < nCount && nWeight < RUN_WEIGHT; ++nEnd)
                {
                    const size_t nAttribute = AttributeWeight(m_aAttributes[nEnd]);
                    // A large attribute ends the run before it; the next pass then writes it
                    // directly, after the run's pieces, and the order is kept.
                    if (nAttribute > LARGE_ATTRIBUTE_WEIGHT)
                        break;
                    nWeight += nAttribute;
                }
                // Signed, because older OpenMP versions accept only signed loop variables.
                const int64_t nRun = int64_t(nEnd - nFirst);
                // The list grows to the longest run so far, and its writers are used again for
                // later runs, each opened anew before it is filled.
                while (aPieces.size() < size_t(nRun))
                    aPieces.push_back(std::make_unique<CFbxBinaryWriter>());
#pragma omp parallel for schedule(dynamic, 1) if (nRun > 1)
                // Attributes differ much in size, so dynamic scheduling hands the next one to
                // whichever thread is free. Iterations share no writer: number i touches only
                // piece i.
                for (int64_t i = 0; i < nRun; ++i)
                {
                    CFbxBinaryWriter& piece = *aPieces[size_t(i)];
                    piece.OpenPiece(m_uiVersion);
                    // Uses a temporary encoder bound to the piece. Its lists are empty, which is
                    // enough because WriteAttribute doesn't need them.
                    CSceneEncoder(piece, m_Scene, m_uiVersion).WriteAttribute(m_aAttributes[nFirst + size_t(i)]);
                }
                // Runs on one thread after all pieces are done, so the order of the records is
                // that of m_aAttributes, whichever thread finished first.
                for (int64_t i = 0; i < nRun; ++i)
                    m_W.AppendPiece(*aPieces[size_t(i)]);
                nFirst = nEnd;
            }
        }

        // Corners and points of a mesh that compresses its arrays in several blocks side by side.
        static constexpr size_t LARGE_ATTRIBUTE_WEIGHT = size_t(1) << 16;
        // Corners and points of the attributes encoded at once: a few tens of megabytes of pieces.
        static constexpr size_t RUN_WEIGHT = size_t(1) << 19;

        void WriteMatrix(const char* szName, const FbxMatrix& m)
        {
            // Row by row: the translation lands in elements 12 to 14, as the format stores it.
            double a[16];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    a[r * 4 + c] = m.mData[r][c];
            m_W.BeginNode(szName);
            m_W.AddDoubleArray(a, 16);
            m_W.EndNode();
        }

        // Handles the attributes that are neither mesh nor curve: skeletons, and whatever remains
        // as a LOD group. The subtype string has to come before the nested records.
        void WriteNodeAttribute(const FbxNodeAttribute& attribute)
        {
            m_W.BeginNode("NodeAttribute");
            m_W.AddInt64(Id(&attribute));
            m_W.AddString(ObjectName(&attribute, "NodeAttribute"));
            if (attribute.GetAttributeType() == FbxNodeAttribute::eSkeleton)
            {
                const bool bRoot = static_cast<const FbxSkeleton&>(attribute).GetSkeletonType() == FbxSkeleton::eRoot;
                m_W.AddString(bRoot ? "Root" : "LimbNode");
                WriteProperties70(attribute);
                Single("TypeFlags", std::string("Skeleton"));
            }
            else
            {
                m_W.AddString("LodGroup");
                WriteProperties70(attribute);
                Single("TypeFlags", std::string("LodGroup"));
            }
            m_W.EndNode();
        }

        // Writes the frame shared by all layer elements: index, version, name and modes, then the
        // arrays. fill has to write the values into m_W, since it runs while the szValues record
        // is open. szValues may be null for an element that has only indices; fill is then not
        // called.
        template <class TElement, class TFill>
        void WriteElement(const char* szRecord, int nTypedIndex, const TElement& element, int nVersion, const char* szValues,
                          const char* szIndices, TFill fill)
        {
            m_W.BeginNode(szRecord);
            m_W.AddInt32(nTypedIndex);
            Single("Version", int32_t(nVersion));
            Single("Name", std::string(element.GetName()));
            Single("MappingInformationType", std::string(MappingName(element.GetMappingMode())));
            Single("ReferenceInformationType", std::string(ReferenceName(element.GetReferenceMode())));
            if (szValues)
            {
                m_W.BeginNode(szValues);
                fill();
                m_W.EndNode();
            }
            // Direct elements need no indices, as their values already stand in mapping order.
            // Normals in eDirect mode give only "Normals"; in eIndexToDirect mode they give
            // "Normals" and "NormalsIndex". An element without values gets its indices in any
            // mode.
            if (element.GetReferenceMode() != FbxLayerElement::eDirect || !szValues)
            {
                m_W.BeginNode(szIndices);
                m_W.AddInt32Array(element.GetIndexArray().Values());
                m_W.EndNode();
            }
            m_W.EndNode();
        }

        // Serves normals, binormals and tangents. The values are flattened to x, y, z, and the
        // fourth component of the vector is dropped: 24 normals give 72 doubles.
        template <class TElement> void WriteDirections(const char* szRecord, int nIndex, const TElement& element, const char* szValues, const char* szIndices)
        {
            WriteElement(szRecord, nIndex, element, 102, szValues, szIndices, [&] {
                std::vector<double> a;
                a.reserve(element.GetDirectArray().Values().size() * 3);
                for (const FbxVector4& v : element.GetDirectArray().Values())
                    a.insert(a.end(), {v[0], v[1], v[2]});
                m_W.AddDoubleArray(a);
            });
        }

        // Writes points, corners and layer elements, then the Layer records that say which
        // elements belong together. The Layer records come last because the typed indices they
        // hold are given out while the elements are written.
        void WriteMesh(const FbxMesh& mesh)
        {
            m_W.BeginNode("Geometry");
            m_W.AddInt64(Id(&mesh));
            m_W.AddString(ObjectName(&mesh, "Geometry"));
            m_W.AddString("Mesh");
            WriteProperties70(mesh);
            Single("GeometryVersion", int32_t(124));
            {
                std::vector<double> a;
                a.reserve(mesh.ControlPoints().size() * 3);
                for (const FbxVector4& p : mesh.ControlPoints())
                    a.insert(a.end(), {p[0], p[1], p[2]});
                m_W.BeginNode("Vertices");
                m_W.AddDoubleArray(a);
                m_W.EndNode();
            }
            // Corners, the last of each polygon as -(index + 1); polygons without corners are dropped.
            std::vector<int32_t> aCorners;
            aCorners.reserve(mesh.PolygonVertices().size());
            // Remembers which polygons have corners, so that the per-polygon materials further
            // down can leave out the same ones.
            std::vector<bool> aKept(size_t(mesh.GetPolygonCount()), false);
            for (int nPolygon = 0; nPolygon < mesh.GetPolygonCount(); ++nPolygon)
            {
                const int nSize = mesh.GetPolygonSize(nPolygon);
                if (nSize <= 0)
                    continue;
                aKept[size_t(nPolygon)] = true;
                for (int c = 0; c < nSize; ++c)
                {
                    const int nVertex = mesh.GetPolygonVertex(nPolygon, c);
                    // The negative value marks the end of a polygon, so no sizes are stored: the
                    // quad 4 5 6 7 becomes 4 5 6 -8. The added 1 is needed because vertex 0 could
                    // not be marked by its sign alone; as the last corner it becomes -1.
                    aCorners.push_back(c + 1 == nSize ? -(nVertex + 1) : nVertex);
                }
            }
            m_W.BeginNode("PolygonVertexIndex");
            m_W.AddInt32Array(aCorners);
            m_W.EndNode();

            // Counts the elements written so far for each type, across all layers. If layers 0 and
            // 1 both have UVs, these get typed indices 0 and 1, while normals found in layer 1
            // only still start at 0.
            std::map<std::string, int> mapTyped;
            struct SLayerEntry
            {
                const char* szType;
                int nTypedIndex;
            };
            std::vector<std::vector<SLayerEntry>> aLayers(size_t(mesh.GetLayerCount()));
            for (int nLayer = 0; nLayer < mesh.GetLayerCount(); ++nLayer)
            {
                const FbxLayer* pLayer = mesh.GetLayer(nLayer);
                // Gives out the next index of a type and notes the element for the Layer record in
                // the same step. It must therefore be called exactly once per element written. The
                // entry keeps the pointer to the name, so the name has to be a string literal or
                // live as long.
                auto next = [&](const char* szType) {
                    const int nIndex = mapTyped[szType]++;
                    aLayers[size_t(nLayer)].push_back({szType, nIndex});
                    return nIndex;
                };
                if (const auto* p = pLayer->GetNormals())
                    WriteDirections("LayerElementNormal", next("LayerElementNormal"), *p, "Normals", "NormalsIndex");
                if (const auto* p = pLayer->GetBinormals())
                    WriteDirections("LayerElementBinormal", next("LayerElementBinormal"), *p, "Binormals", "BinormalsIndex");
                if (const auto* p = pLayer->GetTangents())
                    WriteDirections("LayerElementTangent", next("LayerElementTangent"), *p, "Tangents", "TangentsIndex");
                if (const auto* p = pLayer->GetUVs())
                    WriteElement("LayerElementUV", next("LayerElementUV"), *p, 101, "UV", "UVIndex", [&] {
                        std::vector<double> a;
                        a.reserve(p->GetDirectArray().Values().size() * 2);
                        for (const FbxVector2& v : p->GetDirectArray().Values())
                            a.insert(a.end(), {v[0], v[1]});
                        m_W.AddDoubleArray(a);
                    });
                if (const auto* p = pLayer->GetVertexColors())
                    WriteElement("LayerElementColor", next("LayerElementColor"), *p, 101, "Colors", "ColorIndex", [&] {
                        std::vector<double> a;
                        a.reserve(p->GetDirectArray().Values().size() * 4);
                        for (const FbxColor& c : p->GetDirectArray().Values())
                            a.insert(a.end(), {c.mRed, c.mGreen, c.mBlue, c.mAlpha});
                        m_W.AddDoubleArray(a);
                    });
                if (const auto* p = pLayer->GetMaterials())
                {
                    // A reduced copy of the material element, since the mesh is const. Name and
                    // modes are carried over, and the indices are filtered below.
                    FbxLayerElementMaterial kept;
                    kept.SetName(p->GetName());
                    kept.SetMappingMode(p->GetMappingMode());
                    kept.SetReferenceMode(p->GetReferenceMode());
                    const std::vector<int>& aAll = p->GetIndexArray().Values();
                    // With per-polygon mapping, entry n belongs to polygon n and goes if that
                    // polygon was dropped: sizes 4, 0, 3 with materials 0, 1, 2 leave 0, 2. In
                    // other modes, such as one entry for the whole mesh, n is not a polygon number
                    // and everything stays. Entries past the last polygon stay too, and testing
                    // the size first keeps aKept from being read out of range.
                    for (size_t n = 0; n < aAll.size(); ++n)
                        if (p->GetMappingMode() != FbxLayerElement::eByPolygon || n >= aKept.size() || aKept[n])
                            kept.GetIndexArray().Add(aAll[n]);
                    // The null name says that there are no direct values: the indices go under
                    // "Materials", and the empty lambda only satisfies the template.
                    WriteElement("LayerElementMaterial", next("LayerElementMaterial"), kept, 101, nullptr, "Materials", [] {});
                }
            }
            // Each layer gets a record, even one without elements, so the layer numbers stay those
            // of the mesh.
            for (size_t nLayer = 0; nLayer < aLayers.size(); ++nLayer)
            {
                m_W.BeginNode("Layer");
                m_W.AddInt32(int32_t(nLayer));
                Single("Version", int32_t(100));
                for (const SLayerEntry& entry : aLayers[nLayer])
                {
                    m_W.BeginNode("LayerElement");
                    Single("Type", std::string(entry.szType));
                    Single("TypedIndex", int32_t(entry.nTypedIndex));
                    m_W.EndNode();
                }
                m_W.EndNode();
            }
            m_W.EndNode();
        }

        // Writes a NURBS curve as a Geometry record, the type under which Collect counted it.
        void WriteCurve(const FbxNurbsCurve& curve)
        {
            m_W.BeginNode("Geometry");
            m_W.AddInt64(Id(&curve));
            m_W.AddString(ObjectName(&curve, "Geometry"));
            m_W.AddString("NurbsCurve");
            WriteProperties70(curve);
            Single("Type", std::string("NurbsCurve"));
            Single("NurbsCurveVersion", int32_t(100));
            Single("Order", int32_t(curve.GetOrder()));
            Single("Dimension", int32_t(curve.GetDimension()));
            // Indexed by the number behind GetType, so the texts have to stand in the order of
            // that enum and cover all of its values.
            const char* aForms[] = {"Open", "Closed", "Periodic"};
            Single("Form", std::string(aForms[int(curve.GetType())]));
            Single("Rational", int32_t(0));
            std::vector<double> a;
            // Four values per point: unlike the mesh points, the fourth component is written as
            // well.
            a.reserve(curve.ControlPoints().size() * 4);
            for (const FbxVector4& p : curve.ControlPoints())
                a.insert(a.end(), {p[0], p[1], p[2], p[3]});
            m_W.BeginNode("Points");
            m_W.AddDoubleArray(a);
            m_W.EndNode();
            m_W.BeginNode("KnotVector");
            m_W.AddDoubleArray(curve.Knots());
            m_W.EndNode();
            m_W.EndNode();
        }

        // Writes a texture with its mapping settings and both file paths. Its link to a material
        // is not here but in the "OP" connections made by Collect.
        void WriteTexture(const FbxFileTexture& texture)
        {
            m_W.BeginNode("Texture");
            m_W.AddInt64(Id(&texture));
            m_W.AddString(ObjectName(&texture, "Texture"));
            m_W.AddString("");
            Single("Type", std::string("TextureVideoClip"));
            Single("Version", int32_t(202));
            Single("TextureName", ObjectName(&texture, "Texture"));
            // These settings come from the getters of the texture and are written whether or not
            // they were set; the flags go out as 0 or 1.
            WriteProperties70(texture, [&] {
                PInt("CurrentTextureBlendMode", "enum", "", int32_t(texture.GetBlendMode()));
                PInt("UseMaterial", "bool", "", texture.GetMaterialUse() == FbxFileTexture::eDefaultMaterial ? 1 : 0);
                PInt("PremultiplyAlpha", "bool", "", texture.GetPremultiplyAlpha() ? 1 : 0);
                PInt("TextureTypeUse", "enum", "", int32_t(texture.GetTextureUse()));
                PInt("CurrentMappingType", "enum", "", int32_t(texture.GetMappingType()));
                PInt("SwapUV", "bool", "", texture.GetSwapUV() ? 1 : 0);
            });
            // Length 7 is the two separator bytes and the five letters of "Video".
            Single("Media", std::string(texture.GetName()) + std::string("\0\x01Video", 7));
            Single("FileName", std::string(texture.GetFileName()));
            Single("RelativeFilename", std::string(texture.GetRelativeFileName()));
            m_W.BeginNode("ModelUVTranslation");
            m_W.AddDouble(0.0);
            m_W.AddDouble(0.0);
            m_W.EndNode();
            m_W.BeginNode("ModelUVScaling");
            m_W.AddDouble(1.0);
            m_W.AddDouble(1.0);
            m_W.EndNode();
            Single("Texture_Alpha_Source", std::string("None"));
            m_W.BeginNode("Cropping");
            for (int n = 0; n < 4; ++n)
                m_W.AddInt32(0);
            m_W.EndNode();
            m_W.EndNode();
        }

        // Writes one cluster of a skin: the points it moves, their weights and its bind matrices.
        // The record is a Deformer, but the class in its name is "SubDeformer".
        void WriteCluster(const FbxCluster& cluster)
        {
            m_W.BeginNode("Deformer");
            m_W.AddInt64(Id(&cluster));
            m_W.AddString(ObjectName(&cluster, "SubDeformer"));
            m_W.AddString("Cluster");
            Single("Version", int32_t(100));
            m_W.BeginNode("UserData");
            m_W.AddString("");
            m_W.AddString("");
            m_W.EndNode();
            m_W.BeginNode("Indexes");
            // Indexes and Weights are parallel arrays: entry i of one belongs to entry i of the
            // other, so neither may be sorted or filtered alone.
            m_W.AddInt32Array(cluster.Indices());
            m_W.EndNode();
            m_W.BeginNode("Weights");
            m_W.AddDoubleArray(cluster.Weights());
            m_W.EndNode();
            // Transform takes the mesh's bind space into the link's: the mesh matrix times the inverse link matrix.
            FbxAMatrix link, mesh;
            cluster.GetTransformLinkMatrix(link);
            cluster.GetTransformMatrix(mesh);
            // With a mesh moved to x = 5 and a link at x = 2, both unrotated, the product moves by
            // 5 - 2 = 3, the mesh's place as seen from the link.
            WriteMatrix("Transform", mesh * link.Inverse());
            WriteMatrix("TransformLink", link);
            m_W.EndNode();
        }

        // Adds the link connections put off by CollectDeformers, then writes the list in the order
        // it was built. The link node is the source and the cluster the destination.
        void WriteConnections()
        {
            for (const FbxCluster* pCluster : m_aLinks)
                OO(pCluster->GetLink(), pCluster);
            m_W.BeginNode("Connections");
            for (const SConnection& c : m_aConnections)
            {
                m_W.BeginNode("C");
                // An "OO" record holds the two ids; an "OP" record has the property name as a
                // further value after them.
                m_W.AddString(c.strProperty.empty() ? "OO" : "OP");
                m_W.AddInt64(c.nSource);
                m_W.AddInt64(c.nDestination);
                if (!c.strProperty.empty())
                    m_W.AddString(c.strProperty);
                m_W.EndNode();
            }
            m_W.EndNode();
        }

        // One line of the Connections section, by file ids and not pointers, so the root is
        // already 0 here. An empty strProperty stands for a connection between whole objects.
        struct SConnection
        {
            int64_t nSource;
            int64_t nDestination;
            std::string strProperty;
        };

        CFbxBinaryWriter& m_W;
        FbxScene& m_Scene;
        uint32_t m_uiVersion;
        // The lists hold plain pointers into the scene and own nothing, so the scene must not
        // change or lose objects between Collect and the end of Write.
        std::vector<FbxNode*> m_aNodes;
        std::vector<FbxNodeAttribute*> m_aAttributes;
        std::vector<FbxSurfaceMaterial*> m_aMaterials;
        std::vector<FbxFileTexture*> m_aTextures;
        std::vector<FbxDeformer*> m_aDeformers;
        std::vector<FbxCluster*> m_aClusters;
        // Those of m_aClusters that have a link node.
        std::vector<FbxCluster*> m_aLinks;
        std::vector<FbxCache*> m_aCaches;
        // One set serves attributes, materials, textures, deformers and caches alike, since
        // distinct objects have distinct addresses.
        std::set<const void*> m_setSeen;
        // Number of objects by record type, the basis of the Definitions section. Skins, clusters
        // and vertex cache deformers all count as "Deformer".
        std::map<std::string, int32_t> m_mapCounts;
        std::vector<SConnection> m_aConnections;
};
} // namespace FbxExporterDetail
using namespace FbxExporterDetail;

// Copies the identity, so the caller's object need not live on. It holds for later exports in the
// whole process until a call with null returns to the clock.
void FbxExporter::SetFixedIdentityForTests(const SFileIdentity* pIdentity)
{
    std::lock_guard<std::mutex> lock(g_IdentityMutex);
    if (pIdentity)
        g_FixedIdentity = *pIdentity;
    else
        g_FixedIdentity.reset();
}

// Accepts two version names and returns false for anything else, null included, leaving the
// version as it was. The number chosen goes to the writer, to its pieces and into the FBXVersion
// record.
bool FbxExporter::SetFileExportVersion(const char* szVersion, int)
{
    const std::string strVersion = szVersion ? szVersion : "";
    if (strVersion == "FBX201300")
        m_uiVersion = 7300;
    else if (strVersion == "FBX201400")
        m_uiVersion = 7400;
    else
        return false;
    return true;
}

// Checks the name early but creates nothing; the file is opened only in Export. The reason for a
// failure is left in m_Status.
bool FbxExporter::Initialize(const char* szFileName, int, void*)
{
    m_strFileName = szFileName ? szFileName : "";
    if (m_strFileName.empty())
    {
        m_Status.SetCode(FbxStatus::eFailure, "no file name was given");
        return false;
    }
    // A relative name is resolved against the current working folder. The folder has to exist
    // already, as it is not created here.
    const QFileInfo info(QString::fromStdString(m_strFileName));
    if (!info.absoluteDir().exists())
    {
        m_Status.SetCode(FbxStatus::eFailure, "the folder of " + m_strFileName + " does not exist");
        return false;
    }
    m_Status.Clear();
    return true;
}

bool FbxExporter::Export(FbxScene* pScene, bool)
{
    // Also catches an exporter on which Initialize was not called or was given an empty name.
    if (!pScene || m_strFileName.empty())
    {
        m_Status.SetCode(FbxStatus::eFailure, "no scene or no file name to export");
        return false;
    }
    SFileIdentity identity;
    {
        // The lock covers only the choice of the identity and is released before the encoding, so
        // a long export doesn't hold up others.
        std::lock_guard<std::mutex> lock(g_IdentityMutex);
        if (g_FixedIdentity)
            identity = *g_FixedIdentity;
        else
        {
            // UTC keeps the stored time independent of the machine's time zone.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            identity.nYear = now.date().year();
            identity.nMonth = now.date().month();
            identity.nDay = now.date().day();
            identity.nHour = now.time().hour();
            identity.nMinute = now.time().minute();
            identity.nSecond = now.time().second();
            identity.nMillisecond = now.time().msec();
            // A file id that differs from file to file: the time in milliseconds, spread over 16 bytes.
            uint64_t uiMix = uint64_t(now.toMSecsSinceEpoch()) * 0x9E3779B97F4A7C15ull;
            for (uint8_t& b : identity.aFileId)
            {
                // Each round stirs the number further and takes its top byte, since a
                // multiplication carries changes from low bits to high ones. The arithmetic is
                // unsigned, so the overflow wraps around and is well defined.
                uiMix ^= uiMix >> 29;
                uiMix *= 0xBF58476D1CE4E5B9ull;
                b = uint8_t(uiMix >> 56);
            }
        }
    }
    CFbxBinaryWriter writer;
    // If the file can't be opened, the encoding is skipped and the check below reports the
    // writer's error.
    if (writer.Open(m_strFileName, m_uiVersion))
    {
        CSceneEncoder(writer, *pScene, m_uiVersion).Write(identity);
        // Has to follow the last section, and gets the same id as the FileId record.
        writer.Finish(identity.aFileId.data());
    }
    // One check after Finish covers the failures the writer has noted at any stage; the encoder
    // itself reports none.
    if (writer.HasFailed())
    {
        m_Status.SetCode(FbxStatus::eFailure, writer.GetError());
        return false;
    }
    // Removes the message of an earlier failed attempt.
    m_Status.Clear();
    return true;
}
