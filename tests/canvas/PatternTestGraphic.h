// A graphic that may fill with a named pattern, for the archive tests of pages and lists.
#pragma once

#include <string>

#include "model/Graphic.h"

namespace pellum {

class PatternTestGraphic : public Graphic {
    KIT_CLASS(PatternTestGraphic)
public:
    bool usePattern() const override { return !pattern_.empty(); }
    std::string patternName() const override { return pattern_; }
    void setPatternName(const std::string& n) override { pattern_ = n; }
    void encodeWithCoder(kit::Archiver& c) const override { Graphic::encodeWithCoder(c); c.encode("*", pattern_); }
    void initWithCoder(kit::Unarchiver& c) override { Graphic::initWithCoder(c); c.decode("*", &pattern_); }
    // Fills its bounds with its pattern, or red without one.
    using Graphic::draw;
    bool draw() override;

private:
    std::string pattern_;
};

}  // namespace pellum
