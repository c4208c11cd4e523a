#include "app/ApplicationMain.h"
#include "panels/PanelsStartup.h"

int main(int argc, char** argv) { return pellum::applicationMain(argc, argv, pellum::registerPanels); }
