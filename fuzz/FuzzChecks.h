#pragma once
// The checks every fuzz target makes on each input, in libFuzzer and in the replay driver alike:
//   - the reader ends without a crash or a sanitizer report (the sanitizers' own part);
//   - the process never holds more than 64 times the input's size plus 64 MiB beyond what it held before;
//   - the same bytes read twice give the same result (the reader keeps no state between inputs); a first read
//     of more than three seconds is not repeated, so that an input stays inside the time bound.
// The time bound is libFuzzer's -timeout, and the replay driver's own clock there.
// A broken check prints what broke to stderr and aborts, so that both drivers keep the input.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace grovanith_fuzz
{
// The bytes the process may hold while it reads an input of nSize bytes.
size_t AllowedPeakBytes(size_t nSize);

// Reads the input twice through fnRead, which answers a text that sums up what the reader made of it (its
// answer, error text, counts); breaks when the texts differ or the memory bound is passed. nBudgetBytes widens
// the bound by the memory a reader is designed to grant its input (a script sandbox's cap). Answers 0.
int CheckReader(const uint8_t* pData, size_t nSize, const std::function<std::string()>& fnRead,
                size_t nBudgetBytes = 0);

// The memory a model may hold for each generator it has, on top of the bound: a generator carries its few
// hundred properties (about 270 KB under the sanitizers), and a compressed template of ten kilobytes can really
// hold a thousand generators. The document targets grant it for the generators their read made.
constexpr size_t c_nBytesPerGenerator = size_t(320) << 10;

// CheckReader for readers that build objects whose memory is their own cost, not the input's: fnGranted answers,
// after the first read, the bytes granted for what it built.
int CheckReader(const uint8_t* pData, size_t nSize, const std::function<std::string()>& fnRead,
                const std::function<size_t()>& fnGranted);

// Breaks the check named by szWhat: prints it with the detail and aborts.
[[noreturn]] void FailCheck(const char* szWhat, const std::string& strDetail);

// A folder of this process's own, made on first use and removed at exit; the targets whose reader takes a path
// write each input there.
const std::string& ScratchFolder();
// Writes the bytes to the scratch folder under the name (extension included, as the reader dispatches on it)
// and answers the file's path.
std::string WriteScratchFile(const std::string& strName, const uint8_t* pData, size_t nSize);

// FNV-1a over the bytes, continuing from uiHash: results compared without keeping them whole.
uint64_t HashBytes(const void* pBytes, size_t nSize, uint64_t uiHash = 14695981039346656037ull);

// Qt's messages (warnings of its readers) are dropped: a target prints nothing.
void SilenceQtMessages();
} // namespace grovanith_fuzz
