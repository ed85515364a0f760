/*
 * Holds the expected parameter and preset tables as plain data. The helpers linear, skewed and
 * choice each build one Parameter row and fill in the fields their kind of control doesn't use;
 * eqParameters gathers the longest list, and modules ties each PluginKind to its rows and presets.
 * Presets point at parameters by id text alone, and ids are distinct only within one module. Each
 * call builds new vectors, so no state is shared between callers. An intended change to a range,
 * default or preset has to be typed in here as well.
 */
#pragma once

#include "core/PluginKind.h"

#include <string_view>
#include <vector>

// Every module's parameters and built-in presets, written out by hand from the published tables
// rather than read from the code's own rows, so a wrong row in the code has something to differ from.
namespace reference
{
// One row of a parameter table, filled by position. The four numbers share a type, so the compiler
// can't notice if two of them are swapped. The rows in this header all come from linear, skewed or
// choice, which keeps the field order in three places instead of in every row.
struct Parameter
{
    // Unique within a module only. For example, release runs from 5 to 2000 ms in the compressor
    // but from 10 to 1000 ms in the limiter, and lowcut is linear in the reverb but skewed in the
    // delay. Look a row up by module and id together. The view doesn't own its characters, so pass
    // a literal or other text that outlives the row.
    std::string_view id;
    std::string_view name;
    // Plain values in the row's unit, not normalised ones. In a choice row they count positions in
    // choices, so the reverb's default type of 1 means Plate.
    float minimum, maximum, step, defaultValue;
    std::string_view unit;
    // The bell and high-shelf frequencies use the geometric mean of their ends: 30 to 18000 Hz
    // gives the square root of 540000, about 734.85, and 1000 to 20000 Hz gives 4472.14. That
    // fails for a range starting at 0, where the mean would be 0 and read as linear, so lp takes
    // 632.46, the geometric mean of 20 and 20000. A skewed row needs a value strictly between its
    // minimum and maximum.
    float midTravel; // plain value at normalised 0.5 on a skewed range; 0 on a linear one
    // Labels in index order, empty for a numeric row. Reordering them changes what existing
    // numbers mean: with Tape and Clip swapped, the tape-glue preset's mode 1 would select Clip.
    // On/off controls such as d1on and external have no labels here; they are linear rows from 0
    // to 1 with a step of 1.
    std::vector<std::string_view> choices;
};

struct Value
{
    // Has to match the id of a parameter in the same module. This is plain text, so a misspelt id
    // still compiles.
    std::string_view paramID;
    // A plain value, or an index for a choice: note 3 in dub-echo is the fourth label, 1/8 dotted.
    // Whole numbers such as 65 are allowed inside the braces because they are constants that a
    // float holds exactly; an int variable there would be rejected as a narrowing conversion.
    float value;
};

// A named group of settings for one module. Its id is distinct only inside that module: vocal-room
// exists for both the gate and the reverb, and neutral appears in every module that has presets.
// The three texts share a type, so keep them in the order id, name, description.
struct Preset
{
    std::string_view id, name, description;
    // Neither a full set of values nor just the differences from the defaults. The
    // vocal-dynamic-harshness preset lists d3th -24 and d3ratio 2, which are already the defaults,
    // yet it leaves out b3g. Don't trim entries because they look redundant, as that changes the
    // table.
    std::vector<Value> values;
};

// Owns its rows and presets through the two vectors, while the text inside them is only viewed.
// Either list may be empty.
struct Module
{
    PluginKind kind;
    std::vector<Parameter> parameters;
    std::vector<Preset> presets;
};

// Sets midTravel to 0, the mark of a linear range, and leaves choices empty. Whole-number
// arguments turn into float on the call, so 500 and 500.0f make the same row.
inline Parameter linear (std::string_view id, std::string_view name, float minimum, float maximum, float step,
                         float defaultValue, std::string_view unit)
{
    return { id, name, minimum, maximum, step, defaultValue, unit, 0.0f, {} };
}

// Takes two values that are easy to confuse: defaultValue is where the control starts and
// midTravel is what it shows halfway. For b1f these are 300 Hz and 734.85 Hz. Passing 0 for
// midTravel would make the row read as linear.
inline Parameter skewed (std::string_view id, std::string_view name, float minimum, float maximum, float step,
                         float defaultValue, std::string_view unit, float midTravel)
{
    return { id, name, minimum, maximum, step, defaultValue, unit, midTravel, {} };
}

// Turns labels into a numeric row that counts from 0 in steps of 1. The seven sync labels of the
// delay give a range of 0 to 6. Pass at least one label, because size() - 1 is unsigned and wraps
// to a huge maximum for an empty list, and keep defaultIndex below the number of labels.
inline Parameter choice (std::string_view id, std::string_view name, std::vector<std::string_view> choices,
                         int defaultIndex)
{
    // Read before choices is moved into the row, since the size of a moved-from vector can't be
    // relied on.
    const auto last = static_cast<float> (choices.size() - 1);
    return { id, name, 0.0f, last, 1.0f, static_cast<float> (defaultIndex), {}, 0.0f, std::move (choices) };
}

// Lists the 16 filter and output rows first, then six dynamics rows for each of three bands, and
// last the detector choice, 35 in all. The d1, d2 and d3 groups differ only in id and name, so a
// changed range or default normally has to be repeated in three places. The bells share their
// ranges too but start at 300, 1500 and 5000 Hz. Both cut filters have 0 as their default, which
// their names give as off; for lp that is the bottom of the range, not the open end at 20000 Hz.
inline std::vector<Parameter> eqParameters()
{
    return {
        linear ("hp", "High-pass (0 = off)", 0, 500, 1, 0, "Hz"),
        linear ("lsf", "Low shelf freq", 30, 1000, 1, 120, "Hz"),
        linear ("lsg", "Low shelf gain", -18, 18, 0.1f, 0, "dB"),
        skewed ("b1f", "Bell 1 freq", 30, 18000, 1, 300, "Hz", 734.85f),
        linear ("b1g", "Bell 1 gain", -18, 18, 0.1f, 0, "dB"),
        linear ("b1q", "Bell 1 Q", 0.2f, 10, 0.01f, 1, ""),
        skewed ("b2f", "Bell 2 freq", 30, 18000, 1, 1500, "Hz", 734.85f),
        linear ("b2g", "Bell 2 gain", -18, 18, 0.1f, 0, "dB"),
        linear ("b2q", "Bell 2 Q", 0.2f, 10, 0.01f, 1, ""),
        skewed ("b3f", "Bell 3 freq", 30, 18000, 1, 5000, "Hz", 734.85f),
        linear ("b3g", "Bell 3 gain", -18, 18, 0.1f, 0, "dB"),
        linear ("b3q", "Bell 3 Q", 0.2f, 10, 0.01f, 1, ""),
        skewed ("hsf", "High shelf freq", 1000, 20000, 1, 10000, "Hz", 4472.14f),
        linear ("hsg", "High shelf gain", -18, 18, 0.1f, 0, "dB"),
        skewed ("lp", "Low-pass (0 = off)", 0, 20000, 1, 0, "Hz", 632.46f),
        linear ("out", "Output", -24, 24, 0.1f, 0, "dB"),
        linear ("d1on", "Band 1 dynamic", 0, 1, 1, 0, ""),
        linear ("d1th", "Band 1 threshold", -80, 0, 0.1f, -24, "dBFS"),
        linear ("d1ratio", "Band 1 ratio", 1, 10, 0.1f, 2, ":1"),
        linear ("d1range", "Band 1 max reduction", 0, 18, 0.1f, 3, "dB"),
        linear ("d1attack", "Band 1 attack", 0.1f, 200, 0.1f, 5, "ms"),
        linear ("d1release", "Band 1 release", 5, 2000, 1, 100, "ms"),
        linear ("d2on", "Band 2 dynamic", 0, 1, 1, 0, ""),
        linear ("d2th", "Band 2 threshold", -80, 0, 0.1f, -24, "dBFS"),
        linear ("d2ratio", "Band 2 ratio", 1, 10, 0.1f, 2, ":1"),
        linear ("d2range", "Band 2 max reduction", 0, 18, 0.1f, 3, "dB"),
        linear ("d2attack", "Band 2 attack", 0.1f, 200, 0.1f, 5, "ms"),
        linear ("d2release", "Band 2 release", 5, 2000, 1, 100, "ms"),
        linear ("d3on", "Band 3 dynamic", 0, 1, 1, 0, ""),
        linear ("d3th", "Band 3 threshold", -80, 0, 0.1f, -24, "dBFS"),
        linear ("d3ratio", "Band 3 ratio", 1, 10, 0.1f, 2, ":1"),
        linear ("d3range", "Band 3 max reduction", 0, 18, 0.1f, 3, "dB"),
        linear ("d3attack", "Band 3 attack", 0.1f, 200, 0.1f, 5, "ms"),
        linear ("d3release", "Band 3 release", 5, 2000, 1, 100, "ms"),
        choice ("key", "Dynamic detector", { "Input", "Sidechain" }, 0),
    };
}

// Returns the whole table by value, one entry per listed kind. Keep the result in a variable
// before taking references into it or looping over one module's rows, because those rows die with
// the temporary; the texts live on, as they are literals. The meter's entry has two empty lists,
// so a caller can't assume a first parameter or a first preset.
inline std::vector<Module> modules()
{
    // Each module with presets starts with neutral, which lists no values, so its description
    // rests on the defaults above it. The compressor's promises unity ratio, and ratio defaults to
    // 1; the reverb's says plate at a 25% blend, and type defaults to 1 and mix to 25. Changing
    // such a default therefore means checking the neutral text. Other presets have to stay inside
    // their rows: in ping-pong, note 4 is 1/8, mode 1 is Ping-pong, and time 250 lies between 1
    // and 2000.
    return {
        { PluginKind::eq,
          eqParameters(),
          { { "neutral", "Neutral", "All EQ bands flat; cuts off.", {} },
            { "vocal-cleanup", "Vocal - Gentle Cleanup", "A light low cut and subtle low-mid reduction; adjust to the voice.",
              { { "hp", 65 }, { "b1f", 300 }, { "b1g", -1.5f }, { "b1q", 0.8f } } },
            { "vocal-air", "Vocal - Soft Air", "A small high-shelf lift; watch sibilance and adjust to taste.",
              { { "hp", 55 }, { "hsf", 10000 }, { "hsg", 1 } } },
            { "vocal-warmth", "Vocal - Warmth", "A very small low-shelf lift and low-mid cut.",
              { { "lsf", 150 }, { "lsg", 1 }, { "b1f", 400 }, { "b1g", -1 }, { "b1q", 0.8f } } },
            { "vocal-dynamic-harshness", "Vocal - Gentle Harshness", "A gentle dynamic upper-mid cut. Adjust threshold to the recording.",
              { { "b3f", 4500 }, { "b3q", 1.2f }, { "d3on", 1 }, { "d3th", -24 }, { "d3ratio", 2 }, { "d3range", 3 },
                { "d3attack", 5 }, { "d3release", 100 } } } } },

        { PluginKind::compressor,
          { linear ("threshold", "Threshold", -80, 0, 0.1f, -18, "dB"),
            linear ("ratio", "Ratio", 1, 20, 0.1f, 1, ":1"),
            linear ("attack", "Attack", 0.1f, 200, 0.1f, 10, "ms"),
            linear ("release", "Release", 5, 2000, 1, 100, "ms"),
            linear ("knee", "Knee", 0, 24, 0.1f, 6, "dB"),
            linear ("makeup", "Makeup", -24, 24, 0.1f, 0, "dB"),
            linear ("mix", "Mix", 0, 100, 1, 100, "%"),
            skewed ("hpf", "Detector high-pass", 0, 2000, 1, 0, "Hz", 200),
            linear ("link", "Stereo link", 0, 100, 1, 100, "%"),
            linear ("external", "External key (0 = off)", 0, 1, 1, 0, "") },
          { { "neutral", "Neutral", "Unity ratio with no makeup gain.", {} },
            { "vocal-leveling", "Vocal - Gentle Leveling", "A mild ratio and soft knee; adjust threshold for the recording level.",
              { { "threshold", -18 }, { "ratio", 2 }, { "attack", 15 }, { "release", 120 }, { "knee", 6 }, { "hpf", 80 } } },
            { "vocal-smooth", "Vocal - Smooth", "Slow, gentle leveling; listen for natural phrasing and adjust threshold.",
              { { "threshold", -20 }, { "ratio", 1.6f }, { "attack", 25 }, { "release", 200 }, { "knee", 9 }, { "hpf", 90 } } },
            { "vocal-parallel", "Vocal - Light Parallel", "A soft blend with the dry signal; level-match before comparing.",
              { { "threshold", -20 }, { "ratio", 2.5f }, { "attack", 18 }, { "release", 160 }, { "knee", 6 }, { "mix", 45 },
                { "hpf", 80 } } } } },

        { PluginKind::gate,
          { linear ("threshold", "Threshold", -90, 0, 0.1f, -45, "dB"),
            linear ("range", "Range", 0, 80, 0.1f, 0, "dB"),
            linear ("ratio", "Ratio", 1, 20, 0.1f, 4, ":1"),
            linear ("attack", "Attack", 0.1f, 200, 0.1f, 5, "ms"),
            linear ("hold", "Hold", 0, 2000, 1, 60, "ms"),
            linear ("release", "Release", 5, 2000, 1, 150, "ms"),
            linear ("hysteresis", "Hysteresis", 0, 24, 0.1f, 3, "dB"),
            skewed ("hpf", "Detector high-pass", 0, 2000, 1, 0, "Hz", 200),
            linear ("link", "Stereo link", 0, 100, 1, 100, "%"),
            linear ("external", "External key (0 = off)", 0, 1, 1, 0, "") },
          { { "neutral", "Neutral", "Zero attenuation range; no gating.", {} },
            { "vocal-breath", "Vocal - Breath Friendly", "Gentle downward expansion with long hold and release; set threshold by ear.",
              { { "threshold", -50 }, { "range", 6 }, { "ratio", 1.5f }, { "attack", 4 }, { "hold", 120 }, { "release", 240 },
                { "hysteresis", 3 } } },
            { "vocal-room", "Vocal - Subtle Room Noise", "Very small reduction between phrases; retain breaths and endings.",
              { { "threshold", -55 }, { "range", 4 }, { "ratio", 1.4f }, { "attack", 5 }, { "hold", 150 }, { "release", 300 },
                { "hysteresis", 3 } } } } },

        { PluginKind::deEsser,
          { skewed ("freq", "Frequency", 200, 16000, 1, 6500, "Hz", 1788.85f),
            linear ("q", "Width (Q)", 0.25f, 8, 0.01f, 1, ""),
            linear ("threshold", "Threshold", -80, 0, 0.1f, -24, "dB"),
            linear ("ratio", "Ratio", 1, 20, 0.1f, 4, ":1"),
            linear ("range", "Max reduction", 0, 24, 0.1f, 0, "dB"),
            linear ("attack", "Attack", 0.1f, 200, 0.1f, 2, "ms"),
            linear ("release", "Release", 5, 2000, 1, 80, "ms"),
            choice ("detect", "Detection", { "Absolute", "Relative" }, 0),
            choice ("shape", "Shape", { "Bell", "High shelf" }, 0) },
          { { "neutral", "Neutral", "Zero maximum reduction; no de-essing.", {} },
            { "vocal-gentle", "Vocal - Gentle Sibilance", "A small maximum reduction; choose frequency and threshold for this singer.",
              { { "freq", 6500 }, { "q", 1.2f }, { "threshold", -24 }, { "ratio", 2 }, { "range", 2.5f }, { "attack", 2 },
                { "release", 90 } } },
            { "vocal-soft", "Vocal - Soft High Sibilance", "A narrow, restrained high-frequency correction.",
              { { "freq", 8000 }, { "q", 1.5f }, { "threshold", -24 }, { "ratio", 2 }, { "range", 2 }, { "attack", 3 },
                { "release", 100 } } },
            { "vocal-relative", "Vocal - Follows the Voice", "Relative detection: cuts only when esses stand out from the voice, at any level.",
              { { "detect", 1 }, { "freq", 6500 }, { "q", 1.2f }, { "threshold", -15 }, { "ratio", 4 }, { "range", 6 },
                { "attack", 2 }, { "release", 80 } } },
            { "vocal-relative-shelf", "Vocal - Relative High Shelf", "Relative detection with a high-shelf cut for broad, bright sibilance.",
              { { "detect", 1 }, { "shape", 1 }, { "freq", 5500 }, { "threshold", -12 }, { "ratio", 3 }, { "range", 5 },
                { "attack", 2 }, { "release", 90 } } } } },

        { PluginKind::limiter,
          { linear ("input", "Input gain", 0, 24, 0.1f, 0, "dB"),
            linear ("ceiling", "Ceiling", -20, 0, 0.1f, 0, "dB"),
            linear ("release", "Release", 10, 1000, 1, 100, "ms"),
            choice ("truepeak", "Peak mode", { "Sample peak", "True peak" }, 0) },
          { { "neutral", "Neutral", "No input boost, sample-peak ceiling at 0 dBFS.", {} },
            { "safety-one", "Sample-Peak Safety -1 dB", "No input boost; ceiling controls sample peaks, not true peaks.",
              { { "input", 0 }, { "ceiling", -1 }, { "release", 150 } } },
            { "safety-two", "Sample-Peak Safety -2 dB", "Extra sample-peak headroom; not a true-peak guarantee.",
              { { "input", 0 }, { "ceiling", -2 }, { "release", 180 } } },
            { "true-peak-one", "True-Peak Safety -1 dBTP", "No input boost; holds intersample peaks near -1 dBTP for streaming.",
              { { "input", 0 }, { "ceiling", -1 }, { "release", 150 }, { "truepeak", 1 } } } } },

        { PluginKind::meter, {}, {} },

        { PluginKind::reverb,
          { choice ("type", "Type", { "Room", "Plate", "Hall", "Spring" }, 1),
            linear ("predelay", "Pre-delay", 0, 250, 1, 20, "ms"),
            skewed ("decay", "Decay", 0.2f, 10, 0.01f, 1.6f, "s", 1.5f),
            skewed ("damping", "Damping", 1000, 20000, 1, 7000, "Hz", 4472.14f),
            linear ("lowcut", "Low cut", 20, 1000, 1, 150, "Hz"),
            skewed ("highcut", "High cut", 1000, 20000, 1, 12000, "Hz", 4472.14f),
            linear ("width", "Width", 0, 150, 1, 100, "%"),
            linear ("mix", "Mix", 0, 100, 1, 25, "%") },
          { { "neutral", "Default", "Plate at a 25% blend.", {} },
            { "vocal-plate", "Vocal - Bright Plate", "A bright plate behind the voice; raise pre-delay to keep words clear.",
              { { "type", 1 }, { "predelay", 25 }, { "decay", 1.8f }, { "damping", 9000 }, { "lowcut", 200 }, { "highcut", 12000 },
                { "mix", 20 } } },
            { "vocal-room", "Vocal - Short Room", "A small room for presence without obvious reverb.",
              { { "type", 0 }, { "predelay", 10 }, { "decay", 0.7f }, { "damping", 6000 }, { "lowcut", 200 }, { "mix", 15 } } },
            { "ballad-hall", "Ballad Hall", "A long, darker hall for slow songs.",
              { { "type", 2 }, { "predelay", 40 }, { "decay", 2.8f }, { "damping", 6000 }, { "lowcut", 250 }, { "highcut", 10000 },
                { "mix", 18 } } },
            { "reggae-spring", "Reggae Spring", "A short, band-limited spring.",
              { { "type", 3 }, { "predelay", 15 }, { "decay", 1.6f }, { "damping", 6000 }, { "lowcut", 300 }, { "mix", 22 } } },
            { "send-plate", "Send - Plate (100% wet)", "For a send or lane: fully wet; set the amount with the lane level.",
              { { "type", 1 }, { "predelay", 25 }, { "decay", 1.8f }, { "damping", 8000 }, { "lowcut", 200 }, { "mix", 100 } } } } },

        { PluginKind::delay,
          { skewed ("time", "Time", 1, 2000, 1, 375, "ms", 300),
            choice ("note", "Sync", { "Off (ms)", "1/2", "1/4", "1/8 dotted", "1/8", "1/4 triplet", "1/16" }, 0),
            linear ("feedback", "Feedback", 0, 95, 1, 30, "%"),
            choice ("mode", "Mode", { "Stereo", "Ping-pong" }, 0),
            skewed ("lowcut", "Low cut", 20, 2000, 1, 150, "Hz", 200),
            skewed ("highcut", "High cut", 1000, 20000, 1, 8000, "Hz", 4472.14f),
            linear ("drive", "Drive", 0, 100, 1, 0, "%"),
            linear ("wobble", "Wobble", 0, 100, 1, 0, "%"),
            linear ("mix", "Mix", 0, 100, 1, 25, "%"),
            linear ("rtime", "Right time", 50, 200, 1, 100, "% of left") },
          { { "neutral", "Default", "375 ms echo at a 25% blend.", {} },
            { "vocal-slap", "Vocal - Slapback", "One short, dark repeat for thickness.",
              { { "time", 110 }, { "feedback", 10 }, { "lowcut", 200 }, { "highcut", 6000 }, { "mix", 15 } } },
            { "vocal-quarter", "Vocal - Quarter Echo", "Quarter-note echo at the host tempo (500 ms without one).",
              { { "time", 500 }, { "note", 2 }, { "feedback", 25 }, { "lowcut", 300 }, { "highcut", 5000 }, { "mix", 15 } } },
            { "dub-echo", "Dub Echo", "Dotted-eighth echo with darkening, driven repeats and tape wobble.",
              { { "time", 550 }, { "note", 3 }, { "feedback", 48 }, { "lowcut", 550 }, { "highcut", 2600 }, { "drive", 40 },
                { "wobble", 30 }, { "mix", 20 } } },
            { "ping-pong", "Ping-Pong Eighths", "Eighth-note repeats that alternate left and right.",
              { { "time", 250 }, { "note", 4 }, { "mode", 1 }, { "feedback", 30 }, { "lowcut", 250 }, { "highcut", 7000 },
                { "mix", 15 } } } } },

        { PluginKind::saturation,
          { choice ("mode", "Mode", { "Tube", "Tape", "Clip" }, 0),
            linear ("drive", "Drive", 0, 24, 0.1f, 0, "dB"),
            linear ("tone", "Tone", -6, 6, 0.1f, 0, "dB"),
            linear ("mix", "Mix", 0, 100, 1, 100, "%"),
            linear ("out", "Output", -24, 24, 0.1f, 0, "dB"),
            choice ("autogain", "Auto gain", { "Off", "On" }, 1) },
          { { "neutral", "Neutral", "No drive.", {} },
            { "vocal-warm-tube", "Vocal - Warm Tube", "Gentle tube drive; auto gain keeps the level.",
              { { "mode", 0 }, { "drive", 6 }, { "mix", 100 } } },
            { "tape-glue", "Tape Glue", "Soft tape saturation with a slightly darker top.",
              { { "mode", 1 }, { "drive", 8 }, { "tone", -1 }, { "mix", 100 } } },
            { "parallel-grit", "Parallel Grit", "Hard clip blended in underneath the dry signal.",
              { { "mode", 2 }, { "drive", 15 }, { "mix", 30 } } } } },

        { PluginKind::width,
          { linear ("width", "Width", 0, 200, 1, 100, "%"),
            linear ("doubler", "Doubler", 0, 100, 1, 0, "%"),
            linear ("dbltime", "Doubler delay", 5, 40, 0.1f, 15, "ms"),
            linear ("detune", "Doubler detune", 0, 30, 0.1f, 8, "cents"),
            linear ("mono", "Mono below (0 = off)", 0, 500, 1, 0, "Hz"),
            linear ("out", "Output", -24, 24, 0.1f, 0, "dB") },
          { { "neutral", "Neutral", "Unchanged stereo image.", {} },
            { "vocal-doubler", "Vocal - Subtle Double", "Two quiet detuned voices left and right.",
              { { "doubler", 35 }, { "dbltime", 14 }, { "detune", 7 } } },
            { "wide-harmonies", "Wide Harmonies", "Wider backing vocals with the low end kept centred.",
              { { "width", 140 }, { "doubler", 25 }, { "mono", 120 } } },
            { "mono-low-end", "Master - Mono Low End", "Centres everything below 120 Hz.", { { "mono", 120 } } } } },
    };
}
} // namespace reference
