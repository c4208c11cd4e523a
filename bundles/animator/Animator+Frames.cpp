// Animator: every frame of a play written as a TIFF or GIF file into one folder.
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "app/AppVellix.h"
#include "bundles/animator/Animator.h"
#include "canvas/GraphicView.h"
#include "export/Giffer.h"
#include "model/DefaultsAccess.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/SavePanel.h"
#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Task.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PainterContext.h"

namespace pellum {

namespace {

// The format must hold one int conversion: base "/x/run/run" with ".%02d.gif" and 7 gives
// "/x/run/run.07.gif". Only the tail goes through the 48-byte buffer, so a long base is not cut.
std::string numbered(const std::string& base, const char* format, int number) {
    char tail[48];
    std::snprintf(tail, sizeof tail, format, number);
    return base + tail;
}

void animationAlert(const char* message) {
    kit::runAlert(kit::localized("Pellum", "Animation"), kit::localized("Pellum", message),
                  kit::localized("tamberLib", "OK"));
}

}  // namespace

// Does nothing until the panel exists, which is why getSaveDirectory calls it again before each
// run of the panel.
void Animator::changeSaveType(kit::Object* sender) {
    (void)sender;
    if (framePanel_) framePanel_->setRequiredFileType(saveAsGIFMatrix.selectedTag() == 1 ? "anim" : "gifAnim");
}

// The panel is built once and kept. An empty result, as after a cancel, makes saveTiffs end
// without an alert.
std::string Animator::getSaveDirectory() {
    if (!framePanel_) {
        framePanel_ = kit::SavePanel::savePanel();
        framePanel_->setTitle(kit::localized("Pellum", "Save GIFs/Tiffs In:"));
        framePanel_->setAccessoryView(savePanelAccessory);
    }
    changeSaveType(this);
    if (framePanel_->runModal() != kit::PanelOKButton) return {};
    return framePanel_->filename();
}

bool Animator::createDirectory(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    // symlink_status does not follow links, so a file or a dangling link of that name counts as
    // taken. mkdir makes one level only: the parent must exist.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    return ::mkdir(path.c_str(), 0777) == 0;
}

void Animator::saveTiffs(kit::Object* sender) {
    (void)sender;
    if (!panel_) return;
    GraphicViewTamberDesign* view = currentCanvas();
    // This call also fills the play list that animateAndSave copies, so it has to come before the
    // saving.
    if (!view || !getBottomAndPlayList(view)) {
        animationAlert("Nothing is selected, or no graphics have animation parameters. Select the objects you wish "
                       "to animate first. Refer to 'Help' for more info.");
        return;
    }
    if (frameForm.intValueAt(2) == 0 || frameForm.intValueAt(3) == 0) {
        animationAlert("The width and/or height of the animation frame is 0. Select the objects you wish to animate, "
                       "click 'Current', and adjust with arrow buttons as needed. Refer to 'Help' for more info.");
        return;
    }
    const std::string folder = getSaveDirectory();
    if (folder.empty()) return;
    const bool gif = saveAsGIFMatrix.selectedTag() != 1;
    const std::filesystem::path p(folder);
    // Frames take the folder's name without its extension: "/x/run.anim" gives the base
    // "/x/run.anim/run".
    const std::string base = folder + "/" + p.stem().string();
    // Emptied here because animateAndSave leaves the list alone when it returns early.
    lastMissingFrames_.clear();
    if (!createDirectory(folder)) {
        char message[4096];
        std::snprintf(message, sizeof message, kit::localized("Pellum", "Could not make the folder %s.").c_str(),
                      folder.c_str());
        kit::runAlert(kit::localized("Pellum", "Animation"), message, kit::localized("tamberLib", "OK"));
        return;
    }
    animateAndSave(true, base);
    if (!lastMissingFrames_.empty()) {
        std::string numbers;
        for (int n : lastMissingFrames_) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
        char message[8192];
        std::snprintf(message, sizeof message,
                      kit::localized("Pellum", "Frames %s could not be written into %s. Check permissions.").c_str(),
                      numbers.c_str(), folder.c_str());
        kit::runAlert(kit::localized("Pellum", "Animation"), message, kit::localized("tamberLib", "OK"));
        return;
    }
    if (gif) openGIFFolder(folder);
}

// The path is made absolute before it goes to another program. Unless the task runs and ends with
// status 0, an alert names the folder instead.
void Animator::openGIFFolder(const std::string& folder) {
    std::error_code ec;
    const std::string target = std::filesystem::absolute(folder, ec).string();
    bool opened = false;
    if (!ec && !target.empty()) {
        kit::Task task("xdg-open", {target});
        opened = task.run(10000) && task.terminationStatus() == 0;
    }
    if (opened) return;
    char message[4096];
    std::snprintf(message, sizeof message,
                  kit::localized("Pellum", "The GIF frames are in %s. No program could be found to open the folder.")
                      .c_str(),
                  folder.c_str());
    kit::runAlert("", message, kit::localized("tamberLib", "OK"));
}

// A standard exception becomes false, like empty picture data or a failed conversion, so
// animateAndSave can note the number and go on with the next frame.
bool Animator::saveFrameNumberBaseNameAsGIF(int number, const std::string& baseName, bool gif) {
    bool ok = false;
    try {
        if (!gif) {
            const kit::Bytes data = dataForTIFF();
            if (!data.empty()) {
                kit::writeFileAtomically(numbered(baseName, ".%d.tiff", number), data);
                ok = true;
            }
        } else {
            AppVellix* app = AppVellix::shared();
            // The destructor switches the GIF flag off on every way out, an exception included,
            // and is in place before the flag goes on.
            struct MakingGIF {
                AppVellix* app;
                ~MakingGIF() { if (app) app->setIsMakingGIF(false); }
            } making{app};
            if (app) {
                app->setIsMakingGIF(true);
                app->setWantsAlpha(useAlpha_);
            }
            const kit::Bytes data = dataForTIFF();
            if (!data.empty()) {
                const std::string tiff = numbered(baseName, ".%02d.tiff", number);
                kit::writeFileAtomically(tiff, data);
                // The TIFF is only the converter's input: it is removed after a good conversion,
                // leaving the GIF.
                if (Giffer::shared()->convertTiffToGifFileWidthHeightWithAlpha(tiff, numbered(baseName, ".%02d.gif", number),
                                                                             nullptr, nullptr, useAlpha_)) {
                    std::error_code ec;
                    std::filesystem::remove(tiff, ec);
                    ok = true;
                }
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) std::fprintf(stderr, "Could not save to %s. Check permissions.\n", baseName.c_str());
    return ok;
}

// Draws the play copies as they stand now, so nextStepInView has to move them first. Empty bytes
// mean that no picture could be made.
kit::Bytes Animator::dataForTIFF() {
    for (auto& g : graphics_) {
        g->freeCache();
        g->setIsSavingTiff(true);
    }
    // Undoes the loop above on every return below, so neither the saving flag nor a cache from
    // this frame stays on the copies.
    struct Clear {
        GraphicList& list;
        ~Clear() {
            for (auto& g : list) {
                g->freeCache();
                g->setIsSavingTiff(false);
            }
        }
    } clear{graphics_};
    // Rounded up so that a partial point at the edge still gets a pixel: 99.2 by 50 gives 100 by
    // 50.
    const double w = std::ceil(double(bbox_.size.width)), h = std::ceil(double(bbox_.size.height));
    // A frame is one picture the size of the frame box; none beyond what a page cache holds.
    if (!(w >= 1) || !(h >= 1) || w > GraphicView::kMaxCacheSide || h > GraphicView::kMaxCacheSide ||
        w * h > GraphicView::kMaxCachePixels)
        return {};
    // Painting uses premultiplied colour; the bitmap gets a copy with plain alpha further down. A
    // null image means the memory could not be had.
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    cacheListInto(image);
    kit::Bitmap bitmap(image.convertToFormat(QImage::Format_ARGB32));
    return bitmap.TIFFRepresentationUsingCompressionFactor(TBGetDefaultIntValue("TIFFCompressionMethod"),
                                                           TBGetDefaultFloatValue("TIFFCompressionFactor"));
}

void Animator::cacheListInto(QImage& image) {
    kit::PainterContext ctx(&image, 1.0, false, 1.0);
    {
        // The inner block ends the focus before ctx.end() is called.
        kit::ScopedContext focus(&ctx);
        if (useAlpha_) {
            ctx.setColor(kit::Color::clear().get());
            ctx.setalpha(0);
        } else {
            ctx.setColor(bgColor_ ? bgColor_.get() : kit::Color::white().get());
        }
        // Moves the corner of the frame box to the image's origin: with the box at 100, 50 a
        // graphic at 120, 60 lands at 20, 10.
        ctx.translate(-bbox_.origin.x, -bbox_.origin.y);
        // The extra point covers the pixel row and column gained by rounding the size up.
        ctx.rectfill(bbox_.origin.x, bbox_.origin.y, bbox_.size.width + 1, bbox_.size.height + 1);
        if (useAlpha_) ctx.setalpha(1);
        // From the back of the list to the front, so the first graphic ends on top. Selection is
        // lifted for the drawing and then put back.
        for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
            Graphic* g = it->get();
            const bool selected = g->isSelected();
            if (selected) g->deselect();
            g->draw(kit::Rect());
            if (selected) g->select();
        }
        ctx.translate(bbox_.origin.x, bbox_.origin.y);
    }
    ctx.end();
}

}  // namespace pellum
