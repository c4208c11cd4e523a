#include "app/ApplicationMain.h"
#include "export/ExportStartup.h"
#include "panels/PanelsStartup.h"

namespace {

// The higher subsystems, started in order and kept while the application runs.
class Subsystems : public kit::Object {
public:
    Subsystems() : panels_(pellum::registerPanels()), export_(pellum::registerExport()) {}

private:
    kit::Ref<kit::Object> panels_, export_;
};

kit::Ref<kit::Object> startSubsystems() { return kit::make<Subsystems>(); }

}  // namespace

int main(int argc, char** argv) { return pellum::applicationMain(argc, argv, startSubsystems); }
