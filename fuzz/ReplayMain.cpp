// The replay driver of the fuzz targets in the test tree (no libFuzzer there): it feeds the target every file
// of the folders named on its command line, then seeded mutations of them (bit flips, byte insertions and
// deletions, splices of two files, boundary values written over 32-bit fields) until the time given runs out.
// The mutations come from a fixed random seed, so a run repeats exactly. Every check of the target applies; an
// input that takes longer than the time bound breaks the run too. On any failure the input is named (a file's
// path, or the mutation written to replay-failures/ in the working folder) before the process ends.
//
//   fuzz_replay_TARGET [-seconds=N] [-timeout=N] [-max_len=N] FOLDER...
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* pArgc, char*** pArgv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*pfnCallback)());

namespace replay_main
{
struct SInput
{
        std::string strName;
        std::vector<uint8_t> vecBytes;
};

// The input being read, named on any failure.
const SInput* g_pCurrent = nullptr;
std::string g_strTarget;

void NameCurrentInput()
{
    if (g_pCurrent == nullptr)
        return;
    std::string strName = g_pCurrent->strName;
    if (strName.rfind("mutation", 0) == 0)
    {
        // A mutation exists nowhere else: keep it where a person can feed it to the target again.
        QDir().mkpath(QStringLiteral("replay-failures"));
        const QString strPath = QStringLiteral("replay-failures/%1-%2")
                                    .arg(QString::fromStdString(g_strTarget), QString::fromStdString(strName.substr(9)));
        QFile file(strPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(g_pCurrent->vecBytes.data()),
                       static_cast<qint64>(g_pCurrent->vecBytes.size()));
        strName += " (written to " + QDir::current().absoluteFilePath(strPath).toStdString() + ")";
    }
    std::fprintf(stderr, "replay: %s failed on %s\n", g_strTarget.c_str(), strName.c_str());
    std::fflush(stderr);
}

void OnAbort(int)
{
    NameCurrentInput();
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

std::vector<uint8_t> ReadWholeFile(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Mutate(const std::vector<SInput>& vecSeeds, std::mt19937_64& random, size_t nMaxLen)
{
    std::uniform_int_distribution<size_t> pick(0, vecSeeds.size() - 1);
    std::vector<uint8_t> vec = vecSeeds[pick(random)].vecBytes;
    const int nSteps = 1 + static_cast<int>(random() % 4);
    static const uint32_t c_aBoundaries[] = {0u,          1u,          0x7fu,       0x80u,      0xffu,
                                             0x7fffu,     0x8000u,     0xffffu,     0x10000u,   0x7fffffffu,
                                             0x80000000u, 0xfffffffeu, 0xffffffffu, 0x40000000u};
    for (int nStep = 0; nStep < nSteps; ++nStep)
    {
        const size_t nAt = vec.empty() ? 0 : random() % (vec.size() + 1);
        switch (random() % 5)
        {
            case 0: // bit flip
                if (!vec.empty())
                    vec[nAt % vec.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 1: // byte insertions
            {
                const size_t nCount = 1 + random() % 8;
                for (size_t n = 0; n < nCount; ++n)
                    vec.insert(vec.begin() + static_cast<std::ptrdiff_t>(nAt), static_cast<uint8_t>(random()));
                break;
            }
            case 2: // byte deletions
                if (!vec.empty())
                {
                    const size_t nFrom = nAt % vec.size();
                    const size_t nCount = std::min<size_t>(1 + random() % 16, vec.size() - nFrom);
                    vec.erase(vec.begin() + static_cast<std::ptrdiff_t>(nFrom),
                              vec.begin() + static_cast<std::ptrdiff_t>(nFrom + nCount));
                }
                break;
            case 3: // splice: this input's head with another's tail
            {
                const std::vector<uint8_t>& vecOther = vecSeeds[pick(random)].vecBytes;
                const size_t nFrom = vecOther.empty() ? 0 : random() % vecOther.size();
                vec.resize(std::min(nAt, vec.size()));
                vec.insert(vec.end(), vecOther.begin() + static_cast<std::ptrdiff_t>(nFrom), vecOther.end());
                break;
            }
            default: // a boundary value over a 32-bit field, either byte order
                if (vec.size() >= 4)
                {
                    uint32_t ui = c_aBoundaries[random() % std::size(c_aBoundaries)];
                    if (random() % 2)
                        ui = __builtin_bswap32(ui);
                    std::memcpy(vec.data() + nAt % (vec.size() - 3), &ui, 4);
                }
                break;
        }
    }
    if (vec.size() > nMaxLen)
        vec.resize(nMaxLen);
    return vec;
}
} // namespace replay_main

int main(int argc, char** argv)
{
    using namespace replay_main;
    double dSeconds = 10.0;
    double dTimeout = 10.0;
    size_t nMaxLen = size_t(1) << 20;
    std::vector<std::string> vecFolders;
    g_strTarget = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
    for (int n = 1; n < argc; ++n)
    {
        const std::string strArg = argv[n];
        if (strArg.rfind("-seconds=", 0) == 0)
            dSeconds = std::atof(strArg.c_str() + 9);
        else if (strArg.rfind("-timeout=", 0) == 0)
            dTimeout = std::atof(strArg.c_str() + 9);
        else if (strArg.rfind("-max_len=", 0) == 0)
            nMaxLen = static_cast<size_t>(std::atoll(strArg.c_str() + 9));
        else
            vecFolders.push_back(strArg);
    }
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(&NameCurrentInput);
    std::signal(SIGABRT, &OnAbort);

    std::vector<SInput> vecSeeds;
    for (const std::string& strFolder : vecFolders)
    {
        const QString strRoot = QString::fromStdString(strFolder);
        if (!QFileInfo(strRoot).isDir())
            continue; // a target without regressions yet
        QStringList listFiles;
        QDirIterator it(strRoot, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            listFiles << it.next();
        listFiles.sort();
        for (const QString& strPath : listFiles)
            vecSeeds.push_back({strPath.toStdString(), ReadWholeFile(strPath)});
    }
    if (vecSeeds.empty())
    {
        std::fprintf(stderr, "replay: %s has no seeds in the folders given\n", g_strTarget.c_str());
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    auto fnRun = [&](const SInput& input) {
        g_pCurrent = &input;
        const Clock::time_point tStart = Clock::now();
        LLVMFuzzerTestOneInput(input.vecBytes.data(), input.vecBytes.size());
        const double dTaken = std::chrono::duration<double>(Clock::now() - tStart).count();
        if (dTaken > dTimeout)
        {
            std::fprintf(stderr, "fuzz check failed: time per input\n%.1f s (bound %.1f s)\n", dTaken, dTimeout);
            std::abort();
        }
        g_pCurrent = nullptr;
    };
    const Clock::time_point tStart = Clock::now();
    for (const SInput& seed : vecSeeds)
        fnRun(seed);
    const size_t nFiles = vecSeeds.size();

    std::mt19937_64 random(std::hash<std::string>()(g_strTarget));
    size_t nMutations = 0;
    while (std::chrono::duration<double>(Clock::now() - tStart).count() < dSeconds)
    {
        SInput input{"mutation " + std::to_string(nMutations), Mutate(vecSeeds, random, nMaxLen)};
        fnRun(input);
        ++nMutations;
    }
    std::fprintf(stderr, "replay: %s read %zu files and %zu mutations clean\n", g_strTarget.c_str(), nFiles,
                 nMutations);
    return 0;
}
