#pragma once

#include "plugins/eq/SpectrumFifo.h"

#include <atomic>
#include <cmath>

// What the EQ processor hands its spectrum display: the input before and the output after the
// engine, pushed only while a reader is present, and the rate they run at.
struct SpectrumTap
{
    void pushPre (const float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (active.load (std::memory_order_relaxed))
            pre.push (channels, numChannels, numSamples);
    }

    void pushPost (const float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (active.load (std::memory_order_relaxed))
            post.push (channels, numChannels, numSamples);
    }

    // An unusable rate is published as 48 kHz, so the reader can always label frequencies.
    void setSampleRate (double rate) noexcept
    {
        sampleRate.store (std::isfinite (rate) && rate > 1000.0 ? rate : 48000.0, std::memory_order_relaxed);
    }

    SpectrumFifo pre;
    SpectrumFifo post;
    std::atomic<bool> active { false };
    std::atomic<double> sampleRate { 48000.0 };
};

static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<double>::is_always_lock_free,
               "the audio thread must never wait on the display");
