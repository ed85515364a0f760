#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a processor tells the plug-in wrapper about the last state it was handed. The wrapper keeps
// data of its own after the processor's (the host's bypass) and applies it only when the processor
// took the rest, so that a state the processor refuses changes nothing.
class StateRestoreReport
{
public:
    virtual ~StateRestoreReport() = default;

    virtual bool lastStateWasAccepted() const noexcept = 0;
};

// A processor that does not report is taken to have accepted, as the framework has always assumed.
inline bool processorAcceptedLastState (const juce::AudioProcessor& processor)
{
    const auto* report = dynamic_cast<const StateRestoreReport*> (&processor);
    return report == nullptr || report->lastStateWasAccepted();
}
