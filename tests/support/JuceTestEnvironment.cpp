#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
// Keeps JUCE's message manager and singletons alive for the whole run.
class JuceTestEnvironment final : public testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (new JuceTestEnvironment());
    return RUN_ALL_TESTS();
}
