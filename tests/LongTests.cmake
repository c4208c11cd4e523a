# Time limits of the tests that need more than 60 s on a loaded machine.
# Many pictures drawn both ways, each through Ghostscript.
set_tests_properties(DrawingCompare.PainterAndGhostscriptAgree PROPERTIES TIMEOUT 300)
