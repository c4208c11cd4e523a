// Pattern: a named PostScript tiling pattern whose tile is drawn by a list of graphics.
// The class side is the process-wide pattern library: a table from name to pattern
// filled once from the pattern folders, and the reading and writing of pattern files.
#pragma once

#include <QImage>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "model/Graphic.h"
#include "model/PatternServices.h"
#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"
#include "platform/graphics/Color.h"

namespace pellum {

class Pattern : public kit::Object, public kit::Coding, public PatternItem {
    KIT_CLASS(Pattern)
public:
    Pattern();

    // Copies the name and box, paint type 1, steps of 0 become 0.1, takes the graphics
    // and builds the procedure.
    Pattern* initPatternNameBboxTilingTypeXStepYStepAndGraphics(const std::string& name, const float* bbox,
                                                                int tilingType, float xStep, float yStep,
                                                                kit::Ref<kit::Array> graphics);
    kit::Ref<Pattern> deepCopy() const;

    // ---- Library ---------------------------------------------------------------------------
    using Table = std::map<std::string, kit::Ref<Pattern>>;
    // The table, filled from the pattern folders on first use.
    static Table& patternHash();
    static int patternCount() { return static_cast<int>(patternHash().size()); }
    static Pattern* patternForName(const std::string& name);
    static bool patternExists(const std::string& name);
    static bool isPatternFile(const std::string& extension) { return extension == "pattern"; }
    // A name that may become the pattern's file name and PostScript name.
    static bool isUsableName(const std::string& name);
    // False when its name is known; else hands it to the Patterns palette, which enters
    // it, shows its cell and writes its file (without a palette: the table and the file).
    static bool addPattern(Pattern* pattern);
    // Deletes a library pattern and its file; graphics filled with it fall back to
    // "Default_Pattern". False (after an alert where the user is to know) when not done.
    static bool removePattern(Pattern* pattern);
    // A dropped pattern: the editor's working copy is added through the palette and the
    // library's pattern of its name answers (null when refused); others answer themselves.
    static Pattern* checkPattern(Pattern* pattern);
    static std::string pathForPattern(const Pattern* pattern);
    static std::string getPatternDir();
    static std::string getLocalLibDirAlternate(bool tamber);
    static std::string getOwnPatterns();
    static void loadDirEntriesIntoFromDirectory(const std::string& folder, Table& table, int where);

    static kit::Bytes dataForPattern(const Pattern* pattern);
    // Atomic; a failure is told in an alert naming the path and the reason.
    static bool writePatternToFile(const Pattern* pattern, const std::string& path);
    // Into the personal folder; true with nothing written when there is none.
    static bool writePatternToOwnFile(const Pattern* pattern);
    // Null when the data holds no pattern (a damaged archive is reported as ArchiveError).
    static kit::Ref<Pattern> readPatternFromData(const kit::Bytes& data);
    // Nil when the file cannot be read or holds no pattern (the reason is logged).
    static kit::Ref<Pattern> readPatternFromFile(const std::string& path);
    // Declares the pattern drag type alone with the pattern's archive data.
    static bool writePatternToPasteboard(const Pattern* pattern, kit::Pasteboard& pasteboard);
    // Null unless the pasteboard holds a readable pattern of the drag type.
    static kit::Ref<Pattern> readPatternFromPasteboard(kit::Pasteboard& pasteboard);

    // Registers the library with the canvas and the graphics.
    static void registerLibrary();

    // What the library asks of the Patterns palette; registered by the palette. Null
    // answers mean there is no palette.
    struct PaletteHooks {
        // Nothing when no palette can be made.
        std::function<std::optional<bool>(Pattern*)> addPatternToMatrix;
        std::function<void()> resizeMatrix;
    };
    static PaletteHooks& paletteHooks();
    // Asked before a library pattern is removed (the open documents' pages); false keeps it.
    static std::function<bool(const std::string&)>& okToDeletePatternNamedHook();

    // ---- Instance --------------------------------------------------------------------------
    std::string patternName() const override { return name_; }
    void setPatternName(const std::string& name);
    void setInitialized(bool flag) override { initialized_ = flag; }
    bool initialized() const { return initialized_; }
    const float* bbox() const { return bbox_.data(); }
    void setBBox(const float* b) { for (int i = 0; i < 4; ++i) bbox_[i] = b[i]; }
    float patternHeight() const { return bbox_[3] - bbox_[1]; }
    float xStep() const { return xStep_; }
    void setXStep(float v) { xStep_ = v; }
    float yStep() const { return yStep_; }
    void setYStep(float v) { yStep_ = v; }
    int paintType() const { return paintType_; }
    void setPaintType(int t) { paintType_ = t & 3; }
    int tilingType() const { return tilingType_; }
    void setTilingType(int t);
    int XUID() const { return XUID_; }
    void setXUID(int n) { XUID_ = n; }
    int whereStored() const { return whereStored_; }
    void setWhereStored(int n) { whereStored_ = n & 7; }
    bool cantOverwrite() const { return cantOverwrite_; }
    kit::Array* graphics() const { return graphics_.get(); }
    void setGraphicsList(kit::Ref<kit::Array> graphics) { graphics_ = std::move(graphics); }
    kit::Color* color() const { return color_.get(); }
    // The procedure text; empty until built.
    const std::string& paintProc() const { return paintProc_; }
    bool hasPaintProc() const { return hasPaintProc_; }

    void createProcedure();
    // The PostScript drawing code of the tile, drawn by the renderer canvas.
    std::string getCode() const;
    // The code of the tile in the EPS text of the renderer.
    static std::string filteredStringFromData(const std::string& eps);
    // The 28 x 28 point preview, made on first request and kept.
    const QImage& image();
    // Defines the pattern in the current context (screen or PostScript) from its graphics.
    void initProcInServer();
    // Makes the pattern the current paint of the current context, defining it there first
    // when the context does not have it yet.
    void set();

    // The flag word: paintType, tilingType, initialized, cantOverwrite, whereStored.
    std::uint32_t patFlags() const;
    void setPatFlags(std::uint32_t word);

    bool isEqual(const kit::Object* other) const override;

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    std::array<float, 4> bbox_{0, 0, 0, 0};
    float xStep_ = 0.1f, yStep_ = 0.1f;
    kit::Ref<kit::Color> color_;
    int XUID_ = 0;
    std::string paintProc_;
    bool hasPaintProc_ = false;
    std::string name_;
    kit::Ref<kit::Array> graphics_ = kit::Array::array();
    int paintType_ = 1;
    int tilingType_ = 0;
    bool initialized_ = false;
    bool cantOverwrite_ = false;
    int whereStored_ = 0;
    QImage image_;
};

}  // namespace pellum
