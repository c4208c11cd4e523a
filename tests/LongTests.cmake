# Time limits of the tests that need more than 60 s on a loaded machine.
# Many pictures drawn both ways, each through Ghostscript.
set_tests_properties(DrawingCompare.PainterAndGhostscriptAgree PROPERTIES TIMEOUT 300)
# Two sites loaded page by page in a real browser.
set_tests_properties(BrowserSite.SitesOfThreeAndTwelvePagesLoadWhole PROPERTIES TIMEOUT 240)
