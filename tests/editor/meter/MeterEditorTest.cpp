/*
 * Drives the meter's processor with a generated tone and checks its editor from outside: layout,
 * the reset button and the measurement that restarts after a click. A click sets a request flag on
 * the processor, and the next processed block takes the flag back and restarts the readouts. Most
 * tests do both steps on one thread, so the order of clicks and blocks is exact. The last one
 * plays audio on a second thread while editors open and close.
 */
#include "editor/EditorProbe.h"
#include "editor/HostedEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

namespace
{
using Rect = juce::Rectangle<int>;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480; // 10 ms

// Sends a press and a release straight to the button, so its click handling has run when this
// returns and no message loop is needed. Both events sit at the button's centre, because a release
// outside its bounds would not count as a click.
void click (juce::Button& button)
{
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event { juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                   juce::MouseInputSource::defaultTiltY, &button, &button, now, centre, now, 1, false };
    // The button keeps its handlers protected; a component's are public.
    juce::Component& target = button;
    target.mouseDown (event);
    target.mouseUp (event);
}

// A 1 kHz tone on both channels, fed block by block.
struct TonePlayer
{
    void play (LirelProcessor& processor, float amplitude, double seconds)
    {
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;

        // Rounded to whole blocks of 10 ms: 0.4 s gives 40 blocks and 0.01 s gives one.
        for (int block = 0; block < static_cast<int> (std::lround (seconds * sampleRate / blockSize)); ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto value = amplitude * static_cast<float> (std::sin (phase));
                // The phase lives in the player, so the tone goes on without a jump from one call
                // to the next. A cycle takes 48 samples, ten cycles to a block.
                phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, value);
            }
            processor.processBlock (buffer, midi);
        }
    }

    double phase = 0.0;
};

// The text the meter shows for one readout. The tests treat "--" as the sign that there is no
// value yet.
juce::String shown (const LirelProcessor& processor, std::size_t readout)
{
    return meterValueText (processor.readouts[readout].load());
}

class MeterEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // Declared in order of dependence: the editor refers to the processor and the probe to the
    // editor, and they are destroyed in reverse. All three exist before SetUp prepares the
    // processor.
    LirelProcessor processor;
    HostedEditor editor { processor };
    EditorProbe probe { *editor };
};
} // namespace

TEST_F (MeterEditorTest, PlacesTheReadoutViewInTheWholeMiddleInsetAboveAndBelow)
{
    struct Row
    {
        int width, height;
        Rect view;
    };

    // The view leaves 20 px at each side, 97 px above and 44 px below: 840 x 360 gives 840 - 40 =
    // 800 and 360 - 97 - 44 = 219.
    const Row rows[] {
        { 840, 360, { 20, 97, 800, 219 } },
        { 700, 320, { 20, 97, 660, 179 } },
        { 1200, 700, { 20, 97, 1160, 559 } },
        { 840, 338, { 20, 97, 800, 197 } },
    };

    auto* view = probe.meterVisual;
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (view->isVisible());

    for (const auto& row : rows)
    {
        editor->setSize (row.width, row.height);
        EXPECT_EQ (view->getBounds(), row.view) << row.width << " x " << row.height;
    }

    // The bars keep their full 10 px down to an editor 338 px high.
    editor->setSize (840, 338);
    EXPECT_EQ (layoutMeterView (view->getLocalBounds().toFloat()).columns[0].track.getHeight(), 10.0f);
    editor->setSize (840, 337);
    EXPECT_EQ (layoutMeterView (view->getLocalBounds().toFloat()).columns[0].track.getHeight(), 9.0f);
}

TEST_F (MeterEditorTest, ShowsThePlainResetButtonInTheBottomRowsRightEnd)
{
    ASSERT_TRUE (probe.isComplete());
    auto& reset = *probe.reset;

    EXPECT_TRUE (reset.isVisible());
    EXPECT_EQ (reset.getButtonText(), "RESET MEASUREMENT");
    EXPECT_TRUE (reset.getTooltip().isEmpty());
    EXPECT_FALSE (reset.getClickingTogglesState());
    EXPECT_EQ (reset.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff203849u);
    EXPECT_EQ (reset.findColour (juce::TextButton::textColourOffId), themePalette::themeText);

    // The button lies 2 px inside a field 170 px wide, from 650, where help ends, to 820: 650 + 2
    // = 652 and 170 - 4 = 166.
    EXPECT_EQ (reset.getBounds(), Rect (652, 327, 166, 28));
    EXPECT_EQ (probe.help->getRight() + 170, 820);

    // The meter has nothing to preset or compare.
    EXPECT_FALSE (probe.presetBox->isEnabled());
    EXPECT_EQ (probe.presetBox->getTextWhenNothingSelected(), "No presets");
    for (auto* button : { probe.slotA, probe.slotB, probe.copy })
        EXPECT_FALSE (button->isEnabled());
    EXPECT_TRUE (probe.knobs.empty());
}

TEST_F (MeterEditorTest, ClicksOnResetBeforeTheNextBlockMakeOneRequest)
{
    ASSERT_TRUE (probe.isComplete());
    TonePlayer tone;
    tone.play (processor, 0.1f, 0.5);

    // The flag holds one request however often it is set. Were the clicks queued as one reset per
    // block, the last would come three blocks later and the 0.4 s played below would not fill the
    // window again.
    for (int i = 0; i < 4; ++i)
        click (*probe.reset);
    EXPECT_TRUE (processor.resetRequested.load());

    tone.play (processor, 0.1f, 0.01);
    EXPECT_FALSE (processor.resetRequested.load());

    // One reset: the momentary value is back after 0.4 s of audio since that block.
    tone.play (processor, 0.1f, 0.40);
    EXPECT_NE (shown (processor, 0), "--");
}

TEST_F (MeterEditorTest, ResetWhilePlayingStartsANewMeasurement)
{
    ASSERT_TRUE (probe.isComplete());
    TonePlayer tone;
    tone.play (processor, 0.1f, 2.0);

    const auto peakBefore = processor.readouts[3].load();
    // An amplitude of 0.1 is -20 dB and the later 0.01 is -40 dB. A peak only rises within one
    // measurement, so reading -40 proves that the old one was dropped.
    EXPECT_NEAR (peakBefore, -20.0f, 0.1f);
    EXPECT_NE (shown (processor, 0), "--");
    EXPECT_NE (shown (processor, 2), "--");

    click (*probe.reset);

    // Quieter after the reset, so the peak shows it restarted.
    tone.play (processor, 0.01f, 0.2);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (shown (processor, i), "--") << i;
    EXPECT_NEAR (processor.readouts[3].load(), -40.0f, 0.1f);

    // Each window gives a value once it is full again: 0.4 s and 3 s, published every 0.1 s.
    const auto secondsUntilShown = [&] (std::size_t readout, double limit)
    {
        // Counting starts at 0.2 because that much has been played since the reset. The limit ends
        // the loop if a value never appears.
        auto seconds = 0.2;
        while (shown (processor, readout) == "--" && seconds < limit)
        {
            tone.play (processor, 0.01f, 0.01);
            seconds += 0.01;
        }
        return seconds;
    };

    const auto momentary = secondsUntilShown (0, 5.0);
    EXPECT_GE (momentary, 0.4 - 1e-6);
    EXPECT_LE (momentary, 0.5 + 1e-6);

    // The second call also starts counting at 0.2, which is taken off again. If the first value
    // came at 0.4 and the second call returns 2.8, the short-term value came at 0.4 + 2.8 - 0.2 =
    // 3.0 s.
    const auto shortTerm = momentary + secondsUntilShown (1, 5.0) - 0.2;
    EXPECT_GE (shortTerm, 3.0 - 1e-6);
    EXPECT_LE (shortTerm, 3.1 + 1e-6);
    EXPECT_NEAR (processor.readouts[1].load(), -40.0f, 0.5f);
}

TEST (MeterEditorLifetime, OpensClosesAndResetsManyTimesWhileAudioRuns)
{
    LirelProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    // Plays one block per pass and counts it only after processing. It captures locals by
    // reference, so it has to be joined before they go out of scope.
    std::thread audio { [&]
    {
        TonePlayer tone;
        while (running.load())
        {
            tone.play (processor, 0.5f, 0.01);
            blocks.fetch_add (1);
        }
    } };

    for (int round = 0; round < 60; ++round)
    {
        HostedEditor editor { processor };
        ASSERT_TRUE (editor.isOpen());
        const EditorProbe probe { *editor };
        ASSERT_TRUE (probe.isComplete());

        // The changing remainders give the editor varied sizes, so layout runs again in most
        // rounds while blocks are processed.
        editor->setSize (editor->getWidth() + round % 7, editor->getHeight() + round % 5);
        click (*probe.reset);
        // Ticked by hand, since no message loop runs here to fire the timer; the snapshot below
        // then forces a paint.
        editor->timerCallback();
        [[maybe_unused]] const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    }

    // The audio thread takes back the last request.
    const auto clickedAt = blocks.load();
    // Two more blocks are needed. The first one counted may have passed its check of the flag
    // before the last click, but the second certainly began after it.
    while (blocks.load() < clickedAt + 2)
        std::this_thread::yield();

    running.store (false);
    audio.join();
    processor.releaseResources();

    EXPECT_FALSE (processor.resetRequested.load());
}
