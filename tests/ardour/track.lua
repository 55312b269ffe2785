-- A new session on Ardour's Dummy backend (blocks of 512 at 48 kHz) with one
-- MIDI track playing Corvane (LV2 or VST3), as both session scripts make it.
-- Returns the plug-in's info and the track's plug-in processor.
function session_with_corvane(dir, name, format)
  assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
  AudioEngine:set_buffer_size(512)
  assert(create_session(dir, name, 48000), "cannot create the session")

  local info
  if format == "lv2" then
    info = ARDOUR.LuaAPI.new_plugin_info(os.getenv("CORVANE_LV2_URI"), ARDOUR.PluginType.LV2)
  else
    info = ARDOUR.LuaAPI.new_plugin_info(os.getenv("CORVANE_NAME"), ARDOUR.PluginType.VST3)
  end
  assert(not info:isnil(), "Ardour does not find the " .. format .. " plug-in")
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Corvane",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
  local processor = tracks:front():nth_plugin(0)
  assert(not processor:isnil(), "no plug-in on the track")
  return info, processor
end
