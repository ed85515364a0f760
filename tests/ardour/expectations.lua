-- What Ardour must report for each module and what it must hear.
--
-- parameters: the count Ardour lists, the wrapper's own "Bypass" included.
-- defaults, set: { parameter name, normalised value } as Ardour reports VST3 parameters. Set values
--   sit on the parameter's step: the plug-in snaps others and the reloaded session holds the snapped one.
-- level: output peak minus input peak in dB once `set` is applied, one value for both channels or
--   { left, right }. The input is the dummy backend's "Sine Wave 1K, 1/3 Oct" device: 397 Hz left,
--   500 Hz right, both at -18 dBFS.
-- latency: the samples Ardour reports for the module at 48 kHz, processing or bypassed.
-- Modules whose engine is not built yet pass audio through: level 0.
return {
    eq = {
        name = "Corvane EQ",
        parameters = 36,
        defaults = { { "Output", 0.5 }, { "Low shelf gain", 0.5 }, { "Band 1 threshold", 56 / 80 },
                     { "Dynamic detector", 0 } },
        set = { { "Output", 0.375 },              -- -6 dB
                { "Band 2 threshold", 0.5 } },    -- -40 dBFS, band off
        level = -6,                               -- the output gain alone: every other section is flat
        latency = 0,
    },
    compressor = {
        name = "Corvane Compressor",
        parameters = 11,
        defaults = { { "Threshold", 62 / 80 }, { "Ratio", 0 }, { "Makeup", 0.5 }, { "Mix", 1 } },
        set = { { "Threshold", 0.5 },             -- -40 dB
                { "Ratio", 0.5 } },               -- 10.5:1
        level = -19.3,                    -- 19.9 dB on the static curve; the smoothed reduction lags the crests
        latency = 0,
    },
    gate = {
        name = "Corvane Gate",
        parameters = 11,
        defaults = { { "Threshold", 0.5 }, { "Range", 0 }, { "Ratio", 3 / 19 }, { "Stereo link", 1 } },
        set = { { "Threshold", 1 },               -- 0 dB: the sine stays below it
                { "Range", 0.5 } },               -- 40 dB
        level = -40,                              -- 54 dB on the 4:1 curve, limited by the range
        latency = 0,
    },
    deesser = {
        name = "Corvane De-esser",
        parameters = 10,
        defaults = { { "Threshold", 56 / 80 }, { "Ratio", 3 / 19 }, { "Max reduction", 0 },
                     { "Detection", 0 } },
        set = { { "Threshold", 0 },               -- -80 dB
                { "Max reduction", 0.5 },         -- 12 dB
                { "Width (Q)", 0 } },             -- Q 0.25: wide enough to reach down to the sine
        level = { -0.77, -1.17 },                 -- the full -12 dB bell at 6500 Hz, at 397 and 500 Hz
        latency = 0,
    },
    limiter = {
        name = "Corvane Limiter",
        parameters = 5,
        defaults = { { "Input gain", 0 }, { "Ceiling", 1 }, { "Release", 90 / 990 }, { "Peak mode", 0 } },
        set = { { "Input gain", 0.5 },            -- +12 dB: peaks at -6 dBFS
                { "Ceiling", 0.5 } },             -- -10 dB
        level = 8,                                -- held at the ceiling: -10 dBFS from -18 dBFS
        latency = 240,                            -- 5 ms of look-ahead
    },
    meter = {
        name = "Corvane Meter",
        parameters = 1,
        defaults = {},
        set = {},
        level = 0,
        latency = 0,
    },
    reverb = {
        name = "Corvane Reverb",
        parameters = 9,
        defaults = { { "Type", 1 / 3 }, { "Pre-delay", 20 / 250 }, { "Width", 100 / 150 }, { "Mix", 0.25 } },
        set = { { "Mix", 0 },                     -- the exact dry path once the mix has glided there
                { "Type", 1 } },                  -- Spring: clears the network, so no tail is heard
        level = 0,
        latency = 0,
    },
    delay = {
        name = "Corvane Delay",
        parameters = 11,
        defaults = { { "Feedback", 30 / 95 }, { "Mode", 0 }, { "Drive", 0 }, { "Mix", 0.25 } },
        set = { { "Mix", 0.5 },                   -- half dry, half the first repeat
                { "Time", 0.0624871 },            -- 2 ms, on its step
                { "Feedback", 0 } },              -- one repeat
        level = { -1.97, 0 },                     -- a comb: cos (pi f 2 ms) at 397 Hz, a full period at 500 Hz
        latency = 0,
    },
    saturation = {
        name = "Corvane Saturation",
        parameters = 7,
        defaults = { { "Mode", 0 }, { "Drive", 0 }, { "Mix", 1 }, { "Output", 0.5 }, { "Auto gain", 1 } },
        set = { { "Drive", 0.5 },                 -- 12 dB, auto gain on
                { "Output", 0.375 } },            -- -6 dB
        level = -4.68,                            -- -6 dB and the auto gain's +1.43 dB, less 0.11 dB the curve takes
        latency = 4,                              -- the oversampler's 4.43 samples, rounded
    },
    width = {
        name = "Corvane Width",
        parameters = 7,
        defaults = { { "Width", 0.5 }, { "Doubler", 0 }, { "Output", 0.5 }, { "Mono below (0 = off)", 0 } },
        set = { { "Output", 0.375 },              -- -6 dB
                { "Doubler delay", 0.5 } },       -- 22.5 ms, doubler off
        level = -6,                               -- the output gain alone: at width 100 % each side comes back as it went in
        latency = 0,
    },
}
