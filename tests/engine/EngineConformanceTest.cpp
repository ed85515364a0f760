/*
 * Runs a list of engine adapters through one shared contract: finite output after bad input,
 * results independent of block size, a fallback for unusable rates, no allocation while
 * processing, and blocks with fewer channels than prepared. Each test is instantiated per adapter
 * type and pushes generated audio through feed, which overwrites the signal and returns readouts
 * and an allocation count. Engine state carries over between feed calls, so a test builds up a
 * history by feeding again without preparing. Signals needed for comparison must be copied before
 * they are fed.
 */
#include "tests/engine/conformance/ConformanceEngines.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/StereoSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr std::size_t blockSizes[] = { 1, 64, 512, 4096 };
constexpr float inf = std::numeric_limits<float>::infinity();
// withStretch indexes this modulo 5, so a change in length needs a new modulus there. The two
// large values are finite, yet doubling either one overflows a float.
constexpr float hostileSamples[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3.0e38f, -3.0e38f };

StereoSignal program (std::size_t length)
{
    return programMaterial (length, 0.093f);
}

template <typename Readout>
bool allFinite (const Readout& values)
{
    return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); });
}

bool allFinite (const StereoSignal& signal)
{
    return allFinite (signal.left) && allFinite (signal.right);
}

template <typename Adapter>
struct Outcome
{
    typename Adapter::Readout readout {};
    std::size_t allocations = 0;
};

// Runs the signal through the engine in place, a block at a time, handing over only its first
// numChannels channels, and reads the engine at the end.
template <typename Adapter>
Outcome<Adapter> feed (Adapter& adapter, StereoSignal& signal, std::size_t blockSize, std::size_t numChannels = 2)
{
    static_assert (noexcept (adapter.process (nullptr, 0, 0)), "process must not throw");

    Outcome<Adapter> outcome;
    // The last block takes what is left: 8269 samples in blocks of 4096 give 4096, 4096 and 77.
    // blockSize must be above zero or start stands still.
    for (std::size_t start = 0; start < signal.size(); start += blockSize)
    {
        const auto length = std::min (blockSize, signal.size() - start);
        auto channels = signal.pointers (start);
        // Lives from after the pointers are fetched to the end of this pass, so readout and the
        // signal helpers stay out of the count.
        const ScopedAllocationCounter counter;
        adapter.process (channels.data(), numChannels, length);
        outcome.allocations += counter.allocations();
    }
    outcome.readout = adapter.readout();
    return outcome;
}

template <typename Adapter>
Adapter& prepared (Adapter& adapter, double rate, std::size_t numChannels = 2)
{
    adapter.prepare (rate, numChannels);
    return adapter;
}

std::string where (double rate, std::size_t blockSize)
{
    return std::to_string (rate) + " Hz, blocks of " + std::to_string (blockSize);
}

// Bit for bit, so that a NaN equals itself and -0 differs from 0.
void expectIdentical (const StereoSignal& actual, const StereoSignal& expected, const std::string& context)
{
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
    for (const auto channel : { &StereoSignal::left, &StereoSignal::right })
    {
        const auto& a = actual.*channel;
        const auto& e = expected.*channel;
        // The four-iterator form stops at the shorter range, so both ends must be reached: a
        // signal that is merely a prefix of the other fails.
        const auto mismatch = std::mismatch (a.begin(), a.end(), e.begin(), e.end(), sameBits);
        EXPECT_TRUE (mismatch.first == a.end() && mismatch.second == e.end())
            << context << (channel == &StereoSignal::left ? ", left" : ", right") << " channel differs from sample "
            << (mismatch.first - a.begin());
    }
}

// Audio an engine only reads (a meter) must still be exactly its input; audio it changes must be
// finite.
template <typename Adapter>
void expectSoundOutput (const StereoSignal& output, const StereoSignal& input, const std::string& context)
{
    // Chosen at compile time. For a meter the comparison is by bits, so even hostile samples must
    // come out exactly as they went in.
    if constexpr (Adapter::changesAudio)
        EXPECT_TRUE (allFinite (output)) << context;
    else
        expectIdentical (output, input, context);
}

enum class Stretch { hostile, silent };

// From `from` on, every third left and fifth right sample and a run in each channel are hostile
// (NaN, infinities and samples near the float range, in turn), or silent for a reference.
StereoSignal withStretch (StereoSignal signal, std::size_t from, Stretch stretch)
{
    const auto sample = [stretch] (std::size_t k) { return stretch == Stretch::hostile ? hostileSamples[k % 5] : 0.0f; };
    for (std::size_t i = from; i < signal.size(); ++i)
    {
        // Counted from the start of the stretch, so both kinds of stretch replace the same
        // positions. In the left run k / 3 holds a value for three samples; the right channel is
        // offset by 2, so at k = 0 left gets NaN and right gets -infinity.
        const auto k = i - from;
        if (k % 3 == 0 || k < 64)
            signal.left[i] = sample (k / 3);
        if (k % 5 == 0 || (k > 100 && k < 164))
            signal.right[i] = sample (k / 5 + 2);
    }
    return signal;
}

// NaN where either side has one.
float largestDifference (const std::vector<float>& a, const std::vector<float>& b, std::size_t from)
{
    float largest = 0.0f;
    for (std::size_t i = from; i < a.size(); ++i)
        if (const float difference = std::fabs (a[i] - b[i]); ! (difference <= largest))
            largest = difference;
    return largest;
}

float peak (const std::vector<float>& a, std::size_t from)
{
    float largest = 0.0f;
    for (std::size_t i = from; i < a.size(); ++i)
        largest = std::max (largest, std::fabs (a[i]));
    return largest;
}

template <typename Adapter>
class EngineConformance : public ::testing::Test
{
};

struct AdapterNames
{
    template <typename Adapter>
    static std::string GetName (int) { return Adapter::name; }
};
} // namespace

TYPED_TEST_SUITE (EngineConformance, ConformanceEngines, AdapterNames);

TYPED_TEST (EngineConformance, HostileSamplesGiveFiniteOutputAndNormalOutputOnceTheyHavePassed)
{
    for (const double rate : rates)
    {
        // The reference hears silence where the engine hears hostile samples, runs of them included.
        const auto hostileFrom = samplesFor (0.05, rate);
        const auto lead = program (hostileFrom + samplesFor (0.02, rate));
        // The stretch lasts to the end of the lead, so the engine passes straight from hostile
        // samples into the tail.
        const auto hostileLead = withStretch (lead, hostileFrom, Stretch::hostile);
        const auto tail = program (samplesFor (TypeParam::memorySeconds, rate) + samplesFor (0.1, rate));
        // Gives the engine memorySeconds to forget the stretch; the last 0.1 s of the tail is what
        // gets compared.
        const auto compareFrom = tail.size() - samplesFor (0.1, rate);

        auto clean = withStretch (lead, hostileFrom, Stretch::silent);
        auto cleanTail = tail;
        TypeParam reference;
        // Lead and tail go in as one block apiece with no prepare between them, so the reference
        // enters the tail with a history of silence.
        feed (prepared (reference, rate), clean, clean.size());
        const auto expected = feed (reference, cleanTail, cleanTail.size());
        // A dynamic band's reduction moves in steps of 0.02 dB, so two settled engines may be a step
        // apart: 1 % of the peak allows a few such steps.
        const float tolerance = 1e-2f * peak (cleanTail.left, compareFrom);

        for (const std::size_t blockSize : blockSizes)
        {
            const auto context = where (rate, blockSize);
            auto hostile = hostileLead;
            auto hostileTail = tail;

            TypeParam engine;
            const auto afterHostile = feed (prepared (engine, rate), hostile, blockSize);
            expectSoundOutput<TypeParam> (hostile, hostileLead, context);
            EXPECT_TRUE (allFinite (afterHostile.readout)) << context;

            // Not prepared again: recovery has to come from process itself, not from a reset.
            const auto recovered = feed (engine, hostileTail, blockSize);
            expectSoundOutput<TypeParam> (hostileTail, tail, context);
            if constexpr (TypeParam::changesAudio)
            {
                EXPECT_LE (largestDifference (hostileTail.left, cleanTail.left, compareFrom), tolerance) << context;
                EXPECT_LE (largestDifference (hostileTail.right, cleanTail.right, compareFrom), tolerance) << context;
            }
            // Compares the leading recoveringReadouts entries with the reference; an adapter that
            // declares zero skips the loop. Later entries are not compared here.
            for (std::size_t r = 0; r < TypeParam::recoveringReadouts; ++r)
                EXPECT_NEAR (recovered.readout[r], expected.readout[r], 0.05f) << context << ", readout " << r;
        }
    }
}

TYPED_TEST (EngineConformance, ALongBlockGivesExactlyWhatTheSameAudioGivesInSmallBlocks)
{
    for (const double rate : rates)
    {
        // Odd, so the last small block is a short one.
        const auto input = program (samplesFor (TypeParam::memorySeconds, rate) + 2 * 4096 + 77);
        // The reference is a single process call of more than 8192 samples, over twice the largest
        // block size it is compared with.
        auto whole = input;
        TypeParam once;
        const auto expected = feed (prepared (once, rate), whole, whole.size());

        for (const std::size_t blockSize : blockSizes)
        {
            const auto context = where (rate, blockSize);
            auto pieces = input;
            TypeParam inBlocks;
            const auto outcome = feed (prepared (inBlocks, rate), pieces, blockSize);

            // No tolerance: state that an engine updates per block instead of per sample can show
            // up as a difference here.
            expectIdentical (pieces, whole, context);
            EXPECT_EQ (outcome.readout, expected.readout) << context;
        }
    }
}

TYPED_TEST (EngineConformance, UnusableRatesFallBackToARateThatRunsWithFiniteOutput)
{
    const auto input = program (3 * 4096);

    // Nothing here pins the rate an engine falls back to; finite audio and readouts are what is
    // asked.
    for (const double rate : { std::numeric_limits<double>::quiet_NaN(), 0.0, -48000.0,
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
        for (const std::size_t blockSize : blockSizes)
        {
            const auto context = where (rate, blockSize);
            auto audio = input;

            TypeParam engine;
            const auto outcome = feed (prepared (engine, rate), audio, blockSize);

            expectSoundOutput<TypeParam> (audio, input, context);
            EXPECT_TRUE (allFinite (outcome.readout)) << context;
        }
}

TYPED_TEST (EngineConformance, ProcessAllocatesNothing)
{
    const auto input = program (3 * 4096);

    for (const double rate : rates)
        for (const std::size_t blockSize : blockSizes)
        {
            auto audio = input;
            TypeParam engine;
            // prepare finishes before feed starts counting, so it may allocate. The count is
            // summed over the blocks, which also catches an allocation that happens later than the
            // first call.
            EXPECT_EQ (feed (prepared (engine, rate), audio, blockSize).allocations, 0u) << where (rate, blockSize);
        }
}

TYPED_TEST (EngineConformance, ABlockWithFewerChannelsThanPreparedRunsAndLeavesTheOtherChannelAlone)
{
    const auto input = program (2 * 4096 + 77);
    // Where a second channel would be; nothing may write there.
    auto monoInput = input;
    std::fill (monoInput.right.begin(), monoInput.right.end(), 0.125f);

    for (const double rate : rates)
        for (const std::size_t blockSize : blockSizes)
        {
            const auto context = where (rate, blockSize);
            auto stereoBefore = input, mono = monoInput, stereoAfter = input;

            TypeParam engine;
            feed (prepared (engine, rate), stereoBefore, blockSize);
            // The same engine goes from stereo to mono and back without prepare, so the second
            // channel resumes with whatever state it was left in; the third pass checks the output
            // after that.
            const auto afterMono = feed (engine, mono, blockSize, 1);
            const auto afterStereo = feed (engine, stereoAfter, blockSize);

            // feed still hands over both pointers with a channel count of 1, so a stray write to
            // the second channel is possible and would disturb the constant 0.125.
            EXPECT_EQ (mono.right, monoInput.right) << context;
            expectSoundOutput<TypeParam> (mono, monoInput, context);
            expectSoundOutput<TypeParam> (stereoAfter, input, context);
            EXPECT_TRUE (allFinite (afterMono.readout) && allFinite (afterStereo.readout)) << context;
        }
}
