// Colours: calibrated RGB, calibrated white or device CMYK, each with alpha. Immutable.
#pragma once

#include <string>

#include "platform/foundation/Archiver.h"

namespace kit {

class Color : public Object, public Coding {
    KIT_CLASS(Color)
public:
    enum class Space : int { CalibratedRGB = 0, CalibratedWhite = 1, DeviceCMYK = 2 };

    Color();  // opaque calibrated black, for the archive factory
    static Ref<Color> colorWithCalibratedRGB(float r, float g, float b, float a = 1);
    static Ref<Color> colorWithCalibratedWhite(float w, float a = 1);
    static Ref<Color> colorWithDeviceCMYK(float c, float m, float y, float k, float a = 1);

    // The named colours the program uses, held for the process: no count is taken to
    // read one.
    static const Ref<Color>& black();
    static const Ref<Color>& white();
    static const Ref<Color>& lightGray();
    static const Ref<Color>& gray();
    static const Ref<Color>& darkGray();
    static const Ref<Color>& blue();
    static const Ref<Color>& red();
    static const Ref<Color>& yellow();
    static const Ref<Color>& clear();

    // When set, colours made afterwards are opaque whatever alpha they are given.
    static void setIgnoresAlpha(bool flag);
    static bool ignoresAlpha();

    Space space() const { return space_; }
    // Components of the colour's own space: RGB, white, or CMYK; alpha separately.
    float component(int i) const { return c_[i]; }
    int componentCount() const;
    float alpha() const { return alpha_; }

    // The colour converted to RGB (what drawing uses).
    void getRGB(float* r, float* g, float* b, float* a = nullptr) const;
    float brightness() const;
    Ref<Color> colorWithAlpha(float a) const;
    Ref<Color> copy() const;  // an equal colour, a new object

    bool isEqual(const Object* other) const override;
    // isEqual for another colour: no look-up of its class.
    bool equals(const Color* other) const;
    std::string description() const override;

    void encodeWithCoder(Archiver& coder) const override;
    void initWithCoder(Unarchiver& coder) override;

private:
    friend Ref<Color> decodeNXColor(Unarchiver& coder);
    // Components clamped to 0..1, alpha as given (setIgnoresAlpha not applied).
    static Ref<Color> made(Space space, float c0, float c1, float c2, float c3, float a);

    Space space_ = Space::CalibratedWhite;
    float c_[4] = {0, 0, 0, 0};
    float alpha_ = 1;
};

// The older colour record of archives below version 400.
void encodeNXColor(Archiver& coder, const Color* color);
Ref<Color> decodeNXColor(Unarchiver& coder);

}  // namespace kit
