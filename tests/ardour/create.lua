-- Builds the test session in Ardour: a MIDI track with Corvane (LV2 or VST3),
-- parameters set and one parameter automated through Ardour's own controls,
-- then saved. Settings come from the environment:
--   SESSION_DIR, SESSION_NAME, FORMAT (lv2 or vst3)
--   SET       "id=value,..."        values as Ardour's control takes them
--   AUTOMATE  "id=v0,sample,v1"     v0 from the start, v1 from that sample on
local dir, name, format = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"), os.getenv("FORMAT")
dofile(os.getenv("ARDOUR_TEST_DIR") .. "/track.lua")
local _, processor = session_with_corvane(dir, name, format)
Session:save_state("", false, false, false, false, false)

dofile(os.getenv("ARDOUR_TEST_DIR") .. "/controls.lua")
local control = controls(processor, dir .. "/" .. name .. ".ardour", format)

for id, value in string.gmatch(os.getenv("SET") or "", "([%w]+)=([-%d.]+)") do
  control(id):set_value(tonumber(value), PBD.GroupControlDisposition.NoGroup)
end
for id, v0, at, v1 in string.gmatch(os.getenv("AUTOMATE") or "", "([%w]+)=([-%d.]+),(%d+),([-%d.]+)") do
  -- A step: the list holds v0 until the sample, then v1.
  local ac = control(id)
  local list = ac:alist()
  list:set_interpolation(Evoral.InterpolationStyle.Discrete)
  list:add(Temporal.timepos_t(0), tonumber(v0), false, false)
  list:add(Temporal.timepos_t(tonumber(at)), tonumber(v1), false, false)
  ac:set_automation_state(ARDOUR.AutoState.Play)
end
ARDOUR.LuaAPI.usleep(200000)
Session:save_state("", false, false, false, false, false)
close_session()
print("session created")
