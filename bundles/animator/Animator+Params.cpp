// Animator: settings stored on graphics (one undoable change) and parameter files.
#include <cstdio>

#include "bundles/animator/Animator.h"
#include "bundles/animator/ParamsFile.h"
#include "canvas/GraphicViewTamberDesign.h"
#include "canvas/changes/SelectorChange.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Beep.h"
#include "platform/appkit/OpenPanel.h"
#include "platform/appkit/SavePanel.h"

namespace pellum {

// With something selected the settings go onto the graphics, otherwise into a file. Passing this
// as sender matters: saveToGraphic takes a null sender as the order to remove them.
void Animator::saveParams(kit::Object* sender) {
    (void)sender;
    GraphicViewTamberDesign* view = currentCanvas();
    if (view && !view->selectedGraphics().empty()) {
        saveToGraphic(this);
        return;
    }
    if (!paramsSavePanel_) {
        paramsSavePanel_ = kit::SavePanel::savePanel();
        paramsSavePanel_->setTitle(kit::localized("Pellum", "Save Parameters"));
        paramsSavePanel_->setRequiredFileType("pmovie");
    }
    if (paramsSavePanel_->runModal() == kit::PanelOKButton && !paramsSavePanel_->filename().empty())
        saveParamsFile(paramsSavePanel_->filename());
}

void Animator::loadParams(kit::Object* sender) {
    (void)sender;
    GraphicViewTamberDesign* view = currentCanvas();
    // Only a lone selected graphic with a record is read directly; several graphics, or one
    // without a record, lead to the file panel.
    if (view && view->selectedGraphics().size() == 1) {
        if (AnimationRecord* r = view->selectedGraphics().front()->animationRecord()) {
            // Kept before the load, so that redisplayOld can be given the frame box as it was.
            const kit::Rect old = bbox_;
            loadAnimationRecord(r);
            redisplayOld(old);
            return;
        }
    }
    if (!paramsOpenPanel_) {
        paramsOpenPanel_ = kit::OpenPanel::openPanel();
        paramsOpenPanel_->setTitle(kit::localized("Pellum", "Open Parameters"));
        paramsOpenPanel_->setAllowsMultipleSelection(false);
        paramsOpenPanel_->setAllowedFileTypes({"pmovie"});
    }
    if (paramsOpenPanel_->runModal() != kit::PanelOKButton || paramsOpenPanel_->filename().empty()) return;
    if (!openParamsFile(paramsOpenPanel_->filename())) kit::beep();
}

void Animator::saveToGraphic(kit::Object* sender) {
    GraphicViewTamberDesign* view = currentCanvas();
    if (!view || view->selectedGraphics().empty()) return;
    kit::Ref<AnimationRecord> record = sender ? animationRecord() : nullptr;
    // The pair reads and writes a graphic's record as a general object; a value of another type is
    // written as no record.
    SelectorFunctions pair;
    pair.get = [](Graphic& g) -> SelectorValue { return kit::Ref<kit::Object>(g.animationRecord()); };
    pair.set = [](Graphic& g, const SelectorValue& v) {
        const auto* o = std::get_if<kit::Ref<kit::Object>>(&v);
        g.setAnimationRecord(o ? kit::cast<AnimationRecord>(*o) : nullptr);
    };
    auto change = kit::make<SelectorChange>(view, std::move(pair), 10, "Animation Settings");
    change->startChange();
    // A copy of the list, so the loop does not depend on the view's selection staying unchanged.
    // The records are set between startChange and endChange to fall within the one undoable
    // change.
    const GraphicList selection = view->selectedGraphics();
    for (auto& g : selection) g->setAnimationRecord(record.get());
    change->endChange();
}

bool Animator::saveParamsFile(const std::string& path) {
    kit::Ref<AnimationRecord> record = animationRecord();
    try {
        // A missing record is thrown so that it ends in the same alert as a failed write.
        if (!record) throw std::runtime_error("no record");
        writeAnimationParamsFile(*record, path);
        return true;
    } catch (const std::exception&) {
        std::string message = kit::localized("Pellum", "Could Not Create File:%@\n, check permission!");
        // The marker is replaced by hand, and a translation without it is shown as it is.
        if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, path);
        kit::runAlert(kit::localized("Pellum", "Save Parameters"), message, kit::localized("tamberLib", "OK"));
        return false;
    }
}

bool Animator::openParamsFile(const std::string& path) {
    std::string why;
    // The file is read before anything is loaded: on failure the reason is printed and the
    // animator keeps its settings.
    kit::Ref<AnimationRecord> record = readAnimationParamsFile(path, &why);
    if (!record) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }
    const kit::Rect old = bbox_;
    loadAnimationRecord(record.get());
    redisplayOld(old);
    return true;
}

}  // namespace pellum
