// Graphic: fields, flags, class-wide state, initialisation and copying.
#include "model/Graphic.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "model/AppServices.h"
#include "model/DefaultsAccess.h"

namespace pellum {

// Holds the settings shared by all graphics and covers setting up, copying and comparing a single
// one. The constructor makes sure the shared state is ready, but the user's defaults reach a
// graphic only through init(), so a graphic read from an archive is not given them. Identifiers
// come from one counter in that state. Flag changes that make a cached picture useless, such as
// hiding, also free the cache.
KIT_DEFINE_ARCHIVABLE_CLASS(Graphic, kit::Object, 421)

namespace {

struct ClassState {
    bool initialized = false;
    kit::Ref<kit::Color> handleColor;
    int screenDepth = 0;
    // The next identifier to hand out, not the last one used.
    int currentGraphicIdentifier = 1;
};

// A local static is built on first use, so it is ready even for a graphic constructed while other
// files' statics are being set up.
ClassState& state() {
    static ClassState s;
    return s;
}

void ensureInitialized() {
    if (!state().initialized) Graphic::initialize();
}

}  // namespace

// ---- Class-wide state -----------------------------------------------------------------

void Graphic::initialize() {
    ClassState& s = state();
    if (s.initialized) return;
    // Set before the steps below, so that a call from one of them back into ensureInitialized
    // returns at once instead of starting over.
    s.initialized = true;
    classObject().setVersion(421);
    setKnobWidth(static_cast<int>(std::lround(KNOB_WIDTH)));
    s.handleColor = TBGetDefaultColorValue("SelectionHandleColor");
    getScreenDepth();
}

void Graphic::setKnobWidth(int n) {
    // Gives an odd size from 5 to 19, so the knob has a middle unit to sit on its corner: 8 gives
    // 9, 7 stays 7, 1 gives 5 and 20 gives 19.
    int half = std::max(static_cast<int>(std::floor(n / 2.0)), 2);
    float w = static_cast<float>(2 * half + 1);
    if (w > 19) w = 19;
    KNOB_WIDTH = KNOB_HEIGHT = w;
}

void Graphic::setKnobSize(kit::Size size) {
    auto odd = [](float v) {
        int half = std::max(static_cast<int>(std::floor(std::floor(v) / 2.0)), 2);
        return static_cast<float>(2 * half + 1);
    };
    float w = odd(size.width), h = odd(size.height);
    if (w > 19) w = 19;
    if (h > 19) w = h = 19;
    KNOB_WIDTH = w;
    KNOB_HEIGHT = h;
}

float Graphic::knobWidth() { return std::max(KNOB_WIDTH, 3.0f); }

void Graphic::setHandleColor(const kit::Color* color) {
    // Initialisation must come first; run later, it would replace this colour with the default
    // one.
    ensureInitialized();
    // Holds a reference to the caller's object and makes no copy; the cast is there because the
    // stored reference is not const.
    state().handleColor = color ? const_cast<kit::Color*>(color) : nullptr;
}

kit::Color* Graphic::handleColor() {
    ensureInitialized();
    return state().handleColor.get();
}

// Stays 0, which turns anti-aliasing off, when no GUI application or screen exists or the user
// forbids it. The result is stored, so a changed screen or default needs another call.
void Graphic::getScreenDepth() {
    int depth = 0;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = app->primaryScreen()) depth = screen->depth();
    }
    if (TBGetDefaultBoolValue("NeverAntialias")) depth = 0;
    state().screenDepth = depth;
}

int Graphic::screenDepth() {
    ensureInitialized();
    return state().screenDepth;
}

bool Graphic::canDoAntialias() { return screenDepth() > 0; }
bool Graphic::canDoEPSAntialias() { return screenDepth() > 8; }

const kit::Class& Graphic::plainGraphic() const {
    // The plain rectangle once it is registered; Graphic itself until then.
    if (const kit::Class* c = kit::Class::named("Rectangle")) return *c;
    return classObject();
}

int Graphic::currentGraphicIdentifier() { return state().currentGraphicIdentifier; }

int Graphic::nextCurrentGraphicIdentifier() { return state().currentGraphicIdentifier++; }

// Raises the counter but never lowers it. Since n itself is handed out next, a caller that has met
// identifier 8 must pass 9 to avoid a repeat.
void Graphic::updateCurrentGraphicIdentifier(int n) {
    if (state().currentGraphicIdentifier < n) state().currentGraphicIdentifier = n;
}

// Counted, not a plain flag, so nested ExactMoves objects keep moves exact until the last one is
// gone.
bool Graphic::extraPrecise() { return exactMoves_ > 0 || TBGetDefaultBoolValue("Extra_Precise"); }

// ---- Lifecycle -------------------------------------------------------------------------

Graphic::Graphic() { ensureInitialized(); }

Graphic::~Graphic() = default;

Graphic* Graphic::init() {
    // 1. The anti-aliasing default first: text graphics have their own.
    const kit::Class* text = kit::Class::named("TextGraphic");
    // The text class is looked up by name, and while it is not registered the general default
    // applies.
    bool antialias = TBGetDefaultBoolValue(text && isKindOfClass(*text) ? "TextUseAntialias" : "UseAntialias");
    // 3. Active, selected and framed; every other bit 0.
    gFlags_ = GFlags::active | GFlags::selected | GFlags::isFramed;
    g2Flags_ = 0;
    g3Flags_ = 0;
    // 4.-6.
    linewidth_ = TBGetDefaultFloatValue("LineWidth");
    getBasicColors();
    rotation_ = 0;
    yscale_ = 1;
    xscale_ = 1;
    // 7.-8.
    identifier_ = nextCurrentGraphicIdentifier();
    // Goes through the setter so that the layerNotZero bit matches, and must follow the clearing
    // of g2Flags_, which would wipe that bit.
    setLayerNumber(AppServices::shared().currentLayer());
    // 9.
    if (antialias) changeOverSample(true);
    return this;
}

void Graphic::getBasicColors() {
    // Copied so that changing one graphic's colour does not alter the default or other graphics.
    borderColor_ = TBGetDefaultColorValue("InitialOutlineColor")->copy();
    color_ = TBGetDefaultColorValue("InitialFillColor")->copy();
}

kit::Ref<Graphic> Graphic::deepCopy() const {
    kit::Ref<kit::Object> o = kit::deepCopy(this);
    kit::Ref<Graphic> g(kit::cast<Graphic>(o));
    if (g) g->disposeOfPointers();
    return g;
}

// Whole flag words are taken, so the selected, active, locked and hidden states come along with
// the line and fill settings.
void Graphic::takeEffectsFrom(const Graphic* other) {
    if (!other) return;
    gFlags_ = other->gFlags_;
    g2Flags_ = other->g2Flags_;
    g3Flags_ = other->g3Flags_;
    linewidth_ = other->linewidth_;
    color_ = other->color_ ? other->color_->copy() : nullptr;
    borderColor_ = other->borderColor_ ? other->borderColor_->copy() : nullptr;
    changeOverSample(other->overSample());
}

// Adds the frame and transform to the effects. The identifier, layer number, note and records stay
// the graphic's own.
void Graphic::becomeLike(const Graphic* other) {
    if (!other) return;
    takeEffectsFrom(other);
    rotation_ = other->rotation_;
    xscale_ = other->xscale_;
    yscale_ = other->yscale_;
    bounds_ = other->bounds_;
}

void Graphic::lockGraphic() {
    gFlags_ |= GFlags::locked;
    // The setting is fixed at the moment of locking; changing it later does not affect graphics
    // already locked.
    setBit(g2Flags_, G2Flags::lockDrawsMinimum, AppServices::shared().lockDrawsMinimum());
    if (g2Flags_ & G2Flags::lockDrawsMinimum) freeCache();
}

void Graphic::setVisible(bool flag) {
    setBit(g2Flags_, G2Flags::hidden, !flag);
    if (!flag) freeCache();
}

void Graphic::setLayerNumber(int n) {
    layerNumber_ = n;
    setBit(g2Flags_, G2Flags::layerNotZero, n != 0);
}

// Strict equality: two graphics that look alike differ if their identifiers or even their selected
// bits do. The third flag word is not compared.
bool Graphic::isEqual(const kit::Object* other) const {
    if (other == this) return true;
    // Requiring the same class also makes the cast below valid.
    if (!other || other->isa() != isa()) return false;
    auto* o = static_cast<const Graphic*>(other);
    auto eq = [](const kit::Object* a, const kit::Object* b) { return a == b || (a && b && a->isEqual(b)); };
    return bounds_ == o->bounds_ && outerBounds_ == o->outerBounds_ && rotation_ == o->rotation_ &&
           xscale_ == o->xscale_ && yscale_ == o->yscale_ && linewidth_ == o->linewidth_ &&
           eq(color_.get(), o->color_.get()) && eq(borderColor_.get(), o->borderColor_.get()) &&
           (gFlags_ & 0xFFFF) == (o->gFlags_ & 0xFFFF) && (g2Flags_ & 0xFFFF) == (o->g2Flags_ & 0xFFFF) &&
           layerNumber_ == o->layerNumber_ && identifier_ == o->identifier_ &&
           eq(htmlRecord_.get(), o->htmlRecord_.get()) && note_ == o->note_ &&
           eq(animationRecord_.get(), o->animationRecord_.get()) && eq(graphicDict_.get(), o->graphicDict_.get());
}

std::string Graphic::description() const {
    return className() + " " + std::to_string(identifier_) + " (" + std::to_string(bounds_.origin.x) + ", " +
           std::to_string(bounds_.origin.y) + ", " + std::to_string(bounds_.size.width) + ", " +
           std::to_string(bounds_.size.height) + ")";
}

}  // namespace pellum
