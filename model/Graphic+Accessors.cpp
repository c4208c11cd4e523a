// Graphic: getter/setter pairs by name, for undo records and graphicsPerformWithAndDraw.
#include <map>

#include "model/Graphic.h"

namespace pellum {

namespace {

// Two maps that together find an accessor by either of its names. The setter map leads only to a
// getter name, so the accessor is held once and a lookup by setter sees whatever entry the getter
// has now. Setter names can't be derived from getter names, as lineWidth goes with setLineWidth,
// rotation with changeRotation and isFramed with setFramed, so each pair is spelled out. The
// transparent std::less<> lets both maps be searched with a string_view without building a string.
struct Tables {
    std::map<std::string, GraphicAccessor, std::less<>> byGetter;
    std::map<std::string, std::string, std::less<>> setterToGetter;
    // Assigns rather than inserts, so a second pair with the same getter replaces the first, while
    // the first setter's name stays in setterToGetter and now leads to the new pair. The built-in
    // list does this with textColor: setTextColor is entered first, then changeTextColor takes the
    // place in byGetter, and both setter names end at the changeTextColor pair.
    void add(const GraphicAccessor& a) {
        byGetter[std::string(a.getter)] = a;
        setterToGetter[std::string(a.setter)] = std::string(a.getter);
    }
};

// Built on the first call, so a registration made during static initialisation in another source
// file finds the tables ready whatever the order of the files. The language runs the initialiser
// once even when threads race to it, but add() takes no lock, so later registrations must not
// overlap lookups on other threads.
Tables& tables() {
    static Tables t = [] {
        // This local t hides the static one, which is still being initialised. For the same reason
        // nothing in the lambda may call tables(): entering the initialisation again is undefined.
        Tables t;
        using G = Graphic;
        using T = AccessorType;
        // Each row gives the getter name, the setter name, a type tag and a pair of member
        // function pointers. The tag must suit the pair, and for colours it does not tell which
        // kind of pair is held: color and borderColor use ColorAccessor, the other colours
        // RefColorAccessor, all under T::Color. Where a function is virtual, a call through its
        // member pointer still reaches the override of the subclass.
        const GraphicAccessor builtIn[] = {
            {"fill", "setFill", T::Int, IntAccessor{&G::fill, &G::setFill}},
            {"lineCap", "setLineCap", T::Int, IntAccessor{&G::lineCap, &G::setLineCap}},
            {"lineJoin", "setLineJoin", T::Int, IntAccessor{&G::lineJoin, &G::setLineJoin}},
            {"lineArrow", "setLineArrow", T::Int, IntAccessor{&G::lineArrow, &G::setLineArrow}},
            {"layerNumber", "setLayerNumber", T::Int, IntAccessor{&G::layerNumber, &G::setLayerNumber}},
            {"textAlignment", "setTextAlignment", T::Int, IntAccessor{&G::textAlignment, &G::setTextAlignment}},
            {"graphicStyle", "setGraphicStyle", T::Int, IntAccessor{&G::graphicStyle, &G::setGraphicStyle}},
            {"graphicType", "setGraphicType", T::Int, IntAccessor{&G::graphicType, &G::setGraphicType}},
            {"effect", "setEffect", T::Int, IntAccessor{&G::effect, &G::setEffect}},
            {"dash", "setDash", T::Int, IntAccessor{&G::dash, &G::setDash}},
            {"number", "changeNumber", T::Int, IntAccessor{&G::number, &G::changeNumber}},
            {"multipleStepMethod", "changeMultipleStepMethod", T::Int,
             IntAccessor{&G::multipleStepMethod, &G::changeMultipleStepMethod}},
            {"outStepMethod", "changeOutStepMethod", T::Int, IntAccessor{&G::outStepMethod, &G::changeOutStepMethod}},
            {"fillMethod", "changeFillMethod", T::Int, IntAccessor{&G::fillMethod, &G::changeFillMethod}},
            {"fillDirection", "changeFillDirection", T::Int, IntAccessor{&G::fillDirection, &G::changeFillDirection}},
            {"numFillSteps", "changeNumFillSteps", T::Int, IntAccessor{&G::numFillSteps, &G::changeNumFillSteps}},
            {"roseStepMethod", "changeRoseStepMethod", T::Int,
             IntAccessor{&G::roseStepMethod, &G::changeRoseStepMethod}},
            {"numberRoseCopies", "changeNumberRoseCopies", T::Int,
             IntAccessor{&G::numberRoseCopies, &G::changeNumberRoseCopies}},

            {"lineWidth", "setLineWidth", T::Float, FloatAccessor{&G::lineWidth, &G::setLineWidth}},
            {"rotation", "changeRotation", T::Float, FloatAccessor{&G::rotation, &G::changeRotation}},
            {"xscale", "changeXscale", T::Float, FloatAccessor{&G::xscale, &G::changeXscale}},
            {"yscale", "changeYscale", T::Float, FloatAccessor{&G::yscale, &G::changeYscale}},
            {"radius", "setRadius", T::Float, FloatAccessor{&G::radius, &G::setRadius}},
            {"flat", "changeFlat", T::Float, FloatAccessor{&G::flat, &G::changeFlat}},
            {"miterLimit", "changeMiterLimit", T::Float, FloatAccessor{&G::miterLimit, &G::changeMiterLimit}},
            {"fontSize", "changeFontSize", T::Float, FloatAccessor{&G::fontSize, &G::changeFontSize}},
            {"outWidth", "changeOutWidth", T::Float, FloatAccessor{&G::outWidth, &G::changeOutWidth}},
            {"outEndWidth", "changeOutEndWidth", T::Float, FloatAccessor{&G::outEndWidth, &G::changeOutEndWidth}},
            {"deltaX", "changeDeltaX", T::Float, FloatAccessor{&G::deltaX, &G::changeDeltaX}},
            {"deltaY", "changeDeltaY", T::Float, FloatAccessor{&G::deltaY, &G::changeDeltaY}},
            {"multipleReduction", "changeMultipleReduction", T::Float,
             FloatAccessor{&G::multipleReduction, &G::changeMultipleReduction}},
            {"fillLineWidth", "changeFillLineWidth", T::Float,
             FloatAccessor{&G::fillLineWidth, &G::changeFillLineWidth}},
            {"xShear", "changeXShear", T::Float, FloatAccessor{&G::xShear, &G::changeXShear}},
            {"yShear", "changeYShear", T::Float, FloatAccessor{&G::yShear, &G::changeYShear}},
            {"shadX", "changeShadX", T::Float, FloatAccessor{&G::shadX, &G::changeShadX}},
            {"shadY", "changeShadY", T::Float, FloatAccessor{&G::shadY, &G::changeShadY}},
            {"shadOff", "changeShadOff", T::Float, FloatAccessor{&G::shadOff, &G::changeShadOff}},
            {"roseAngle", "changeRoseAngle", T::Float, FloatAccessor{&G::roseAngle, &G::changeRoseAngle}},
            {"interHeight", "changeInterHeight", T::Float, FloatAccessor{&G::interHeight, &G::changeInterHeight}},

            {"isFramed", "setFramed", T::Bool, BoolAccessor{&G::isFramed, &G::setFramed}},
            {"isLocked", "setLocked", T::Bool, BoolAccessor{&G::isLocked, &G::setLocked}},
            {"isVisible", "setVisible", T::Bool, BoolAccessor{&G::isVisible, &G::setVisible}},
            {"canMove", "setCanMove", T::Bool, BoolAccessor{&G::canMove, &G::setCanMove}},
            {"drawMode", "setDrawMode", T::Bool, BoolAccessor{&G::drawMode, &G::setDrawMode}},
            {"overSample", "changeOverSample", T::Bool, BoolAccessor{&G::overSample, &G::changeOverSample}},
            {"useOutline", "changeUseOutline", T::Bool, BoolAccessor{&G::useOutline, &G::changeUseOutline}},
            {"useFill", "changeUseFill", T::Bool, BoolAccessor{&G::useFill, &G::changeUseFill}},
            {"closePath", "changeClosePath", T::Bool, BoolAccessor{&G::closePath, &G::changeClosePath}},
            {"textBorder", "setTextBorder", T::Bool, BoolAccessor{&G::textBorder, &G::setTextBorder}},
            {"useMultiple", "changeUseMultiple", T::Bool, BoolAccessor{&G::useMultiple, &G::changeUseMultiple}},
            {"useNeon", "changeUseNeon", T::Bool, BoolAccessor{&G::useNeon, &G::changeUseNeon}},
            {"outlineTopCopy", "changeOutlineTopCopy", T::Bool,
             BoolAccessor{&G::outlineTopCopy, &G::changeOutlineTopCopy}},
            {"fillTopCopy", "changeFillTopCopy", T::Bool, BoolAccessor{&G::fillTopCopy, &G::changeFillTopCopy}},
            {"fillIfNeeded", "changeFillIfNeeded", T::Bool, BoolAccessor{&G::fillIfNeeded, &G::changeFillIfNeeded}},
            {"fillUnderLines", "changeFillUnderLines", T::Bool,
             BoolAccessor{&G::fillUnderLines, &G::changeFillUnderLines}},
            {"clipWithLines", "changeClipWithLines", T::Bool,
             BoolAccessor{&G::clipWithLines, &G::changeClipWithLines}},
            {"useBgColor", "changeUseBgColor", T::Bool, BoolAccessor{&G::useBgColor, &G::changeUseBgColor}},
            {"useSkew", "changeUseSkew", T::Bool, BoolAccessor{&G::useSkew, &G::changeUseSkew}},
            {"useShadow", "changeUseShadow", T::Bool, BoolAccessor{&G::useShadow, &G::changeUseShadow}},
            {"useShadowOffset", "changeUseShadowOffset", T::Bool,
             BoolAccessor{&G::useShadowOffset, &G::changeUseShadowOffset}},
            {"shadowTopCopy", "changeShadowTopCopy", T::Bool,
             BoolAccessor{&G::shadowTopCopy, &G::changeShadowTopCopy}},
            {"radiusIsRelative", "changeRadiusIsRelative", T::Bool,
             BoolAccessor{&G::radiusIsRelative, &G::changeRadiusIsRelative}},
            {"useDefaultRadius", "changeUseDefaultRadius", T::Bool,
             BoolAccessor{&G::useDefaultRadius, &G::changeUseDefaultRadius}},
            {"autoCenter", "changeAutoCenter", T::Bool, BoolAccessor{&G::autoCenter, &G::changeAutoCenter}},
            {"useKern", "changeUseKern", T::Bool, BoolAccessor{&G::useKern, &G::changeUseKern}},
            {"fontNameInNote", "changeFontNameInNote", T::Bool,
             BoolAccessor{&G::fontNameInNote, &G::changeFontNameInNote}},
            {"useLittle", "changeUseLittle", T::Bool, BoolAccessor{&G::useLittle, &G::changeUseLittle}},
            {"usePattern", "changeUsePattern", T::Bool, BoolAccessor{&G::usePattern, &G::changeUsePattern}},

            {"color", "changeColor", T::Color, ColorAccessor{&G::color, &G::changeColor}},
            {"borderColor", "changeBorderColor", T::Color, ColorAccessor{&G::borderColor, &G::changeBorderColor}},
            {"textColor", "setTextColor", T::Color, RefColorAccessor{&G::textColor, &G::setTextColor}},
            {"textColor", "changeTextColor", T::Color, RefColorAccessor{&G::textColor, &G::changeTextColor}},
            {"outColor", "changeOutColor", T::Color, RefColorAccessor{&G::outColor, &G::changeOutColor}},
            {"outEndColor", "changeOutEndColor", T::Color, RefColorAccessor{&G::outEndColor, &G::changeOutEndColor}},
            {"fillStartColor", "changeFillStartColor", T::Color,
             RefColorAccessor{&G::fillStartColor, &G::changeFillStartColor}},
            {"fillEndColor", "changeFillEndColor", T::Color,
             RefColorAccessor{&G::fillEndColor, &G::changeFillEndColor}},
            {"fillUnderLineColor", "changeFillUnderLineColor", T::Color,
             RefColorAccessor{&G::fillUnderLineColor, &G::changeFillUnderLineColor}},
            {"multipleStartColor", "changeMultipleStartColor", T::Color,
             RefColorAccessor{&G::multipleStartColor, &G::changeMultipleStartColor}},
            {"multipleEndColor", "changeMultipleEndColor", T::Color,
             RefColorAccessor{&G::multipleEndColor, &G::changeMultipleEndColor}},
            {"shadColor", "changeShadColor", T::Color, RefColorAccessor{&G::shadColor, &G::changeShadColor}},
            {"roseStartColor", "changeRoseStartColor", T::Color,
             RefColorAccessor{&G::roseStartColor, &G::changeRoseStartColor}},
            {"roseEndColor", "changeRoseEndColor", T::Color,
             RefColorAccessor{&G::roseEndColor, &G::changeRoseEndColor}},

            {"font", "setFont", T::Id, FontAccessor{&G::font, &G::setFont}},
        };
        for (const auto& a : builtIn) t.add(a);
        return t;
    }();
    return t;
}

// Selector spellings ("setLineWidth:") name the same pair.
std::string_view bare(std::string_view name) {
    while (!name.empty() && name.back() == ':') name.remove_suffix(1);
    // The view still points into the caller's characters, so nothing is copied and it lasts only
    // as long as they do. A name made of colons alone comes back empty.
    return name;
}

}  // namespace

// Tries the whole name first and only then the name without its closing Ptr, so a getter
// registered with Ptr in its own name wins. For "miterLimitPtr:" the colon goes, miterLimitPtr is
// not found, and the second search finds miterLimit. The length test keeps a bare "Ptr" from being
// cut to an empty name. The result is null when neither search succeeds, so callers must test it.
const GraphicAccessor* accessorForGetter(std::string_view getter) {
    auto& t = tables();
    getter = bare(getter);
    auto it = t.byGetter.find(getter);
    // "miterLimitPtr" is the getter by address of the pair "miterLimit".
    if (it == t.byGetter.end() && getter.size() > 3 && getter.substr(getter.size() - 3) == "Ptr")
        it = t.byGetter.find(getter.substr(0, getter.size() - 3));
    // The pointer leads into a map node, which stays in place when other pairs are added; a new
    // pair for the same getter shows through pointers handed out earlier.
    return it == t.byGetter.end() ? nullptr : &it->second;
}

// Goes from the setter to its getter name and on through accessorForGetter(), so "setLineWidth:"
// leads to lineWidth and its pair. The setter in the result can differ from the one asked for,
// when a later pair took over the getter. An unknown setter gives null.
const GraphicAccessor* accessorForSetter(std::string_view setter) {
    auto& t = tables();
    setter = bare(setter);
    auto it = t.setterToGetter.find(setter);
    return it == t.setterToGetter.end() ? nullptr : accessorForGetter(it->second);
}

// tables() enters the built-in rows before add() runs, so a pair registered here replaces a
// built-in one with the same getter. Names must be given without a trailing colon: the lookups
// strip colons, so a key that kept one would never be found.
void registerGraphicAccessor(const GraphicAccessor& accessor) { tables().add(accessor); }

}  // namespace pellum
