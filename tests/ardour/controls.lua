-- Ardour's control of a Corvane parameter by ID. VST3 parameters are
-- Ardour's plug-in parameters by index (IDS: the IDs in the host's order);
-- LV2 parameters are plug-in properties, found by the URID that the saved
-- session gives them.
function controls(processor, session_file, format)
  local automatable = processor:to_automatable()
  local ids = {}
  for id in string.gmatch(os.getenv("IDS") or "", "%w+") do ids[#ids + 1] = id end
  local urids = {}
  if format == "lv2" then
    local text = io.open(session_file):read("*a")
    for id, urid in text:gmatch('<Controllable name="property%-[^"]*:(%w+)" id="%d+" flags="[^"]*" property="(%d+)"') do
      urids[id] = tonumber(urid)
    end
  end
  return function(id)
    local parameter
    if format == "lv2" then
      assert(urids[id], "no Ardour property for " .. id)
      parameter = Evoral.Parameter(8, 0, urids[id]) -- PluginPropertyAutomation
    else
      local index
      for i, known in ipairs(ids) do if known == id then index = i - 1 end end
      assert(index, "no parameter " .. id)
      parameter = Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index)
    end
    local control = automatable:automation_control(parameter, false)
    assert(not control:isnil(), "no Ardour control for " .. id)
    return control
  end, ids
end
