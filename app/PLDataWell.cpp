/*
 * Offers a fixed list of format names in a combo box and reports the chosen one by its position in
 * that list.
 */
#include "app/PLDataWell.h"

#include <QComboBox>

#include "model/DefaultsAccess.h"

namespace pellum {

PLDataWell::PLDataWell(QWidget* parent) {
    popup_ = new QComboBox(parent);
    popup_->setObjectName("dataWell");
    popup_->setFocusPolicy(Qt::NoFocus);
}

const std::vector<std::string>& PLDataWell::formats() {
    static const std::vector<std::string> f{"EPS", "TIFF", "Pellum", "PS", "Ascii", "RTF", "JPEG", "GIF"};
    return f;
}

void PLDataWell::attachList() {
    popup_->clear();
    for (const std::string& f : formats()) popup_->addItem(QString::fromStdString(f));
    int i = TBGetDefaultIntValue("ExportType");
    // The list has eight entries, so a stored 8 or -1 falls back to index 0, EPS.
    if (i < 0 || i >= int(formats().size())) i = 0;
    popup_->setCurrentIndex(i);
}

int PLDataWell::selectedFormat() const { return popup_->currentIndex(); }

}  // namespace pellum
