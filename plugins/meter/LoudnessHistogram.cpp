/*
 * Gathers gating blocks into loudness bins and later computes a gated average from the bins alone.
 * addBlock keeps a count and an energy sum per bin, and gatedLoudness reads them in two passes:
 * the first finds the relative gate, the second averages what lies above it.
 */
#include "plugins/meter/LoudnessHistogram.h"

#include "plugins/meter/LoudnessScale.h"

#include <algorithm>

namespace
{
constexpr double absoluteGate = -70.0;
constexpr double relativeGateOffset = -10.0;
constexpr double binWidth = 0.1;

double binCentre (std::size_t bin) noexcept
{
    return absoluteGate + binWidth * (static_cast<double> (bin) + 0.5);
}
} // namespace

void LoudnessHistogram::clear() noexcept
{
    counts.fill (0);
    energies.fill (0.0);
}

void LoudnessHistogram::addBlock (double meanEnergy) noexcept
{
    const double loudness = loudnessOfMeanEnergy (meanEnergy);

    // Silence and NaN energy both arrive here as noLoudness, -200, and so fail the test.
    if (! (loudness >= absoluteGate))
        return;

    // Blocks louder than the top of the range share the last bin.
    const double position = std::min ((loudness - absoluteGate) * 10.0, static_cast<double> (numBins - 1));
    // A block at -23.04 LUFS gives 469.6 and lands in bin 469, whose centre is -23.05.
    const auto bin = static_cast<std::size_t> (position);
    counts[bin] += 1;
    energies[bin] += meanEnergy;
}

double LoudnessHistogram::gatedLoudness() const noexcept
{
    std::uint64_t blocks = 0;
    double energy = 0.0;

    for (std::size_t bin = 0; bin < numBins; ++bin)
    {
        blocks += counts[bin];
        energy += energies[bin];
    }

    if (blocks == 0)
        return noLoudness;

    // The mean is taken over energies, not decibels: equal numbers of blocks at -20 and -40 LUFS
    // average about -23, so the gate is about -33 and only the -20 blocks remain.
    const double gate = loudnessOfMeanEnergy (energy / static_cast<double> (blocks)) + relativeGateOffset;
    std::uint64_t gatedBlocks = 0;
    double gatedEnergy = 0.0;

    // The gate is applied per bin, by its centre; the energies stay exact.
    for (std::size_t bin = 0; bin < numBins; ++bin)
    {
        if (binCentre (bin) >= gate)
        {
            gatedBlocks += counts[bin];
            gatedEnergy += energies[bin];
        }
    }

    if (gatedBlocks == 0)
        return noLoudness;

    return loudnessOfMeanEnergy (gatedEnergy / static_cast<double> (gatedBlocks));
}
