#pragma once
// CExportManager: the one export of one tree under way and its steps. Export builds the export geometry of the
// tree (growth and collision first when growth is exported, lightmap rectangles and the atlas when asked), writes
// it through the exporter of the file's extension or, for engine files (".gve"), as the engine package itself, and
// ends with the summary and Done. Interactively it shows the application-modal progress window and keeps the
// interface alive from the progress and cancel callbacks; in batch work it shows nothing, processes no events and
// writes its failures to standard error; in the window they go to the console and an error box. Either way each
// stage is printed once. It derives from QThread for the application's event plumbing, but the thread is never
// started: everything runs in the caller's thread.
#include "model/AtlasAdjustment.h"

#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CExportProgressDialog;
class CExportTexturePacker;
class CNode;
class CTreeGeometry;
class CTreeModel;
struct SExportSettings;

class CExportManager : public QThread
{
        Q_OBJECT

    public:
        // A time of day, seconds and microseconds.
        struct STimeOfDay
        {
                int64_t m_nSeconds = 0;
                int64_t m_nMicroseconds = 0;
        };
        // The clock the event throttling measures with and the event processing it throttles, in one place so
        // that a test can run both.
        class CEventPump
        {
            public:
                virtual ~CEventPump() = default;
                virtual STimeOfDay Now();
                virtual void ProcessEvents();
        };

        CExportManager();
        ~CExportManager() override;

        // Exports the tree to the file with the settings; the adjustments are the tree's manual atlas edits. True
        // when the file was written; false when the write failed (reported), was cancelled (not reported) or no
        // exporter takes the file's extension (reported).
        bool Export(CTreeModel* pModel, const SExportSettings& sSettings, const QString& strFilename,
                    const std::map<std::string, SAtlasAdjustment>& mapAdjustments);

        // Exports the trees (the active window's first) together: each to folder/name + extension with its own
        // name, all sharing one merged material set and, unless the settings leave the atlas out, one atlas
        // rendered under the atlas file name. A tree whose write fails is reported and the others still go.
        // True when every tree's file was written.
        bool ExportCombined(const std::vector<CTreeModel*>& vecTrees, const std::vector<QString>& vecNames,
                            const SExportSettings& sSettings, const QString& strFolder, const QString& strExtension,
                            const std::string& strAtlasFilename,
                            const std::map<std::string, SAtlasAdjustment>& mapAdjustments);

        // When the target's folder cannot take the export's files, prints why ("Could not write [..]: the folder
        // [..] does not exist.") and answers true; nothing has been computed or written then.
        static bool ReportUnwritableFolder(const std::string& strFilename);

        // Makes the geometry (owned from now on), its model and the target file the export under way.
        void SetCurrentExport(CTreeModel* pModel, std::unique_ptr<CTreeGeometry> pGeometry, const QString& strFilename);
        CTreeGeometry* GetGeometry() const { return m_pGeometry.get(); }
        // Removes the temporary files of the exports (the billboard images) now: what a batch run that ends
        // without the teardown must still do. Later exports make their folder again.
        void RemoveTemporaryFiles();
        CTreeModel* GetModel() const { return m_pModel; }

        // The write step on the current geometry and file, failures reported: PrepareExport, WriteExport, then a
        // last look at the cancel button. Answers the write's result.
        bool RunExport();
        // RunExport's two halves without the report, for callers that time them apart. PrepareExport names the
        // root batch after the file and, unless the file is an engine file, prepares the batches (ambient
        // occlusion from the model's light), moves bones and collision objects into export space and sets the
        // frame count; false without a geometry. WriteExport writes the engine package or hands the geometry to
        // the exporter registered for the file's extension; false when that fails or there is none.
        bool PrepareExport();
        bool WriteExport();

        // The progress and cancel callbacks of the export under way; nothing (false) without a progress window
        // on show or with the state flag set. Each new stage text is printed once (in batch work "  %s\n", in
        // the window indented in the console); in batch work the cancel answers false.
        void ReportProgress(const QString& strText, float fFraction);
        bool CheckCancel();
        // Whether the progress window exists and is on show.
        bool IsProgressShown() const;
        CExportProgressDialog* GetProgressDialog() const { return m_pProgressDialog; }
        // The progress window's status text; empty without one.
        QString GetProgressText() const;

        // Replaces the clock and event processing (not owned); null restores the real ones.
        void SetEventPump(CEventPump* pPump) { m_pPump = pPump != nullptr ? pPump : &m_defaultPump; }

        // Node textures (ExportManagerNodeTextures.cpp): a node bakes its own maps. The node's (the first
        // node's) geometry is put into a temporary export geometry of its model, laid out and rendered into
        // image files named after the chosen path, in the format of its extension; the resolution the layout
        // chose for each library material is written back into the material. SaveNodeTextures asks "Save Image"
        // for the file; SaveNodeListTextures asks too and bakes all nodes together, every entry over the whole
        // image; SaveNodeTexturesAs bakes into the given path, asking only without one. Each answers the path,
        // or "" when the question was cancelled, there was nothing to bake or the textures could not be
        // rendered (reported; nothing written back then).
        std::string SaveNodeTextures(CNode* pNode, float fWidth, float fHeight);
        std::string SaveNodeListTextures(const std::vector<CNode*>& vecNodes, float fWidth, float fHeight);
        std::string SaveNodeTexturesAs(CNode* pNode, const std::string& strFileName, float fWidth, float fHeight);
        // The export settings node textures are rendered with: the defaults, unwrapped UVs, and the image format
        // of the path's extension in upper case ("" when its file name has no ".").
        static SExportSettings NodeTextureSettings(const std::string& strPath);
        // The file question's filter and the name it proposes for a node of that generator name.
        static const char* const c_szNodeTextureFilter;
        static std::string ProposedNodeTextureName(const CNode* pNode);
        // Told true when node textures start being saved and false when that is over (the main window's busy
        // flag); unset, nothing is told.
        std::function<void(bool bBusy)> m_fnBusyChanged;

        // Set by the export of all open trees while it runs.
        bool m_bCombined = false;
        // Called by Export and ExportCombined once the write step is over, with its result, before the summary
        // shows (an export refused before any work does not call it); unset, nothing is called.
        std::function<void(bool bWritten)> m_fnWriteFinished;

    public slots:
        // Ends the export under way: closes the progress window, puts a growth or timeline animation's frame
        // back, frees the geometry and restores the cursor.
        void Done();

    protected:
        // The geometry steps the settings ask for; overridable so that their use can be followed.
        virtual void PackLightmap(CTreeGeometry& geometry, int& nResolution);
        // The atlas of the geometry and of the others laid out together (the combined export's shared atlas).
        virtual bool UnwrapGeometry(CTreeGeometry& geometry, const std::string& strFilename,
                                    const std::vector<CTreeGeometry*>& vecOthers,
                                    const std::map<std::string, SAtlasAdjustment>& mapAdjustments);

        // Node textures: the unwrap and render of one node's geometry (nFlag as UnwrapGeometry's), and the
        // render of a node list's entries at the geometry's render size; overridable so that a test can follow
        // them and make them fail. Both answer whether the images were written.
        virtual bool UnwrapNodeTextures(CTreeGeometry& geometry, const std::string& strPath, int nFlag);
        virtual bool RenderNodeListTextures(CTreeGeometry& geometry, const std::string& strPath);

    private:
        enum class ENodeTextureForm
        {
            eSingle,
            eList,
            eGivenPath,
        };
        // The work the three node-texture operations share, once the path is known.
        std::string BakeNodeTextures(const std::vector<CNode*>& vecNodes, const std::string& strPath, float fWidth,
                                     float fHeight, ENodeTextureForm eForm);
        // Asks for the image file of the node's textures; "" when cancelled.
        static std::string AskForNodeTextureFile(const CNode* pNode);
        // Lays the list form's entries out: one per item as node textures decide them, each over the unit square.
        static void LayOutNodeListEntries(CTreeGeometry& geometry);
        // The resolutions the layout chose, into the library materials the model holds (IDs above 0 only).
        static void WriteBackResolutions(const CTreeGeometry& geometry, CTreeModel* pModel);

        // The progress window on show under the wait cursor; nothing in batch work.
        void ShowProgressWindow();
        // Closes and frees the progress window, when there is one.
        void CloseProgressWindow();
        void PrepareGrowth(CTreeModel& model);
        void AddLightmapRectangles(CTreeGeometry& geometry, const CTreeModel* pModel);
        // Puts a growth or timeline-driven wind animation's frame of the model back to the first.
        static void ResetAnimatedModel(CTreeModel& model, const SExportSettings& sSettings);
        bool WriteEnginePackage(const std::string& strPath);
        void ReportFailure() const;
        // Prints the stage text when it is new.
        void PrintStage(const QString& strText);
        // Milliseconds from the last event processing to now, as the throttling counts them.
        float MillisecondsSinceEvents(const STimeOfDay& sNow) const;
        void PopCursor();

        CTreeModel* m_pModel = nullptr;
        std::unique_ptr<CTreeGeometry> m_pGeometry;
        // A batch run's last export geometry once written: the run ends right after, and the process gives its
        // memory back as a whole instead of freeing the batches one by one (tens of milliseconds for a big
        // tree). The next export frees it first.
        std::unique_ptr<CTreeGeometry> m_pFinishedGeometry;
        // Packs the textures and renders the billboards of every geometry this manager exports.
        std::unique_ptr<CExportTexturePacker> m_pTexturePacker;
        QString m_strFilename;
        CExportProgressDialog* m_pProgressDialog = nullptr;
        STimeOfDay m_sLastEvents;
        CEventPump m_defaultPump;
        CEventPump* m_pPump = &m_defaultPump;
        bool m_bCursorPushed = false;
        QString m_strPrintedStage; // the stage text printed last
};
