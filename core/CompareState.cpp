/*
 * Switches, saves and restores two vectors of normalised values, both indexed by the parameter
 * list collected once in the constructor. Parameters and the tree are read or set outside the
 * mutex, and an operation then completes under it only if the counter still holds the number it
 * expects. Switching and restoring raise the counter at the start and again on completion, with
 * the switching flag set in between; copying raises it once. Saving compares the counter before
 * and after its copy of the tree and tries again when it moved.
 */
#include "core/CompareState.h"

#include <cmath>

namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier compareType { "CORVANE_COMPARE" };
const juce::Identifier valueType { "VALUE" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier normalisedProperty { "normalised" };
const juce::Identifier versionProperty { "version" };
const juce::Identifier activeProperty { "active" };
const std::array<juce::Identifier, 2> slotTypes { juce::Identifier { "A" }, juce::Identifier { "B" } };

constexpr int compareVersion = 1;
// Normalised differences up to this size count as equal, so they cause no host gesture.
constexpr float gestureThreshold = 1.0e-7f;

// Takes a parameter only when the state finds the same object under its ID, so one that the
// processor holds outside the state is left out of the slots.
std::vector<CompareParameter> collectParameters (juce::AudioProcessorValueTreeState& state,
                                                 juce::AudioProcessor& processor)
{
    std::vector<CompareParameter> parameters;

    for (auto* candidate : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (candidate))
            if (state.getParameter (ranged->getParameterID()) == ranged)
                parameters.push_back ({ ranged->getParameterID(), ranged });

    return parameters;
}

float clampedDefault (const juce::RangedAudioParameter& parameter)
{
    return juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue());
}
} // namespace

CompareState::CompareState (juce::AudioProcessorValueTreeState& state, juce::AudioProcessor& processor)
    : valueTreeState (&state),
      stateType (state.state.getType()),
      parameters (collectParameters (state, processor))
{
    // Both slots start out equal, so a first switch without edits moves no parameter.
    const auto current = captureValues();
    slots = { current, current };
}

std::vector<float> CompareState::captureValues() const
{
    std::vector<float> values;
    values.reserve (parameters.size());

    for (const auto& entry : parameters)
    {
        // NaN would pass through the clamp and end up in a slot, so it is replaced before that.
        const auto value = entry.parameter->getValue();
        values.push_back (std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value)
                                                : entry.parameter->getDefaultValue());
    }

    return values;
}

void CompareState::switchSlot (int target)
{
    if (target != slotA && target != slotB)
        return;

    // Read before locking, because parameters are not read under the mutex; the result is dropped
    // if the switch turns out to be ignored.
    const auto current = captureValues();
    std::vector<float> wanted;
    std::uint64_t ownCounter = 0;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (switching || target == activeSlot)
            return;

        // Edits made since the last switch exist only in the live parameters until this line
        // stores them.
        slots[static_cast<std::size_t> (activeSlot)] = current;
        wanted = slots[static_cast<std::size_t> (target)];
        switching = true;
        // The number marks this switch as the owner of the change; any other value seen later
        // means that another operation took over.
        ownCounter = ++changeCounter;
    }

    // Parameters are set without the lock: the host may call back into the plug-in from inside.
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);

            // A restore that began meanwhile has raised the counter, so the remaining old targets
            // must not overwrite its values. The flag and active slot are left alone here because
            // they now belong to the restore.
            if (! switching || changeCounter != ownCounter)
                return;
        }

        auto& parameter = *parameters[i].parameter;

        if (std::abs (parameter.getValue() - wanted[i]) > gestureThreshold)
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (wanted[i]);
            parameter.endChangeGesture();
        }
    }

    const std::lock_guard<std::mutex> lock (mutex);

    // The active slot changes only after the last parameter, so a save during the loop still names
    // the old slot. With the counter at 4, the switch runs as 5 and ends as 6, which makes a save
    // that straddles the end try again.
    if (switching && changeCounter == ownCounter)
    {
        activeSlot = target;
        switching = false;
        changeCounter = ownCounter + 1;
    }
}

void CompareState::copyToOtherSlot()
{
    const auto current = captureValues();
    const std::lock_guard<std::mutex> lock (mutex);

    // Mid-switch the captured values mix both settings and would overwrite the two slots with that
    // mixture.
    if (switching)
        return;

    slots = { current, current };
    ++changeCounter;
}

// Copies the tree without the lock and accepts the copy only if no switch, copy or restore started
// or ended meanwhile. Apart from building the tree, it also brings the active slot up to date with
// the live values.
juce::ValueTree CompareState::writeStateTree()
{
    constexpr int attempts = 3;

    juce::ValueTree tree;
    std::array<std::vector<float>, 2> snapshot;
    int active = slotA;
    bool reconciled = false;
    bool storedValuesWin = false;

    for (int attempt = 0; attempt < attempts && ! reconciled; ++attempt)
    {
        std::uint64_t counterBefore = 0;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            counterBefore = changeCounter;
        }

        tree = valueTreeState->copyState();
        // A parameter that the tree does not name keeps its live value here, not its default.
        auto values = valuesFromTree (tree, false);

        const std::lock_guard<std::mutex> lock (mutex);

        if (changeCounter == counterBefore)
        {
            active = activeSlot;

            // Mid-switch the live values are half way between two slots: the stored ones are the setting.
            storedValuesWin = switching;

            if (! switching)
                slots[static_cast<std::size_t> (active)] = std::move (values);

            snapshot = slots;
            reconciled = true;
        }
    }

    // Three copies were all overtaken by other operations, so the last tree may mix settings. The
    // stored slots are consistent under the lock and replace its values.
    if (! reconciled)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        active = activeSlot;
        snapshot = slots;
        storedValuesWin = true;
    }

    if (storedValuesWin)
        writeSlotToTree (tree, snapshot[static_cast<std::size_t> (active)]);

    // The new child is appended at the end, so an older one left in place would be found first on
    // reading.
    tree.removeChild (tree.getChildWithName (compareType), nullptr);
    tree.appendChild (createCompareTree (active, snapshot), nullptr);
    return tree;
}

// Works out everything from the tree before taking the lock, then installs the slots and replaces
// the live state. A tree of the wrong type is refused before anything changes.
bool CompareState::readStateTree (const juce::ValueTree& tree)
{
    if (! tree.isValid() || ! tree.hasType (stateType))
        return false;

    const auto values = valuesFromTree (tree, true);
    // Without a readable compare child both slots keep the tree's parameter values and slot A
    // becomes active.
    std::array<std::vector<float>, 2> restoredSlots { values, values };
    int restoredActive = slotA;

    const auto compare = tree.getChildWithName (compareType);

    if (compare.isValid() && static_cast<int> (compare.getProperty (versionProperty, 0)) == compareVersion)
    {
        // Any stored number other than 1 selects slot A, so the active slot stays a valid index.
        restoredActive = static_cast<int> (compare.getProperty (activeProperty, 0)) == slotB ? slotB : slotA;
        readSlot (compare.getChildWithName (slotTypes[0]), restoredSlots[0]);
        readSlot (compare.getChildWithName (slotTypes[1]), restoredSlots[1]);
        // The parameter children win over the active slot's own saved copy, so that slot matches
        // what is about to go live.
        restoredSlots[static_cast<std::size_t> (restoredActive)] = values;
    }

    const auto restoredTree = createRestoredTree (tree, values);
    std::uint64_t ownCounter = 0;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        // The flag holds off new switches and copies until the state is replaced, and the raised
        // counter makes a switch already in its loop give up.
        switching = true;
        ownCounter = ++changeCounter;
        slots = std::move (restoredSlots);
        activeSlot = restoredActive;
    }

    // Called without the lock, since replacing the state changes parameters, and a callback that
    // came back for this non-recursive mutex would deadlock.
    valueTreeState->replaceState (restoredTree);

    const std::lock_guard<std::mutex> lock (mutex);

    // If a second restore began meanwhile, the counter belongs to it and it clears the flag
    // itself.
    if (switching && changeCounter == ownCounter)
    {
        switching = false;
        changeCounter = ownCounter + 1;
    }

    return true;
}

std::vector<float> CompareState::valuesFromTree (const juce::ValueTree& tree, bool startFromDefaults) const
{
    auto values = captureValues();

    // Restoring starts from defaults so that a parameter missing from the tree does not keep
    // whatever was live before.
    if (startFromDefaults)
        for (std::size_t i = 0; i < parameters.size(); ++i)
            values[i] = clampedDefault (*parameters[i].parameter);

    for (const auto& child : tree)
    {
        if (! child.hasType (paramType))
            continue;

        const auto index = indexOf (child.getProperty (idProperty));

        if (index < 0)
            continue;

        auto& value = values[static_cast<std::size_t> (index)];
        const auto& parameter = *parameters[static_cast<std::size_t> (index)].parameter;
        // The tree holds plain units. A child without a value falls back to the current one,
        // converted to plain units and then back again, so it stays in effect unchanged.
        const auto number = static_cast<float> (child.getProperty (valueProperty, parameter.convertFrom0to1 (value)));

        if (std::isfinite (number))
            value = juce::jlimit (0.0f, 1.0f, parameter.convertTo0to1 (number));
    }

    return values;
}

void CompareState::writeSlotToTree (juce::ValueTree& tree, const std::vector<float>& slotValues) const
{
    // A ValueTree copy refers to the same underlying node, so setting a property on the child
    // changes the tree itself.
    for (auto child : tree)
    {
        if (! child.hasType (paramType))
            continue;

        const auto index = indexOf (child.getProperty (idProperty));

        if (index < 0 || static_cast<std::size_t> (index) >= slotValues.size())
            continue;

        const auto& parameter = *parameters[static_cast<std::size_t> (index)].parameter;
        child.setProperty (valueProperty, parameter.convertFrom0to1 (slotValues[static_cast<std::size_t> (index)]), nullptr);
    }
}

// Entries that are missing, unknown or not finite leave the passed value as it was, which is the
// parameter value from the same saved tree.
void CompareState::readSlot (const juce::ValueTree& slotTree, std::vector<float>& slotValues) const
{
    if (! slotTree.isValid())
        return;

    for (const auto& child : slotTree)
    {
        if (! child.hasType (valueType))
            continue;

        const auto index = indexOf (child.getProperty (idProperty));

        if (index < 0 || static_cast<std::size_t> (index) >= slotValues.size())
            continue;

        auto& value = slotValues[static_cast<std::size_t> (index)];
        const auto number = static_cast<float> (child.getProperty (normalisedProperty, value));

        if (std::isfinite (number))
            value = juce::jlimit (0.0f, 1.0f, number);
    }
}

int CompareState::getActiveSlot() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return activeSlot;
}

// Taken under one lock, so the slots, flag and counter belong to the same moment.
CompareState::Snapshot CompareState::getSnapshot() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return { slots, activeSlot, switching, changeCounter };
}

// Compares IDs as text and gives -1 for an unknown one, which callers check before using it as an
// index.
int CompareState::indexOf (const juce::var& paramID) const
{
    const auto text = paramID.toString();

    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].paramID == text)
            return static_cast<int> (i);

    return -1;
}

juce::ValueTree CompareState::createCompareTree (int active, const std::array<std::vector<float>, 2>& slotValues) const
{
    juce::ValueTree compare { compareType };
    compare.setProperty (versionProperty, compareVersion, nullptr);
    compare.setProperty (activeProperty, active, nullptr);

    for (std::size_t s = 0; s < slotTypes.size(); ++s)
    {
        juce::ValueTree slot { slotTypes[s] };

        // Slot values are saved normalised, unlike the plain units of the parameter children, and
        // are read back without conversion.
        for (std::size_t i = 0; i < parameters.size() && i < slotValues[s].size(); ++i)
        {
            juce::ValueTree value { valueType };
            value.setProperty (idProperty, parameters[i].paramID, nullptr);
            value.setProperty (normalisedProperty, static_cast<double> (slotValues[s][i]), nullptr);
            slot.appendChild (value, nullptr);
        }

        compare.appendChild (slot, nullptr);
    }

    return compare;
}

// Only what the parameter state itself keeps goes back into it: one "PARAM" per parameter with its
// sanitised value, those the tree names first and in its order, then the rest at their defaults.
// Given the tree as it came, the parameter state would apply any child that carries a parameter's
// id, whatever its type or value, keep whatever else the blob held and save it again, and save a
// missing parameter that was already at its default without a value.
juce::ValueTree CompareState::createRestoredTree (const juce::ValueTree& tree, const std::vector<float>& values) const
{
    juce::ValueTree restored { stateType };
    std::vector<bool> written (parameters.size(), false);

    const auto append = [&] (std::size_t index)
    {
        written[index] = true;
        const auto& entry = parameters[index];
        restored.appendChild (juce::ValueTree { paramType, { { idProperty, entry.paramID },
                                                             { valueProperty, entry.parameter->convertFrom0to1 (values[index]) } } },
                              nullptr);
    };

    for (const auto& child : tree)
    {
        const auto index = child.hasType (paramType) ? indexOf (child.getProperty (idProperty)) : -1;

        // A repeated ID is written once, at its first place but with its last finite value:
        // entries of 3 and then 5 for one parameter give a single child holding 5, if that is
        // within range.
        if (index >= 0 && ! written[static_cast<std::size_t> (index)])
            append (static_cast<std::size_t> (index));
    }

    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (! written[i])
            append (i);

    return restored;
}
