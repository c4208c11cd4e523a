// PLDataWell: the export well of a document window's page strip. Its format pop-up offers
// eight of its ten types; dragging out of it writes the page, or its selection, in the
// chosen format to a numbered file in the program's private temporary folder and drags
// that file. A type that writes nothing beeps and drags nothing.
#pragma once

#include <functional>
#include <string>

#include "app/DataWellProvider.h"
#include "export/TBDataWell.h"

class QComboBox;

namespace pellum {

class DocumentVellix;
class GraphicViewTamberDesign;

class PLDataWell : public TBDataWell, public ExportWell {
public:
    enum Type { EPS, TIFF, PellumList, PS, Ascii, RTF, JPEG, GIF, PNG, PICT, TypeCount };

    // The well and its pop-up are children of the parent; the function answers the
    // document whose page is written.
    PLDataWell(QWidget* parent, std::function<DocumentVellix*()> document);

    // The pop-up's titles and the temporary base names, in type order.
    static const char* title(int type);
    static const char* baseName(int type);

    // ExportWell
    QWidget* wellWidget() override { return this; }
    QComboBox* formatPopup() override { return popupList_; }
    void attachList() override;
    int dataType() const override { return TBDataWell::dataType(); }

    // The pop-up's action: its item becomes the type and the default "ExportType".
    void changeType(int index);
    bool copyDataTo(kit::Pasteboard& pasteboard) override;
    // Declares the file-names type and puts the temporary file's name on it.
    bool writeNameToPboard(kit::Pasteboard& pasteboard);
    // The canvas of the document.
    GraphicViewTamberDesign* view() const;
    DocumentVellix* document() const { return document_ ? document_() : nullptr; }

    // The writers of the ten types: each answers the well's file name, or empty.
    std::string copyEPSToPasteBoard();
    std::string copyTIFFToPasteBoard();
    std::string copyPellumToPasteBoard();
    std::string copyPSToPasteBoard();
    std::string copyAsciiToPasteBoard();
    std::string copyRTFToPasteBoard();
    std::string copyJPEGToPasteBoard();
    std::string copyGIFToPasteBoard();
    std::string copyPNGToPasteBoard() { return {}; }
    std::string copyPICTToPasteBoard() { return {}; }

    // A numbered name for the type in the private temporary folder.
    std::string tempFileNameForType(int type);
    std::string nextUniqueNameUsing(const std::string& name) override;

    QPixmap currentImage() override;
    Qt::DropActions draggingSourceOperationMaskForLocal(bool local) const override;
    void getIcons() override;
    bool loadTheFile(const std::string& path) override;
    bool acceptsExtension(const std::string&) const override { return false; }

    // The drag, then the canvas takes the keyboard again.
    void dragOut();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<DocumentVellix*()> document_;
    QComboBox* popupList_ = nullptr;
    QPixmap dragImage_;
};

}  // namespace pellum
