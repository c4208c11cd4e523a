// SelectorChange: the generic undo record of one attribute edit over the selection. It is
// told the attribute's getter and setter, the value type code and a title; before the
// edit it saves every selected graphic's value through the getter, on undo it reads the
// present value again and passes the saved one back through the setter, on redo it
// passes the value read at undo time. FlipSelChange does the same for two colours
// exchanged together.
//
// Value type codes: 1 integer, 2 float, 3 boolean, 4 colour, 5 two colours, 6 size,
// 7 point, 8 rectangle, 9 C string (null kept), 10 object, 11 string object.
// The text styles (font, text colour, alignment, font size) of a text graphic are kept as
// its whole rich text, so that undo gives back every run as it was.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "canvas/changes/GraphicsChange.h"
#include "platform/graphics/Color.h"

namespace pellum {

// One saved value; monostate is the empty value of a graphic that does not answer.
using SelectorValue = std::variant<std::monostate, int, float, bool, kit::Ref<kit::Color>, kit::Size, kit::Point,
                                   kit::Rect, std::optional<std::string>, kit::Ref<kit::Object>>;

// How a change reads and writes its attribute on one graphic.
class SelectorAccess {
public:
    virtual ~SelectorAccess() = default;
    virtual bool answersGetter(const Graphic& g) const = 0;
    virtual bool answersSetter(const Graphic& g) const = 0;
    // The value in the form of the type code; monostate when there is none.
    virtual SelectorValue get(Graphic& g) const = 0;
    virtual void set(Graphic& g, const SelectorValue& v) const = 0;
};

// An attribute given by functions, for pairs outside the graphic's name table (a
// subclass's own attributes, rectangles, strings). Only instances of the class answer
// (every graphic when it is null).
struct SelectorFunctions {
    const kit::Class* answeringClass = nullptr;
    std::function<SelectorValue(Graphic&)> get;
    std::function<void(Graphic&, const SelectorValue&)> set;
};

class SelectorChange : public GraphicsChange {
    KIT_CLASS(SelectorChange)
public:
    SelectorChange() = default;
    // The pair by the names of the graphic's accessor table ("useOutline",
    // "changeUseOutline:"); a name the table lacks is answered by no graphic.
    SelectorChange(GraphicView* view, std::string_view getter, std::string_view setter, int type,
                   std::string_view name);
    SelectorChange(GraphicView* view, SelectorFunctions functions, int type, std::string_view name);
    ~SelectorChange() override;

    static kit::Ref<SelectorChange> initGraphicViewGetSetTypeName(GraphicView* view, std::string_view getter,
                                                                  std::string_view setter, int type,
                                                                  std::string_view name) {
        return kit::make<SelectorChange>(view, getter, setter, type, name);
    }

    std::string changeName() const override;
    void saveBeforeChange() override;
    const kit::Class* changeDetailClass() const override;
    void undoDetails() override;
    void redoDetails() override;
    bool changedNothing() const override;

    int type() const { return type_; }
    const std::string& name() const { return name_; }
    const std::string& getSelector() const { return getSelector_; }
    const std::string& setSelector() const { return setSelector_; }
    const SelectorAccess* access() const { return access_.get(); }
    // The detail class of a type code; null for a code outside 1 to 11.
    static const kit::Class* detailClassForType(int type);
    // "htmlRecord" and "setHtmlRecord:" of every graphic, type 10; each graphic keeps a
    // copy of what is set.
    static kit::Ref<SelectorChange> htmlRecordChange(GraphicView* view, std::string_view name);

protected:
    int type_ = 0;
    std::string name_;
    std::string getSelector_;
    std::string setSelector_;
    std::shared_ptr<SelectorAccess> access_;
};

class FlipSelChange : public SelectorChange {
    KIT_CLASS(FlipSelChange)
public:
    FlipSelChange() = default;
    FlipSelChange(GraphicView* view, std::string_view getter1, std::string_view getter2, std::string_view setter1,
                  std::string_view setter2, int type, std::string_view name);

    void saveBeforeChange() override;
    const kit::Class* changeDetailClass() const override;
    void undoDetails() override;
    void redoDetails() override;
    bool changedNothing() const override;
    const SelectorAccess* access2() const { return access2_.get(); }

private:
    std::shared_ptr<SelectorAccess> access2_;
};

// The per-graphic record: the value before the edit and the value read at undo time.
// The value is read from the graphic itself, also for a group.
class SelectorDetail : public ChangeDetail {
    KIT_CLASS(SelectorDetail)
public:
    bool useNestedDetails() const override { return false; }
    void getOldValueUsing(const SelectorAccess* getter);
    void getNewValueUsing(const SelectorAccess* getter);
    const SelectorValue& oldValue() const { return old_; }
    const SelectorValue& newValue() const { return new_; }
    // The flip pair's second colours.
    void getOldValueUsingAnd(const SelectorAccess* getter, const SelectorAccess* getter2);
    void getNewValueUsingAnd(const SelectorAccess* getter, const SelectorAccess* getter2);
    const SelectorValue& oldValue2() const { return old2_; }
    const SelectorValue& newValue2() const { return new2_; }

protected:
    SelectorValue old_, new_, old2_, new2_;
};

// The typed details, one class per type code.
#define PELLUM_SELECTOR_DETAIL(Name)      \
    class Name : public SelectorDetail {  \
        KIT_CLASS(Name)                   \
    };
PELLUM_SELECTOR_DETAIL(SelIntDetail)
PELLUM_SELECTOR_DETAIL(SelFloatDetail)
PELLUM_SELECTOR_DETAIL(SelBoolDetail)
PELLUM_SELECTOR_DETAIL(SelColorDetail)
PELLUM_SELECTOR_DETAIL(SelSizeDetail)
PELLUM_SELECTOR_DETAIL(SelPointDetail)
PELLUM_SELECTOR_DETAIL(SelRectDetail)
PELLUM_SELECTOR_DETAIL(SelStringDetail)
PELLUM_SELECTOR_DETAIL(SelIdDetail)
PELLUM_SELECTOR_DETAIL(SelNSStringDetail)
#undef PELLUM_SELECTOR_DETAIL

class SelFlipColorDetail : public SelColorDetail {
    KIT_CLASS(SelFlipColorDetail)
};

}  // namespace pellum
