// A drawing context on QPainter (an image, a window's backing image, a printer) with
// PostScript semantics: the path is kept in device space as it is built, the line width is
// taken in user space when stroking, gsave/grestore save path, clip, matrix, colour, line
// state and font.
#pragma once

#include <QBrush>
#include <QGlyphRun>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <atomic>
#include <map>
#include <memory>
#include <unordered_set>

#include "platform/graphics/Coverage.h"
#include "platform/graphics/CoverageCache.h"
#include "platform/graphics/DevicePath.h"
#include "platform/graphics/PSContext.h"

class QImage;

namespace kit {

class PainterContext : public PSContext {
    KIT_CLASS(PainterContext)
public:
    // Draws into the image as a page: user space is points, origin lower left, y up, at
    // scale device pixels per point, enlarged by zoom. The default matrix leaves the zoom
    // out: what is stroked in it keeps its width at every zoom.
    explicit PainterContext(QImage* image, double scale = 1.0, bool drawsToScreen = false, double zoom = 1.0);
    // Draws with an active painter; defaultMatrix maps user space to the painter's device.
    PainterContext(QPainter* painter, const Matrix& defaultMatrix, bool drawsToScreen);
    PainterContext();  // a context with no destination: everything goes nowhere
    ~PainterContext() override;

    QPainter* painter() const { return painter_; }
    // Device-space clip that initclip returns to (the view's visible part).
    void setDeviceClip(const Rect& deviceRect);
    // Smooth edges on fills, strokes, text and images (on by default).
    void setAntialiasing(bool on);
    bool antialiasing() const { return antialias_; }
    // Ends drawing: the painter on an own image is finished.
    void end();
    // The painter and coverage drawing take this level's clips now: levels saved inside it
    // then paint through them as they are, without each giving them to the painter again
    // or making their coverage again.
    void clipNow() {
        flushClips();
        settleClips();
    }
    // The image is one band of a page drawn by several contexts at once, whose rows run
    // from pageTop to pageBottom in the image's own rows: a shape reaching into another
    // band gets its whole mask kept at once, for the bands it crosses to share.
    void setBandOfPage(int pageTop, int pageBottom) {
        pageTop_ = pageTop;
        pageBottom_ = pageBottom;
    }
    // The kept shapes an earlier redraw of the same rows found, in the order it found them:
    // each is asked of memory a shape ahead of finding it, and this redraw's are noted in
    // their place as it finds them. The context's own until it ends.
    void setTrail(std::vector<CoverageCache::Trace>* trail) {
        trail_ = trail;
        trailAt_ = 0;
    }

    // The context paints nothing: of what is drawn, it only makes the masks of shapes other
    // bands draw too and keeps them for the bands to find, while its band would wait on
    // another's. Its image stands in for the band's, of the same size, and is never read.
    void setMakesSharedMasksOnly(bool on) { sharedMasksOnly_ = on; }
    // While set: the first shape this context claims to make for other bands too marks the
    // note 1 (from 0), and notedClaim then answers YES.
    void noteClaimsIn(std::atomic<unsigned char>* note) {
        claimNote_ = note;
        notedClaim_ = false;
    }
    bool notedClaim() const { return notedClaim_; }

    bool isDrawingToScreen() const override { return toScreen_; }

    void gsave() override;
    void grestore() override;
    void grestoreall() override;
    void concat(const Matrix& m) override;
    void translate(float x, float y) override;
    void scale(float sx, float sy) override;
    Matrix currentmatrix() const override { return gs_.ctm; }
    void setmatrix(const Matrix& m) override;
    Matrix defaultmatrix() const override { return default_; }
    // Replaces the default matrix (the initial matrix stays as it is).
    void setDefaultMatrix(const Matrix& m) { default_ = m; }

    void newpath() override;
    void moveto(float x, float y) override;
    void rmoveto(float dx, float dy) override;
    void lineto(float x, float y) override;
    void rlineto(float dx, float dy) override;
    void curveto(float x1, float y1, float x2, float y2, float x3, float y3) override;
    void rcurveto(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) override;
    void linesTo(const float* xy, int count, int stride = 2) override;
    void curvesTo(const float* xy, int count, const std::uint8_t* ops = nullptr, std::uint8_t curveOp = 0) override;
    void closepath() override;
    bool currentpoint(float* x, float* y) const override;
    void flattenpath() override;
    std::vector<PathElement> pathforall() const override;

    void fill() override;
    void eofill() override;
    void stroke() override;
    void clip() override;
    void eoclip() override;
    void initclip() override;
    void rectfill(float x, float y, float w, float h) override;
    void rectstroke(float x, float y, float w, float h) override;
    void rectclip(float x, float y, float w, float h) override;
    void erasepage() override;

    void setgray(float g) override;
    void setrgbcolor(float r, float g, float b) override;
    void setalpha(float a) override;
    float currentalpha() const override { return float(gs_.color.alphaF()); }
    void setlinewidth(float w) override { gs_.lineWidth = boundedLineWidth(w); }
    float currentlinewidth() const override { return gs_.lineWidth; }
    void setlinecap(int cap) override { gs_.cap = cap; }
    void setlinejoin(int join) override { gs_.join = join; }
    void setmiterlimit(float limit) override { gs_.miter = limit; }
    void setflat(float flatness) override { gs_.flat = flatness; }
    void setdash(const float* pattern, int count, float phase) override;

    using PSContext::selectfont;
    void selectfont(const Ref<Font>& font) override {
        if (font) useFont(font);
    }
    void setfont(const Ref<Font>& font) override { useFont(font); }
    Ref<Font> currentfont() const override { return Ref<Font>(gs_.font); }
    void show(std::string_view utf8) override;
    void showShaped(std::string_view utf8, const ShapedText& shaped) override;
    // On the screen, texts in one colour go out as one run of glyphs.
    void showPlaced(const PlacedText* texts, std::size_t count) override;

    void drawImage(const Bitmap& bitmap, const Rect& dst) override;
    void composite(const Bitmap& bitmap, Point at) override;
    void compositeScaled(const Bitmap& bitmap, Point at, double pixelSize) override;
    void composite(const Bitmap& bitmap, Point at, const std::vector<Bitmap::Part>& parts, int right, int up) override;

    // On the screen, the steps in one image through the clip (PainterContext+Steps.cpp).
    void fillSteps(const StepFill& fill, const std::function<void()>& stepByStep) override;
    // Lets go of the stepped fills kept for drawing again.
    static void forgetKeptSteps();

    using PSContext::definePattern;
    void definePattern(const std::string& name, const PatternCell& cell) override;
    bool hasPattern(const std::string& name) const override { return patterns_.count(name) != 0; }
    void setpattern(const std::string& name) override;

    void vmsave(const std::string& name) override;
    void vmrestore(const std::string& name) override;
    void nulldevice() override;

private:
    struct Pattern {
        Ref<Bitmap> tile;
        Size step;
        Matrix ctm;
    };
    struct PendingClip {
        DevicePath path;
        Qt::FillRule rule;
    };
    struct GState {
        Matrix ctm;
        DevicePath path;
        QColor color{Qt::black};
        std::shared_ptr<const Pattern> pattern;  // kept while any state uses it
        float lineWidth = 1;
        int cap = 0, join = 0;
        float miter = 10, flat = 1;
        std::vector<qreal> dash;
        float dashPhase = 0;
        Font* font = nullptr;  // held by the context
        bool nullDevice = false;
        bool painterSaved = false;  // the painter's state (its clip) was saved for this level
        // The clip as coverage drawing sees it: device pixels it may reach, and the
        // coverage of clip paths; clipKnown NO when the clip is other than these say.
        QRect clipBox{-(1 << 29), -(1 << 29), 1 << 30, 1 << 30};
        std::shared_ptr<const CoverageMask> clipMask;
        QRect clipSolid;  // pixels the clip mask covers wholly throughout: shapes within blend without it
        bool clipKnown = true;
        std::vector<PendingClip> pendingClips;  // clips the painter has not taken yet
        std::vector<PendingClip> coverageClips;  // clip paths coverage drawing has not taken yet
        // Trades every field with o, the storage of the path and lists too.
        void swap(GState& o) noexcept;
    };

    static constexpr int kMaxPatternTile = 1024;  // pixels on a side of a pattern's tile

    void init();
    // The font of the state, held for as long as the context lives: saving and restoring
    // states copies no counted reference, which every band's context would share.
    void useFont(const Ref<Font>& font);
    // Paints the laid-out glyphs at the current point and advances it.
    void showGlyphs(std::string_view utf8, const std::vector<unsigned>& glyphs, const std::vector<float>& emX,
                    float emAdvance);
    // Paints the steps in one image; false, having painted nothing, where that is not exact.
    bool paintSteps(const StepFill& fill);
    // Premultiplied pixels painted over a row of the image through the clip's coverage.
    void overThroughClip(int row, int x0, const quint32* src, int count);
    QPointF dev(float x, float y) const;
    // The current point moved by a user-space distance, in device space.
    QPointF devDelta(float dx, float dy) const;
    void buildPath(QPainterPath& out, Qt::FillRule rule) const;
    static void appendPath(const DevicePath& path, QPainterPath& out);
    // The painter takes the clips it has not yet: before anything it paints itself.
    void flushClips();
    void applyClip(const DevicePath& path, Qt::FillRule rule);
    void boxByDeviceClip();
    void paintPath(Qt::FillRule rule);
    void clipPath(Qt::FillRule rule);
    void ensurePainterSaved();
    QBrush currentBrush() const;
    QPen currentPen(double deviceScale) const;
    const QPen& glyphPen();
    bool canPaint() const { return painter_ && !gs_.nullDevice; }
    // Solid fills and strokes into an image are drawn by coverage masks.
    void findTarget();
    bool drawsByCoverage() const;
    // The coverage of the current path filled (kind 0 nonzero, 1 even-odd) or stroked
    // (kind 2), at device offset (*dx, *dy); kept in the shared cache when small enough,
    // else good until the next call. Called in a CoverageCache::Reading, which a kept
    // mask found is good for.
    std::shared_ptr<const CoverageMask> coverage(int kind, int* dx, int* dy) const;
    bool paintByCoverage(int kind);
    // Whether other bands of the page draw part of the shape (device pixels).
    bool reachesOtherBands(const QRect& shape) const;
    void clipByCoverage(bool evenOdd);
    // Coverage drawing takes the clip paths it has not yet: before it draws or reads the clip.
    void settleClips();

    QPainter* painter_ = nullptr;
    std::unique_ptr<QPainter> ownPainter_;
    QImage* target_ = nullptr;  // the painter's image, drawn into directly by coverage
    mutable CoverageCache::Key key_;  // the key of the shape last drawn, kept for its storage
    // The mask of the shape last drawn when no mask of it is kept, alive until the next.
    mutable CoverageMask ownMask_;
    mutable DevicePath keyPath_;  // the shape as its key tells it, for its storage
    Matrix default_;
    bool toScreen_ = false;
    bool antialias_ = true;
    bool keepsText_ = false;  // a printer or PDF: glyphs go out as text
    bool hasDeviceClip_ = false;
    int pageTop_ = 0, pageBottom_ = 0;  // rows of the page the band belongs to; none when equal
    bool sharedMasksOnly_ = false;
    std::atomic<unsigned char>* claimNote_ = nullptr;
    mutable bool notedClaim_ = false;
    std::vector<CoverageCache::Trace>* trail_ = nullptr;
    mutable std::size_t trailAt_ = 0;  // shapes looked for so far
    QRectF deviceClip_;
    GState gs_;
    std::vector<GState> stack_;  // saved states; those below depth_ are live
    std::vector<Ref<Font>> fonts_;  // every font a state has used
    std::unordered_set<const Font*> heldFonts_;  // the same, to find them
    size_t depth_ = 0;
    std::map<std::string, size_t> vmSaves_;
    std::map<std::string, std::shared_ptr<const Pattern>> patterns_;
    mutable QPainterPath scratch_;
    std::vector<unsigned> glyphScratch_;
    std::vector<float> emScratch_;
    Ref<Font> layoutFont_;
    std::string layoutText_;
    float layoutAdvance_ = 0;
    QList<quint32> glyphIndexes_;
    QList<QPointF> glyphPositions_;
    QGlyphRun glyphRun_;
    // The pen glyphs were last drawn with and the colour it was made of: kept while the
    // colour stays.
    QPen glyphPen_;
    QColor glyphPenColor_;
    bool glyphPenMade_ = false;
    std::vector<Matrix> placedOrigins_;
};

}  // namespace kit
