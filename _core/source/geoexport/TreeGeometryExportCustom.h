#pragma once
// CTreeGeometryCustomExporter: an export format that a user adds with a definition file ("*.gvx", root element
// "GrovanithMeshExporter") and an external program in the "custom_exporters" folder beside the application
// folder. Unlike the built-in exporters these live on the heap; the destructor takes the exporter out of its
// registry again (an entry another exporter took over stays).
#include "geoexport/TreeGeometryExporter.h"

class CTreeGeometryCustomExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryCustomExporter() = default;
        virtual ~CTreeGeometryCustomExporter();

        bool IsGameExporter() const override { return m_bGameExporter; }
        std::string GetExtension() const override { return m_strExtension; }
        std::string GetDescription() const override { return m_strName; }
        // Writes the raw XML document beside the target, runs the program on it and removes it again. True only
        // when the program exited with 0 and wrote the target (a file with bytes, new or written again). A
        // program that cannot start, crashes, exits with another code, writes nothing or is still running after
        // the export settings' CustomExporterTimeLimit is stopped and fails the export with one message naming
        // the target, the program and how it ended (also on standard error in a batch run); a cancel of the
        // export stops it without a message. A target the failed program made is removed.
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;

        // Reads every definition of the folder "<application folder>/../custom_exporters" and registers one
        // exporter per usable definition, in the folder's listing order (a later one under the same extension
        // wins). A missing folder, a file that does not load, another root element or an empty extension are
        // skipped without a message; a definition of a built-in format's extension (any letter case) is skipped
        // with a warning naming the file and the extension. Answers the exporters registered.
        static std::vector<CTreeGeometryCustomExporter*> LoadDefinitions(const std::string& strApplicationDir);

        std::string m_strExtension;     // the registry key, as written
        std::string m_strName;          // the file-type label
        std::string m_strExecutable;    // the program to run
        std::string m_strExtraArguments; // inserted into its command line as written
        bool m_bGameExporter = false;
};
