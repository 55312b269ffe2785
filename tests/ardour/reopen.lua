-- Reopens the saved test session, prints the value Ardour's control holds for
-- each Corvane parameter ("value ID NUMBER"), saves the session again (a
-- second round trip of the plug-in's state through Ardour) and closes it.
local dir, name, format = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"), os.getenv("FORMAT")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
AudioEngine:set_buffer_size(512)
assert(load_session(dir, name), "cannot open the session")
local track = Session:route_by_name("Corvane")
assert(not track:isnil(), "the track is gone")
local processor = track:nth_plugin(0)
assert(not processor:isnil(), "the plug-in is gone")
assert(track:to_track():playlist():region_list():size() == 1, "the phrase's region is gone")
-- Let the plug-in run a few cycles, as after opening a session in the editor.
ARDOUR.LuaAPI.usleep(300000)
dofile(os.getenv("ARDOUR_TEST_DIR") .. "/controls.lua")
local control, ids = controls(processor, dir .. "/" .. name .. ".ardour", format)
for _, id in ipairs(ids) do
  print(string.format("value %s %.9g", id, control(id):get_value()))
end
Session:save_state("", false, false, false, false, false)
close_session()
print("session reopened")
