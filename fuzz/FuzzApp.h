// The headless application of the fuzz targets that need one, with library folders of
// its own so that nothing read ever reaches the user's libraries.
#pragma once

#include <QApplication>
#include <cstdlib>
#include <unistd.h>

inline void startFuzzApplication(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static char home[] = "/tmp/pellum-fuzz-XXXXXX";
    if (mkdtemp(home)) {
        setenv("XDG_DATA_HOME", home, 1);
        setenv("XDG_CONFIG_HOME", home, 1);
    }
    static QApplication app(*argc, *argv);
}
