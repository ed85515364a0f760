#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>

// A host's audio thread while the editor comes and goes: processBlock runs on a thread of its own,
// block after block, each block first filled by the test, until stop() or destruction.
class BackgroundAudio
{
public:
    using Fill = std::function<void (juce::AudioBuffer<float>&)>;

    BackgroundAudio (juce::AudioProcessor& processor, int channels, int blockSize, Fill fill)
        : thread ([this, &processor, channels, blockSize, fill = std::move (fill)]
                  {
                      juce::AudioBuffer<float> buffer { channels, blockSize };
                      juce::MidiBuffer midi;

                      while (running.load())
                      {
                          fill (buffer);
                          processor.processBlock (buffer, midi);
                          blocks.fetch_add (1);
                      }
                  })
    {
    }

    ~BackgroundAudio() { stop(); }

    BackgroundAudio (const BackgroundAudio&) = delete;
    BackgroundAudio& operator= (const BackgroundAudio&) = delete;

    void stop()
    {
        running.store (false);
        if (thread.joinable())
            thread.join();
    }

    int blocksProcessed() const noexcept { return blocks.load(); }

private:
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread; // last, so it starts once the flags exist
};
