#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Gating blocks binned by loudness in 0.1 LU steps from -70 to +20 LUFS, with their exact energies,
// so the integrated value costs the same however long the measurement runs.
class LoudnessHistogram
{
public:
    static constexpr std::size_t numBins = 900;

    void clear() noexcept;

    // Silent blocks and blocks below the absolute gate of -70 LUFS are dropped.
    void addBlock (double meanEnergy) noexcept;

    // Loudness of the blocks that pass the relative gate 10 LU below the ungated level, or noLoudness.
    double gatedLoudness() const noexcept;

private:
    std::array<std::uint64_t, numBins> counts {};
    std::array<double, numBins> energies {};
};
