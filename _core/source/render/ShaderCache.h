#pragma once
// The program-binary cache of the render-mode shader programs: one file per installation that carries the driver
// binaries of the process-wide program table from one run to the next. It is read once per process, at the first
// shader program record made with a GL context current, and rewritten (or deleted) when the main window closes.
//
// The file is a data-buffer container with the magic "GrovanithShaderCache": its table has one entry, the program
// list, whose entry i is the record of one program in key order: the key (render-mode file name and define
// block) as a string, the source time stamp as 8 bytes, the binary as a byte vector and its format as 4 bytes.
#include "geoexport/GrovanithDataBuffer.h"
#include "tables/CoreTables.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SShaderProgram;

// The cache file of the installation in strApplicationFolder: the user's writable cache location (created when
// missing), "/", the URL-safe Base64 text (24 characters with its "=" padding) of the MD5 digest of the folder in
// UTF-8, ".bin". The URL-safe alphabet keeps "/" out of the name, so that every folder gets a plain file name.
QString ShaderCachePathFor(const QString& strApplicationFolder);
// The cache file of this installation (the application's folder).
QString GetShaderCachePath();

// One record of the file: a program-table entry with its key.
class CShaderWriter : public GrovanithDataBuffer::CTableWriter, public SCachedShaderProgram
{
    public:
        CShaderWriter() = default;
        CShaderWriter(const std::string& strKey, const SCachedShaderProgram& entry);
        CShaderWriter(const CShaderWriter&) = default;
        CShaderWriter& operator=(const CShaderWriter&) = default;
        ~CShaderWriter() override = default;

        // The key as a string, the time stamp as one little-endian int64, the binary as a byte vector, the
        // format as 4 bytes.
        void WriteTable() override;

        std::string m_strKey;
};

// The whole file: the program list of its records, in array order.
class CCacheWriter : public GrovanithDataBuffer::CWriter
{
    public:
        ~CCacheWriter() override = default;
        void WriteTable() override;
        const char* GetHeader() const override;

        std::vector<CShaderWriter> m_vecShaders;
};

// The file image, accepted when it is longer than the magic and starts with it.
class CCacheReader : public GrovanithDataBuffer::CReader
{
    public:
        ~CCacheReader() override = default;
        const char* GetHeader() const override;
};

// The magic text at the start of the file.
extern const char* const c_szShaderCacheMagic;

// Reads a file image into mapTable: each record with a binary replaces the time stamp, format and binary of the
// entry of its key (created without a program when missing; an entry with a program keeps it). The image is taken
// whole or not at all: a wrong magic, an image of 20 bytes or less, or any record that does not fit its place
// leaves the table as it was and answers false.
bool ReadShaderCacheImage(const uint8_t* pData, size_t nSize, std::map<std::string, SCachedShaderProgram>& mapTable);

// Empties the record ({0, -1}). The first call of the process made with a GL context current also reads the cache
// file into the program table (when the driver keeps program binaries); calls without a context leave that read
// to a later call.
void LoadShaderCache(SShaderProgram& program);

// Whether this process has read the cache (or found nothing to read).
bool HasReadShaderCache();
// Lets the next call with a context read the file again, as at the start of a process.
void ForgetShaderCacheRead();

// At the end of a run, with the GL context current: bDelete (caching switched off, or a clear asked for) removes
// the file and writes nothing; otherwise, when the driver keeps program binaries, every entry of the program
// table goes to the file in key order, through a temporary so that a failed write leaves the old file. Without
// program binaries nothing is written or deleted. The table itself is left to DeleteShaderPrograms.
void SaveShaderCache(bool bDelete);
