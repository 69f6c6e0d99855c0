#pragma once

// Time limits are set for the optimised build; a build with sanitizers or
// without optimisation runs several times slower and gets room for that.
inline constexpr int timeLimitFactor()
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
    return 10;
#else
    return 1;
#endif
}
