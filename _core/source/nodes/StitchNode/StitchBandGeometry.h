#pragma once
// The origins a band ray of the Band build is retried from when it misses.

// Offsets of the retried band rays, in units of m_fMaxRadius x 0.001: the ray tries the first nine in turn
// after a miss, and a ray that missed every time is recorded from the tenth.
inline constexpr float kBandRayJitter[10][3] = {{0.425452f, 0.798047f, 0.885338f}, {0.185636f, 0.679879f, 0.952792f},
                                                {0.456130f, 0.687488f, 0.483409f}, {0.215508f, 0.788739f, 0.947371f},
                                                {0.229442f, 0.730856f, 0.880298f}, {0.253942f, 0.313692f, 0.213312f},
                                                {0.957451f, 0.518201f, 0.471752f}, {0.0256627f, 0.711584f, 0.207470f},
                                                {0.153694f, 0.424685f, 0.730442f}, {0.374170f, 0.646264f, 0.463575f}};
inline constexpr float kBandRayJitterScale = 0.001f;
