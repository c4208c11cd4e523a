#include "export/ExportStartup.h"

#include <QWidget>

#include "app/DataWellProvider.h"
#include "export/PLDataWell.h"

namespace pellum {

namespace {

class ExportWells : public DataWellProvider {
public:
    ExportWell* makeExportWell(QWidget* parent, std::function<DocumentVellix*()> document) override {
        return new PLDataWell(parent, std::move(document));
    }
    ExportWell* exportWellInWindowOf(QWidget* widget) override {
        if (!widget) return nullptr;
        return widget->window()->findChild<PLDataWell*>();
    }
};

// Keeps the registrations; takes them back when released.
class ExportSession : public kit::Object {
public:
    ExportSession() { DataWellProvider::setShared(&wells_); }
    ~ExportSession() override {
        if (DataWellProvider::shared() == &wells_) DataWellProvider::setShared(nullptr);
    }

private:
    ExportWells wells_;
};

}  // namespace

kit::Ref<kit::Object> registerExport() { return kit::make<ExportSession>(); }

}  // namespace pellum
