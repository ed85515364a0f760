/*
 * Holds the built-in presets as static lists and returns the one for a kind. Values are in plain
 * units, and the IDs have to match the module's parameter table. applyPreset() refuses a whole
 * preset if one ID is unknown or repeated, or if one value is out of range, so a change to a
 * parameter's range or ID must be carried over here. The order of values inside a preset has no
 * effect, because they are looked up by ID.
 */
#include "core/Preset.h"

const PresetList& getPresets (PluginKind kind)
{
    // The lists are built on the first call, whatever kind is asked for, and that call allocates;
    // later calls only return a reference. "neutral" has no values, so applying it sends every
    // parameter to its default, and its description holds only as long as the table's defaults are
    // flat with the cuts off.
    static const PresetList eq {
        { "neutral", "Neutral", "All EQ bands flat; cuts off.", {} },
        { "vocal-cleanup", "Vocal - Gentle Cleanup",
          "A light low cut and subtle low-mid reduction; adjust to the voice.",
          { { "hp", 65.0f }, { "b1f", 300.0f }, { "b1g", -1.5f }, { "b1q", 0.8f } } },
        { "vocal-air", "Vocal - Soft Air",
          "A small high-shelf lift; watch sibilance and adjust to taste.",
          { { "hp", 55.0f }, { "hsf", 10000.0f }, { "hsg", 1.0f } } },
        { "vocal-warmth", "Vocal - Warmth",
          "A very small low-shelf lift and low-mid cut.",
          { { "lsf", 150.0f }, { "lsg", 1.0f }, { "b1f", 400.0f }, { "b1g", -1.0f }, { "b1q", 0.8f } } },
        { "vocal-dynamic-harshness", "Vocal - Gentle Harshness",
          "A gentle dynamic upper-mid cut. Adjust threshold to the recording.",
          { { "b3f", 4500.0f }, { "b3q", 1.2f }, { "d3on", 1.0f }, { "d3th", -24.0f }, { "d3ratio", 2.0f },
            { "d3range", 3.0f }, { "d3attack", 5.0f }, { "d3release", 100.0f } } },
    };

    // Only the parallel preset names "mix". Going from it to the smooth one therefore takes mix
    // from 45 back to its default, with no need to list it there.
    static const PresetList compressor {
        { "neutral", "Neutral", "Unity ratio with no makeup gain.", {} },
        { "vocal-leveling", "Vocal - Gentle Leveling",
          "A mild ratio and soft knee; adjust threshold for the recording level.",
          { { "threshold", -18.0f }, { "ratio", 2.0f }, { "attack", 15.0f }, { "release", 120.0f },
            { "knee", 6.0f }, { "hpf", 80.0f } } },
        { "vocal-smooth", "Vocal - Smooth",
          "Slow, gentle leveling; listen for natural phrasing and adjust threshold.",
          { { "threshold", -20.0f }, { "ratio", 1.6f }, { "attack", 25.0f }, { "release", 200.0f },
            { "knee", 9.0f }, { "hpf", 90.0f } } },
        { "vocal-parallel", "Vocal - Light Parallel",
          "A soft blend with the dry signal; level-match before comparing.",
          { { "threshold", -20.0f }, { "ratio", 2.5f }, { "attack", 18.0f }, { "release", 160.0f },
            { "knee", 6.0f }, { "mix", 45.0f }, { "hpf", 80.0f } } },
    };

    // Both vocal presets name the same seven parameters, so neither depends on the defaults of
    // those. The neutral one does: it stops gating only while the default of "range" means no
    // attenuation.
    static const PresetList gate {
        { "neutral", "Neutral", "Zero attenuation range; no gating.", {} },
        { "vocal-breath", "Vocal - Breath Friendly",
          "Gentle downward expansion with long hold and release; set threshold by ear.",
          { { "threshold", -50.0f }, { "range", 6.0f }, { "ratio", 1.5f }, { "attack", 4.0f },
            { "hold", 120.0f }, { "release", 240.0f }, { "hysteresis", 3.0f } } },
        { "vocal-room", "Vocal - Subtle Room Noise",
          "Very small reduction between phrases; retain breaths and endings.",
          { { "threshold", -55.0f }, { "range", 4.0f }, { "ratio", 1.4f }, { "attack", 5.0f },
            { "hold", 150.0f }, { "release", 300.0f }, { "hysteresis", 3.0f } } },
    };

    // "detect" at 1 selects relative detection, and the thresholds then differ from the other
    // presets' -24: -15 and -12 here. They should not be copied between the two groups without
    // listening again. The shelf preset also sets "shape" to 1 and leaves out "q", which goes back
    // to its default.
    static const PresetList deEsser {
        { "neutral", "Neutral", "Zero maximum reduction; no de-essing.", {} },
        { "vocal-gentle", "Vocal - Gentle Sibilance",
          "A small maximum reduction; choose frequency and threshold for this singer.",
          { { "freq", 6500.0f }, { "q", 1.2f }, { "threshold", -24.0f }, { "ratio", 2.0f },
            { "range", 2.5f }, { "attack", 2.0f }, { "release", 90.0f } } },
        { "vocal-soft", "Vocal - Soft High Sibilance",
          "A narrow, restrained high-frequency correction.",
          { { "freq", 8000.0f }, { "q", 1.5f }, { "threshold", -24.0f }, { "ratio", 2.0f },
            { "range", 2.0f }, { "attack", 3.0f }, { "release", 100.0f } } },
        { "vocal-relative", "Vocal - Follows the Voice",
          "Relative detection: cuts only when esses stand out from the voice, at any level.",
          { { "detect", 1.0f }, { "freq", 6500.0f }, { "q", 1.2f }, { "threshold", -15.0f },
            { "ratio", 4.0f }, { "range", 6.0f }, { "attack", 2.0f }, { "release", 80.0f } } },
        { "vocal-relative-shelf", "Vocal - Relative High Shelf",
          "Relative detection with a high-shelf cut for broad, bright sibilance.",
          { { "detect", 1.0f }, { "shape", 1.0f }, { "freq", 5500.0f }, { "threshold", -12.0f },
            { "ratio", 3.0f }, { "range", 5.0f }, { "attack", 2.0f }, { "release", 90.0f } } },
    };

    // "input" is written out as 0 although the descriptions only promise no boost, so these
    // presets do not depend on its default. The sample-peak and true-peak presets at -1 share
    // ceiling and release and differ only in "truepeak"; the sample-peak ones leave it at its
    // default.
    static const PresetList limiter {
        { "neutral", "Neutral", "No input boost, sample-peak ceiling at 0 dBFS.", {} },
        { "safety-one", "Sample-Peak Safety -1 dB",
          "No input boost; ceiling controls sample peaks, not true peaks.",
          { { "input", 0.0f }, { "ceiling", -1.0f }, { "release", 150.0f } } },
        { "safety-two", "Sample-Peak Safety -2 dB",
          "Extra sample-peak headroom; not a true-peak guarantee.",
          { { "input", 0.0f }, { "ceiling", -2.0f }, { "release", 180.0f } } },
        { "true-peak-one", "True-Peak Safety -1 dBTP",
          "No input boost; holds intersample peaks near -1 dBTP for streaming.",
          { { "input", 0.0f }, { "ceiling", -1.0f }, { "release", 150.0f }, { "truepeak", 1.0f } } },
    };

    // "type" is an index into the choice list: these presets use 0 for the room, 1 for the plate,
    // 2 for the hall and 3 for the spring, so reordering the choices would change their sound
    // without any error. The send preset sets mix to 100 because the dry signal is already heard
    // on its own channel. Presets without "highcut" take its default.
    static const PresetList reverb {
        { "neutral", "Default", "Plate at a 25% blend.", {} },
        { "vocal-plate", "Vocal - Bright Plate",
          "A bright plate behind the voice; raise pre-delay to keep words clear.",
          { { "type", 1.0f }, { "predelay", 25.0f }, { "decay", 1.8f }, { "damping", 9000.0f },
            { "lowcut", 200.0f }, { "highcut", 12000.0f }, { "mix", 20.0f } } },
        { "vocal-room", "Vocal - Short Room",
          "A small room for presence without obvious reverb.",
          { { "type", 0.0f }, { "predelay", 10.0f }, { "decay", 0.7f }, { "damping", 6000.0f },
            { "lowcut", 200.0f }, { "mix", 15.0f } } },
        { "ballad-hall", "Ballad Hall",
          "A long, darker hall for slow songs.",
          { { "type", 2.0f }, { "predelay", 40.0f }, { "decay", 2.8f }, { "damping", 6000.0f },
            { "lowcut", 250.0f }, { "highcut", 10000.0f }, { "mix", 18.0f } } },
        { "reggae-spring", "Reggae Spring",
          "A short, band-limited spring.",
          { { "type", 3.0f }, { "predelay", 15.0f }, { "decay", 1.6f }, { "damping", 6000.0f },
            { "lowcut", 300.0f }, { "mix", 22.0f } } },
        { "send-plate", "Send - Plate (100% wet)",
          "For a send or lane: fully wet; set the amount with the lane level.",
          { { "type", 1.0f }, { "predelay", 25.0f }, { "decay", 1.8f }, { "damping", 8000.0f },
            { "lowcut", 200.0f }, { "mix", 100.0f } } },
    };

    // "note" is an index: 2 for the quarter, 3 for the dotted eighth and 4 for the eighth. "time"
    // still matters beside it as the echo time when the host gives no tempo. The 500 ms quarter
    // and the 250 ms eighth both fit 120 beats per minute, since 60000 / 120 = 500. The slapback
    // names no note, so it takes that parameter's default.
    static const PresetList delay {
        { "neutral", "Default", "375 ms echo at a 25% blend.", {} },
        { "vocal-slap", "Vocal - Slapback",
          "One short, dark repeat for thickness.",
          { { "time", 110.0f }, { "feedback", 10.0f }, { "lowcut", 200.0f }, { "highcut", 6000.0f },
            { "mix", 15.0f } } },
        { "vocal-quarter", "Vocal - Quarter Echo",
          "Quarter-note echo at the host tempo (500 ms without one).",
          { { "time", 500.0f }, { "note", 2.0f }, { "feedback", 25.0f }, { "lowcut", 300.0f },
            { "highcut", 5000.0f }, { "mix", 15.0f } } },
        { "dub-echo", "Dub Echo",
          "Dotted-eighth echo with darkening, driven repeats and tape wobble.",
          { { "time", 550.0f }, { "note", 3.0f }, { "feedback", 48.0f }, { "lowcut", 550.0f },
            { "highcut", 2600.0f }, { "drive", 40.0f }, { "wobble", 30.0f }, { "mix", 20.0f } } },
        { "ping-pong", "Ping-Pong Eighths",
          "Eighth-note repeats that alternate left and right.",
          { { "time", 250.0f }, { "note", 4.0f }, { "mode", 1.0f }, { "feedback", 30.0f },
            { "lowcut", 250.0f }, { "highcut", 7000.0f }, { "mix", 15.0f } } },
    };

    // "mode" is an index, used here as 0 for tube, 1 for tape and 2 for hard clip. The first two
    // state a mix of 100, while the last keeps 70% of the blend dry at a mix of 30. "tone" is set
    // only for tape and returns to its default in the others.
    static const PresetList saturation {
        { "neutral", "Neutral", "No drive.", {} },
        { "vocal-warm-tube", "Vocal - Warm Tube",
          "Gentle tube drive; auto gain keeps the level.",
          { { "mode", 0.0f }, { "drive", 6.0f }, { "mix", 100.0f } } },
        { "tape-glue", "Tape Glue",
          "Soft tape saturation with a slightly darker top.",
          { { "mode", 1.0f }, { "drive", 8.0f }, { "tone", -1.0f }, { "mix", 100.0f } } },
        { "parallel-grit", "Parallel Grit",
          "Hard clip blended in underneath the dry signal.",
          { { "mode", 2.0f }, { "drive", 15.0f }, { "mix", 30.0f } } },
    };

    // The master preset names only "mono", so loading it after the wide one also takes width from
    // 140 and doubler from 25 back to their defaults. The doubler preset sets the time and detune
    // of its voices, while the wide one uses the defaults for both.
    static const PresetList width {
        { "neutral", "Neutral", "Unchanged stereo image.", {} },
        { "vocal-doubler", "Vocal - Subtle Double",
          "Two quiet detuned voices left and right.",
          { { "doubler", 35.0f }, { "dbltime", 14.0f }, { "detune", 7.0f } } },
        { "wide-harmonies", "Wide Harmonies",
          "Wider backing vocals with the low end kept centred.",
          { { "width", 140.0f }, { "doubler", 25.0f }, { "mono", 120.0f } } },
        { "mono-low-end", "Master - Mono Low End",
          "Centres everything below 120 Hz.",
          { { "mono", 120.0f } } },
    };

    // Static like the lists above, so callers may keep the reference for the life of the program.
    static const PresetList none;

    // There is no default label, which lets compilers warn when a kind is added to the enum but
    // not here.
    switch (kind)
    {
        case PluginKind::eq:         return eq;
        case PluginKind::compressor: return compressor;
        case PluginKind::gate:       return gate;
        case PluginKind::deEsser:    return deEsser;
        case PluginKind::limiter:    return limiter;
        case PluginKind::reverb:     return reverb;
        case PluginKind::delay:      return delay;
        case PluginKind::saturation: return saturation;
        case PluginKind::width:      return width;
        // The meter has no list, so it leaves the switch for the empty one.
        case PluginKind::meter:      break;
    }

    // Also reached when an integer outside the enum was cast to a kind, so callers get an empty
    // list to loop over rather than a null to check for.
    return none;
}
