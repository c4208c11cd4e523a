// What a document window asks of the export data well: the module that has the well
// registers its provider at start-up; without one, the page strip has no well.
#pragma once

#include <functional>

class QComboBox;
class QWidget;

namespace pellum {

class DocumentVellix;

// The export well of one document window.
class ExportWell {
public:
    virtual ~ExportWell() = default;
    // The well itself (a child of the strip).
    virtual QWidget* wellWidget() = 0;
    // Its format pop-up (a child of the strip too).
    virtual QComboBox* formatPopup() = 0;
    // Fills the pop-up and takes the format of the default "ExportType".
    virtual void attachList() = 0;
    // The format shown (-1 for none).
    virtual int dataType() const = 0;
};

class DataWellProvider {
public:
    virtual ~DataWellProvider() = default;

    static DataWellProvider* shared() { return slot(); }
    // Registers the provider (not owned); null removes it.
    static void setShared(DataWellProvider* provider) { slot() = provider; }

    // A new export well and its pop-up, as children of the parent; the well writes the
    // document the function answers. The parent owns both.
    virtual ExportWell* makeExportWell(QWidget* parent, std::function<DocumentVellix*()> document) = 0;
    // The export well of the window the widget is in; null when it has none.
    virtual ExportWell* exportWellInWindowOf(QWidget* widget) = 0;

private:
    static DataWellProvider*& slot() {
        static DataWellProvider* provider = nullptr;
        return provider;
    }
};

}  // namespace pellum
