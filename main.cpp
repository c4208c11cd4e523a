#include "app/ApplicationMain.h"

int main(int argc, char** argv) { return pellum::applicationMain(argc, argv); }
