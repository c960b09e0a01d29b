#pragma once
// CTreeGeometryExporter: one export file format. An exporter names its extension and the file-type label
// of the export dialog, the wind algorithm and export options its format uses, and writes a
// CTreeGeometry to a file. Exporters are found through two registries keyed by lower-case extension: the
// regular one (visual-effects formats) and the game one; the built-in exporters are static objects that
// register themselves before main and leave again at exit.
#include <map>
#include <set>
#include <string>
#include <vector>

class CTreeGeometry;

class CTreeGeometryExporter
{
    public:
        using Registry = std::map<std::string, CTreeGeometryExporter*>;

        CTreeGeometryExporter(const CTreeGeometryExporter&) = delete;
        CTreeGeometryExporter& operator=(const CTreeGeometryExporter&) = delete;

        // Whether the exporter belongs to the game registry.
        virtual bool IsGameExporter() const { return false; }
        // The extension without the dot, lower case.
        virtual std::string GetExtension() const = 0;
        // The file-type label; its leading blanks order the export dialog's list and are not shown.
        virtual std::string GetDescription() const = 0;
        // The wind algorithm a tree needs for this format: 0 "Visual Effects", 1 "Games", 2 "Legacy UE4/Zelmo",
        // 3 "Lumberyard"; 4 when the format expects none.
        virtual int GetExpectedWindAlgorithm() const { return 4; }
        // Game exports through this format group their batches with the game packing (Grouping 4).
        virtual bool UsesGamePacking() const { return false; }
        // Writes the geometry to the file (and its side files); false when nothing usable was written.
        virtual bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) = 0;
        // Adds the indices of the export-dialog option rows the format uses; never removes any.
        virtual void GetUsedOptions(std::set<int>& setOptions) const {}
        // Whether the format's writer exists: a registered format without one writes nothing and says so.
        virtual bool IsWriterBuilt() const { return true; }

        // Stores the exporter under the lower-cased extension in the registry its IsGameExporter selects,
        // replacing an exporter stored there before.
        static void Register(const std::string& strExtension, CTreeGeometryExporter* pExporter);
        // Removes the entry when it still holds this exporter; an entry that another exporter took over stays.
        static void Unregister(const std::string& strExtension, CTreeGeometryExporter* pExporter);
        // The exporter for the text after the last "." of the whole name (a path works too), letter case
        // ignored; null when there is none.
        static CTreeGeometryExporter* FindExporter(const std::string& strFilename);
        static CTreeGeometryExporter* FindGameExporter(const std::string& strFilename);
        static const Registry& GetRegistry(bool bGame);
        // The export dialog's file types of one registry: description + " (*." + extension + ")", sorted as
        // byte strings (more leading blanks first), then stripped of their leading blanks.
        static std::vector<std::string> GetFileTypeTexts(bool bGame);
        // The extensions of one registry whose writer exists, sorted: what the program really writes.
        static std::vector<std::string> GetWrittenExtensions(bool bGame);

    protected:
        CTreeGeometryExporter() = default;
        // Exporters are never deleted through this interface: static exporters live for the whole run.
        ~CTreeGeometryExporter() = default;

        // For formats whose writer does not exist yet: reports that nothing was written and answers false.
        static bool ReportWriterNotBuilt(const char* szFormat, const std::string& strFilename);

        // Target file of the current export.
        std::string m_strFilename;
};
