// Layer: number, name, note and the hidden and locked flags of one layer of a page.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Object.h"

namespace pellum {

class Layer : public kit::Object, public kit::Coding {
    KIT_CLASS(Layer)
public:
    Layer() = default;
    Layer* initNumName(int number, const std::optional<std::string>& name);
    static kit::Ref<Layer> layerWithNumName(int number, const std::optional<std::string>& name);

    int number() const { return number_; }
    void setLayerName(const std::optional<std::string>& name) { name_ = name; }
    const std::optional<std::string>& layerName() const { return name_; }
    void setLayerNote(const std::optional<std::string>& note) { note_ = note; }
    // The note, or an empty string when there is none.
    std::string layerNote() const { return note_.value_or(std::string()); }
    void setVisible(bool flag) { hidden_ = !flag; }
    void setLocked(bool flag) { locked_ = flag; }
    bool isVisible() const { return !hidden_; }
    bool isLocked() const { return locked_; }

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
    bool isEqual(const kit::Object* other) const override;

private:
    int number_ = 0;
    std::optional<std::string> name_;
    std::optional<std::string> note_;
    bool hidden_ = false;
    bool locked_ = false;
};

}  // namespace pellum
