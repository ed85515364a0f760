/*
 * Renders the reverb frame by frame over circular buffers that prepare allocates. setParameters
 * turns a snapshot into delay lengths, gains and glide targets; lengths, line gains and damping
 * take hold at once, while mix, width, pre-delay and the cut filters are moved by advanceGlides at
 * the start of each frame. prepare has to come first, since process returns early while
 * networkSize is 0. The ring positions, filter states and glides are plain members used by
 * setParameters, reset and process alike, so these calls must not overlap.
 */
#include "plugins/effects/reverb/ReverbEngine.h"

#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/ClampOr.h"
#include "core/dsp/FaithfulSine.h"
#include "core/dsp/OnePole.h"
#include "core/dsp/SampleGuard.h"
#include "core/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::size_t numTypes = 4;
constexpr std::int32_t springType = 3;

// These three tables are indexed by type. The size scale stretches every network line: type 2
// turns the 73.1 ms line into 1.25 * 73.1 = 91.4 ms.
constexpr std::array<float, numTypes> sizeScales { 0.45f, 0.62f, 1.25f, 0.5f };
constexpr std::array<float, numTypes> diffusions { 0.55f, 0.72f, 0.62f, 0.5f };
constexpr std::array<float, numTypes> diffuserScales { 1.0f, 1.0f, 1.3f, 1.0f };

constexpr std::array<float, ReverbEngine::numLines> lineBaseMs { 29.7f, 37.1f, 41.1f, 43.7f, 53.0f, 59.9f, 67.7f, 73.1f };
constexpr std::array<float, ReverbEngine::numDiffusers> diffuserBaseMs { 4.77f, 3.59f, 12.73f, 9.31f };

// Lines 0..3 are modulated, each at its own rate and phase offset.
constexpr std::size_t numModulatedLines = 4;
// lfoPhase grows by two pi per second, so these are rates in hertz: 0.31, 0.48, 0.65 and 0.82.
// Over the hundred turns before the phase wraps, they complete 31, 48, 65 and 82 whole turns, so
// the sines carry on without a jump. A rate with more than two decimals would click at the wrap.
constexpr std::array<float, numModulatedLines> modulationRates { 0.17f * 0.0f + 0.31f, 0.17f * 1.0f + 0.31f,
                                                                 0.17f * 2.0f + 0.31f, 0.17f * 3.0f + 0.31f };

constexpr float springCoefficient = 0.62f;
constexpr float springLowCutHz = 180.0f;
constexpr float springHighCutHz = 5000.0f;
constexpr float hadamardScale = 0.35355338f; // 1 / sqrt(8): keeps the feedback matrix orthogonal
constexpr float twoPi = 6.2831855f;
// The phase wraps after a hundred turns, so the line arguments stay small enough for float.
constexpr double phaseWrap = static_cast<double> (628.31854f);
constexpr float flushThreshold = 1e-20f;
constexpr float cutQ = 0.707f;

// The longest pre-delay, the longest diffuser delay and the longest modulated line read, each
// with room to spare, in seconds.
constexpr double preDelayRingSeconds = 0.26;
// This has to exceed the longest scaled diffuser delay, 1.3 * 12.73 = 16.5 ms, and the network
// value below has to exceed the 91.4 ms line plus its modulation margin. Raise them together with
// the scale tables.
constexpr double diffuserRingSeconds = 0.018199998855590822;
constexpr double networkRingSeconds = 0.11899999237060548;

// Rounds up and adds four spare samples: 0.26 s at 48 kHz gives 12480 + 4 = 12484.
std::size_t ringSize (double seconds, double sampleRate)
{
    return static_cast<std::size_t> (std::ceil (seconds * sampleRate)) + 4;
}

// Ring positions are far below 2^31. Signed conversions are single instructions; unsigned 64-bit
// ones are not.
float toFloat (std::size_t position) noexcept
{
    return static_cast<float> (static_cast<std::int64_t> (position));
}

// Linear interpolation at a position in [0, 2 size): the ring wraps at most once.
float readInterpolated (const float* ring, std::size_t size, float position) noexcept
{
    // Truncation equals floor here because the position is not negative. In a ring of 100,
    // position 130.5 reads halfway between samples 30 and 31, and 99.25 blends sample 99 with
    // sample 0.
    const auto whole = static_cast<std::int64_t> (position);
    const float fraction = position - static_cast<float> (whole);
    auto index = static_cast<std::size_t> (whole);
    if (index >= size)
        index -= size;
    const std::size_t next = index + 1 == size ? 0 : index + 1;

    const float a = ring[index];
    return a + (ring[next] - a) * fraction;
}

// Expects a position below size; a comparison replaces the costlier modulo.
std::size_t advanced (std::size_t position, std::size_t size) noexcept
{
    return position + 1 == size ? 0 : position + 1;
}

// Turns a fading tail into exact zeros long before it reaches subnormal floats, which many
// processors handle slowly.
float flushed (float x) noexcept
{
    return std::fabs (x) < flushThreshold ? 0.0f : x;
}

// One stage of the fast Walsh-Hadamard transform: each pair (a at j, b at j + stride) within a
// block of twice the stride becomes (a + b, a - b). A constant stride lets the compiler unroll it.
template <std::size_t stride>
void butterflies (std::array<float, ReverbEngine::numLines>& h) noexcept
{
    for (std::size_t j = 0; j < h.size(); ++j)
        if ((j & stride) == 0)
        {
            const float a = h[j];
            const float b = h[j + stride];
            h[j] = a + b;
            h[j + stride] = a - b;
        }
}

// The unnormalised eight-point transform, in place.
void walshHadamard (std::array<float, ReverbEngine::numLines>& h) noexcept
{
    butterflies<1> (h);
    butterflies<2> (h);
    butterflies<4> (h);
}
} // namespace

void ReverbEngine::prepare (double rate, std::size_t channels)
{
    sampleRate = boundedSampleRate (rate);
    numChannels = channels < 2 ? 1 : 2;

    preDelayLine.assign (ringSize (preDelayRingSeconds, sampleRate), 0.0f);
    for (auto& ring : diffuserLines)
        ring.assign (ringSize (diffuserRingSeconds, sampleRate), 0.0f);
    networkSize = ringSize (networkRingSeconds, sampleRate);
    networkLines.assign (numLines * networkSize, 0.0f);

    // Mix, width and pre-delay glide on a 50 ms scale, the filters below on a 10 ms one.
    glide = onePoleStep (static_cast<float> (0.05 * sampleRate));
    lfoIncrement = static_cast<double> (twoPi) / sampleRate;

    const float filterGlide = onePoleStep (static_cast<float> (0.01 * sampleRate));
    for (auto* filters : { &lowCutFilters, &highCutFilters })
        for (auto& filter : *filters)
        {
            filter.glide = filterGlide;
            filter.clearState();
            filter.snapToTarget();
        }

    // Without this, the stored settings would equal themselves and the lengths and coefficients
    // would stay at the previous rate. The rings are already sized, because setParameters bounds
    // the pre-delay by its ring, and reset comes last so that it lands on the new targets.
    pushed = false;
    setParameters (settings);
    reset();
}

void ReverbEngine::setParameters (const ReverbSettings& s) noexcept
{
    if (pushed && s == settings)
        return;

    // Worked out before settings is overwritten, since afterwards the old type is gone.
    const bool restart = ! pushed || s.type != settings.type;
    settings = s;
    pushed = true;

    // Keeps the table lookups in bounds: 7 becomes 3 and -1 becomes 0.
    currentType = std::min (std::max (s.type, std::int32_t { 0 }), springType);
    const auto type = static_cast<std::size_t> (currentType);
    const float sizeScale = sizeScales[type];
    diffusion = diffusions[type];

    const auto fs = static_cast<float> (sampleRate);

    float meanLength = 0.0f;
    for (std::size_t l = 0; l < numLines; ++l)
    {
        lineLengths[l] = sizeScale * lineBaseMs[l] * 0.001f * fs;
        meanLength += lineLengths[l] * 0.125f;
    }

    // diffuse reads whole samples, so the delays are truncated. The minimum of 1 matters: a delay
    // of 0 would read the slot about to be overwritten, which holds a sample a full ring old.
    for (std::size_t k = 0; k < numDiffusers; ++k)
        diffuserDelays[k] = std::max<std::size_t> (1, static_cast<std::size_t> (diffuserScales[type] * diffuserBaseMs[k] * 0.001f * fs));

    // Each line loses 60 dB in the decay time; the output scale keeps the level of the tail about
    // even across decay times.
    const float decay = clampOr (s.decaySeconds, 0.1f, 20.0f, 0.1f);
    // One pass through a line costs its share of the 60 dB: 884 samples at 48 kHz with a 1.6 s
    // decay give a gain of about 0.924.
    for (std::size_t l = 0; l < numLines; ++l)
        lineGains[l] = std::pow (10.0f, -3.0f * lineLengths[l] / (fs * decay));
    const float meanGain = std::pow (10.0f, -3.0f * meanLength / (fs * decay));
    // A loop of gain g piles up energy in proportion to 1 / (1 - g^2), which the square root
    // cancels. The first factor is 1 at a decay of 1.6 s and rises gently above it; the floor
    // keeps the root from reaching zero.
    outputScale = std::pow (decay / 1.6f, 0.16f) * std::sqrt (std::max (1.0f - meanGain * meanGain, 0.0001f));

    const float damping = clampOr (s.dampingHz, 500.0f, 20000.0f, 500.0f);
    // The share of the old state kept per sample: 7000 Hz at 48 kHz gives about 0.4, and a higher
    // cutoff gives less smoothing.
    dampingCoef = std::exp (-twoPi * damping / fs);

    const float predelay = clampOr (s.predelayMs, 0.0f, 250.0f, 0.0f) * 0.001f * fs;
    // processFrames reads one sample further back than this value. At the cap of size - 2 the read
    // lands at the write position plus 1, so it cannot go negative.
    preDelaySamples.target = std::min (std::max (predelay, 0.0f), static_cast<float> (preDelayLine.size()) - 2.0f);

    float low = clampOr (s.lowCutHz, 20.0f, 1000.0f, 20.0f);
    float high = clampOr (s.highCutHz, 1000.0f, 20000.0f, 1000.0f);
    if (currentType == springType)
    {
        // Spring only narrows the band: a low cut of 150 Hz becomes 180, a high cut of 12000 Hz
        // becomes 5000, while a low cut of 300 Hz stays.
        low = std::max (low, springLowCutHz);
        high = std::min (high, springHighCutHz);
    }
    designFilters (low, high);

    widthAmount.target = clampOr (s.width, 0.0f, 1.5f, 0.0f);
    mixAmount.target = clampOr (s.mix, 0.0f, 1.0f, 0.0f);

    // The pre-delay ring is left alone, so input already waiting there still feeds the new type.
    if (restart && networkSize > 0)
        clearNetwork();
}

void ReverbEngine::designFilters (float lowCutHz, float highCutHz) noexcept
{
    const auto lowCut = designBiquad (BiquadType::highPass, lowCutHz, cutQ, 0.0f, sampleRate);
    const auto highCut = designBiquad (BiquadType::lowPass, highCutHz, cutQ, 0.0f, sampleRate);
    for (auto& filter : lowCutFilters)
        filter.setTarget (lowCut);
    for (auto& filter : highCutFilters)
        filter.setTarget (highCut);
    // Raised on each push, even if the design came out the same; advanceGlides lowers it once all
    // four filters have landed.
    filtersGliding = true;
}

// The ring positions stay where they are: in a ring of zeros it makes no difference where writing
// resumes.
void ReverbEngine::clearNetwork() noexcept
{
    std::fill (networkLines.begin(), networkLines.end(), 0.0f);
    for (auto& ring : diffuserLines)
        std::fill (ring.begin(), ring.end(), 0.0f);
    dampingStates = {};
    springStates = {};
}

void ReverbEngine::reset() noexcept
{
    clearNetwork();
    std::fill (preDelayLine.begin(), preDelayLine.end(), 0.0f);
    diffuserPositions = {};
    preDelayPosition = 0;
    networkPosition = 0;
    lfoPhase = 0.0;

    for (auto* filters : { &lowCutFilters, &highCutFilters })
        for (auto& filter : *filters)
        {
            filter.clearState();
            filter.snapToTarget();
        }
    filtersGliding = false;

    mixAmount.snapToTarget();
    widthAmount.snapToTarget();
    preDelaySamples.snapToTarget();
}

void ReverbEngine::process (float* const* channels, std::size_t numChannelsGiven, std::size_t numSamples) noexcept
{
    if (networkSize == 0 || numChannelsGiven == 0)
        return;

    // Both paths run on the same rings and states, so a switch between mono and stereo blocks
    // keeps the tail. When prepared for one channel, a second one is left as it came.
    if (numChannels == 2 && numChannelsGiven >= 2)
        processFrames<2> (channels, numSamples);
    else
        processFrames<1> (channels, numSamples);
}

void ReverbEngine::advanceGlides() noexcept
{
    for (auto* pair : { &mixAmount, &widthAmount, &preDelaySamples })
        if (! pair->hasLanded())
            pair->advance (glide);

    if (! filtersGliding)
        return;

    // glideAndLand has to stand left of the ||. The other way round, the first filter still
    // gliding would short-circuit the rest and hold them in place.
    bool gliding = false;
    for (auto* filters : { &lowCutFilters, &highCutFilters })
        for (auto& filter : *filters)
            gliding = filter.glideAndLand() || gliding;
    filtersGliding = gliding;
}

// Runs the input through Schroeder allpasses in series, which smear it in time but leave its
// spectrum level. With g = 0.5, an impulse of 1 leaves one stage as -0.5 at once, 0.75 after one
// delay and 0.375 after two.
float ReverbEngine::diffuse (float q) noexcept
{
    const float g = diffusion;
    for (std::size_t k = 0; k < numDiffusers; ++k)
    {
        float* const ring = diffuserLines[k].data();
        const std::size_t size = diffuserLines[k].size();
        const std::size_t write = diffuserPositions[k];

        // Adding size before subtracting keeps the unsigned value from wrapping below zero.
        std::size_t read = write + size - diffuserDelays[k];
        if (read >= size)
            read -= size;

        const float d = ring[read];
        const float v = q + g * d;
        ring[write] = v;
        diffuserPositions[k] = advanced (write, size);
        q = d - g * v;
    }
    return q;
}

template <std::size_t channelCount>
void ReverbEngine::processFrames (float* const* channels, std::size_t numSamples) noexcept
{
    const auto fs = static_cast<float> (sampleRate);
    // A quarter of a millisecond, 12 samples at 48 kHz.
    const float modulationDepth = 0.00025f * fs;
    const std::size_t preDelaySize = preDelayLine.size();
    const float preDelaySizeAsFloat = toFloat (preDelaySize);
    const float networkSizeAsFloat = toFloat (networkSize);
    float* const preDelay = preDelayLine.data();
    float* const network = networkLines.data();
    const bool spring = currentType == springType;

    for (std::size_t k = 0; k < numSamples; ++k)
    {
        advanceGlides();

        const float dryL = guardSample (channels[0][k]);
        // In mono the right side copies the left, so the half sum below is the input itself; the
        // index channelCount - 1 stays valid in both instantiations.
        const float dryR = channelCount == 2 ? guardSample (channels[channelCount - 1][k]) : dryL;

        // A pre-delay of 0 reads the previous input.
        preDelay[preDelayPosition] = (dryL + dryR) * 0.5f;
        // Adding the ring size keeps the position from going negative: writing at 10 with no
        // pre-delay in a ring of 12484 gives 12493, which wraps to 9.
        const float preDelayRead = (toFloat (preDelayPosition) - (preDelaySamples.current + 1.0f)) + preDelaySizeAsFloat;
        float q = readInterpolated (preDelay, preDelaySize, preDelayRead);
        preDelayPosition = advanced (preDelayPosition, preDelaySize);

        q = diffuse (q);

        // Each stage is a first-order allpass that delays the lowest frequencies by about 4.3
        // samples and the highest by about 0.23. Sixteen in a row hold the lows back by some 68
        // samples against 4, which bends a click into a chirp.
        if (spring)
            for (auto& state : springStates)
            {
                const float y = state - springCoefficient * q;
                state = q + springCoefficient * y;
                q = y;
            }

        lfoPhase += lfoIncrement;
        if (lfoPhase > phaseWrap)
            lfoPhase -= phaseWrap;
        const auto phase = static_cast<float> (lfoPhase);

        const float position = toFloat (networkPosition);
        std::array<float, numModulatedLines> modulation;
        for (std::size_t l = 0; l < numModulatedLines; ++l)
            modulation[l] = modulationRates[l] * phase + static_cast<float> (l);
        faithfulSines (modulation.data(), modulation.data(), modulation.size());

        // Each step over all eight lines at once, so the compiler can keep them in vector registers.
        std::array<float, numLines> reads;
        for (std::size_t l = 0; l < numLines; ++l)
        {
            const float length = l < numModulatedLines ? lineLengths[l] + modulationDepth * modulation[l] : lineLengths[l];
            // The extra depth offsets the sine at its lowest, so a modulated line is not read
            // nearer than its length plus one sample: 884 samples with a depth of 12 are read 885
            // to 909 back.
            reads[l] = (position - ((length + modulationDepth) + 1.0f)) + networkSizeAsFloat;
        }

        std::array<float, numLines> h;
        for (std::size_t l = 0; l < numLines; ++l)
            h[l] = readInterpolated (network + l * networkSize, networkSize, reads[l]);
        for (std::size_t l = 0; l < numLines; ++l)
        {
            dampingStates[l] = h[l] + (dampingStates[l] - h[l]) * dampingCoef;
            h[l] = dampingStates[l] * lineGains[l];
        }

        walshHadamard (h);
        // Eight lines each taking 1 / sqrt(8) of the input receive its energy exactly once in
        // total.
        const float u = q * hadamardScale;
        for (std::size_t l = 0; l < numLines; ++l)
        {
            // The raw transform multiplies energy by eight and this scale takes it back, so the
            // decay is set by the line gains and the damping rather than by the matrix.
            const float fed = h[l] * hadamardScale;
            network[l * networkSize + networkPosition] = flushed ((l & 1) == 0 ? fed + u : fed - u);
        }
        networkPosition = advanced (networkPosition, networkSize);

        // The taps read the damped lines before their decay gains.
        const auto& z = dampingStates;
        // The two sign patterns agree on four lines and differ on four, so they are orthogonal and
        // the wet sides come out decorrelated.
        const float wetL = outputScale * (z[0] - z[1] + z[2] - z[3] - z[4] + z[5] - z[6] + z[7]);
        const float wetR = outputScale * (z[0] + z[1] - z[2] - z[3] + z[4] + z[5] - z[6] - z[7]);

        // Each side has its own filter stage, hence channel 0 in all four calls.
        const float filteredL = highCutFilters[0].processSample (lowCutFilters[0].processSample (wetL, 0), 0);
        const float filteredR = highCutFilters[1].processSample (lowCutFilters[1].processSample (wetR, 0), 0);

        const float mix = mixAmount.current;
        const float mid = (filteredL + filteredR) * 0.5f;
        if constexpr (channelCount == 1)
        {
            channels[0][k] = dryL + mix * (mid - dryL);
        }
        else
        {
            // Width 0 collapses both sides to mid, 1 restores the filtered pair, and 1.5
            // exaggerates their difference. The mono branch outputs mid alone, so width has no
            // effect there.
            const float side = (filteredL - filteredR) * 0.5f * widthAmount.current;
            channels[0][k] = dryL + mix * (mid + side - dryL);
            channels[1][k] = dryR + mix * (mid - side - dryR);
        }
    }
}
