-- One module in a headless Ardour session on the dummy backend.
--   ardour7-lua session-check.lua play KIND EXPECTATIONS SESSION_DIR
--     new session, a track fed by the dummy sine, the module on it: name, parameter count, defaults,
--     the parameters set, output level and latency; bypassed through Ardour (the module's own
--     "Bypass" on, the level 0 dB, the latency unchanged); then the session is saved.
--   ardour7-lua session-check.lua reload KIND EXPECTATIONS SESSION_DIR
--     the saved session in a fresh process: the module is still there with the values set.
-- Every check prints one line; the script ends in an error when any check failed.

local mode, kind, expectationsFile, sessionDir = arg[1], arg[2], arg[3], arg[4]
-- The session file takes its folder's name, as Ardour names new sessions.
local sessionName = sessionDir:match ("([^/]+)/*$")
local trackName = "Voice"
local valueTolerance = 1e-6
local levelTolerance = 0.1
local sineLevel = -18

local expected = assert (dofile (expectationsFile)[kind], "no expectations for kind '" .. tostring (kind) .. "'")
local failures = 0

local function check (what, passed, detail)
    print (string.format ("%s %s %s: %s", passed and "ok  " or "FAIL", kind, what, detail))
    if not passed then
        failures = failures + 1
    end
end

local function finish()
    print (string.format ("%s %s: %d failed", kind, mode, failures))
    close_session()
    if failures > 0 then
        error (kind .. " " .. mode .. " failed")
    end
end

local function startBackend()
    ARDOUR.config():set_hide_dummy_backend (false)
    local backend = assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
    -- Fixed frequencies per channel; the plain "Sine Wave" device picks random ones on every run.
    backend:set_device_name ("Sine Wave 1K, 1/3 Oct")
end

local function parameterIndex (plugin, name)
    for i = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_label (i) == name then
            return i
        end
    end
    return nil
end

local function checkValues (proc, what, values)
    local plugin = proc:to_insert():plugin (0)
    for _, entry in ipairs (values) do
        local name, value = entry[1], entry[2]
        local index = parameterIndex (plugin, name)
        if index == nil then
            check (what .. " '" .. name .. "'", false, "no such parameter")
        else
            local actual = ARDOUR.LuaAPI.get_processor_param (proc, index, true)
            check (what .. " '" .. name .. "'", math.abs (actual - value) <= valueTolerance,
                   string.format ("%.6f, expected %.6f", actual, value))
        end
    end
end

local function checkName (proc)
    local actual = proc:to_insert():plugin (0):name()
    check ("name", actual == expected.name, string.format ("'%s', expected '%s'", actual, expected.name))
end

-- Max peak of both channels at a meter point, in dBFS.
local function peaks (track, point)
    track:set_meter_point (point)
    ARDOUR.LuaAPI.usleep (100000)
    track:peak_meter():reset_max()
    ARDOUR.LuaAPI.usleep (500000)
    local meter = track:peak_meter()
    return { meter:meter_level (0, ARDOUR.MeterType.MeterMaxPeak), meter:meter_level (1, ARDOUR.MeterType.MeterMaxPeak) }
end

local function checkLevel (track, expectedLevel)
    local input = peaks (track, ARDOUR.MeterPoint.MeterInput)
    local output = peaks (track, ARDOUR.MeterPoint.MeterPreFader)
    for channel = 1, 2 do
        check ("input level ch" .. channel, math.abs (input[channel] - sineLevel) <= 0.5,
               string.format ("%.2f dBFS, expected %.2f dBFS", input[channel], sineLevel))
        local level = output[channel] - input[channel]
        local wanted = type (expectedLevel) == "table" and expectedLevel[channel] or expectedLevel
        check ("output level ch" .. channel, math.abs (level - wanted) <= levelTolerance,
               string.format ("%+.2f dB relative to input, expected %+.2f +- %.2f dB", level, wanted, levelTolerance))
    end
end

local function checkLatency (proc, what)
    local latency = proc:signal_latency()
    check (what, latency == expected.latency, string.format ("%d samples, expected %d", latency, expected.latency))
end

local function play()
    local session = assert (create_session (sessionDir, sessionName, 48000), "could not create the session")
    local track = session:new_audio_track (2, 2, nil, 1, trackName, -1, ARDOUR.TrackMode.Normal, true):front()
    track:monitoring_control():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

    local proc = ARDOUR.LuaAPI.new_plugin (session, expected.name, ARDOUR.PluginType.VST3, "")
    check ("found", not proc:isnil(), "'" .. expected.name .. "' among the scanned VST3 plug-ins")
    if proc:isnil() then
        return finish()
    end
    check ("added", track:add_processor_by_index (proc, 0, nil, true) == 0 and proc:active(), "active on the track")

    checkName (proc)
    local count = proc:to_insert():plugin (0):parameter_count()
    check ("parameter count", count == expected.parameters, string.format ("%d, expected %d", count, expected.parameters))
    checkValues (proc, "default", expected.defaults)

    local plugin = proc:to_insert():plugin (0)
    for _, entry in ipairs (expected.set) do
        local name, value = entry[1], entry[2]
        local index = parameterIndex (plugin, name)
        if index == nil then
            check ("set '" .. name .. "'", false, "no such parameter")
        else
            check ("set '" .. name .. "'", ARDOUR.LuaAPI.set_processor_param (proc, index, value),
                   string.format ("to %.6f", value))
        end
    end

    -- Let the settings and any envelopes settle before measuring.
    ARDOUR.LuaAPI.usleep (1000000)
    checkLevel (track, expected.level)
    checkLatency (proc, "latency")

    -- Ardour bypasses a module that has a bypass parameter through that parameter, so the module
    -- keeps reporting its latency and delays its dry signal by it.
    proc:to_insert():enable (false)
    ARDOUR.LuaAPI.usleep (200000)
    checkValues (proc, "bypassed", { { "Bypass", 1 } })
    checkLevel (track, 0)
    checkLatency (proc, "bypassed latency")
    proc:to_insert():enable (true)

    check ("saved", session:save_state ("", false, false, false, false, false) == 0, sessionDir)
    finish()
end

local function reload()
    local session = assert (load_session (sessionDir, sessionName), "could not load the saved session")
    local track = session:route_by_name (trackName)
    local proc = track:isnil() and nil or track:nth_plugin (0)
    local present = proc ~= nil and not proc:isnil() and not proc:to_insert():isnil()
    check ("reloaded", present, "a plug-in on track '" .. trackName .. "'")
    if not present then
        return finish()
    end
    checkName (proc)
    checkValues (proc, "restored", expected.set)
    finish()
end

startBackend()
if mode == "play" then
    play()
elseif mode == "reload" then
    reload()
else
    error ("unknown mode '" .. tostring (mode) .. "'")
end
