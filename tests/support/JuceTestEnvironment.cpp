#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace
{
// Where JUCE writes its assertion messages (built with JUCE_LOG_ASSERTIONS, as Debug builds are):
// an assertion fails the running test. One that fires outside any test, such as the leak
// detector's at exit, fails the whole run.
class AssertionsFailTests final : public juce::Logger
{
protected:
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        if (! message.startsWith ("JUCE Assertion failure"))
            return;

        if (testsRunning)
            ADD_FAILURE() << message;
        else
            std::_Exit (EXIT_FAILURE);
    }

public:
    bool testsRunning = false;
};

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
    // Never destroyed: the leak detector reports from static destructors, after main.
    static auto* const logger = new AssertionsFailTests();
    juce::Logger::setCurrentLogger (logger);

    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (new JuceTestEnvironment());

    logger->testsRunning = true;
    const auto result = RUN_ALL_TESTS();
    logger->testsRunning = false;
    return result;
}
