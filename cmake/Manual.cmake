# The musician's manual as HTML, from docs/manual: pandoc turns the Markdown
# pages into HTML (links between pages follow), Graphviz draws the signal-flow
# diagram from its source (so the HTML shows the diagram the source describes),
# and the pictures drawn by scripts/draw-manual-pictures.sh are copied beside.
# Installed into share/doc/corvane/manual.
find_program(CORVANE_PANDOC pandoc REQUIRED)
find_program(CORVANE_DOT dot REQUIRED)
set(manual_source "${PROJECT_SOURCE_DIR}/docs/manual")
set(manual_html "${CMAKE_BINARY_DIR}/manual")
file(GLOB manual_pictures CONFIGURE_DEPENDS "${manual_source}/images/*.png")
set(manual_outputs)
foreach(page README:index presets:presets parameters:parameters limits:limits saving:saving)
    string(REPLACE ":" ";" names "${page}")
    list(GET names 0 source)
    list(GET names 1 target)
    add_custom_command(OUTPUT "${manual_html}/${target}.html"
                       COMMAND "${CORVANE_PANDOC}" --standalone --from gfm --to html5
                               --metadata "pagetitle=Corvane manual" --css manual.css
                               --lua-filter "${manual_source}/html-links.lua"
                               --output "${manual_html}/${target}.html" "${manual_source}/${source}.md"
                       DEPENDS "${manual_source}/${source}.md" "${manual_source}/html-links.lua" VERBATIM)
    list(APPEND manual_outputs "${manual_html}/${target}.html")
endforeach()
add_custom_command(OUTPUT "${manual_html}/images/signal-flow.png"
                   COMMAND "${CMAKE_COMMAND}" -E make_directory "${manual_html}/images"
                   COMMAND "${CMAKE_COMMAND}" -E copy ${manual_pictures} "${manual_html}/images/"
                   COMMAND "${CMAKE_COMMAND}" -E copy "${manual_source}/manual.css" "${manual_html}/manual.css"
                   COMMAND "${CORVANE_DOT}" -Tpng "${manual_source}/signal-flow.dot" -o "${manual_html}/images/signal-flow.png"
                   DEPENDS ${manual_pictures} "${manual_source}/signal-flow.dot" "${manual_source}/manual.css" VERBATIM)
list(APPEND manual_outputs "${manual_html}/images/signal-flow.png")
add_custom_target(corvane-manual-html ALL DEPENDS ${manual_outputs})
install(DIRECTORY "${manual_html}/" DESTINATION share/doc/corvane/manual)
