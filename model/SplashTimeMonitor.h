// The progress panel laid out as the start-up splash, with the program's version; it
// floats above the other windows and keeps no frame.
#pragma once

#include <functional>

#include "model/TimeMonitor.h"

namespace pellum {

class SplashTimeMonitor : public TimeMonitor {
    KIT_CLASS(SplashTimeMonitor)
public:
    static kit::Ref<SplashTimeMonitor> newMonitor();

    TimeMonitor* initStuff() override;
    // Keeps the field and shows the application's version string in it.
    void setVersionField(QLabel* field);
    QLabel* versionField() const { return versionField_; }

    // Where the version string comes from (the application registers its Version object
    // at start-up); the Qt application's version until then.
    static void setVersionStringProvider(std::function<std::string()> provider);
    static std::string versionString();

protected:
    std::string frameName() const override { return {}; }

private:
    QLabel* versionField_ = nullptr;
};

}  // namespace pellum
