#include "plugins/meter/LoudnessHistogram.h"
#include "plugins/meter/LoudnessScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
double energyOf (double loudness) { return std::pow (10.0, (loudness + 0.691) / 10.0); }

double meanLoudness (const std::vector<double>& energies)
{
    double sum = 0.0;
    for (const double e : energies)
        sum += e;
    return energies.empty() ? noLoudness : loudnessOfMeanEnergy (sum / static_cast<double> (energies.size()));
}

// The gating rule over a plain list of blocks: blocks at or above -70 LUFS count; of those, the ones
// whose 0.1 LU bin (by truncation, from -70) has its centre at or above 10 LU below their mean.
double gatedByRule (const std::vector<double>& energies)
{
    std::vector<double> audible;
    for (const double e : energies)
        if (loudnessOfMeanEnergy (e) >= -70.0)
            audible.push_back (e);

    const double gate = meanLoudness (audible) - 10.0;
    std::vector<double> passed;
    for (const double e : audible)
    {
        const auto bin = std::floor ((loudnessOfMeanEnergy (e) + 70.0) * 10.0);
        if (-70.0 + 0.1 * (bin + 0.5) >= gate)
            passed.push_back (e);
    }
    return meanLoudness (passed);
}

double gatedByHistogram (const std::vector<double>& energies)
{
    LoudnessHistogram histogram;
    for (const double e : energies)
        histogram.addBlock (e);
    return histogram.gatedLoudness();
}

// The energy whose loudness computes to exactly the given value, found by stepping through neighbours.
double energyAtExactly (double loudness)
{
    double e = energyOf (loudness);
    for (int i = 0; i < 64 && loudnessOfMeanEnergy (e) != loudness; ++i)
        e = std::nextafter (e, loudnessOfMeanEnergy (e) < loudness ? 1.0e300 : 0.0);
    return e;
}
} // namespace

// Loud blocks, and quiet ones stepping in 0.01 LU through 0.2 LU either side of the relative gate
// they set, so every bin around the gate holds blocks at both its edges and its centre.
TEST (LoudnessGating, BlocksAroundTheRelativeGateCountByTheCentreOfTheirTruncatedBin)
{
    for (const double loud : { -20.0, -20.025, -20.05, -20.075 })
    {
        std::vector<double> energies (200, energyOf (loud));
        double gate = loud - 10.0;
        std::vector<double> programme;
        for (int pass = 0; pass < 4; ++pass)
        {
            programme = energies;
            for (int step = -20; step <= 20; ++step)
                programme.push_back (energyOf (gate + 0.01 * step));
            gate = meanLoudness (programme) - 10.0;
        }

        const double expected = gatedByRule (programme);
        ASSERT_GT (expected, meanLoudness (programme)) << "some quiet blocks are gated away";
        ASSERT_LT (expected, meanLoudness (energies)) << "some quiet blocks count";
        EXPECT_NEAR (gatedByHistogram (programme), expected, 1.0e-9) << "loud blocks at " << loud;
    }
}

TEST (LoudnessGating, TheAbsoluteGateLetsThroughABlockExactlyOnIt)
{
    struct Case
    {
        const char* name;
        std::vector<double> energies;
        double expected;
    };
    const double onGate = energyAtExactly (-70.0);
    ASSERT_EQ (loudnessOfMeanEnergy (onGate), -70.0);

    const Case cases[] = {
        { "exactly -70", { onGate, onGate }, -70.0 },
        { "0.05 below", { energyOf (-70.05) }, noLoudness },
        { "0.05 above", { energyOf (-69.95) }, -69.95 },
        { "either side", { energyOf (-70.05), energyOf (-69.95), energyOf (-70.05) }, -69.95 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (gatedByHistogram (c.energies), c.expected, 1.0e-9) << c.name;
}
