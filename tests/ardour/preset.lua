-- A factory preset chosen from Ardour's own preset list: a session with a MIDI
-- track and Corvane (LV2 or VST3), every preset Ardour lists for the plug-in
-- printed ("preset LABEL"), the one named in PRESET loaded as Ardour's preset
-- menu loads it, drift set to 0 through Ardour's control (its slow random
-- drift runs all the time, so that the sound would otherwise depend on how
-- long the plug-in ran before the export), then saved (the session as saved
-- right after the preset is kept as after-preset.ardour). From the environment:
--   SESSION_DIR, SESSION_NAME, FORMAT (lv2 or vst3), PRESET, DRIFT_OFF (the
--   value Ardour's drift control takes for 0)
local dir, name, format = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"), os.getenv("FORMAT")
dofile(os.getenv("ARDOUR_TEST_DIR") .. "/track.lua")
local info, processor = session_with_corvane(dir, name, format)
local plugin = processor:to_insert():plugin(0)
assert(not plugin:isnil(), "no plug-in in the insert")

for preset in info:get_presets(false):iter() do
  print("preset " .. preset.label)
end
local chosen = plugin:preset_by_label(os.getenv("PRESET"))
assert(chosen, "Ardour lists no preset " .. os.getenv("PRESET"))
assert(plugin:load_preset(chosen), "Ardour cannot load the preset")
Session:save_state("", false, false, false, false, false)
-- The session as saved right after the preset, kept for the check of its state.
local saved = io.open(dir .. "/" .. name .. ".ardour"):read("*a")
local copy = io.open(dir .. "/after-preset.ardour", "w")
copy:write(saved)
copy:close()

dofile(os.getenv("ARDOUR_TEST_DIR") .. "/controls.lua")
local control = controls(processor, dir .. "/" .. name .. ".ardour", format)
control("drift"):set_value(tonumber(os.getenv("DRIFT_OFF")), PBD.GroupControlDisposition.NoGroup)
ARDOUR.LuaAPI.usleep(200000)
Session:save_state("", false, false, false, false, false)
close_session()
print("session created")
