/*
 * Keeps a layer's settings and reads and writes them in two archive layouts, chosen by class
 * version. Version 400 stores the texts as objects, so a missing text stays distinct from an empty
 * one; the older layout stores bare strings and loses that difference.
 */
#include "model/Layer.h"

#include "platform/foundation/String.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(Layer, kit::Object, 400)

Layer* Layer::initNumName(int number, const std::optional<std::string>& name) {
    number_ = number;
    name_ = name;
    // The note is cleared, but the hidden and locked flags keep whatever they held before.
    note_.reset();
    return this;
}

kit::Ref<Layer> Layer::layerWithNumName(int number, const std::optional<std::string>& name) {
    kit::Ref<Layer> layer = kit::make<Layer>();
    layer->initNumName(number, name);
    return layer;
}

void Layer::encodeWithCoder(kit::Archiver& coder) const {
    auto str = [](const std::optional<std::string>& s) {
        // An absent text becomes a null reference, which the reader turns back into no value.
        return s ? kit::String::stringWithString(*s) : kit::Ref<kit::String>();
    };
    const bool hidden = hidden_, locked = locked_;
    if (coder.versionToWrite(classObject()) >= 400) {
        coder.encode("cci@@", hidden, locked, number_, str(name_), str(note_));
    } else {
        // The older form, kept for tests of its reader.
        coder.encode("cci**", hidden, locked, number_, name_.value_or(std::string()), note_.value_or(std::string()));
    }
}

void Layer::initWithCoder(kit::Unarchiver& coder) {
    bool hidden = false, locked = false;
    if (coder.versionForClassName("Layer") >= 400) {
        kit::Ref<kit::String> name, note;
        coder.decode("cci@@", &hidden, &locked, &number_, &name, &note);
        name_ = name ? std::optional<std::string>(name->string()) : std::nullopt;
        note_ = note ? std::optional<std::string>(note->string()) : std::nullopt;
    } else {
        std::string name, note;
        coder.decode("cci**", &hidden, &locked, &number_, &name, &note);
        // This layout writes "" for a missing text, so an empty string is read back as no name; a
        // name that really was empty also comes back as none.
        name_ = name.empty() ? std::nullopt : std::optional<std::string>(name);
        note_ = note.empty() ? std::nullopt : std::optional<std::string>(note);
    }
    hidden_ = hidden;
    locked_ = locked;
}

bool Layer::isEqual(const kit::Object* other) const {
    if (other == this) return true;
    auto* o = kit::cast<Layer>(const_cast<kit::Object*>(other));
    // The optionals are compared as they are, so a layer without a name differs from one whose
    // name is empty.
    return o && o->number_ == number_ && o->name_ == name_ && o->note_ == note_ && o->hidden_ == hidden_ &&
           o->locked_ == locked_;
}

}  // namespace pellum
