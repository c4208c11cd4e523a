// The links panel: the source of the selected linked graphic, its update mode, and
// Update Now, Break Link and Open Source; the outlines of linked graphics shown or not.
#pragma once

#include <memory>

#include "model/CanvasServices.h"
#include "panels/KPPanelOwner.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace pellum {

class DataLinkPanel : public KPPanelOwner {
    KIT_CLASS(DataLinkPanel)
public:
    DataLinkPanel();
    ~DataLinkPanel() override;
    // Made on first use; from then on the canvases tell it their selected link.
    static DataLinkPanel* instance();
    // Points the panel at a link (null: none); several linked graphics show as multiple.
    static void setLinkManagerIsMultiple(DataLink* link, LinkManager* manager, bool multiple);
    // A document's manager is going: the panel shows no link of it any more.
    static void managerGone(LinkManager* manager);

    void loadNib() override;
    DataLink* link() const { return link_.get(); }
    bool isMultiple() const { return multiple_; }
    // What the panel shows, for tests: the source line and the chosen mode (1 to 4).
    std::string sourceText() const;
    int modeShown() const;

    // The controls' actions.
    void chooseMode(int mode);
    void updateNow();
    void breakLink();
    void openSource();
    void showOutlines(bool flag);

private:
    void refresh();
    kit::Ref<DataLink> link_;
    LinkManager* manager_ = nullptr;
    bool multiple_ = false;
    std::unique_ptr<QWidget> controls_;
    QLabel* source_ = nullptr;
    QComboBox* mode_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* break_ = nullptr;
    QPushButton* open_ = nullptr;
    QCheckBox* outlines_ = nullptr;
};

}  // namespace pellum
