// PLDataWell: the export well of a document window's page strip: a format pop-up over the
// formats a page or its selection can be given out in, starting at the default "ExportType".
#pragma once

#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace pellum {

class PLDataWell {
public:
    explicit PLDataWell(QWidget* parent);
    // The format names, in the pop-up's order.
    static const std::vector<std::string>& formats();
    // Fills the format pop-up and selects the entry of "ExportType" (the first when out of
    // range).
    void attachList();
    QComboBox* formatPopup() const { return popup_; }
    int selectedFormat() const;

private:
    QComboBox* popup_ = nullptr;  // owned by its parent widget
};

}  // namespace pellum
