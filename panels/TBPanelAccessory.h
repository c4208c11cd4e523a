// Accessory views that standard panels show below or beside their own controls: the
// print panel's file name switch, the template panels' folder choice, Import's link or
// copy choice and the data-link panel's cache choice. Each accessory keeps its view for
// the process; a panel borrows it while it runs and gives it back.
#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/foundation/Object.h"

namespace pellum {

class Graphic;

class TBPanelAccessory : public kit::Object {
    KIT_CLASS(TBPanelAccessory)
public:
    ~TBPanelAccessory() override;
    // A new accessory with its view made.
    static kit::Ref<TBPanelAccessory> newAccessory();
    virtual void loadNib();
    QWidget* accessoryView() { return placeHolderView_; }

protected:
    QPointer<QWidget> placeHolderView_;
};

// The print panel's page: "Print file name and date" on every sheet.
class PrintPanelAccessory : public TBPanelAccessory {
    KIT_CLASS(PrintPanelAccessory)
public:
    static PrintPanelAccessory* instance();
    void loadNib() override;
    // The switch shows the default "PrintFileNameAndDate" first.
    QWidget* accessoryView();
    // Writes the switch's state to the default.
    void changePrintFileName(bool on);
    QCheckBox* printFileSwitch() const { return printFileSwitch_; }

private:
    QPointer<QCheckBox> printFileSwitch_;
};

// The New From Template panel's folder choice (tag 0 personal templates, 1 shared ones)
// and its button for a plain new document.
class OpenTemplateAccessory : public kit::Object {
    KIT_CLASS(OpenTemplateAccessory)
public:
    ~OpenTemplateAccessory() override;
    static OpenTemplateAccessory* instance();
    // A further, separately made accessory of the class.
    static kit::Ref<OpenTemplateAccessory> newChild() { return kit::make<OpenTemplateAccessory>(); }
    virtual void loadNib();
    QWidget* accessoryView();
    // Where the folder chosen goes: the panel that shows the accessory.
    void setPanelDirectorySetter(std::function<void(const std::string&)> setter) { setDirectory_ = std::move(setter); }
    // The panel (and the dialog showing it, when it is up) goes to the folder of the tag.
    void changeTemplatePath(int tag);
    // changeTemplatePath with the chosen tag; sent before the panel runs.
    void updatePath();
    int selectedTag() const;
    void selectTag(int tag);
    // The user wants a plain new document: the application is told and the panel closes.
    void justOpenANewOne();
    QButtonGroup* pathMatrix() const { return pathMatrix_; }
    QAbstractButton* newDocumentButton() const { return newButton_; }

protected:
    QPointer<QWidget> accView_;
    QPointer<QButtonGroup> pathMatrix_;
    QPointer<QAbstractButton> newButton_;
    std::function<void(const std::string&)> setDirectory_;
};

// The Save To Template panel's folder choice.
class SaveTemplateAccessory : public OpenTemplateAccessory {
    KIT_CLASS(SaveTemplateAccessory)
public:
    static SaveTemplateAccessory* instance();
    void loadNib() override;
};

// Import's choice: copy the file into the document (tag 0) or link to it (tag 1).
class ImportLinkCopyAcc : public kit::Object {
    KIT_CLASS(ImportLinkCopyAcc)
public:
    ~ImportLinkCopyAcc() override;
    static ImportLinkCopyAcc* sharedInstance();
    void loadNib();
    QWidget* accessoryView();
    bool isLink() const;
    QButtonGroup* linkOrCopyMatrix() const { return linkOrCopyMatrix_; }

private:
    QPointer<QWidget> accessoryView_;
    QPointer<QButtonGroup> linkOrCopyMatrix_;
};

// The data-link panel's choice for the selected linked graphic: keep a copy of the data
// in the document (tag 0) or only the link (tag 1).
class TBLinkAccessory : public kit::Object {
    KIT_CLASS(TBLinkAccessory)
public:
    ~TBLinkAccessory() override;
    static TBLinkAccessory* sharedInstance();
    void loadNib();
    QWidget* accessoryView();
    // Shows the graphic's setting; none selected and disabled without a graphic.
    void updateForGraphic(Graphic* graphic);
    // The chosen cell goes to the remembered graphic.
    void changeCacheOrTrash();
    QButtonGroup* cacheOrTrashMatrix() const { return cacheOrTrashMatrix_; }
    Graphic* selectedGraphic() const { return selectedGraphic_.get(); }

private:
    QPointer<QWidget> containerView_;
    QPointer<QButtonGroup> cacheOrTrashMatrix_;
    kit::Ref<Graphic> selectedGraphic_;
};

}  // namespace pellum
