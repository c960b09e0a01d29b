#pragma once
// SLodBasis: the yardstick of a generator's level-of-detail thresholds: the largest volume, radius, frond
// area and length its nodes can reach. One record per generator, kept in a process-wide registry keyed by the
// generator; a generator's record is erased when the generator is destroyed, so an address that a new
// generator reuses never finds an old record.
class CGenerator;

struct SLodBasis
{
        float m_fVolume = 0.0f;    // maximum length x maximum radius squared
        float m_fMaxRadius = 0.0f;
        float m_fFrondArea = 0.0f; // maximum frond width x maximum length x 0.5
        float m_fMaxLength = 0.0f;
        // The older leaf type's size range: the largest and the smallest "Leaves:Size" its nodes can take.
        float m_fLeafMaxSize = 0.0f;
        float m_fLeafMinSize = 0.0f;
};

// Creates or overwrites the generator's record.
void StoreLodBasis(const CGenerator* pGenerator, const SLodBasis& sBasis);
// The generator's record, or null. The record stays where it is until the generator is destroyed; a later
// store for the same generator overwrites it in place (the model stores only while nothing computes).
const SLodBasis* FindLodBasis(const CGenerator* pGenerator);
// Drops the generator's record (the generator's destructor calls it).
void EraseLodBasis(const CGenerator* pGenerator);
