-- pandoc filter: links between the manual's Markdown pages point at their
-- HTML pages in the built manual.
function Link(link)
  link.target = link.target:gsub("^([%w%-]+)%.md$", "%1.html"):gsub("^([%w%-]+)%.md#", "%1.html#")
  link.target = link.target:gsub("^README%.html", "index.html")
  return link
end
