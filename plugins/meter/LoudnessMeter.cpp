/*
 * Filters each frame, squares and adds the channels, and keeps sliding sums of that energy over
 * two windows with the help of a ring. process cuts its input into runs; processRun does the
 * arithmetic of one run, then finishRun advances the indices, renews the sums and hands finished
 * gating blocks to the histogram. getReadout converts the current sums and the histogram to
 * decibels without changing anything. prepare must come first, and because the state is plain
 * members without locks, calls on one meter must not overlap.
 */
#include "plugins/meter/LoudnessMeter.h"

#include "plugins/meter/LoudnessScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double fallbackSampleRate = 48000.0;
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 384000.0;

std::size_t lengthInSamples (double seconds, double sampleRate) noexcept
{
    return std::max (static_cast<std::size_t> (std::llround (seconds * sampleRate)), std::size_t { 1 });
}

// Tested on the exponent bits, which an optimiser cannot assume away.
float finiteOrZero (float sample) noexcept
{
    // An exponent of all ones marks infinity or NaN. Let through, one such sample would stay in
    // the recursive filter state and spoil every later energy.
    std::uint32_t bits = 0;
    std::memcpy (&bits, &sample, sizeof (bits));
    return (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : sample;
}

double decibels (double linear) noexcept
{
    return 20.0 * std::log10 (linear);
}
} // namespace

void LoudnessMeter::prepare (double newSampleRate)
{
    // The finite test has to come first, since clamp would hand a NaN straight back. A finite rate
    // below the range, zero included, becomes 8 kHz.
    sampleRate = std::clamp (std::isfinite (newSampleRate) ? newSampleRate : fallbackSampleRate,
                             lowestSampleRate, highestSampleRate);

    momentaryLength = lengthInSamples (0.4, sampleRate);
    shortTermLength = std::max (lengthInSamples (3.0, sampleRate), momentaryLength);
    hopLength = lengthInSamples (0.1, sampleRate);
    // At 48 kHz the windows are 19200 and 144000 samples, the hop is 4800 and the ring has 144001
    // entries.
    energyRing.assign (shortTermLength + 1, 0.0);

    const auto shelf = designKWeightingShelf (sampleRate);
    const auto highPass = designKWeightingHighPass (sampleRate);
    kWeighting = { shelf, shelf, highPass, highPass };

    // Needed after any change of length: the old write index and counters could lie beyond the new
    // ring or windows.
    reset();
}

void LoudnessMeter::reset() noexcept
{
    histogram.clear();

    for (auto& stage : kWeighting)
        stage.clearState();

    // The ring keeps its contents: an entry is only ever subtracted after it has been rewritten.
    momentarySum = 0.0;
    // The sums, counters and write index must be cleared together. samplesSeen decides when
    // entries start to be subtracted, so a zero sum beside an old count would have energy taken
    // out that was never added.
    shortTermSum = 0.0;
    writeIndex = 0;
    samplesSeen = 0;
    hopCounter = 0;
    samplePeak = 0.0f;
    momentaryFreshSum = 0.0;
    shortTermFreshSum = 0.0;
    momentaryFreshCount = 0;
    shortTermFreshCount = 0;
}

void LoudnessMeter::process (float left, float right) noexcept
{
    process (&left, &right, 1);
}

void LoudnessMeter::process (const float* left, const float* right, std::size_t numFrames) noexcept
{
    // Before prepare the ring is empty and all lengths are 0, so the run length would be 0 and the
    // loop below would never end.
    if (energyRing.empty())
        return;

    // Runs end wherever an index wraps, a window fills or refreshes, or a gating block ends, so the
    // per-frame loop decides nothing but its own end.
    while (numFrames > 0)
    {
        const auto runLength = std::min (numFrames, framesUntilNextEvent());
        // Both flags hold for the whole run, because a run stops exactly where either window
        // fills.
        const bool momentaryFull = samplesSeen >= momentaryLength;
        const bool shortTermFull = samplesSeen >= shortTermLength;

        if (right != nullptr)
        {
            // The short-term window is never the shorter one, so when it is full the momentary one
            // is too and three combinations are enough.
            if (shortTermFull)
                processRun<true, true, true> (left, right, runLength);
            else if (momentaryFull)
                processRun<true, true, false> (left, right, runLength);
            else
                processRun<true, false, false> (left, right, runLength);

            right += runLength;
        }
        else
        {
            if (shortTermFull)
                processRun<false, true, true> (left, right, runLength);
            else if (momentaryFull)
                processRun<false, true, false> (left, right, runLength);
            else
                processRun<false, false, false> (left, right, runLength);
        }

        finishRun (runLength);
        left += runLength;
        numFrames -= runLength;
    }
}

std::size_t LoudnessMeter::framesUntilNextEvent() const noexcept
{
    // Every distance is at least 1, because finishRun wraps or zeroes each index and count when it
    // reaches its end; that is what keeps process moving. Just after a reset at 48 kHz the
    // shortest is 19200, the first momentary window, and from then on the hop limits a run to 4800
    // frames.
    const auto ringSize = energyRing.size();
    const auto untilBlock = samplesSeen < momentaryLength
                                ? static_cast<std::size_t> (momentaryLength - samplesSeen)
                                : hopLength - hopCounter;

    return std::min ({ ringSize - writeIndex,
                       ringSize - leavingMomentaryIndex(),
                       ringSize - leavingShortTermIndex(),
                       momentaryLength - momentaryFreshCount,
                       shortTermLength - shortTermFreshCount,
                       untilBlock });
}

// The entries written one window ago; the ring is one longer than the short-term window.
std::size_t LoudnessMeter::leavingMomentaryIndex() const noexcept
{
    // At 48 kHz a write index of 5 gives 5 + 144001 - 19200 = 124806. The ring size is added
    // before subtracting so the unsigned arithmetic cannot go below zero.
    return writeIndex >= momentaryLength ? writeIndex - momentaryLength
                                         : writeIndex + energyRing.size() - momentaryLength;
}

std::size_t LoudnessMeter::leavingShortTermIndex() const noexcept
{
    // Going back a full short-term window in a ring one entry longer is the same as going one step
    // forward, so this is the oldest entry.
    return writeIndex + 1 == energyRing.size() ? 0 : writeIndex + 1;
}

template <bool hasRight, bool momentaryFull, bool shortTermFull>
void LoudnessMeter::processRun (const float* left, const float* right, std::size_t numFrames) noexcept
{
    // Locals, so the ring stores cannot force the filter state and sums back to memory every frame.
    auto shelfLeft = kWeighting[0];
    auto shelfRight = kWeighting[1];
    auto highPassLeft = kWeighting[2];
    auto highPassRight = kWeighting[3];
    double momentary = momentarySum;
    double shortTerm = shortTermSum;
    double momentaryFresh = momentaryFreshSum;
    double shortTermFresh = shortTermFreshSum;
    float peak = samplePeak;

    // Plain pointers suffice because no index wraps within a run. The short-term pointer is one
    // entry ahead of the write pointer, so each old energy is read one frame before it is
    // overwritten; storing all energies in a separate first pass would destroy them.
    double* const energies = energyRing.data() + writeIndex;
    const double* const leavingMomentary = energyRing.data() + leavingMomentaryIndex();
    const double* const leavingShortTerm = energyRing.data() + leavingShortTermIndex();

    for (std::size_t i = 0; i < numFrames; ++i)
    {
        const float l = finiteOrZero (left[i]);
        float r = 0.0f;

        if constexpr (hasRight)
            r = finiteOrZero (right[i]);

        // The peak is taken before the K-weighting, so it describes the samples themselves.
        peak = std::max (peak, std::max (std::abs (l), std::abs (r)));

        const double weightedLeft = highPassLeft.process (shelfLeft.process (static_cast<double> (l)));
        // Mono input still runs the right-hand filters, on zeros, so a tail left by earlier stereo
        // input decays instead of freezing.
        const double weightedRight = highPassRight.process (shelfRight.process (static_cast<double> (r)));
        // Both channels have weight 1, so a signal present in both reads about 3 dB higher than
        // the same signal in one.
        const double energy = weightedLeft * weightedLeft + weightedRight * weightedRight;

        if constexpr (momentaryFull)
            momentary -= leavingMomentary[i];

        if constexpr (shortTermFull)
            shortTerm -= leavingShortTerm[i];

        energies[i] = energy;
        momentary += energy;
        shortTerm += energy;
        momentaryFresh += energy;
        shortTermFresh += energy;
    }

    // Must mirror the order in which the stages were loaded, or the next run would continue with
    // another filter's state.
    kWeighting = { shelfLeft, shelfRight, highPassLeft, highPassRight };
    momentarySum = momentary;
    shortTermSum = shortTerm;
    momentaryFreshSum = momentaryFresh;
    shortTermFreshSum = shortTermFresh;
    samplePeak = peak;
}

void LoudnessMeter::finishRun (std::size_t numFrames) noexcept
{
    writeIndex += numFrames;

    if (writeIndex == energyRing.size())
        writeIndex = 0;

    // Taken before samplesSeen advances: the run that fills the window completes the first block
    // and must not count towards the next hop.
    const bool momentaryWasFull = samplesSeen >= momentaryLength;
    samplesSeen += numFrames;

    momentaryFreshCount += numFrames;

    // Equality is enough, since framesUntilNextEvent never lets a run pass this point. The fresh
    // sum then covers exactly the frames in the window.
    if (momentaryFreshCount == momentaryLength)
    {
        momentarySum = momentaryFreshSum;
        momentaryFreshSum = 0.0;
        momentaryFreshCount = 0;
    }

    shortTermFreshCount += numFrames;

    if (shortTermFreshCount == shortTermLength)
    {
        shortTermSum = shortTermFreshSum;
        shortTermFreshSum = 0.0;
        shortTermFreshCount = 0;
    }

    // The first block ends when the momentary window first fills, the rest one hop apart.
    bool blockEnds = false;

    if (momentaryWasFull)
    {
        hopCounter += numFrames;
        blockEnds = hopCounter == hopLength;
    }
    else
    {
        blockEnds = samplesSeen == momentaryLength;
    }

    if (blockEnds)
    {
        hopCounter = 0;
        // Comes after the renewal above so the block uses the renewed sum. Subtraction can round a
        // nearly silent sum slightly below zero, hence the floor. At 48 kHz blocks end at frames
        // 19200, 24000, 28800 and so on, each sharing three quarters of its frames with the one
        // before.
        histogram.addBlock (std::max (momentarySum, 0.0) / static_cast<double> (momentaryLength));
    }
}

LoudnessReadout LoudnessMeter::getReadout() const noexcept
{
    LoudnessReadout readout;

    if (static_cast<double> (samplePeak) > 1.0e-20)
        readout.samplePeak = static_cast<float> (decibels (static_cast<double> (samplePeak)));

    // A window is reported only once it is full. The ring test covers a meter that was never
    // prepared, where 0 >= 0 holds and the length is a zero divisor.
    if (samplesSeen >= momentaryLength && ! energyRing.empty())
        readout.momentary = static_cast<float> (
            loudnessOfMeanEnergy (std::max (momentarySum, 0.0) / static_cast<double> (momentaryLength)));

    if (samplesSeen >= shortTermLength && ! energyRing.empty())
        readout.shortTerm = static_cast<float> (
            loudnessOfMeanEnergy (std::max (shortTermSum, 0.0) / static_cast<double> (shortTermLength)));

    // No conversion of the empty case is needed, because noLoudness and LoudnessReadout::noValue
    // are both -200.
    readout.integrated = static_cast<float> (histogram.gatedLoudness());
    return readout;
}
