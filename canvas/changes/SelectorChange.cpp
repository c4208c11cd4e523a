/*
 * An attribute edit is undone by saving values through a SelectorAccess and writing them back
 * through the same object. The access hides where the attribute lives: a named accessor pair, the
 * rich text of a text graphic, or a pair of functions. The change walks its details, and the
 * helpers read and write pass over a graphic that does not answer. The calls have to come in the
 * order save, edit, undo, redo, since the value for redo is read only during undo.
 */
#include "canvas/changes/SelectorChange.h"

#include <type_traits>

#include "model/AddressGraphic.h"
#include "model/Graphic.h"
#include "model/HTMLRecord.h"
#include "model/TextGraphic.h"
#include "platform/graphics/Font.h"

namespace pellum {

KIT_DEFINE_CLASS(SelectorChange, GraphicsChange, 0)
KIT_DEFINE_CLASS(FlipSelChange, SelectorChange, 0)
KIT_DEFINE_CLASS(SelectorDetail, ChangeDetail, 0)
KIT_DEFINE_CLASS(SelIntDetail, SelectorDetail, 0)
KIT_DEFINE_CLASS(SelFloatDetail, SelectorDetail, 0)
KIT_DEFINE_CLASS(SelBoolDetail, SelectorDetail, 0)
KIT_DEFINE_CLASS(SelColorDetail, SelectorDetail, 0)
KIT_DEFINE_CLASS(SelFlipColorDetail, SelColorDetail, 0)
KIT_DEFINE_CLASS(SelSizeDetail, SelectorDetail, 0)
KIT_DEFINE_CLASS(SelPointDetail, SelectorDetail, 0)
KIT_DEFINE_CLASS(SelRectDetail, SelectorDetail, 0)
KIT_DEFINE_CLASS(SelStringDetail, SelectorDetail, 0)
KIT_DEFINE_CLASS(SelIdDetail, SelectorDetail, 0)
KIT_DEFINE_CLASS(SelNSStringDetail, SelectorDetail, 0)

namespace {

// Whether a pair of the accessor table carries values of the type code.
bool pairFitsType(const AccessorPair& pair, int type) {
    // Codes 8, 9 and 11 fit no named pair, so rectangles and strings need the functions
    // constructor. Codes 4 and 5 both take either kind of colour accessor, since a pair of colours
    // is read as two single ones.
    switch (type) {
    case 1: return std::holds_alternative<IntAccessor>(pair);
    case 2: return std::holds_alternative<FloatAccessor>(pair);
    case 3: return std::holds_alternative<BoolAccessor>(pair);
    case 4:
    case 5: return std::holds_alternative<ColorAccessor>(pair) || std::holds_alternative<RefColorAccessor>(pair);
    case 6: return std::holds_alternative<SizeAccessor>(pair);
    case 7: return std::holds_alternative<PointAccessor>(pair);
    case 10: return std::holds_alternative<FontAccessor>(pair);
    default: return false;
    }
}

// A null colour stays a null reference, which is still a colour value and differs from the empty
// monostate.
kit::Ref<kit::Color> copyOf(const kit::Color* c) { return c ? c->copy() : kit::Ref<kit::Color>(); }

// The attribute through the graphic's table of named getter/setter pairs.
class NamedAccess : public SelectorAccess {
public:
    NamedAccess(std::string_view getter, std::string_view setter, int type) {
        // The names are looked up as passed, with any colon; only the names kept in SelectorChange
        // are stripped.
        const GraphicAccessor* g = accessorForGetter(getter);
        const GraphicAccessor* s = accessorForSetter(setter);
        // Getter and setter are checked apart, so one may be usable without the other. A pair of
        // the wrong type is dropped here, which lets get and set convert without checking the code
        // again.
        if (g && pairFitsType(g->pair, type)) getter_ = g;
        if (s && pairFitsType(s->pair, type)) setter_ = s;
    }
    bool answersGetter(const Graphic&) const override { return getter_ != nullptr; }
    bool answersSetter(const Graphic&) const override { return setter_ != nullptr; }

    // The branch is chosen at compile time for each accessor kind, so the value lands in the
    // variant member that set looks for. Integers, floats, booleans, sizes and points go through
    // the last branch unchanged.
    SelectorValue get(Graphic& g) const override {
        if (!getter_) return {};
        return std::visit(
            [&](const auto& a) -> SelectorValue {
                using A = std::decay_t<decltype(a)>;
                // A copy is kept so that a later change to the graphic's own colour object cannot
                // reach the saved value.
                if constexpr (std::is_same_v<A, ColorAccessor>) return copyOf((g.*a.get)());
                else if constexpr (std::is_same_v<A, RefColorAccessor>) return copyOf((g.*a.get)().get());
                else if constexpr (std::is_same_v<A, FontAccessor>) {
                    kit::Ref<kit::Font> f = (g.*a.get)();
                    // The variant has no font member, so a font travels as a plain object and set
                    // casts it back.
                    return kit::Ref<kit::Object>(f.get());
                } else return (g.*a.get)();
            },
            getter_->pair);
    }

    void set(Graphic& g, const SelectorValue& v) const override {
        // A value held in another variant member is not converted: the setter then gets 0, false,
        // an empty size or point, or null. An integer 3 given to a float pair, for example,
        // arrives as 0.0.
        if (!setter_) return;
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, IntAccessor>) {
                    (g.*a.set)(std::holds_alternative<int>(v) ? std::get<int>(v) : 0);
                } else if constexpr (std::is_same_v<A, FloatAccessor>) {
                    // The setter takes a pointer, and this local lives only for the length of the
                    // call.
                    float f = std::holds_alternative<float>(v) ? std::get<float>(v) : 0.0f;
                    (g.*a.set)(&f);
                } else if constexpr (std::is_same_v<A, BoolAccessor>) {
                    (g.*a.set)(std::holds_alternative<bool>(v) && std::get<bool>(v));
                } else if constexpr (std::is_same_v<A, ColorAccessor> || std::is_same_v<A, RefColorAccessor>) {
                    const kit::Color* c =
                        std::holds_alternative<kit::Ref<kit::Color>>(v) ? std::get<kit::Ref<kit::Color>>(v).get() : nullptr;
                    (g.*a.set)(c);
                } else if constexpr (std::is_same_v<A, SizeAccessor>) {
                    kit::Size s = std::holds_alternative<kit::Size>(v) ? std::get<kit::Size>(v) : kit::Size{};
                    (g.*a.set)(&s);
                } else if constexpr (std::is_same_v<A, PointAccessor>) {
                    kit::Point p = std::holds_alternative<kit::Point>(v) ? std::get<kit::Point>(v) : kit::Point{};
                    (g.*a.set)(&p);
                } else if constexpr (std::is_same_v<A, FontAccessor>) {
                    // An object that is not a font ends up as null through the dynamic_cast below.
                    const kit::Object* o = std::holds_alternative<kit::Ref<kit::Object>>(v)
                                               ? std::get<kit::Ref<kit::Object>>(v).get()
                                               : nullptr;
                    (g.*a.set)(dynamic_cast<const kit::Font*>(o));
                }
            },
            setter_->pair);
    }

private:
    // Entries found by the lookup and not owned here; null when the name is unknown or its pair
    // does not fit the type.
    const GraphicAccessor* getter_ = nullptr;
    const GraphicAccessor* setter_ = nullptr;
};

// The text's styles (font, colour, alignment, size) live in a text graphic's runs: its rich
// text is what is kept and given back; other graphics go through the named pair.
class TextStyleAccess : public SelectorAccess {
public:
    TextStyleAccess(std::string_view getter, std::string_view setter, int type)
        : named_(getter, setter, type), alignment_(bareName(getter) == "textAlignment") {}
    // Decides from the getter alone, with trailing colons ignored, whether SelectorChange uses
    // this class instead of NamedAccess.
    static bool isTextStyle(std::string_view getter) {
        const std::string g = bareName(getter);
        return g == "font" || g == "textColor" || g == "textAlignment" || g == "fontSize" || g == "fontSizePtr";
    }
    // A text graphic with runs answers even when the accessor table lacks the name, because its
    // rich text is used in place of the pair.
    bool answersGetter(const Graphic& g) const override { return runs(g) || named_.answersGetter(g); }
    bool answersSetter(const Graphic& g) const override { return runs(g) || named_.answersSetter(g); }
    SelectorValue get(Graphic& g) const override {
        // The whole text is saved, not the one attribute, as a single font or colour could not
        // describe runs that differ.
        if (TextGraphic* t = runs(g)) return t->richTextData();
        return named_.get(g);
    }
    void set(Graphic& g, const SelectorValue& v) const override {
        TextGraphic* t = runs(g);
        if (!t) return named_.set(g, v);
        // Only a string value is written back to a text graphic; any other kind, the empty one
        // included, leaves the text alone.
        if (auto* rtf = std::get_if<std::optional<std::string>>(&v)) {
            t->setRichTextData(*rtf);
            t->setFont(nullptr);  // read again from the runs
        }
    }

private:
    static std::string bareName(std::string_view s) {
        while (!s.empty() && s.back() == ':') s.remove_suffix(1);
        return std::string(s);
    }
    // The text graphic whose runs hold the attribute; an address block keeps its
    // alignment apart from its text.
    TextGraphic* runs(const Graphic& g) const {
        // The const_cast is needed because callers that only ask whether a graphic answers hold it
        // const, while get and set need a graphic they can change.
        auto* t = kit::cast<TextGraphic>(const_cast<Graphic*>(&g));
        // Only alignment is excluded for an address block, which then goes through named_; its
        // font and colour still use the runs.
        if (!t || (alignment_ && kit::cast<AddressGraphic>(t))) return nullptr;
        return t;
    }
    NamedAccess named_;
    bool alignment_;
};

// Access through caller-supplied functions. Either function may be missing, and the graphic then
// does not answer for that direction, so get and set must be called only after the matching check,
// as read and write do.
class FunctionAccess : public SelectorAccess {
public:
    explicit FunctionAccess(SelectorFunctions f) : f_(std::move(f)) {}
    bool answers(const Graphic& g) const { return !f_.answeringClass || g.isKindOfClass(*f_.answeringClass); }
    bool answersGetter(const Graphic& g) const override { return f_.get && answers(g); }
    bool answersSetter(const Graphic& g) const override { return f_.set && answers(g); }
    SelectorValue get(Graphic& g) const override { return f_.get(g); }
    void set(Graphic& g, const SelectorValue& v) const override { f_.set(g, v); }

private:
    SelectorFunctions f_;
};

// The saved form of a value: colours and strings as copies, objects with a reference.
SelectorValue saved(SelectorValue v) {
    // For an accessor that already copied, this is a second copy; it matters for colours returned
    // by a caller's function, which may still be shared.
    if (auto* c = std::get_if<kit::Ref<kit::Color>>(&v)) return copyOf(c->get());
    return v;
}

// The one way in for reading: no access, no graphic or no answer all give monostate, which the
// callers take to mean that nothing was saved.
SelectorValue read(const SelectorAccess* access, Graphic* g) {
    if (!access || !g || !access->answersGetter(*g)) return {};
    return saved(access->get(*g));
}

void write(const SelectorAccess* access, Graphic* g, const SelectorValue& v) {
    if (access && g && access->answersSetter(*g)) access->set(*g, v);
}

bool sameValue(const SelectorValue& a, const SelectorValue& b) {
    // Values of different kinds are never equal, so an empty value differs from an integer 0.
    if (a.index() != b.index()) return false;
    if (auto* c = std::get_if<kit::Ref<kit::Color>>(&a)) {
        const kit::Color* d = std::get<kit::Ref<kit::Color>>(b).get();
        // The same object, or null on both sides, is equal at once; isEqual runs only when both
        // exist. Without this, the saved copy of an unchanged colour would count as a change.
        return c->get() == d || (c->get() && d && (*c)->isEqual(d));
    }
    if (auto* o = std::get_if<kit::Ref<kit::Object>>(&a)) {
        const kit::Object* p = std::get<kit::Ref<kit::Object>>(b).get();
        return o->get() == p || (o->get() && p && (*o)->isEqual(p));
    }
    // The remaining kinds compare by value, floats exactly and without tolerance.
    return a == b;
}

// Names are kept as the setter's selector spelling, without the colon.
std::string bareName(std::string_view s) {
    while (!s.empty() && s.back() == ':') s.remove_suffix(1);
    // "changeUseOutline:" becomes "changeUseOutline"; a name made of colons alone becomes empty.
    return std::string(s);
}

}  // namespace

// ---- SelectorChange -------------------------------------------------------------------------

SelectorChange::SelectorChange(GraphicView* view, std::string_view getter, std::string_view setter, int type,
                               std::string_view name)
    : GraphicsChange(view), type_(type), name_(name), getSelector_(bareName(getter)), setSelector_(bareName(setter)),
      access_(TextStyleAccess::isTextStyle(getter)
                  ? std::shared_ptr<SelectorAccess>(std::make_shared<TextStyleAccess>(getter, setter, type))
                  : std::make_shared<NamedAccess>(getter, setter, type)) {}

// No selector names are known here, so both stay empty unless the caller sets them, as
// htmlRecordChange does.
SelectorChange::SelectorChange(GraphicView* view, SelectorFunctions functions, int type, std::string_view name)
    : GraphicsChange(view), type_(type), name_(name), access_(std::make_shared<FunctionAccess>(std::move(functions))) {}

SelectorChange::~SelectorChange() = default;

kit::Ref<SelectorChange> SelectorChange::htmlRecordChange(GraphicView* view, std::string_view name) {
    SelectorFunctions f;
    f.get = [](Graphic& g) -> SelectorValue {
        // The record is copied at reading time, so edits made to the graphic's record afterwards
        // do not alter the saved one. A graphic without a record gives a null object, which is a
        // value and not the empty state.
        const HTMLRecord* r = g.htmlRecord();
        return kit::Ref<kit::Object>(r ? kit::Ref<kit::Object>(r->copy()) : kit::Ref<kit::Object>());
    };
    f.set = [](Graphic& g, const SelectorValue& v) {
        const auto* o = std::get_if<kit::Ref<kit::Object>>(&v);
        // A null object, or a value that is no object, passes null to the setter; undo uses this
        // for a graphic that had no record before the edit.
        g.setHtmlRecord(o ? kit::cast<HTMLRecord>(o->get()) : nullptr);
    };
    // Type 10 selects the object detail class, matching the object references that both functions
    // exchange.
    auto change = kit::make<SelectorChange>(view, std::move(f), 10, name);
    change->getSelector_ = "htmlRecord";
    change->setSelector_ = "setHtmlRecord";
    return change;
}

std::string SelectorChange::changeName() const { return operationTitle(name_); }

// The classes returned differ only in their class identity: the values themselves are held by
// SelectorDetail, so a wrong code does not change how a value is stored.
const kit::Class* SelectorChange::detailClassForType(int type) {
    switch (type) {
    case 1: return &SelIntDetail::classObject();
    case 2: return &SelFloatDetail::classObject();
    case 3: return &SelBoolDetail::classObject();
    case 4: return &SelColorDetail::classObject();
    case 5: return &SelFlipColorDetail::classObject();
    case 6: return &SelSizeDetail::classObject();
    case 7: return &SelPointDetail::classObject();
    case 8: return &SelRectDetail::classObject();
    case 9: return &SelStringDetail::classObject();
    case 10: return &SelIdDetail::classObject();
    case 11: return &SelNSStringDetail::classObject();
    default: return nullptr;
    }
}

const kit::Class* SelectorChange::changeDetailClass() const { return detailClassForType(type_); }

void SelectorChange::saveBeforeChange() {
    // The base call has to come first, because the loop below works on the details in
    // changeDetails_.
    GraphicsChange::saveBeforeChange();
    for (auto& d : changeDetails_)
        if (auto* sd = kit::cast<SelectorDetail>(d)) sd->getOldValueUsing(access_.get());
}

// Nothing changed when some graphic answers the getter and every one that answers reads as
// before; with none answering, what the edit did is not known and the step is kept.
bool SelectorChange::changedNothing() const {
    bool answered = false;
    for (auto& d : changeDetails_) {
        auto* sd = kit::cast<SelectorDetail>(d);
        // A graphic that gave no value before the edit has nothing to compare and does not count
        // as an answer.
        if (!sd || std::holds_alternative<std::monostate>(sd->oldValue())) continue;
        answered = true;
        // One difference is enough. With saved values 2 and 5 and present values 2 and 6, the
        // second graphic ends the loop with false; with 2 and 5 again the result is true.
        if (!sameValue(read(access_.get(), sd->graphic()), sd->oldValue())) return false;
    }
    return answered;
}

void SelectorChange::undoDetails() {
    for (auto& d : changeDetails_) {
        auto* sd = kit::cast<SelectorDetail>(d);
        if (!sd) continue;
        // The present value must be read before the write replaces it. For an edit from 2 to 5,
        // this keeps 5, the next line writes 2, and redo writes 5 again.
        sd->getNewValueUsing(access_.get());
        write(access_.get(), sd->graphic(), sd->oldValue());
    }
}

// Writes what the last undo read and reads nothing itself, so it depends on undoDetails having
// run.
void SelectorChange::redoDetails() {
    for (auto& d : changeDetails_)
        if (auto* sd = kit::cast<SelectorDetail>(d)) write(access_.get(), sd->graphic(), sd->newValue());
}

// ---- FlipSelChange ----------------------------------------------------------------------------

FlipSelChange::FlipSelChange(GraphicView* view, std::string_view getter1, std::string_view getter2,
                             std::string_view setter1, std::string_view setter2, int type, std::string_view name)
    : SelectorChange(view, getter1, setter1, type, name), access2_(std::make_shared<NamedAccess>(getter2, setter2, 5)) {
    // The pair is always two colours, whatever the code given.
    access_ = std::make_shared<NamedAccess>(getter1, setter1, 5);
}

// The class is fixed like the access type, while type() still returns the code that was passed in.
const kit::Class* FlipSelChange::changeDetailClass() const { return &SelFlipColorDetail::classObject(); }

bool FlipSelChange::changedNothing() const {
    bool answered = false;
    for (auto& d : changeDetails_) {
        auto* sd = kit::cast<SelectorDetail>(d);
        // Both colours must be empty to skip. A graphic that answers only the first getter is
        // still compared: its second value was saved empty and reads empty again, so it counts as
        // equal.
        if (!sd || (std::holds_alternative<std::monostate>(sd->oldValue()) &&
                    std::holds_alternative<std::monostate>(sd->oldValue2())))
            continue;
        answered = true;
        if (!sameValue(read(access_.get(), sd->graphic()), sd->oldValue()) ||
            !sameValue(read(access2_.get(), sd->graphic()), sd->oldValue2()))
            return false;
    }
    return answered;
}

void FlipSelChange::saveBeforeChange() {
    // The base call saves the first colour alone; the loop then reads both again, so that the pair
    // follows the rule of getOldValueUsingAnd.
    SelectorChange::saveBeforeChange();
    for (auto& d : changeDetails_)
        if (auto* sd = kit::cast<SelectorDetail>(d)) sd->getOldValueUsingAnd(access_.get(), access2_.get());
}

void FlipSelChange::undoDetails() {
    for (auto& d : changeDetails_) {
        auto* sd = kit::cast<SelectorDetail>(d);
        if (!sd || !sd->graphic()) continue;
        // Both colours are read before either is written. If red and blue were exchanged to blue
        // and red, this keeps blue and red for redo, and the two writes give back red and blue.
        sd->getNewValueUsingAnd(access_.get(), access2_.get());
        write(access_.get(), sd->graphic(), sd->oldValue());
        write(access2_.get(), sd->graphic(), sd->oldValue2());
    }
}

void FlipSelChange::redoDetails() {
    for (auto& d : changeDetails_) {
        auto* sd = kit::cast<SelectorDetail>(d);
        if (!sd || !sd->graphic()) continue;
        // The two colours are written one after the other from saved values, so no exchange takes
        // place here and the result does not depend on the graphic's present colours.
        write(access_.get(), sd->graphic(), sd->newValue());
        write(access2_.get(), sd->graphic(), sd->newValue2());
    }
}

// ---- SelectorDetail ---------------------------------------------------------------------------

void SelectorDetail::getOldValueUsing(const SelectorAccess* getter) { old_ = read(getter, graphic()); }
void SelectorDetail::getNewValueUsing(const SelectorAccess* getter) { new_ = read(getter, graphic()); }

void SelectorDetail::getOldValueUsingAnd(const SelectorAccess* getter, const SelectorAccess* getter2) {
    // A graphic that does not answer the first getter saves neither colour.
    if (!getter || !graphic() || !getter->answersGetter(*graphic())) {
        old_ = {};
        old2_ = {};
        return;
    }
    old_ = read(getter, graphic());
    // The second getter is checked by itself inside read, so this value can be empty while the
    // first is not.
    old2_ = read(getter2, graphic());
}

void SelectorDetail::getNewValueUsingAnd(const SelectorAccess* getter, const SelectorAccess* getter2) {
    // The same test as for the old values, so a graphic skipped when saving is normally skipped
    // here too and its new values are cleared, not left from an earlier undo.
    if (!getter || !graphic() || !getter->answersGetter(*graphic())) {
        new_ = {};
        new2_ = {};
        return;
    }
    new_ = read(getter, graphic());
    new2_ = read(getter2, graphic());
}

}  // namespace pellum
