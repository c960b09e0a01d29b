#pragma once
// SGuid: a 128-bit identifier in the layout of a Windows GUID (a 32-bit number, two 16-bit numbers,
// eight bytes). All sixteen bytes zero means "no identifier yet". Objects carry one as their
// identity (OxaSandboxIcon::GetGuid); classes carry one as their class identifier.
#include <cstdint>
#include <cstring>

struct SGuid
{
        uint32_t m_uiData1 = 0;
        uint16_t m_uiData2 = 0;
        uint16_t m_uiData3 = 0;
        uint8_t m_aucData4[8] = {};

        bool IsNull() const
        {
            if (m_uiData1 != 0 || m_uiData2 != 0 || m_uiData3 != 0)
                return false;
            for (uint8_t uc : m_aucData4)
                if (uc != 0)
                    return false;
            return true;
        }

        bool operator==(const SGuid&) const = default;

        // A class identifier given as the two 64-bit words of its sixteen bytes in memory, low word first
        // (little-endian): the low word holds the three numbers, the high word the eight bytes.
        static constexpr SGuid FromWords(uint64_t uiLow, uint64_t uiHigh)
        {
            SGuid guid;
            guid.m_uiData1 = static_cast<uint32_t>(uiLow);
            guid.m_uiData2 = static_cast<uint16_t>(uiLow >> 32);
            guid.m_uiData3 = static_cast<uint16_t>(uiLow >> 48);
            for (int i = 0; i < 8; ++i)
                guid.m_aucData4[i] = static_cast<uint8_t>(uiHigh >> (8 * i));
            return guid;
        }

        // A class identifier written as two 64-bit halves: the first half fills the three numbers
        // (most significant bits first), the second the eight bytes (most significant byte first).
        static constexpr SGuid FromHalves(uint64_t uiFirst, uint64_t uiSecond)
        {
            SGuid guid;
            guid.m_uiData1 = static_cast<uint32_t>(uiFirst >> 32);
            guid.m_uiData2 = static_cast<uint16_t>(uiFirst >> 16);
            guid.m_uiData3 = static_cast<uint16_t>(uiFirst);
            for (int i = 0; i < 8; ++i)
                guid.m_aucData4[i] = static_cast<uint8_t>(uiSecond >> (56 - 8 * i));
            return guid;
        }
};

static_assert(sizeof(SGuid) == 16, "an identifier is sixteen bytes");

// Orders GUIDs by their sixteen bytes in memory, one after another (the order of saved GUID lists).
struct SGuidByteLess
{
        bool operator()(const SGuid& a, const SGuid& b) const { return std::memcmp(&a, &b, sizeof(SGuid)) < 0; }
};
