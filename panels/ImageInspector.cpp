/*
 * Shows an image graphic's data in panes of mostly read-only fields. Each pane's makeLayout calls
 * addImageFields for the common rows and then adds its own; its takeValuesFromVXG runs the base
 * version first and then fills the extra controls. The graphic must also be an ImageAttributes,
 * found by dynamic_cast, or the fields stay as they are. Only the anti-alias switch of the EPS
 * pane leads back to an edit.
 */
#include "panels/ImageInspector.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/ImageAttributes.h"
#include "panels/FieldFormat.h"
#include "panels/PaneWidgets.h"
#include "platform/foundation/Localized.h"

namespace pellum {

KIT_DEFINE_CLASS(ImageInspector, InspectorGV, 0)
KIT_DEFINE_CLASS(EPSImageInspector, ImageInspector, 0)
KIT_DEFINE_CLASS(TIFFImageInspector, ImageInspector, 0)

namespace {

// A read-only form of cells in one row.
void form(QBoxLayout* into, const char* title, std::initializer_list<const char*> cells,
          QLineEdit** out) {
    QBoxLayout* inner = nullptr;
    makeGroup(into, title, &inner);
    auto* row = new QHBoxLayout;
    inner->addLayout(row);
    // out must have room for as many fields as there are cells, since they are stored in the order
    // of the titles with no check.
    int i = 0;
    for (const char* cell : cells) {
        row->addWidget(new QLabel(paneText(cell)));
        auto* f = new QLineEdit;
        f->setReadOnly(true);
        f->setFixedWidth(60);
        f->setAccessibleName(paneText(cell));
        row->addWidget(f);
        out[i++] = f;
    }
    row->addStretch(1);
}

void showNumber(QLineEdit* f, float v) {
    setFieldFormat(f, true, 5, 2);
    showFloat(f, v);
}

}  // namespace

bool ImageInspector::canInspect(Graphic* graphic) {
    // The cast also gives null for a null graphic, so that answers false.
    return dynamic_cast<ImageAttributes*>(graphic) != nullptr;
}

void ImageInspector::addImageFields(QWidget* view, QBoxLayout* column) {
    (void)view;
    form(column, "Picture Size", {"Width", "Height"}, widthHeight_);
    form(column, "Scale", {"X %", "Y %"}, scale_);
    // Label and field sit in a widget of their own so that takeValuesFromVXG can hide both at
    // once.
    linkForm_ = new QWidget;
    auto* row = new QHBoxLayout(linkForm_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(paneText("Linked File")));
    linkField_ = new QLineEdit;
    linkField_->setReadOnly(true);
    row->addWidget(linkField_, 1);
    column->addWidget(linkForm_);
}

void ImageInspector::takeValuesFromVXG(Graphic* g) {
    auto* image = dynamic_cast<ImageAttributes*>(g);
    // Before makeLayout has run the field pointers are null, so an unloaded view must stop here.
    if (!image || !isViewLoaded()) return;
    kit::Size size = image->imageSize();
    showNumber(widthHeight_[0], size.width);
    showNumber(widthHeight_[1], size.height);
    // Scales are factors in the graphic and percentages in the pane: 0.5 shows as 50.
    showNumber(scale_[0], g->xscale() * 100);
    showNumber(scale_[1], g->yscale() * 100);
    if (std::optional<std::string> file = image->linkSourceFilename()) {
        linkForm_->setVisible(true);
        linkField_->setText(QString::fromStdString(*file));
    } else {
        linkForm_->setVisible(false);
    }
}

QWidget* EPSImageInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("EPSImageInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    addImageFields(view, column);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(paneText("Kind")));
    descriptionField_ = new QLineEdit;
    descriptionField_->setReadOnly(true);
    row->addWidget(descriptionField_, 1);
    column->addLayout(row);
    overSampleSwitch_ = makeSwitch(column, "Anti-Alias");
    column->addStretch(1);
    // setChecked does not emit clicked, so showing a graphic's state in takeValuesFromVXG starts
    // no edit.
    QObject::connect(overSampleSwitch_, &QCheckBox::clicked, view,
                     [this](bool on) { changeUseOfOverSample(on); });
    return view;
}

void EPSImageInspector::takeValuesFromVXG(Graphic* g) {
    ImageInspector::takeValuesFromVXG(g);
    // The base version does not tell whether it stopped early, so the cast and the view are
    // checked again.
    auto* image = dynamic_cast<ImageAttributes*>(g);
    if (!image || !isViewLoaded()) return;
    overSampleSwitch_->setChecked(g->overSample());
    descriptionField_->setText(QString::fromStdString(image->lastRepresentationClassName()));
}

QWidget* TIFFImageInspector::makeLayout() {
    auto* view = new QWidget;
    view->setObjectName("TIFFImageInspector");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(6, 4, 6, 4);
    addImageFields(view, column);
    form(column, "Pixels", {"Bits/Pixel", "Bytes/Row"}, bppBpr_);
    form(column, "Planes", {"Planes", "Bytes/Plane", "Samples"}, npBppSpp_);
    // Narrows the 60 that form gave each field, taking the three from 180 to 132 in all.
    for (QLineEdit* f : npBppSpp_) f->setFixedWidth(44);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    colorSpacePop_ = new QLabel;
    compressionPop_ = new QLabel;
    row->addWidget(colorSpacePop_, 1);
    row->addWidget(compressionPop_, 1);
    hasAlphaSwitch_ = makeSwitch(column, "Alpha");
    // Disabled because the switch only reports the bitmap's alpha; no handler is connected to it.
    hasAlphaSwitch_->setEnabled(false);
    column->addStretch(1);
    return view;
}

void TIFFImageInspector::takeValuesFromVXG(Graphic* g) {
    ImageInspector::takeValuesFromVXG(g);
    auto* image = dynamic_cast<ImageAttributes*>(g);
    if (!image || !isViewLoaded()) return;
    std::optional<BitmapDescription> bitmap = image->screenBitmap();
    if (!bitmap) return;  // the bitmap fields keep what they showed
    hasAlphaSwitch_->setChecked(bitmap->hasAlpha);
    bppBpr_[0]->setText(QString::number(bitmap->bitsPerPixel));
    bppBpr_[1]->setText(QString::number(bitmap->bytesPerRow));
    npBppSpp_[0]->setText(QString::number(bitmap->numberOfPlanes));
    npBppSpp_[1]->setText(QString::number(bitmap->bytesPerPlane));
    npBppSpp_[2]->setText(QString::number(bitmap->samplesPerPixel));
    setColorSpaceFrom(bitmap->colorSpaceName);
    setCompressionFrom(*bitmap);
}

void TIFFImageInspector::setColorSpaceFrom(const std::string& name) {
    colorSpacePop_->setText(QString::fromStdString(name));
}

void TIFFImageInspector::setCompressionFrom(const BitmapDescription& bitmap) {
    // %f prints six decimals, so LZW with factor 1 reads "LZW 1.000000". The temporary string
    // behind c_str lives until the whole call is done.
    compressionPop_->setText(
        QString::asprintf("%s %f", localizedNameForTIFFCompressionType(bitmap.compression).c_str(),
                          static_cast<double>(bitmap.factor)));
}

// Only the fallback is localized; the format names are the same in every language. Codes 3 and 4
// share one name, 32773 gives Pack Bits, and a code without a case, such as 1, gives None.
std::string TIFFImageInspector::localizedNameForTIFFCompressionType(int code) {
    switch (code) {
        case 3:
        case 4:
            return "CCITT Fax";
        case 5:
            return "LZW";
        case 6:
            return "JPEG";
        case 32766:
            return "NeXT";
        case 32773:
            return "Pack Bits";
        case 32865:
            return "Old JPEG";
        default:
            return kit::localized("Pellum", "None");
    }
}

}  // namespace pellum
